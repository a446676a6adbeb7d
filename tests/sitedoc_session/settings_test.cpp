// sitedoc's settings: what a stored value reads as, what is written back, the
// plug-in registration and the server address as the masked field gives it.

#include "common/core/registry.h"
#include "sitedoc/session/sitedoc_folders.h"
#include "sitedoc/session/sitedoc_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

// Each test gets its own temporary folder, so registry.ini starts absent; settingsKey opens the
// key with true and creates it, while the loads below open it with false.
class Settings : public ::testing::Test
{
protected:
    QString file() const { return m_dir.filePath(QStringLiteral("registry.ini")); }
    RegistryKey settingsKey(Registry &registry) { return registry.openKey(kSettingsKeyPath, true); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Settings, MissingKeyKeepsTheDesignState)
{
    Registry registry(file());
    SitedocSettings s;
    // With no key, load returns false and every field keeps its constructor value: jpeg -50, the
    // first plan colour blue-ish, and row colour 3 at -1, meaning off.
    EXPECT_FALSE(s.load(registry.openKey(kSettingsKeyPath, false)));
    EXPECT_EQ(s.width, 740);
    EXPECT_EQ(s.height, 580);
    EXPECT_EQ(s.treeWidth, 320);
    EXPECT_EQ(s.reportSections, 0xFFFFFFu);
    EXPECT_EQ(s.jpeg, -50);
    EXPECT_EQ(s.planColors.color(0), rgbColor(105, 146, 255));
    EXPECT_EQ(s.rowColors.color(3), -1);
}

// This differs from the missing-key case: an existing but empty key makes load return true and
// apply each value's own default, which is not always the constructor's. jpeg becomes -40 rather
// than -50, every plan colour becomes yellow, and every row colour becomes white and on. basePath
// keeps what was set before load because GPath is absent, and with no server address networkMode
// is false.
TEST_F(Settings, EmptyKeyGivesEachValuesOwnDefault)
{
    Registry registry(file());
    settingsKey(registry);
    SitedocSettings s;
    s.basePath = QStringLiteral("/base/");
    ASSERT_TRUE(s.load(registry.openKey(kSettingsKeyPath, false)));
    EXPECT_EQ(s.width, 740);
    EXPECT_TRUE(s.toolPanel);
    EXPECT_EQ(s.jpeg, -40);
    for (int i = 0; i <= PlanColors::kHighIndex; ++i)
        EXPECT_EQ(s.planColors.color(i), rgbColor(255, 255, 0)) << i;
    // A missing row colour reads as white with its highlight on.
    EXPECT_TRUE(s.rowColors.isOn(0));
    EXPECT_EQ(s.rowColors.color(0), rgbColor(255, 255, 255));
    EXPECT_EQ(s.basePath, QStringLiteral("/base/"));
    EXPECT_FALSE(s.networkMode());
}

// stored is the JPEGmain integer and read is what load makes of it: the sign says on or off, and
// the size is the quality.
struct JpegCase { const char *name; int stored; int read; };

class JpegStored : public Settings, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegStored, IsBroughtIntoRange)
{
    Registry registry(file());
    settingsKey(registry).writeInteger(QStringLiteral("JPEGmain"), GetParam().stored);
    SitedocSettings s;
    ASSERT_TRUE(s.load(registry.openKey(kSettingsKeyPath, false)));
    EXPECT_EQ(s.jpeg, GetParam().read);
    EXPECT_EQ(JpegQuality::isOn(s.jpeg), GetParam().read > 0);
}

// Traced: 0 reads as -99, and a size above 100 becomes 60 with its sign kept (150 to 60, -150 to
// -60), while 100 itself stays 100.
INSTANTIATE_TEST_SUITE_P(Values, JpegStored,
                         ::testing::Values(JpegCase{"zero", 0, -99}, JpegCase{"above100", 150, 60},
                                           JpegCase{"below100", -150, -60}, JpegCase{"on", 75, 75},
                                           JpegCase{"off", -30, -30}, JpegCase{"edge", 100, 100}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(JpegDialog, PositionGivesQuality)
{
    // The mapping is quality = 100 - compression, except at full compression: 30 gives 70 and 1
    // gives 99, but 100 gives 1, not 0.
    EXPECT_EQ(JpegQuality::fromCompression(100), 1);
    EXPECT_EQ(JpegQuality::fromCompression(30), 70);
    EXPECT_EQ(JpegQuality::fromCompression(1), 99);
    EXPECT_EQ(JpegQuality::toCompression(70), 30);
}

TEST_F(Settings, RowColoursNegativeMeansOff)
{
    Registry registry(file());
    RegistryKey key = settingsKey(registry);
    // -1 turns row 3 off and reads back as -1.
    key.writeInteger(QStringLiteral("tblcl3"), -1);
    // 16711680 is 0xFF0000, and it reads as rgbColor(0, 0, 255), so rgbColor puts blue in the
    // highest byte of the three.
    key.writeInteger(QStringLiteral("tblcl4"), 16711680);
    // The top byte of a plan colour is dropped: 0x7F123456 reads as 0x123456.
    key.writeInteger(QStringLiteral("plancl2"), 0x7F123456);
    SitedocSettings s;
    ASSERT_TRUE(s.load(registry.openKey(kSettingsKeyPath, false)));
    EXPECT_FALSE(s.rowColors.isOn(3));
    EXPECT_EQ(s.rowColors.color(3), -1);
    EXPECT_TRUE(s.rowColors.isOn(4));
    EXPECT_EQ(s.rowColors.color(4), rgbColor(0, 0, 255));
    EXPECT_EQ(s.planColors.color(2), 0x123456);
}

// A string where an integer is expected, a negative height and a width of 2^30 each fall back to
// the default. rfiltr, stored as the string "5", still reads as the number 5.
TEST_F(Settings, WrongTypesAndDamagedSizesReadAsDefaults)
{
    Registry registry(file());
    RegistryKey key = settingsKey(registry);
    key.writeString(QStringLiteral("Wform"), QStringLiteral("широкое"));
    key.writeInteger(QStringLiteral("Hform"), -5);
    key.writeInteger(QStringLiteral("pnwidth"), 1 << 30);
    key.writeString(QStringLiteral("rfiltr"), QStringLiteral("5"));
    SitedocSettings s;
    ASSERT_TRUE(s.load(registry.openKey(kSettingsKeyPath, false)));
    EXPECT_EQ(s.width, 740);
    EXPECT_EQ(s.height, 580);
    EXPECT_EQ(s.treeWidth, 320);
    EXPECT_EQ(s.reportSections, 5u);
}

TEST_F(Settings, SaveWritesEveryValueAndReadsBack)
{
    SitedocSettings s;
    s.width = 900;
    s.rowColors.setColor(2, rgbColor(1, 2, 3), true);
    s.rowColors.setColor(5, rgbColor(9, 9, 9), false);
    s.planColors.setColor(4, rgbColor(10, 20, 30));
    s.jpeg = 77;
    s.reportSections = 0x41;
    s.basePath = QStringLiteral("/somewhere/base/");
    {
        Registry registry(file());
        RegistryKey key = settingsKey(registry);
        s.save(key);
    }
    Registry registry(file());
    const RegistryKey key = registry.openKey(kSettingsKeyPath, false);
    // Row 5 was set with a colour but switched off, so save writes -1 for it and the colour is
    // lost.
    EXPECT_EQ(key.readInteger(QStringLiteral("tblcl5"), 0), -1);
    EXPECT_EQ(key.readString(QStringLiteral("GPath")), QStringLiteral("/somewhere/base/"));
    SitedocSettings back;
    ASSERT_TRUE(back.load(key));
    EXPECT_EQ(back.width, 900);
    EXPECT_EQ(back.rowColors.color(2), rgbColor(1, 2, 3));
    EXPECT_EQ(back.rowColors.color(5), -1);
    EXPECT_EQ(back.planColors.color(4), rgbColor(10, 20, 30));
    EXPECT_EQ(back.jpeg, 77);
    EXPECT_EQ(back.reportSections, 0x41u);
}

// Setting a server address puts the settings in network mode, and save then writes GPath empty
// even though basePath is set. The read default "x" shows that the value exists and is empty
// rather than missing. The address is stored as typed, spaces included.
TEST_F(Settings, NetworkModeWritesTheFolderEmpty)
{
    SitedocSettings s;
    s.basePath = QStringLiteral("/base/");
    s.serverAddress = QStringLiteral("10.  0.  0.  1");
    Registry registry(file());
    RegistryKey key = settingsKey(registry);
    s.save(key);
    EXPECT_EQ(key.readString(QStringLiteral("GPath"), QStringLiteral("x")), QString());
    EXPECT_EQ(key.readString(QStringLiteral("GNetAdr")), QStringLiteral("10.  0.  0.  1"));
}

// The first registration creates MenuName and Start=No. A later call with another path updates
// only Path, so the Start value changed in between survives.
TEST_F(Settings, RegistrationCreatesTheKeyThenOnlyFollowsThePath)
{
    {
        Registry registry(file());
        registerPlugin(registry, QStringLiteral("/opt/a/sitedoc"));
    }
    {
        Registry registry(file());
        RegistryKey key = registry.openKey(kPluginKeyPath, false);
        EXPECT_EQ(key.readString(QStringLiteral("MenuName")), QStringLiteral("ПО Автодокументирования"));
        EXPECT_EQ(key.readString(QStringLiteral("Start")), QStringLiteral("No"));
        key.writeString(QStringLiteral("Start"), QStringLiteral("Yes"));
        registerPlugin(registry, QStringLiteral("/opt/b/sitedoc"));
    }
    Registry registry(file());
    const RegistryKey key = registry.openKey(kPluginKeyPath, false);
    EXPECT_EQ(key.readString(QStringLiteral("Path")), QStringLiteral("/opt/b/sitedoc"));
    EXPECT_EQ(key.readString(QStringLiteral("Start")), QStringLiteral("Yes"));
}

struct AddressCase { const char *name; const char *typed; const char *read; };

class ServerAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddress, ReadsTheGroupsDigits)
{
    EXPECT_EQ(normaliseServerAddress(QString::fromUtf8(GetParam().typed)), QString::fromUtf8(GetParam().read));
}

// Spaces inside a group are dropped. Any empty group, a group above 255, a letter, or a count
// other than four groups gives 0.0.0.0.
INSTANTIATE_TEST_SUITE_P(Typed, ServerAddress,
                         ::testing::Values(AddressCase{"masked", "192.168.  1. 10", "192.168.1.10"},
                                           AddressCase{"initial", "127.  0.  0.  1", "127.0.0.1"},
                                           AddressCase{"plain", "10.0.0.2", "10.0.0.2"},
                                           AddressCase{"emptyGroup", "10.   .0.1", "0.0.0.0"},
                                           AddressCase{"above255", "10.256.0.1", "0.0.0.0"},
                                           AddressCase{"threeGroups", "10.0.1", "0.0.0.0"},
                                           AddressCase{"letters", "10.a.0.1", "0.0.0.0"},
                                           AddressCase{"empty", "", "0.0.0.0"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Folders, AllUnderTheProgramFolder)
{
    // under adds a separator to the program folder and places the fixed subfolders, each ending in
    // a separator, below it.
    const SitedocFolders f = SitedocFolders::under(QStringLiteral("/p/sitedoc"));
    EXPECT_EQ(f.program, QStringLiteral("/p/sitedoc/"));
    EXPECT_EQ(f.data, QStringLiteral("/p/sitedoc/Data/"));
    EXPECT_EQ(f.base, QStringLiteral("/p/sitedoc/Base/"));
    EXPECT_EQ(f.buffer, QStringLiteral("/p/sitedoc/Buf/"));
    EXPECT_EQ(f.help, QStringLiteral("/p/sitedoc/HELP/"));
    EXPECT_EQ(f.report, QStringLiteral("/p/sitedoc/REPORT/"));
    // withTrailingSeparator does not double a separator that is already there.
    EXPECT_EQ(withTrailingSeparator(QStringLiteral("/x/")), QStringLiteral("/x/"));
}

// The demo's settings key holds the palette a new installation starts with,
// not colours left to their missing-value yellow.
TEST_F(Settings, TheDemoPaletteIsTheDefaultPalette)
{
    // The ini is built by hand: the settings section header and a GPath line, followed by the
    // demo's values file. Plan colours must equal the constructor's, and every row colour must be
    // off.
    QFile values(QStringLiteral(SARDON_SOURCE_DIR "/data/demo/sitedoc_palette.values"));
    ASSERT_TRUE(values.open(QIODevice::ReadOnly));
    QFile ini(file());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SOFTWARE\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\settings]\n\"GPath\"=\"/demo/gbase/\"\n");
    ini.write(values.readAll());
    ini.close();
    Registry registry(file());
    SitedocSettings s;
    ASSERT_TRUE(s.load(registry.openKey(kSettingsKeyPath, false)));
    const SitedocSettings design;
    for (int i = 0; i <= PlanColors::kHighIndex; ++i)
        EXPECT_EQ(s.planColors.color(i), design.planColors.color(i)) << "plancl" << i;
    for (int i = 0; i <= ReportRowColors::kHighIndex; ++i) {
        EXPECT_FALSE(s.rowColors.isOn(i)) << "tblcl" << i;
        EXPECT_EQ(s.rowColors.color(i), -1) << "tblcl" << i;
    }
}
