/*
 * Exercises the file-backed registry: keys named by backslash paths, typed values read and written
 * through RegistryKey, and saves that merge with whatever other objects, threads or processes
 * wrote to the same file meanwhile. Each test uses its own temporary directory, and the fixture
 * collects problem reports so that tests can count them. The scoped blocks matter: a Registry
 * leaving scope saves its changes, and later objects read them back from the file.
 */
#include "common/core/registry.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

#include <sys/stat.h>

using sardon::Registry;
using sardon::RegistryKey;

namespace {

// Several tests reach this key under other spellings of the same path.
const QString kSensorlogKey = QStringLiteral("Software\\KAVREL\\SARDON\\R7700\\sensorlog");

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The reporter is set through a static call, and the lambda captures this fixture, so
        // TearDown clears it before the fixture and its list are gone.
        Registry::setProblemReporter([this](const QString &message) { problems << message; });
    }
    void TearDown() override { Registry::setProblemReporter({}); }

    QString file(const QString &name = QStringLiteral("registry.ini")) const { return dir.filePath(name); }

    QByteArray contents(const QString &path) const
    {
        QFile f(path);
        // A missing file yields a marker rather than empty bytes, so "no file" and "empty file"
        // compare differently.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void writeRaw(const QString &path, const QByteArray &bytes) const
    {
        QFile f(path);
        // A failed ASSERT here only returns from this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QStringList problems;
};

} // namespace

TEST_F(RegistryTest, PathFormsReachTheSameKey)
{
    const QString written = QStringLiteral("Software\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\settings");
    {
        Registry reg(file());
        reg.openKey(written, true).writeInteger(QStringLiteral("Wform"), 740);
    }
    // Leading, trailing and doubled backslashes and any letter case name the same key; the value
    // name is read in lowercase too.
    const char *const sameKey[] = {
        "\\SOFTWARE\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\settings\\",
        "software\\kavrel\\sardon\\r7700\\plugins\\kvreport\\SETTINGS",
        "\\\\Software\\\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\\\settings",
    };
    Registry reg(file());
    for (const auto *path : sameKey) {
        const RegistryKey key = reg.openKey(QString::fromUtf8(path), false);
        ASSERT_TRUE(key.isValid()) << path;
        EXPECT_EQ(key.readInteger(QStringLiteral("wform"), 0), 740) << path;
    }
    // Relative opening from the parent, as a key's subkey.
    const RegistryKey parent = reg.openKey(QStringLiteral("\\SOFTWARE\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\"), false);
    ASSERT_TRUE(parent.isValid());
    EXPECT_EQ(parent.openKey(QStringLiteral("Settings"), false).readInteger(QStringLiteral("Wform"), 0), 740);

    // These are near misses: a longer last segment, a child that was never made, and a space
    // instead of a separator.
    const char *const otherKeys[] = {
        "Software\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\settings2",
        "Software\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\settings\\sub",
        "Software\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT settings",
    };
    for (const auto *path : otherKeys)
        EXPECT_FALSE(reg.openKey(QString::fromUtf8(path), false).isValid()) << path;
}

TEST_F(RegistryTest, KeyExistenceFollowsTheRegistry)
{
    Registry reg(file());
    EXPECT_FALSE(reg.keyExists(kSensorlogKey));
    RegistryKey missing = reg.openKey(kSensorlogKey, false);
    EXPECT_FALSE(missing.isValid());
    // An invalid key returns the default, refuses writes, and leaves no key behind.
    EXPECT_EQ(missing.readInteger(QStringLiteral("FORM_LEFT"), 229), 229);
    EXPECT_FALSE(missing.writeInteger(QStringLiteral("FORM_LEFT"), 1));
    EXPECT_FALSE(reg.keyExists(kSensorlogKey));

    // A created key exists with no values, and so do its parents (and only they).
    ASSERT_TRUE(reg.openKey(kSensorlogKey, true).isValid());
    // The sync puts the key into the file, so the second object finds it there.
    ASSERT_TRUE(reg.sync());
    Registry again(file());
    // Parents of a created key exist although only the leaf was asked for; a segment prefix, an
    // unmade child and a space-joined name do not.
    const struct { const char *path; bool exists; } cases[] = {
        {"Software\\KAVREL\\SARDON\\R7700\\sensorlog", true},
        {"\\software\\kavrel\\", true},
        {"Software", true},
        {"Software\\KAVREL\\SARDON\\R7700\\sensor", false},
        {"Software\\KAVREL\\SARDON\\R7700\\sensorlog\\sub", false},
        {"Software\\KAVREL\\SARDON\\R7700 sensorlog", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(again.keyExists(QString::fromUtf8(c.path)), c.exists) << c.path;
}

TEST_F(RegistryTest, UnusablePathsOpenNothing)
{
    Registry reg(file());
    // An empty path, paths made only of separators, and segments holding a newline or a tab are
    // refused even with create set, and none of them exists.
    for (const char *path : {"", "\\", "\\\\\\", "Software\\a\nb", "Software\\a\tb"}) {
        EXPECT_FALSE(reg.openKey(QString::fromUtf8(path), true).isValid()) << path;
        EXPECT_FALSE(reg.keyExists(QString::fromUtf8(path)));
    }
}

TEST_F(RegistryTest, ValuesKeepTheirTypesThroughTheFile)
{
    // All 0xff bytes, and a run with a zero byte and bytes above 0x7f, must both survive the file
    // intact.
    const QByteArray filter(32, '\xff');
    const QByteArray withZeros("\x00\x01\x7f\x80\xff", 5);
    {
        Registry reg(file());
        RegistryKey key = reg.openKey(kSensorlogKey, true);
        key.writeInteger(QStringLiteral("FORM_LEFT"), 229);
        key.writeInteger(QStringLiteral("Negative"), -40);
        // The cast makes a negative qint32 with the top bit set, so all 32 bits must round-trip.
        key.writeInteger(QStringLiteral("Packed"), qint32(0x80FFFFFFu));
        key.writeString(QStringLiteral("IP_ADDRESS"), QStringLiteral("127.0.0.1"));
        key.writeString(QStringLiteral("MenuName"), QStringLiteral("Конфигурирование приборов"));
        // Edge spaces, quotes, backslashes, ;, =, brackets and control characters must all come
        // back unchanged, like the non-ASCII text above.
        key.writeString(QStringLiteral("Tricky"), QStringLiteral("  \"q\" \\x\\ ;=[a]\n\r\t\x01 end  "));
        key.writeString(QStringLiteral("Empty"), QString());
        // The name itself holds =, a quote and ;, so names need quoting just as values do.
        key.writeString(QStringLiteral("Name with = and \" and ;"), QStringLiteral("v"));
        key.writeBool(QStringLiteral("pnvisio"), true);
        key.writeBinary(QStringLiteral("FILTER_TYPES_DEVICES"), filter);
        key.writeBinary(QStringLiteral("Zeros"), withZeros);
        key.writeBinary(QStringLiteral("NoBytes"), QByteArray());
    }
    Registry reg(file());
    const RegistryKey key = reg.openKey(kSensorlogKey, false);
    EXPECT_EQ(key.readInteger(QStringLiteral("FORM_LEFT"), 0), 229);
    EXPECT_EQ(key.readInteger(QStringLiteral("Negative"), 0), -40);
    EXPECT_EQ(key.readInteger(QStringLiteral("Packed"), 0), qint32(0x80FFFFFFu));
    EXPECT_EQ(key.readString(QStringLiteral("IP_ADDRESS")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(key.readString(QStringLiteral("MenuName")), QStringLiteral("Конфигурирование приборов"));
    EXPECT_EQ(key.readString(QStringLiteral("Tricky")), QStringLiteral("  \"q\" \\x\\ ;=[a]\n\r\t\x01 end  "));
    // An empty string is still a stored value: it exists, and reading it gives empty, not the
    // default.
    EXPECT_TRUE(key.valueExists(QStringLiteral("Empty")));
    EXPECT_EQ(key.readString(QStringLiteral("Empty"), QStringLiteral("default")), QString());
    EXPECT_EQ(key.readString(QStringLiteral("Name with = and \" and ;")), QStringLiteral("v"));
    EXPECT_TRUE(key.readBool(QStringLiteral("pnvisio"), false));
    EXPECT_EQ(key.readBinary(QStringLiteral("FILTER_TYPES_DEVICES")), filter);
    EXPECT_EQ(key.readBinary(QStringLiteral("Zeros")), withZeros);
    // The same holds for an empty byte array.
    EXPECT_TRUE(key.valueExists(QStringLiteral("NoBytes")));
    EXPECT_EQ(key.readBinary(QStringLiteral("NoBytes"), QByteArray("default")), QByteArray());
}

TEST_F(RegistryTest, ReadsByTypeAndDefault)
{
    // dword values are hex, so dword:0000012c is 300; hex: lists bytes in file order.
    writeRaw(file(), R"([Software\KAVREL\SARDON\R7700\PlugIns\Devtune]
"Number"=dword:0000012c
"Decimal"="300"
"Spaced"="  -7 "
"Plus"="+12"
"Hex"="0x10"
"Word"="abc"
"Huge"="4294967295"
"Blank"=""
"Bytes"=hex:2c,01,00,00
)");
    Registry reg(file());
    const RegistryKey key = reg.openKey(QStringLiteral("Software\\KAVREL\\SARDON\\R7700\\PlugIns\\Devtune"), false);
    ASSERT_TRUE(key.isValid());
    // Each row gives readInteger with default 55, tryReadInteger, and readString with default
    // "default". Only plain decimal text that fits qint32 converts, with an optional sign and
    // surrounding spaces. Hex text, words, 4294967295 and blank text read as 0, not 55, while only
    // the missing name gives 55. dword and byte values read as an empty string.
    const struct { const char *name; qint32 integer; std::optional<qint32> tried; QString text; } cases[] = {
        {"Number", 300, 300, {}},
        {"Decimal", 300, 300, QStringLiteral("300")},
        {"Spaced", -7, -7, QStringLiteral("  -7 ")},
        {"Plus", 12, 12, QStringLiteral("+12")},
        {"Hex", 0, std::nullopt, QStringLiteral("0x10")},
        {"Word", 0, std::nullopt, QStringLiteral("abc")},
        {"Huge", 0, std::nullopt, QStringLiteral("4294967295")},
        {"Blank", 0, std::nullopt, QString()},
        {"Bytes", 0, std::nullopt, QString()},
        {"Missing", 55, std::nullopt, QStringLiteral("default")},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(key.readInteger(name, 55), c.integer) << c.name;
        EXPECT_EQ(key.tryReadInteger(name), c.tried) << c.name;
        EXPECT_EQ(key.readString(name, QStringLiteral("default")), c.text) << c.name;
        // readBool must equal readInteger != 0. For Missing, the default true agrees with 55.
        EXPECT_EQ(key.readBool(name, true), c.integer != 0) << c.name;
    }
    EXPECT_EQ(key.readBinary(QStringLiteral("Bytes")), QByteArray("\x2c\x01\x00\x00", 4));
    // A value of another type reads as empty bytes; the default comes back only when the name is
    // absent.
    EXPECT_EQ(key.readBinary(QStringLiteral("Number"), "default"), QByteArray());
    EXPECT_EQ(key.readBinary(QStringLiteral("Missing"), "default"), QByteArray("default"));
}

TEST_F(RegistryTest, HandEditedFilesAreRead)
{
    // The file has a byte order mark, CRLF endings, both comment styles, extra backslashes around
    // the section name, and unquoted names with spaces. It uses bare decimal and bare text values,
    // and repeats the section in other case, which merges into the same key.
    writeRaw(file(), "\xEF\xBB\xBF; written by hand\r\n"
                     "# another comment\r\n"
                     "[\\SOFTWARE\\KAVREL\\SARDON\\R7700\\sensorlog\\]\r\n"
                     "  IPORT_R7700 = 3001 \r\n"
                     "IP_ADDRESS=10.0.0.5\r\n"
                     "  \"HLM\" = \"x y\"  \r\n"
                     "[Software\\KAVREL\\SARDON\\R7700\\SENSORLOG]\r\n"
                     "UPDATEFILETIME=DWORD:A\r\n");
    Registry reg(file());
    const RegistryKey key = reg.openKey(kSensorlogKey, false);
    EXPECT_EQ(key.readInteger(QStringLiteral("IPORT_R7700"), 3000), 3001);
    EXPECT_EQ(key.readString(QStringLiteral("IP_ADDRESS")), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(key.readString(QStringLiteral("HLM")), QStringLiteral("x y"));
    // The type word is accepted in upper case, and the single hex digit A reads as 10.
    EXPECT_EQ(key.readInteger(QStringLiteral("UPDATEFILETIME"), 0), 10);
    // None of these forms counts as damage.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(RegistryTest, ValueNamesAreCaseInsensitiveAndKeepTheirFirstSpelling)
{
    {
        Registry reg(file());
        RegistryKey key = reg.openKey(QStringLiteral("Software\\KAVREL\\SARDON\\R7700\\PlugIns\\Devtune"), true);
        key.writeString(QStringLiteral("PassWord"), QStringLiteral("first"));
        key.writeString(QStringLiteral("PASSWORD"), QStringLiteral("second"));
        EXPECT_EQ(key.readString(QStringLiteral("Password")), QStringLiteral("second"));
    }
    // The file keeps the name as first spelled, with the newer value.
    EXPECT_TRUE(contents(file()).contains("\"PassWord\"=\"second\"\n")) << contents(file()).toStdString();
    EXPECT_FALSE(contents(file()).contains("PASSWORD"));
}

TEST_F(RegistryTest, PresenceFlags)
{
    {
        Registry reg(file());
        RegistryKey key = reg.openKey(kSensorlogKey, true);
        key.writePresenceFlag(QStringLiteral("BUTTON_CHECKED"), true);
        key.writePresenceFlag(QStringLiteral("NOTREWRITE"), true);
        // Clearing a flag that was never set leaves nothing behind.
        key.writePresenceFlag(QStringLiteral("BUTTON_CHECKED2"), false);
    }
    // A set flag is stored as a value holding an empty string.
    EXPECT_TRUE(contents(file()).contains("\"BUTTON_CHECKED\"=\"\"\n"));
    {
        Registry reg(file());
        RegistryKey key = reg.openKey(kSensorlogKey, false);
        EXPECT_TRUE(key.valueExists(QStringLiteral("button_checked")));
        EXPECT_TRUE(key.valueExists(QStringLiteral("NOTREWRITE")));
        EXPECT_FALSE(key.valueExists(QStringLiteral("BUTTON_CHECKED2")));
        key.writePresenceFlag(QStringLiteral("NOTREWRITE"), false);
        EXPECT_FALSE(key.valueExists(QStringLiteral("NOTREWRITE")));
        // deleteValue tells whether something was removed, so a second delete and an unknown name
        // return false.
        EXPECT_TRUE(key.deleteValue(QStringLiteral("Button_Checked")));
        EXPECT_FALSE(key.deleteValue(QStringLiteral("Button_Checked")));
        EXPECT_FALSE(key.deleteValue(QStringLiteral("NeverWritten")));
    }
    Registry reg(file());
    const RegistryKey key = reg.openKey(kSensorlogKey, false);
    ASSERT_TRUE(key.isValid());
    EXPECT_FALSE(key.valueExists(QStringLiteral("BUTTON_CHECKED")));
    EXPECT_FALSE(key.valueExists(QStringLiteral("NOTREWRITE")));
}

TEST_F(RegistryTest, SavingMergesWithWhatOthersSavedMeanwhile)
{
    // These are three objects on one file, each with unsaved changes; two of them write the same
    // key under different spellings.
    Registry devtune(file());
    Registry sensorlog(file());
    Registry sitedoc(file());
    RegistryKey shared = devtune.openKey(QStringLiteral("Software\\KAVREL\\Shared"), true);
    shared.writeInteger(QStringLiteral("FromDevtune"), 1);
    sensorlog.openKey(kSensorlogKey, true).writeInteger(QStringLiteral("FORM_LEFT"), 2);
    sitedoc.openKey(QStringLiteral("software\\kavrel\\shared"), true).writeInteger(QStringLiteral("FromSitedoc"), 3);
    ASSERT_TRUE(devtune.sync());
    ASSERT_TRUE(sensorlog.sync());
    // sitedoc deletes a value it never saw; the deletion still wins.
    sitedoc.openKey(QStringLiteral("Software\\KAVREL\\Shared"), false).deleteValue(QStringLiteral("FromDevtune"));
    ASSERT_TRUE(sitedoc.sync());
    // After its own save an object sees what the others saved before.
    EXPECT_EQ(sitedoc.openKey(kSensorlogKey, false).readInteger(QStringLiteral("FORM_LEFT"), 0), 2);

    Registry reader(file());
    EXPECT_EQ(reader.openKey(kSensorlogKey, false).readInteger(QStringLiteral("FORM_LEFT"), 0), 2);
    const RegistryKey merged = reader.openKey(QStringLiteral("Software\\KAVREL\\Shared"), false);
    // sitedoc's save kept its deletion and its own value, and merged sensorlog's.
    EXPECT_FALSE(merged.valueExists(QStringLiteral("FromDevtune")));
    EXPECT_EQ(merged.readInteger(QStringLiteral("FromSitedoc"), 0), 3);
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNothing)
{
    constexpr int kCount = 150;
    const QStringList writers = {QStringLiteral("A"), QStringLiteral("B")};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString &writer : writers) {
        auto p = std::make_unique<QProcess>();
        // Forwarding stderr puts the helper's error message into the test log.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Both helpers start before either is awaited, so their saves overlap.
        p->start(QStringLiteral(SARDON_REGISTRY_HAMMER), {file(), writer, QString::number(kCount)});
        ASSERT_TRUE(p->waitForStarted());
        processes.push_back(std::move(p));
    }
    for (auto &p : processes) {
        ASSERT_TRUE(p->waitForFinished(90000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    Registry reg(file());
    const RegistryKey shared = reg.openKey(QStringLiteral("Software\\Hammer\\Shared"), false);
    for (const QString &writer : writers) {
        const RegistryKey own = reg.openKey(QStringLiteral("Software\\Hammer\\") + writer, false);
        int lost = 0;
        for (int i = 0; i < kCount; ++i) {
            // A default of -1 counts a missing value and a wrong value alike; each writer has 2 ×
            // kCount values to check.
            lost += own.readInteger(QString::number(i), -1) != i;
            lost += shared.readInteger(writer + QString::number(i), -1) != i;
        }
        EXPECT_EQ(lost, 0) << writer.toStdString();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // No file named after the registry plus .lock may be left once both helpers end.
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".lock")));
}

TEST_F(RegistryTest, ConcurrentThreadsLoseNothing)
{
    constexpr int kCount = 100;
    const QString path = file();
    // Capturing path by reference holds because both threads are joined before path goes out of
    // scope.
    auto hammer = [&path](const QString &writer) {
        for (int i = 0; i < kCount; ++i) {
            // A new object each round means each write is saved on destruction, so the two
            // threads' saves interleave.
            Registry reg(path);
            reg.openKey(QStringLiteral("Software\\Hammer\\Shared"), true).writeInteger(writer + QString::number(i), i);
        }
    };
    std::thread a(hammer, QStringLiteral("A"));
    std::thread b(hammer, QStringLiteral("B"));
    a.join();
    b.join();
    Registry reg(path);
    const RegistryKey shared = reg.openKey(QStringLiteral("Software\\Hammer\\Shared"), false);
    int lost = 0;
    for (const char *writer : {"A", "B"})
        for (int i = 0; i < kCount; ++i)
            lost += shared.readInteger(QLatin1String(writer) + QString::number(i), -1) != i;
    EXPECT_EQ(lost, 0);
}

TEST_F(RegistryTest, DamagedFileIsReportedOnceAndKeptUntilTheProgramSaves)
{
    // Each row is one kind of damage: broken framing, a malformed dword, hex or string value, text
    // that is not UTF-8, non-text bytes, and a section name made only of separators.
    const struct { const char *what; QByteArray bytes; } cases[] = {
        {"unclosed section", "[Software\\KAVREL\nA=dword:1\n"},
        {"value before any section", "A=dword:1\n[Software]\n"},
        {"line without a value", "[Software]\ngarbage line\n"},
        {"bad number", "[Software]\n\"A\"=dword:12345678g\n"},
        {"number too long", "[Software]\n\"A\"=dword:123456789\n"},
        {"bad bytes", "[Software]\n\"A\"=hex:1,zz\n"},
        {"bad escape", "[Software]\n\"A\"=\"a\\qb\"\n"},
        {"unterminated text", "[Software]\n\"A\"=\"abc\n"},
        {"text then junk", "[Software]\n\"A\"=\"abc\" junk\n"},
        {"not UTF-8", "[Software]\n\"A\"=\"\xC8\xE2\xE0\xED\"\n"},
        {"binary junk", QByteArray("\x7f" "ELF\x02\x01\x00\x00[", 9)},
        {"empty section name", "[\\\\]\n"},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        problems.clear();
        // Each case gets a fresh file, so one case's .damaged copy never meets another case.
        const QString path = file(QStringLiteral("damaged%1.ini").arg(index++));
        writeRaw(path, c.bytes);
        {
            Registry reg(path);
            // A damaged file loads as empty, so nothing exists and reads fall back to defaults.
            EXPECT_FALSE(reg.keyExists(QStringLiteral("Software")));
            EXPECT_EQ(reg.openKey(kSensorlogKey, true).readInteger(QStringLiteral("FORM_LEFT"), 229), 229);
        }
        {
            Registry readAgain(path);          // a second start: no second message
        }
        ASSERT_EQ(problems.size(), 1);
        // The message names the file in native separator form.
        EXPECT_TRUE(problems[0].contains(QDir::toNativeSeparators(path)));
        EXPECT_EQ(contents(path), c.bytes);   // opening a key with create is not saving

        {
            Registry reg(path);
            reg.openKey(kSensorlogKey, true).writeInteger(QStringLiteral("FORM_LEFT"), 5);
        }
        EXPECT_EQ(problems.size(), 1);
        // The first real save keeps the old bytes under the .damaged suffix and adds no report.
        EXPECT_EQ(contents(path + QStringLiteral(".damaged")), c.bytes);
        Registry reg(path);
        // The rewritten file now parses, so opening it again reports nothing.
        EXPECT_EQ(reg.openKey(kSensorlogKey, false).readInteger(QStringLiteral("FORM_LEFT"), 0), 5);
        EXPECT_EQ(problems.size(), 1);
    }
}

TEST_F(RegistryTest, OversizedFileIsTreatedAsDamaged)
{
    QByteArray big("[Software]\n");
    // kMaxFileSize comment bytes after the header push the file past the limit, although every
    // added line is harmless on its own.
    big += QByteArray(sardon::registry::kMaxFileSize, ';');
    writeRaw(file(), big);
    Registry reg(file());
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Software")));
    ASSERT_EQ(problems.size(), 1);
}

// A settings file that others could read (an older version's, or one copied
// in) holds saved passwords: the next save leaves it to its owner alone.
TEST_F(RegistryTest, SaveTightensAFileOthersCanRead)
{
    writeRaw(file(), "[Software\\KAVREL\\SARDON\\R7700\\sensorlog]\n\"HLM\"=\"x\"\n");
    // This gives owner read and write plus group and other read, as 0644.
    ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        Registry reg(file());
        reg.openKey(kSensorlogKey, true).writeInteger(QStringLiteral("Top"), 1);
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits; only owner read and
    // write may remain.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The earlier value survives, so tightening happens during an ordinary merge save.
    EXPECT_TRUE(contents(file()).contains("\"HLM\"=\"x\""));
}

TEST_F(RegistryTest, NewFileIsPrivateAndFailedSavesAreReported)
{
    // Neither sub nor dir exists yet, so the save has to make them.
    const QString path = dir.filePath(QStringLiteral("sub/dir/registry.ini"));
    {
        Registry reg(path);
        reg.openKey(kSensorlogKey, true);
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // After the block the file must exist with every group and other bit clear.
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(path).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // A folder where the file should be: the save fails, says so, and keeps
    // the change for another try.
    writeRaw(dir.filePath(QStringLiteral("blocker")), "x");
    // blocker is a regular file, so nothing can be created beneath it.
    const QString blocked = dir.filePath(QStringLiteral("blocker/registry.ini"));
    {
        Registry reg(blocked);
        reg.openKey(kSensorlogKey, true).writeInteger(QStringLiteral("FORM_LEFT"), 1);
        EXPECT_FALSE(reg.sync());
        EXPECT_FALSE(reg.errorString().isEmpty());
        // After the failed sync the change is still readable in memory.
        EXPECT_EQ(reg.openKey(kSensorlogKey, false).readInteger(QStringLiteral("FORM_LEFT"), 0), 1);
    }
    ASSERT_EQ(problems.size(), 1);   // from the destructor's last try
}

TEST_F(RegistryTest, FileNameComesFromTheEnvironment)
{
    // The variable is saved and restored so the process environment ends as it began; isNull tells
    // "unset" from "set to empty".
    const QByteArray saved = qgetenv("SARDON_REGISTRY");
    qputenv("SARDON_REGISTRY", file(QStringLiteral("from-env.ini")).toLocal8Bit());
    {
        Registry reg;
        EXPECT_EQ(reg.filePath(), file(QStringLiteral("from-env.ini")));
    }
    qunsetenv("SARDON_REGISTRY");
    {
        Registry reg;
        // Without the variable only the path's ending is checked, because the folder before it
        // depends on the machine.
        EXPECT_TRUE(reg.filePath().endsWith(QStringLiteral("/kavrel/registry.ini")));
    }
    if (!saved.isNull())
        qputenv("SARDON_REGISTRY", saved);
}
