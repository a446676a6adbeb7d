// The graph's settings: kept across a save and a load, and values out of
// their ranges or unreadable period texts fall back to the defaults.

#include "common/core/registry.h"
#include "sensorlog/core/sensorlog_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sardon;
using namespace sardon::sensorlog;

TEST(SensorlogSettings, GraphAndPeriodValuesSurviveSaveAndLoad)
{
    QTemporaryDir dir;
    Registry registry(dir.filePath(QStringLiteral("r.ini")));
    RegistryKey key = registry.openKey(kSettingsKeyPath, true);
    TSensorlogSettings saved;
    saved.graphType = 1;
    saved.scaleY = true;
    saved.convert = false;
    saved.histogram = true;
    saved.histogramWidth = 3;
    saved.periodIndex = 10;
    saved.periodBegin = 46004.25;            // 13.12.2025 06:00:00
    // This is one second past noon, to check that seconds survive the text form.
    saved.periodEnd = 46004.5 + 1.0 / 86400; // 12:00:01
    saved.updateCheck = true;
    saved.updateSeconds = 86400;
    saved.save(key);
    // Period times are stored as day.month.year hours:minutes:seconds text, not as numbers.
    EXPECT_EQ(key.readString(QStringLiteral("PERIOD_BEGIN")), QStringLiteral("13.12.2025 06:00:00"));

    TSensorlogSettings loaded;
    loaded.load(key);
    EXPECT_EQ(std::tuple(loaded.graphType, loaded.scaleY, loaded.convert, loaded.histogram, loaded.histogramWidth),
              std::tuple(1, true, false, true, 3));
    EXPECT_EQ(std::tuple(loaded.periodIndex, loaded.updateCheck, loaded.updateSeconds), std::tuple(10, true, 86400));
    // These are compared as near rather than equal, because the text keeps whole seconds only.
    EXPECT_NEAR(loaded.periodBegin, saved.periodBegin, 1e-9);
    EXPECT_NEAR(loaded.periodEnd, saved.periodEnd, 1e-9);
}

TEST(SensorlogSettings, OutOfRangeGraphValuesTakeTheirDefaults)
{
    QTemporaryDir dir;
    Registry registry(dir.filePath(QStringLiteral("r.ini")));
    RegistryKey key = registry.openKey(kSettingsKeyPath, true);
    // Each of these values is outside its range and falls back to its own default, as checked
    // below.
    key.writeInteger(QStringLiteral("PERIOD_INDEX"), 11);
    key.writeInteger(QStringLiteral("UPDATEFILETIME"), 0);
    key.writeInteger(QStringLiteral("HIS_WIDTH"), 5000);
    key.writeInteger(QStringLiteral("GRAPHTYPE"), 7);
    // There is no 31st of February and no hour 25, so the text cannot be read. Unlike the numbers,
    // the period begin then keeps its earlier value instead of taking a default.
    key.writeString(QStringLiteral("PERIOD_BEGIN"), QStringLiteral("31.02.2025 25:00:00"));
    TSensorlogSettings loaded;
    loaded.periodBegin = 45000;
    loaded.load(key);
    EXPECT_EQ(std::tuple(loaded.periodIndex, loaded.updateSeconds, loaded.histogramWidth, loaded.graphType),
              std::tuple(1, 10, 20, 0));
    EXPECT_EQ(loaded.periodBegin, 45000) << "an unreadable text keeps what was there";
    EXPECT_TRUE(loaded.convert) << "converting is on unless switched off";
}

namespace {
// Members are built in declaration order, so the directory exists before the registry file is
// opened in it, and the registry before the key. They are destroyed in reverse, so the key and
// registry close before the directory is removed.
struct SettingsFile
{
    QTemporaryDir dir;
    Registry registry{dir.filePath(QStringLiteral("r.ini"))};
    RegistryKey key = registry.openKey(kSettingsKeyPath, true);
};
} // namespace

TEST(SensorlogSettings, EveryValueSurvivesSaveAndLoad)
{
    SettingsFile file;
    TSensorlogSettings saved;
    saved.source = kSourceRemote;
    saved.acpFile = QStringLiteral("/data/лог.acp");
    saved.ipAddress = QStringLiteral("10.0.0.7");
    saved.port = 9999;
    saved.synchronise = true;
    saved.buttonCaptions = true;
    saved.hideDeleted = true;
    saved.notRewrite = true;
    saved.saveFileName = QStringLiteral("/tmp/out.acp");
    saved.saveData = 2;
    saved.sortType = 1;
    saved.typeFilter = true;
    // The first and last of the 256 type codes are hidden along with 9, so the stored filter must
    // keep both ends.
    saved.setTypeShown(0, false);
    saved.setTypeShown(255, false);
    saved.setTypeShown(9, false);
    saved.bounds = QRect(-20, 5, 1024, 700);
    saved.gridWidths = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9999};
    saved.selectDivision = 12;
    saved.minColour = TRgb(0x010203);
    saved.maxColour = TRgb(0x040506);
    saved.exactColour = TRgb(0x070809);
    saved.meanColour = TRgb(0x0A0B0C);
    saved.hScroll = false;
    saved.vScroll = false;
    saved.gridMode = 1;
    saved.gridStep = 255;
    saved.fontColours[kSensorColour] = {TRgb(0x123456), 12, true};
    saved.fontColours[kAxisColour] = {TRgb(0xFF0080), 10, false};
    saved.exportValueType = kExportBoth;
    saved.save(file.key);

    TSensorlogSettings loaded;
    loaded.load(file.key);
    // This relies on operator== covering every field set above.
    EXPECT_EQ(loaded, saved);
    EXPECT_FALSE(loaded.typeShown(9));
    EXPECT_TRUE(loaded.typeShown(8));
}

TEST(SensorlogSettings, ColoursAreStoredBlueGreenRedWithFontSizeAndBold)
{
    SettingsFile file;
    TSensorlogSettings saved;
    saved.maxColour = TRgb(0xFF0000);
    saved.fontColours[kSensorColour] = {TRgb(0x112233), 9, true};
    saved.save(file.key);
    // The colour's bytes are stored in reverse order: TRgb(0xFF0000) is written as 0x0000FF.
    EXPECT_EQ(file.key.readInteger(QStringLiteral("CL_MAX"), -1), 0x0000FF);
    EXPECT_EQ(file.key.readInteger(QStringLiteral("CL_MIN"), -1), 0xFF0000) << "default blue";
    // The low three bytes hold the reversed colour 0x332211. The top byte 0x89 is 0x80 for bold
    // plus the size 9.
    EXPECT_EQ(std::uint32_t(file.key.readInteger(QStringLiteral("SensorColor"), -1)), 0x89332211u);
    // Colours left at their defaults are written too, with size 8 and no bold in the top byte.
    EXPECT_EQ(file.key.readInteger(QStringLiteral("AxisColor"), -1), 0x0800FFFF) << "default yellow, size 8";
    EXPECT_EQ(file.key.readInteger(QStringLiteral("SetkaColor"), -1), 0x08808080);

    // Unpacking reverses the packing: a top byte of 0x8A means bold with size 10.
    const TFontColour entry = unpackFontColour(0x8A00FF00u);
    EXPECT_EQ(entry, (TFontColour{TRgb(0x00FF00), 10, true}));
    // A top byte of 0x7F gives a size outside the accepted range, so it falls back to 8.
    EXPECT_EQ(unpackFontColour(0x7F000000u).size, 8) << "a size outside 8..12 is the default";
}

TEST(SensorlogSettings, AFreshInstallationShowsEveryTypeAndHasTheDefaults)
{
    SettingsFile file;
    TSensorlogSettings loaded;
    loaded.load(file.key);
    // With no values in the key, load leaves every field at its default.
    EXPECT_EQ(loaded, TSensorlogSettings());
    for (int t = 0; t < 256; ++t)
        ASSERT_TRUE(loaded.typeShown(t)) << t;
    EXPECT_EQ(std::tuple(loaded.source, loaded.port, loaded.ipAddress, loaded.hScroll, loaded.vScroll, loaded.gridStep),
              std::tuple(0, 3000, QStringLiteral("127.0.0.1"), true, true, 1));
    EXPECT_EQ(loaded.bounds, QRect(229, 223, 800, 600));
    EXPECT_EQ(loaded.fontColours[kBackgroundColour], (TFontColour{TRgb(0x008000), 8, false}));
}

// Wrongly typed or out-of-range values take their defaults; the values next
// to them are still read.
TEST(SensorlogSettings, BadValuesTakeTheirDefaults)
{
    SettingsFile file;
    // A source written as a word is rejected. A number with spaces around it, like SORT_TYPE
    // below, is still read.
    file.key.writeString(QStringLiteral("ACP_SOURCE"), QStringLiteral("remote"));
    file.key.writeInteger(QStringLiteral("IPORT_R7700"), 0);
    file.key.writeInteger(QStringLiteral("SETKA"), 3);
    file.key.writeInteger(QStringLiteral("STEP"), 256);
    // An integer with the top bit set is not taken as a colour and falls back to the default.
    file.key.writeInteger(QStringLiteral("CL_MIN"), int(0x80000005)); // not a plain colour
    file.key.writeString(QStringLiteral("CL_MAX"), QStringLiteral("red"));
    file.key.writeInteger(QStringLiteral("GRID_ZONE_WIDTH"), -4);
    file.key.writeInteger(QStringLiteral("FORM_WIDTH"), 0);
    // A filter of 31 bytes has the wrong length and is ignored as a whole.
    file.key.writeBinary(QStringLiteral("FILTER_TYPES_DEVICES"), QByteArray(31, '\0'));
    file.key.writeString(QStringLiteral("SORT_TYPE"), QStringLiteral(" 1 "));
    file.key.writeInteger(QStringLiteral("EXPORTVALUETYPE"), 4);
    TSensorlogSettings loaded;
    loaded.load(file.key);
    const TSensorlogSettings defaults;
    EXPECT_EQ(std::tuple(loaded.source, loaded.port, loaded.gridMode, loaded.gridStep),
              std::tuple(defaults.source, defaults.port, defaults.gridMode, defaults.gridStep));
    EXPECT_EQ(std::tuple(loaded.minColour, loaded.maxColour), std::tuple(defaults.minColour, defaults.maxColour));
    EXPECT_EQ(loaded.gridWidths, defaults.gridWidths);
    EXPECT_EQ(loaded.bounds.width(), 800);
    EXPECT_EQ(loaded.shownTypes, defaults.shownTypes) << "a filter of the wrong length shows every type";
    EXPECT_EQ(loaded.sortType, 1) << "a number written as text is read";
    EXPECT_EQ(loaded.exportValueType, 4) << "kept so that an export can report it";
}

TEST(SensorlogSettings, SavingKeepsOtherValuesOfTheKey)
{
    SettingsFile file;
    file.key.writeString(QStringLiteral("SOMETHING_ELSE"), QStringLiteral("kept"));
    TSensorlogSettings().save(file.key);
    EXPECT_EQ(file.key.readString(QStringLiteral("SOMETHING_ELSE")), QStringLiteral("kept"));
    // Saving default settings writes no NOTREWRITE value, while the unrelated value written before
    // stays.
    EXPECT_FALSE(file.key.valueExists(QStringLiteral("NOTREWRITE")));
}
