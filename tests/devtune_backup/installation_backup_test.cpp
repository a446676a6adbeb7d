// Backing up the whole installation, comparing it with the backup and
// restoring from it, against the stand-in's large installation hosted on a
// thread of the test: values changed on three devices and a device of
// another type are found exactly; restored, the installation equals its
// backup again. Devices that stop answering, a cancel in the middle, and a
// folder edited by hand. Keys beside the configuration, and a device that
// stops answering while its keys are read.

#include "common/core/file_io.h"
#include "common/core/text_codec.h"
#include "devtune/backup/keys_file.h"
#include "devtune/backup/backup_command.h"
#include "devtune/backup/installation_backup.h"
#include "devtune/session/devtune_session.h"
#include "common/link/UR7700Client.h"
#include "hosted_installation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon::devtune;
using namespace sardon::devtune::backup;
using sardon::devtune::testing::HostedInstallation;
using sardon::devtune::testing::flipFirstBit;
using State = TDeviceComparison::State;

namespace {

// Bundles the hosted installation with a session logged in to it. Every `failed` signal the
// session raises is gathered into `failures` as "title: message", so a test can assert at its end
// that nothing reached the operator as a session failure.
struct Connected
{
    // A reference only: the HostedInstallation must outlive this object, because the session below
    // talks to it.
    HostedInstallation &host;
    TDevtuneSession session;
    // Filled only by the `failed` connection made in the constructor; each entry is the title and
    // message joined by ": ".
    QStringList failures;

    // The order matters. The environment variable and the class id are set before anything
    // connects. The `failed` handler is attached before `connectAs`, so a failure during login is
    // already collected. EXPECT rather than ASSERT lets a refused login be reported while the
    // object still finishes constructing.
    explicit Connected(HostedInstallation &h)
        : host(h)
    {
        qputenv("SARDON_NO_KEYRING", "1");
        // Points the session's client at the hosted installation's class id; without it the login
        // below would not reach this test's installation.
        session.client()->setClassID(host.classId());
        session.routeLinkEvents();
        QObject::connect(&session, &TDevtuneSession::failed,
                         [this](const QString &t, const QString &m) { failures << t + QStringLiteral(": ") + m; });
        EXPECT_TRUE(session.connectAs(QStringLiteral("VADOZADIV"), QStringLiteral("1234")));
    }
};

// Changes one stored value of the device at `address` by flipping a bit. `done` reports whether a
// bit was found to flip. The ASSERT inside this helper ends only the helper, not the calling test,
// so the caller goes on with an unchanged device after the failure is recorded.
void changeDevice(sardon::sim::DeviceCatalog &catalog, int address)
{
    bool done = false;
    // Assumes a device exists at `address`: `find` is used without a null check.
    flipFirstBit(catalog.find(address)->values, done);
    ASSERT_TRUE(done);
}

// Turns the device at `address` into a freshly set up device of `type`: the type name is replaced
// and every value is reset to that model's defaults. `models.at` throws std::out_of_range for a
// type the catalog has no model for.
void setType(sardon::sim::DeviceCatalog &catalog, int address, const std::string &type)
{
    sardon::sim::FixtureDevice *device = catalog.find(address);
    device->type = type;
    device->values = catalog.models.at(type).defaults;
}

// Indexes the comparison rows by device address. The pointers point into `c.Rows`, so they are
// valid only while `c` lives and its rows are not changed. If two rows share an address, the later
// one wins.
std::map<int, const TDeviceComparison *> byAddress(const TInstallationComparison &c)
{
    std::map<int, const TDeviceComparison *> rows;
    for (const TDeviceComparison &row : c.Rows)
        rows[row.Address] = &row;
    return rows;
}

// Lists a folder name-sorted, hidden entries included and "." and ".." excluded. A leftover
// dot-named temporary would therefore show up, and the result can be compared with a fixed list.
QStringList entriesOf(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Full round trip on 100 devices. Back up, compare equal, change three values and one type,
// compare and find exactly those four, restore, put the type back, and compare equal again.
TEST(InstallationBackup, BackUpChangeCompareRestoreCompare)
{
    HostedInstallation host(HostedInstallation::Large(100));
    ASSERT_TRUE(host.attached());
    Connected c(host);
    ASSERT_EQ(c.session.devices().Root().Children().size(), 100u);

    // The backup folder "nightly" does not exist yet; BackupInstallation must create it under the
    // temporary parent.
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("nightly"));
    const TBackupResult backup = BackupInstallation(c.session, folder, {});
    ASSERT_EQ(backup.end, TBackupResult::End::Written);
    EXPECT_EQ(backup.FailedCount(), 0);
    // The parent must hold the finished folder alone, so whatever was used while writing is gone
    // once the call returns.
    EXPECT_EQ(entriesOf(parent.path()), QStringList{QStringLiteral("nightly")}); // no temporary left
    // 101 entries: one file per device (100) plus the index file.
    EXPECT_EQ(entriesOf(folder).size(), 101);
    EXPECT_TRUE(CompareInstallation(c.session, folder, {}).Equal());

    // Three devices change a value; a panel of another type goes in at 9
    // (the workstation lists it so).
    const std::string original9 = c.session.devices().FindDevice(9)->Device()->TypeName;
    // Device 10's type is used as the "other" type for address 9; the OtherType expectations below
    // hold only while 9 and 10 are of different types.
    const std::string other9 = c.session.devices().FindDevice(10)->Device()->TypeName;
    // Each change happens in the installation itself, behind the session's back; only the
    // comparison and the reload below see it.
    host.onCatalog([&](sardon::sim::DeviceCatalog &catalog) {
        changeDevice(catalog, 4);
        changeDevice(catalog, 50);
        changeDevice(catalog, 99);
        setType(catalog, 9, other9);
    });
    // Reloaded so the session learns that address 9 now has another type; the value changes need
    // no reload to be found.
    c.session.loadDeviceList();

    const TInstallationComparison changed = CompareInstallation(c.session, folder, {});
    EXPECT_FALSE(changed.Equal());
    EXPECT_TRUE(changed.Complete());
    // One row per device of the installation, Same rows included.
    ASSERT_EQ(changed.Rows.size(), 100u);
    std::vector<int> differing;
    for (const TDeviceComparison &row : changed.Rows)
        if (row.state != State::Same)
            differing.push_back(row.Address);
    // Rows come in ascending address order, so the differing addresses read 4, 9, 50, 99.
    EXPECT_EQ(differing, (std::vector<int>{4, 9, 50, 99}));
    const auto rows = byAddress(changed);
    for (const int address : {4, 50, 99}) {
        EXPECT_EQ(rows.at(address)->state, State::Differs);
        // One flipped bit yields exactly one difference item per changed device.
        ASSERT_EQ(rows.at(address)->Differences.Items.size(), 1u) << address;
        EXPECT_TRUE(rows.at(address)->Restorable());
    }
    EXPECT_EQ(rows.at(9)->state, State::OtherType);
    EXPECT_EQ(rows.at(9)->BackupType, original9);
    EXPECT_EQ(rows.at(9)->InstallationType, other9);
    // A row whose device type differs from the backup's cannot be restored onto it.
    EXPECT_FALSE(rows.at(9)->Restorable());
    EXPECT_EQ(RowResultText(*rows.at(4)), "различий: 1");

    // Every differing device after one confirmation.
    std::vector<const TDeviceComparison *> all;
    // Every row is passed, including Same and OtherType rows. RestoreDevices writes only the
    // restorable ones and returns their count: the three Differs rows.
    for (const TDeviceComparison &row : changed.Rows)
        all.push_back(&row);
    EXPECT_EQ(RestoreDevices(c.session, all), 3);
    // The original panel goes back in.
    host.onCatalog([&](sardon::sim::DeviceCatalog &catalog) { setType(catalog, 9, original9); });
    // Reloaded so the session sees the original type back at address 9 before comparing again.
    c.session.loadDeviceList();
    const TInstallationComparison again = CompareInstallation(c.session, folder, {});
    // The comparison text is printed on failure to show which rows still differ.
    EXPECT_TRUE(again.Equal()) << InstallationComparisonText(again);
    EXPECT_TRUE(c.failures.isEmpty()) << c.failures.join(u'\n').toStdString();
}

// Two devices fail in different ways during a backup. Device 10 reports a link error, and device 8
// stops answering mid-run. The backup is still written, both failures are recorded in the index,
// and the other ten devices are saved.
TEST(InstallationBackup, DevicesThatFailAreListedAndTheRestKept)
{
    HostedInstallation host(HostedInstallation::Large(12));
    ASSERT_TRUE(host.attached());
    Connected c(host);
    // The error text set here is what each read of device 10 fails with; it reappears verbatim in
    // the index entry checked below.
    host.onCatalog([](sardon::sim::DeviceCatalog &catalog) { catalog.find(10)->error = "Нет связи с прибором"; });
    // Device 8 stops answering while device 3 is being read.
    int waits = 0;
    // Counts every wait the session starts. The fifth one makes device 8 silent, so the moment
    // depends on how many waits each earlier device read starts.
    QObject::connect(&c.session, &TDevtuneSession::waitStarted, [&] {
        if (++waits == 5)
            host.onCatalog([](sardon::sim::DeviceCatalog &catalog) { catalog.find(8)->silent = true; });
    });
    TBackupOptions options;
    // 300 ms per device. It appears in the recorded error as 0.3 s, so a silent device costs this
    // much time rather than blocking the backup.
    options.deviceTimeoutMs = 300;
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("b"));
    const TBackupResult backup = BackupInstallation(c.session, folder, options);
    ASSERT_EQ(backup.end, TBackupResult::End::Written);
    // Two failures, devices 8 and 10; they do not stop the folder from being written.
    EXPECT_EQ(backup.FailedCount(), 2);

    QByteArray bytes;
    // Reads the index with a limit of 1 << 20 bytes (1 MiB).
    ASSERT_EQ(sardon::io::readWholeFile(QDir(folder).filePath(kIndexFileName), bytes, 1 << 20), sardon::io::ReadStatus::Ok);
    const TBackupIndex index = ParseIndex(exporting::DecodeSavedText(bytes));
    // The index lists all 12 devices, the failed ones included.
    ASSERT_EQ(index.Devices.size(), 12u);
    for (const TBackupEntry &e : index.Devices) {
        const bool file = QFile::exists(QDir(folder).filePath(DeviceFileName(e.Address)));
        if (e.Address == 8) {
            EXPECT_EQ(e.Error, "Прибор не ответил за 0.3 с");
        } else if (e.Address == 10) {
            EXPECT_EQ(e.Error, "Нет связи с прибором");
        } else {
            EXPECT_TRUE(e.Saved()) << e.Address << " " << e.Error;
        }
        // For every entry, the device file exists exactly when the entry says it was saved.
        EXPECT_EQ(file, e.Saved()) << e.Address;
        // The type is recorded even for a device whose configuration could not be read.
        EXPECT_FALSE(e.Type.empty());
    }
    // No box for a series: the failures are the index's.
    EXPECT_TRUE(c.failures.isEmpty()) << c.failures.join(u'\n').toStdString();

    // Comparing lists them as not in the backup, and device 8 as unreadable
    // now only when the backup has it (it has not).
    const TInstallationComparison comparison = CompareInstallation(c.session, folder, options);
    const auto rows = byAddress(comparison);
    // Device 8 has no saved configuration, so its row is "not in backup" rather than a read
    // failure.
    EXPECT_EQ(rows.at(8)->state, State::NotInBackup);
    EXPECT_EQ(RowResultText(*rows.at(10)), "не сохранён в копии: Нет связи с прибором");
}

// A cancel during the seventh wait ends the backup as Cancelled, with nothing left in the parent.
// A second call aimed at a folder that already holds a file throws and leaves that folder as it
// was.
TEST(InstallationBackup, ACancelInTheMiddleLeavesNoFolder)
{
    HostedInstallation host(HostedInstallation::Large(12));
    ASSERT_TRUE(host.attached());
    Connected c(host);
    int waits = 0;
    QObject::connect(&c.session, &TDevtuneSession::waitStarted, [&] {
        // Cancelling from inside the waitStarted handler makes that very wait end cancelled.
        if (++waits == 7)
            c.session.cancelWait();
    });
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("b"));
    const TBackupResult backup = BackupInstallation(c.session, folder, {});
    EXPECT_EQ(backup.end, TBackupResult::End::Cancelled);
    // Not even a partly written folder or a temporary remains after the cancel.
    EXPECT_TRUE(entriesOf(parent.path()).isEmpty()) << entriesOf(parent.path()).join(u' ').toStdString();

    // A folder that is not empty is never written into.
    QDir(parent.path()).mkdir(QStringLiteral("full"));
    QFile keep(parent.filePath(QStringLiteral("full/keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // The refusal is an exception, thrown before anything is written.
    EXPECT_THROW(BackupInstallation(c.session, parent.filePath(QStringLiteral("full")), {}), sardon::Error);
    // The existing file is untouched and no backup file was added beside it.
    EXPECT_EQ(entriesOf(parent.filePath(QStringLiteral("full"))), QStringList{QStringLiteral("keep.txt")});
    // No sibling folder or temporary was created either.
    EXPECT_EQ(entriesOf(parent.path()), QStringList{QStringLiteral("full")});
}

// Breaks a valid backup by hand and checks what each kind of damage becomes. A missing or
// truncated device file becomes BadFile. A file of another type becomes OtherType. An unreadable
// or missing index makes the compare throw and the command line return kExitFolder.
TEST(InstallationBackup, AFolderEditedByHand)
{
    HostedInstallation host(HostedInstallation::Large(12));
    ASSERT_TRUE(host.attached());
    Connected c(host);
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("b"));
    ASSERT_EQ(BackupInstallation(c.session, folder, {}).end, TBackupResult::End::Written);
    const QDir dir(folder);
    // 2: gone; 3: cut short; 4: the file of 5, a device of another type.
    ASSERT_TRUE(QFile::remove(dir.filePath(DeviceFileName(2))));
    {
        // Scoped so the file is closed before the comparison reads it.
        QFile cut(dir.filePath(DeviceFileName(3)));
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        // Halving the size cuts the XML short, which the comparison reports as a damaged file.
        cut.resize(cut.size() / 2);
    }
    ASSERT_TRUE(QFile::remove(dir.filePath(DeviceFileName(4))));
    // Device 4's file now holds device 5's configuration, so its stored type is device 5's type.
    ASSERT_TRUE(QFile::copy(dir.filePath(DeviceFileName(5)), dir.filePath(DeviceFileName(4))));

    const TInstallationComparison comparison = CompareInstallation(c.session, folder, {});
    // Not complete, because two rows could not be compared from their files.
    EXPECT_FALSE(comparison.Complete());
    const auto rows = byAddress(comparison);
    EXPECT_EQ(rows.at(2)->state, State::BadFile);
    EXPECT_EQ(RowResultText(*rows.at(2)), "файл копии отсутствует");
    EXPECT_EQ(rows.at(3)->state, State::BadFile);
    EXPECT_EQ(RowResultText(*rows.at(3)), "файл копии повреждён");
    EXPECT_EQ(rows.at(4)->state, State::OtherType);
    // The type stored for address 4 comes from the copied file, so it equals the installation type
    // of device 5.
    EXPECT_EQ(rows.at(4)->BackupType, rows.at(5)->InstallationType);
    for (const int address : {1, 5, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(rows.at(address)->state, State::Same) << address;

    // The command line says so with its status.
    TCommandOptions options;
    options.folder = folder;
    std::string out, err;
    // A comparison with unreadable rows gives the "incomplete" exit status.
    EXPECT_EQ(RunJob(c.session, options, out, err), kExitIncomplete);
    EXPECT_EQ(out, InstallationComparisonText(comparison));

    // Without a readable index there is no backup to compare with.
    for (const QByteArray &index : {QByteArray(), QByteArray("<Копия><Прибор адрес=\"2\"")}) {
        QFile file(dir.filePath(kIndexFileName));
        // Truncate replaces the whole index with the broken bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(index);
        file.close();
        EXPECT_THROW(CompareInstallation(c.session, folder, {}), sardon::Error);
        out.clear();
        err.clear();
        // The command line reports the unusable folder through its status and the error stream,
        // and writes nothing to standard output.
        EXPECT_EQ(RunJob(c.session, options, out, err), kExitFolder);
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(err.empty());
    }
    QFile::remove(dir.filePath(kIndexFileName));
    // A missing index throws just as an unreadable one does.
    EXPECT_THROW(CompareInstallation(c.session, folder, {}), sardon::Error);
}

// Runs the command line twice, first a backup and then a compare, both equal. It then compares
// again after one value changed and expects kExitDiffers. The output is a tab-separated table
// whose first line is the column header.
TEST(InstallationBackup, TheCommandLineSaysEqualOrDiffers)
{
    HostedInstallation host(HostedInstallation::Large(6));
    ASSERT_TRUE(host.attached());
    Connected c(host);
    QTemporaryDir parent;
    TCommandOptions options;
    options.job = TCommandOptions::Job::Backup;
    options.folder = parent.filePath(QStringLiteral("b"));
    std::string out, err;
    EXPECT_EQ(RunJob(c.session, options, out, err), kExitEqual) << err;
    options.job = TCommandOptions::Job::Compare;
    out.clear();
    EXPECT_EQ(RunJob(c.session, options, out, err), kExitEqual) << err;
    // The first output line is the four-column header, tab-separated.
    EXPECT_EQ(out.substr(0, out.find('\n')), "Адрес\tТип в установке\tТип в копии\tРезультат");
    // Only a value changes, not a type, so the device list needs no reload before comparing.
    host.onCatalog([](sardon::sim::DeviceCatalog &catalog) { changeDevice(catalog, 3); });
    out.clear();
    EXPECT_EQ(RunJob(c.session, options, out, err), kExitDiffers) << err;
    // The row for device 3 starts a line with its address and a tab.
    EXPECT_NE(out.find("\n3\t"), std::string::npos) << out;
    EXPECT_NE(out.find("различий: 1"), std::string::npos) << out;
    // A detail section for device 3 follows the table.
    EXPECT_NE(out.find("\nПрибор 3 ("), std::string::npos) << out;
}

namespace {

// The title the session gives to the wait for a keys read; the cancel handler below matches on it.
const std::string kReadKeysTitle = "Считать ключи из прибора";

// Reads the index file, up to 1 MiB, and parses it. A failed read is recorded with EXPECT, and the
// bytes read so far are still parsed.
TBackupIndex indexOnDisk(const QString &folder)
{
    QByteArray bytes;
    EXPECT_EQ(sardon::io::readWholeFile(QDir(folder).filePath(kIndexFileName), bytes, 1 << 20), sardon::io::ReadStatus::Ok);
    return ParseIndex(exporting::DecodeSavedText(bytes));
}

// Returns an empty array when the file cannot be opened, so a comparison with it fails instead of
// stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Devices 5 and 6 are access-control devices (5 stores the demo's four
// keys, 6 none); the others keep no keys.
void keyDevices(HostedInstallation &host, Connected &c)
{
    // A device already of the key type is left alone, because setType would reset its values to
    // the model defaults.
    host.onCatalog([](sardon::sim::DeviceCatalog &catalog) {
        for (const int address : {5, 6})
            if (catalog.find(address)->type != "КДА-2")
                setType(catalog, address, "КДА-2");
    });
    // Reloaded so the session sees the new types before any backup.
    c.session.loadDeviceList();
}

} // namespace

// Backup with keys on 8 devices. Every key-keeping device gets a keys file beside its
// configuration file, written in cp1251 and readable by the owner alone. The index records a key
// count or a reason for having no keys. Comparing still looks at the configuration only.
TEST(InstallationBackup, KeysBesideTheConfiguration)
{
    HostedInstallation host(HostedInstallation::Large(8));
    ASSERT_TRUE(host.attached());
    Connected c(host);
    keyDevices(host, c);
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("b"));
    TBackupOptions options;
    // Keys are read only when asked for; the default backup writes configuration files alone.
    options.keys = true;
    options.workstation = "pult-1";
    const TBackupResult backup = BackupInstallation(c.session, folder, options);
    ASSERT_EQ(backup.end, TBackupResult::End::Written);
    EXPECT_EQ(backup.FailedCount(), 0);
    EXPECT_TRUE(c.failures.isEmpty()) << c.failures.join(u'\n').toStdString();

    // A keys file for every access-control device (4 is one already).
    const auto keeper = [&](int address) { return c.session.devices().FindDevice(address)->Device()->TypeName == "КДА-2"; };
    // The expected folder holds the index, one file per device, and a keys file for each
    // key-keeping device. It is sorted to match entriesOf's name order.
    QStringList expectedFiles{kIndexFileName};
    for (int address = 1; address <= 8; ++address) {
        expectedFiles << DeviceFileName(address);
        if (keeper(address))
            expectedFiles << KeysFileName(address);
    }
    expectedFiles.sort();
    // Joined with spaces so a mismatch prints as two readable lines.
    EXPECT_EQ(entriesOf(folder).join(u' ').toStdString(), expectedFiles.join(u' ').toStdString());

    // The keys file of device 5, as worked out from the stand-in's keys: one
    // element per line where the formatter's 80 columns need it.
    const QByteArray keys5 = fileBytes(QDir(folder).filePath(KeysFileName(5)));
    // The expected keys file for device 5, written out in full: four keys, the last with its own
    // parameter set, each parameter on its own line.
    const std::string expected5 =
        "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
        "<Ключи>\n"
        "  <Прибор адрес=\"5\" тип=\"КДА-2\" версия=\"1.00\">\n"
        "    <Ключ номер=\"1\">\n"
        "      <Параметр название=\"Код_ключа\" значение=\"01A2B3C4D5E6F701\"/>\n"
        "      <Параметр название=\"Владелец\" значение=\"Иванов\"/>\n"
        "      <Параметр название=\"Доступ\" значение=\"Разрешен\"/>\n"
        "      <Параметр название=\"Антипассбэк\" значение=\"Да\"/>\n"
        "    </Ключ>\n"
        "    <Ключ номер=\"2\">\n"
        "      <Параметр название=\"Код_ключа\" значение=\"01A2B3C4D5E6F702\"/>\n"
        "      <Параметр название=\"Владелец\" значение=\"Сидорова\"/>\n"
        "      <Параметр название=\"Доступ\" значение=\"Только вход\"/>\n"
        "      <Параметр название=\"Антипассбэк\" значение=\"Нет\"/>\n"
        "    </Ключ>\n"
        "    <Ключ номер=\"3\">\n"
        "      <Параметр название=\"Код_ключа\" значение=\"01A2B3C4D5E6F703\"/>\n"
        "      <Параметр название=\"Владелец\" значение=\"Петров\"/>\n"
        "      <Параметр название=\"Доступ\" значение=\"Разрешен\"/>\n"
        "      <Параметр название=\"Антипассбэк\" значение=\"Нет\"/>\n"
        "    </Ключ>\n"
        "    <Ключ номер=\"100\">\n"
        "      <Параметр название=\"Пин_код\" значение=\"4711\"/>\n"
        "      <Параметр название=\"Доступ\" значение=\"Разрешен\"/>\n"
        "    </Ключ>\n"
        "  </Прибор>\n"
        "</Ключи>\n";
    // The file is stored in cp1251, so the expected text is converted before comparing bytes.
    EXPECT_EQ(keys5, QByteArray::fromStdString(sardon::text::toCp1251(expected5)));
    // Key codes and PINs: the owner's alone, like the folder.
    const QFileDevice::Permissions keysMode = QFile::permissions(QDir(folder).filePath(KeysFileName(5)));
    // Owner read and write are set; the next check requires that group and others get no
    // permission at all.
    EXPECT_TRUE(keysMode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(keysMode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                             | QFileDevice::WriteOther | QFileDevice::ExeOther));
    // A device with no stored keys gets a self-closing device element on the same line as the
    // root.
    EXPECT_EQ(fileBytes(QDir(folder).filePath(KeysFileName(6))),
              QByteArray::fromStdString(sardon::text::toCp1251(
                  "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
                  "<Ключи><Прибор адрес=\"6\" тип=\"КДА-2\" версия=\"1.00\"/></Ключи>\n")));

    // The index says what each file holds; a device without keys is not a
    // failure.
    const std::string index = sardon::text::fromCp1251(fileBytes(QDir(folder).filePath(kIndexFileName)).toStdString());
    // The entry for device 5 names its configuration file and a keys child naming the keys file,
    // what was read, and a count of 4.
    EXPECT_NE(index.find("  <Прибор адрес=\"5\" тип=\"КДА-2\" версия=\"1.00\" файл=\"device-005.xml\" прочитано=\"конфигурация\">\n"
                         "    <Ключи файл=\"device-005-keys.xml\" прочитано=\"ключи\" ключей=\"4\"/>\n"
                         "  </Прибор>\n"),
              std::string::npos)
        << index;
    // The same index parsed back must agree with the text checks above.
    const TBackupIndex read = indexOnDisk(folder);
    ASSERT_EQ(read.Devices.size(), 8u);
    for (const TBackupEntry &e : read.Devices) {
        EXPECT_TRUE(e.Saved()) << e.Address;
        EXPECT_FALSE(e.Failed()) << e.Address;
        if (keeper(e.Address)) {
            EXPECT_TRUE(e.KeysSaved()) << e.Address;
            // Device 5 holds four keys; the other key-keeping devices hold none, and that still
            // counts as saved.
            EXPECT_EQ(e.KeyCount, e.Address == 5 ? 4 : 0);
        } else {
            // A device without key support records the reason for having no keys instead of a
            // failure; the index carries it as an attribute of an empty keys element.
            EXPECT_EQ(e.NoKeys, "Прибор не поддерживает ключи") << e.Address;
            EXPECT_NE(index.find("файл=\"" + DeviceFileName(e.Address).toStdString() + "\" прочитано=\"конфигурация\">\n"
                                 "    <Ключи отсутствуют=\"Прибор не поддерживает ключи\"/>\n"),
                      std::string::npos);
        }
    }
    // Keys or not, the comparison is the configuration's.
    EXPECT_TRUE(CompareInstallation(c.session, folder, {}).Equal());
}

// Device 6 goes silent after its configuration is read but before its keys. The configuration is
// still kept, the keys error is recorded, and the command line returns kExitDiffers. A second
// backup cancelled during a keys read leaves no folder.
TEST(InstallationBackup, AKeysReadThatFailsIsListedAndTheRestKept)
{
    HostedInstallation host(HostedInstallation::Large(8));
    ASSERT_TRUE(host.attached());
    Connected c(host);
    keyDevices(host, c);
    // Device 6 stops answering once its configuration is in, before its keys
    // are asked for.
    QMetaObject::Connection silence = QObject::connect(
        &c.session, &TDevtuneSession::valuesChanged, [&](const std::vector<const TDevNode *> &nodes) {
            // Fires on the first values update for device 6, which comes once its configuration is
            // in. The null check skips updates whose first node belongs to no device.
            if (!nodes.empty() && nodes[0]->Device() && nodes[0]->Device()->Address == 6)
                host.onCatalog([](sardon::sim::DeviceCatalog &catalog) { catalog.find(6)->silent = true; });
        });
    QTemporaryDir parent;
    TCommandOptions options;
    options.job = TCommandOptions::Job::Backup;
    options.folder = parent.filePath(QStringLiteral("b"));
    options.keys = true;
    // 300 ms per device, shown in the recorded error as 0.3 s.
    options.deviceTimeoutMs = 300;
    std::string out, err;
    // A backup with a failed read returns the same status as a comparison that differs.
    EXPECT_EQ(RunJob(c.session, options, out, err), kExitDiffers) << err;
    // The summary counts one unread device, followed by a row for device 6 naming its type and why
    // its keys were not saved.
    EXPECT_NE(out.find("не прочитано 1\n6\tКДА-2\tключи не сохранены: Прибор не ответил за 0.3 с\n"), std::string::npos) << out;
    EXPECT_TRUE(c.failures.isEmpty()) << c.failures.join(u'\n').toStdString();

    const TBackupIndex index = indexOnDisk(options.folder);
    ASSERT_EQ(index.Devices.size(), 8u);
    for (const TBackupEntry &e : index.Devices) {
        // Checked for all eight devices, device 6 included.
        EXPECT_TRUE(e.Saved()) << e.Address; // the configuration is kept
        EXPECT_TRUE(QFile::exists(QDir(options.folder).filePath(DeviceFileName(e.Address))));
        // A keys file exists exactly when the entry says its keys were saved.
        EXPECT_EQ(QFile::exists(QDir(options.folder).filePath(KeysFileName(e.Address))), e.KeysSaved()) << e.Address;
    }
    EXPECT_EQ(index.Find(6)->KeysError, "Прибор не ответил за 0.3 с");
    // A keys error alone makes the entry count as failed, although its configuration was saved.
    EXPECT_TRUE(index.Find(6)->Failed());
    EXPECT_EQ(index.Find(5)->KeyCount, 4);

    // A cancel while keys are read leaves no folder either.
    QObject::disconnect(silence);
    // Disconnected and un-silenced first, so the second backup reaches its keys reads normally.
    host.onCatalog([](sardon::sim::DeviceCatalog &catalog) { catalog.find(6)->silent = false; });
    // Cancels at the first wait titled as a keys read, after configuration reads have already
    // started writing.
    QObject::connect(&c.session, &TDevtuneSession::waitStarted, [&](const QString &title) {
        if (title.toStdString() == kReadKeysTitle)
            c.session.cancelWait();
    });
    TBackupOptions keys;
    keys.keys = true;
    EXPECT_EQ(BackupInstallation(c.session, parent.filePath(QStringLiteral("c")), keys).end, TBackupResult::End::Cancelled);
    // Only the first backup's folder remains; "c" was removed or never created.
    EXPECT_EQ(entriesOf(parent.path()), QStringList{QStringLiteral("b")});
}
