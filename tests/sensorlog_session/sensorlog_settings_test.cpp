// The graph's settings: kept across a save and a load, and values out of
// their ranges or unreadable period texts fall back to the defaults.

#include "common/core/registry.h"
#include "sensorlog/session/sensorlog_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sardon;
using namespace sardon::sensorlog;

TEST(SensorlogSettings, GraphAndPeriodValuesSurviveSaveAndLoad)
{
    QTemporaryDir dir;
    Registry registry(dir.filePath(QStringLiteral("r.ini")));
    // Settings are written to an ini file in a temporary folder, so each test starts from an empty
    // store.
    RegistryKey key = registry.openKey(kSettingsKeyPath, true);
    TSensorlogSettings saved;
    saved.graphType = 1;
    saved.scaleY = true;
    saved.convert = false;
    saved.histogram = true;
    saved.histogramWidth = 3;
    saved.periodIndex = 10;
    saved.periodBegin = 46004.25;            // 13.12.2025 06:00:00
    saved.periodEnd = 46004.5 + 1.0 / 86400; // 12:00:01
    saved.updateCheck = true;
    // 86400 seconds is kept as given, showing that a whole day is accepted.
    saved.updateSeconds = 86400;
    saved.save(key);
    // The period begin is stored as text in day.month.year hours:minutes:seconds form, not as a
    // number.
    EXPECT_EQ(key.readString(QStringLiteral("PERIOD_BEGIN")), QStringLiteral("13.12.2025 06:00:00"));

    TSensorlogSettings loaded;
    loaded.load(key);
    EXPECT_EQ(std::tuple(loaded.graphType, loaded.scaleY, loaded.convert, loaded.histogram, loaded.histogramWidth),
              std::tuple(1, true, false, true, 3));
    EXPECT_EQ(std::tuple(loaded.periodIndex, loaded.updateCheck, loaded.updateSeconds), std::tuple(10, true, 86400));
    // Passing through text, the period values come back only up to a small tolerance.
    EXPECT_NEAR(loaded.periodBegin, saved.periodBegin, 1e-9);
    EXPECT_NEAR(loaded.periodEnd, saved.periodEnd, 1e-9);
}

TEST(SensorlogSettings, OutOfRangeGraphValuesTakeTheirDefaults)
{
    QTemporaryDir dir;
    Registry registry(dir.filePath(QStringLiteral("r.ini")));
    RegistryKey key = registry.openKey(kSettingsKeyPath, true);
    // Each key written here is outside its accepted range and must be replaced on load. Worked:
    // PERIOD_INDEX 11 becomes 1, UPDATEFILETIME 0 becomes 10, HIS_WIDTH 5000 becomes 1000, and
    // GRAPHTYPE 7 becomes 0.
    key.writeInteger(QStringLiteral("PERIOD_INDEX"), 11);
    key.writeInteger(QStringLiteral("UPDATEFILETIME"), 0);
    key.writeInteger(QStringLiteral("HIS_WIDTH"), 5000);
    key.writeInteger(QStringLiteral("GRAPHTYPE"), 7);
    key.writeString(QStringLiteral("PERIOD_BEGIN"), QStringLiteral("31.02.2025 25:00:00"));
    TSensorlogSettings loaded;
    // periodBegin is preset so the test can tell an unparsable text that keeps the old value from
    // one that resets it.
    loaded.periodBegin = 45000;
    loaded.load(key);
    EXPECT_EQ(std::tuple(loaded.periodIndex, loaded.updateSeconds, loaded.histogramWidth, loaded.graphType),
              std::tuple(1, 10, 1000, 0));
    EXPECT_EQ(loaded.periodBegin, 45000) << "an unreadable text keeps what was there";
    EXPECT_TRUE(loaded.convert) << "converting is on unless switched off";
}
