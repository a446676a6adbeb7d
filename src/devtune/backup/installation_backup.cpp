#include "devtune/backup/installation_backup.h"

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "common/core/text_codec.h"
#include "common/link/UR7700Client.h"
#include "common/xml/USimpleXMLParser.h"
#include "devtune/backup/keys_file.h"
#include "devtune/export/config_compare.h"
#include "devtune/export/export_files.h"
#include "devtune/session/devtune_session.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <optional>

namespace sardon::devtune::backup {

namespace {

const QString kOperation = QStringLiteral("Копия установки");
using Reading = TDevtuneSession::TDeviceReading;
using State = TDeviceComparison::State;

[[noreturn]] void refuse(const QString &text) { throw sardon::Error(kOperation, text); }

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// The listed devices in address order.
std::vector<const TDevNode *> listedDevices(const TDevtuneSession &session)
{
    std::vector<const TDevNode *> devices;
    for (const auto &child : session.devices().Root().Children())
        if (child->Device())
            devices.push_back(child.get());
    std::sort(devices.begin(), devices.end(),
              [](const TDevNode *a, const TDevNode *b) { return a->Device()->Address < b->Device()->Address; });
    return devices;
}

// A series of device readings under the wait's one bar; the bar is the
// session's again when it ends.
struct Series
{
    TDevtuneSession &session;
    int total;
    Series(TDevtuneSession &s, int count) : session(s), total(count) { session.setSeriesProgress(0, std::max(total, 1)); }
    ~Series() { session.setSeriesProgress(0, 0); }
    void step(int done) { session.setSeriesProgress(done, std::max(total, 1)); }
};

// A new file of the temporary folder. Nothing is synced here: the folder is
// synced once, as a whole, before it is renamed into place.
// `secret` files (key codes, PINs) are made the owner's alone from the
// start, so that they stay so when copied out of the folder.
void writeNewFile(const QString &path, const QByteArray &bytes, bool secret = false)
{
    QFile file(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly;
    const bool opened = secret ? file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner) : file.open(mode);
    if (!opened || file.write(bytes) != bytes.size() || !file.flush())
        refuse(QStringLiteral("Не удалось записать файл %1: %2").arg(native(path), file.errorString()));
    file.close();
    if (file.error() != QFileDevice::NoError)
        refuse(QStringLiteral("Не удалось записать файл %1: %2").arg(native(path), file.errorString()));
}

// Flushes the file system holding `folder` (its files and names) to disk.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void checkTarget(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && (!info.isDir() || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)))
        refuse(QStringLiteral("%1 уже существует и не пуста; копия пишется в новую или пустую папку.").arg(native(folder)));
    if (!QDir().mkpath(info.absolutePath()))
        refuse(QStringLiteral("Не удалось создать папку %1.").arg(native(info.absolutePath())));
}

std::string readFileText(const QString &path, std::string *why)
{
    QByteArray bytes;
    const sardon::io::ReadStatus status = sardon::io::readWholeFile(path, bytes, exporting::kMaxSavedBytes);
    if (status != sardon::io::ReadStatus::Ok) {
        *why = status == sardon::io::ReadStatus::CannotOpen ? "файл копии отсутствует" : "файл копии не читается";
        return {};
    }
    return exporting::DecodeSavedText(bytes);
}

// The type a device file describes, or none when it is not a configuration.
std::optional<std::string> fileDeviceType(const std::string &text)
{
    TSimpleXMLParser xml;
    if (!xml.Parse(text) || xml.TagName() != "Конфигурация" || !xml.Select("/Прибор"))
        return std::nullopt;
    return xml.Attribute("тип");
}

// How a reading ends the whole backup (cancelled, link lost); none when the
// backup goes on.
std::optional<TBackupResult::End> seriesStop(const Reading &reading)
{
    if (reading.end == Reading::End::Cancelled)
        return TBackupResult::End::Cancelled;
    if (reading.end == Reading::End::LinkLost)
        return TBackupResult::End::LinkLost;
    return std::nullopt;
}

// Reads the device's keys into a keys file of `folder` and notes in `entry`
// what became of them; returns how the whole backup ends when it does.
std::optional<TBackupResult::End> backUpKeys(TDevtuneSession &session, const TBackupOptions &options, const QString &folder,
                                             TBackupEntry &entry)
{
    const Reading keys = session.readDeviceKeys(entry.Address, options.deviceTimeoutMs);
    if (const std::optional<TBackupResult::End> stop = seriesStop(keys))
        return stop;
    const TDevNode *keyNode = session.keys().FindDevice(entry.Address);
    if (keys.noKeys) {
        entry.NoKeys = keys.why.toStdString();
    } else if (keys.end == Reading::End::Failed || !keyNode) {
        entry.KeysError = keys.why.isEmpty() ? "ключи не прочитаны" : keys.why.toStdString();
    } else {
        try {
            writeNewFile(QDir(folder).filePath(KeysFileName(entry.Address)), KeysXmlBytes(*keyNode), true);
            entry.KeysRead = kReadKeys;
            entry.KeyCount = keyNode->Count();
            if (!keys.why.isEmpty())
                entry.Note += (entry.Note.empty() ? "" : "\n") + ("ключи: " + keys.why.toStdString());
        } catch (const sardon::Error &e) {
            // As with the configuration: the disk's failure is the backup's.
            if (e.operation() == kOperation)
                throw;
            entry.KeysError = e.text().toStdString();
        }
    }
    return std::nullopt;
}

} // namespace

int TBackupResult::FailedCount() const
{
    return int(std::count_if(index.Devices.begin(), index.Devices.end(), [](const TBackupEntry &e) { return e.Failed(); }));
}

TBackupResult BackupInstallation(TDevtuneSession &session, const QString &folder, const TBackupOptions &options)
{
    TBackupResult result;
    result.folder = QFileInfo(folder).absoluteFilePath();
    checkTarget(result.folder);
    const QFileInfo target(result.folder);
    // Beside the target, so that the rename stays on one file system.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".partial-XXXXXX"));
    if (!work.isValid())
        refuse(QStringLiteral("Не удалось создать временную папку рядом с %1: %2").arg(native(result.folder), work.errorString()));

    result.index.Date = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString();
    result.index.Workstation = !options.workstation.empty()
        ? options.workstation
        : QString(QSysInfo::machineHostName() + QLatin1Char(' ') + session.client()->ClassID()).toStdString();
    const std::vector<const TDevNode *> devices = listedDevices(session);
    std::vector<int> addresses;
    for (const TDevNode *d : devices)
        addresses.push_back(d->Device()->Address);

    Series series(session, int(addresses.size()));
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        series.step(int(i));
        const int address = addresses[i];
        const Reading reading = session.readDeviceWhole(address, options.deviceTimeoutMs);
        if (const std::optional<TBackupResult::End> stop = seriesStop(reading)) {
            result.end = *stop;
            return result;
        }
        // Found again: the tree may have changed while the device was read.
        const TDevNode *node = session.devices().FindDevice(address);
        TBackupEntry entry;
        entry.Address = address;
        if (node) {
            entry.Type = node->Device()->TypeName;
            entry.Version = VersionText(node->Device()->Version);
        }
        if (reading.end == Reading::End::Failed || !node) {
            entry.Error = reading.why.isEmpty() ? "прибор не прочитан" : reading.why.toStdString();
        } else {
            entry.Note = reading.why.toStdString();
            try {
                const QByteArray bytes = exporting::ExportXmlBytes(node);
                writeNewFile(QDir(work.path()).filePath(DeviceFileName(address)), bytes);
                entry.Read = kReadConfiguration;
            } catch (const sardon::Error &e) {
                // A disk that fails fails the whole backup; a configuration
                // that cannot be written as XML is this device's alone.
                if (e.operation() == kOperation)
                    throw;
                entry.Error = e.text().toStdString();
            }
        }
        // A device that did not give its configuration is not asked for its
        // keys: it would cost another wait, and it is listed as failed anyway.
        if (options.keys && entry.Saved())
            if (const std::optional<TBackupResult::End> stop = backUpKeys(session, options, work.path(), entry)) {
                result.end = *stop;
                return result;
            }
        result.index.Devices.push_back(std::move(entry));
    }
    writeNewFile(QDir(work.path()).filePath(kIndexFileName),
                 QByteArray::fromStdString(sardon::text::toCp1251(IndexXml(result.index))));
    // On disk before it has its name: a crash leaves the temporary, never a
    // folder that looks complete and is not.
    if (!syncFolder(work.path()))
        refuse(QStringLiteral("Не удалось сохранить на диск папку %1: %2").arg(native(work.path()), QString::fromLocal8Bit(std::strerror(errno))));
    // rename(2) takes the place of a missing or empty folder at once.
    if (std::rename(QFile::encodeName(work.path()).constData(), QFile::encodeName(result.folder).constData()) != 0)
        refuse(QStringLiteral("Не удалось переименовать временную папку в %1: %2")
                   .arg(native(result.folder), QString::fromLocal8Bit(std::strerror(errno))));
    work.setAutoRemove(false);
    syncFolder(target.absolutePath());
    return result;
}

TInstallationComparison CompareInstallation(TDevtuneSession &session, const QString &folder, const TBackupOptions &options)
{
    const QDir dir(folder);
    std::string why;
    const std::string indexText = readFileText(dir.filePath(kIndexFileName), &why);
    if (!why.empty())
        refuse(QStringLiteral("В папке %1 нет читаемого оглавления копии (%2).").arg(native(folder), kIndexFileName));
    const TBackupIndex index = ParseIndex(indexText);

    // Every address of either side, in order.
    std::map<int, TDeviceComparison> rows;
    for (const TBackupEntry &e : index.Devices) {
        TDeviceComparison &row = rows[e.Address];
        row.Address = e.Address;
        row.BackupType = e.Type;
        row.state = State::BackupOnly;
    }
    for (const TDevNode *d : listedDevices(session)) {
        TDeviceComparison &row = rows[d->Device()->Address];
        row.Address = d->Device()->Address;
        row.InstallationType = d->Device()->TypeName;
        row.state = index.Find(row.Address) ? State::Same : State::InstallationOnly;
    }

    TInstallationComparison out;
    // Only devices that both sides hold with the same type are read.
    std::vector<TDeviceComparison *> toRead;
    for (auto &[address, row] : rows) {
        if (row.state != State::Same)
            continue;
        const TBackupEntry &entry = *index.Find(address);
        if (row.BackupType != row.InstallationType) {
            row.state = State::OtherType;
        } else if (!entry.Saved()) {
            row.state = State::NotInBackup;
            row.Note = entry.Error;
        } else {
            toRead.push_back(&row);
        }
    }
    Series series(session, int(toRead.size()));
    for (std::size_t i = 0; i < toRead.size(); ++i) {
        series.step(int(i));
        TDeviceComparison &row = *toRead[i];
        std::string fileWhy;
        const std::string text = readFileText(dir.filePath(DeviceFileName(row.Address)), &fileWhy);
        if (!fileWhy.empty()) {
            row.state = State::BadFile;
            row.Note = fileWhy;
            continue;
        }
        const std::optional<std::string> fileType = fileDeviceType(text);
        if (!fileType) {
            row.state = State::BadFile;
            row.Note = "файл копии повреждён";
            continue;
        }
        if (*fileType != row.InstallationType) {
            row.state = State::OtherType;
            row.BackupType = *fileType;
            continue;
        }
        const Reading reading = session.readDeviceWhole(row.Address, options.deviceTimeoutMs);
        if (reading.end == Reading::End::Cancelled || reading.end == Reading::End::LinkLost) {
            out.Cancelled = true;
            break;
        }
        const TDevNode *node = session.devices().FindDevice(row.Address);
        if (reading.end == Reading::End::Failed || !node) {
            row.state = State::Unreadable;
            row.Note = reading.why.toStdString();
            continue;
        }
        try {
            row.Differences = exporting::CompareWithSaved(*node, text);
        } catch (const sardon::Error &e) {
            row.state = State::BadFile;
            row.Note = "файл копии повреждён: " + e.text().toStdString();
            continue;
        }
        for (const exporting::TConfigDifference &d : row.Differences.Items)
            if (d.Writable())
                row.Writes.emplace_back(d.Param->Key(), d.FileValue);
        row.state = row.Differences.Items.empty() ? State::Same : State::Differs;
    }
    for (auto &[address, row] : rows)
        out.Rows.push_back(std::move(row));
    return out;
}

int RestoreDevices(TDevtuneSession &session, const std::vector<const TDeviceComparison *> &rows)
{
    std::vector<std::pair<int, std::string>> values;
    for (const TDeviceComparison *row : rows)
        if (row && row->Restorable())
            values.insert(values.end(), row->Writes.begin(), row->Writes.end());
    return values.empty() ? 0 : session.writeParameters(values);
}

} // namespace sardon::devtune::backup
