/*
 * Keeps an in-memory hive of a settings file and a queue of changes made through RegistryKey
 * handles, each applied to the hive at once. sync, also run on destruction, takes a lock file,
 * rereads the file, replays the queue onto what another program may have saved meanwhile and
 * writes the result for its owner only. A damaged file is reported once per path and copied aside
 * before being overwritten. Problems go to a reporter shared by every instance, or to the log.
 */
#include "common/core/registry.h"

#include "common/core/file_io.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sardon {

Q_LOGGING_CATEGORY(lcRegistry, "sardon.common.core", QtInfoMsg)

using registry::Value;

namespace {

// Long enough for another program to finish its save on a busy machine.
constexpr int kLockTimeoutMs = 10000;

// Process-wide state shared by every Registry: the reporter from setProblemReporter and the files
// already reported, both guarded by the mutex.
struct ProblemChannel
{
    QMutex mutex;
    Registry::ProblemReporter reporter;
    QSet<QString> reportedFiles;
};

ProblemChannel &problemChannel()
{
    static ProblemChannel channel;
    return channel;
}

void reportProblem(const QString &message)
{
    ProblemChannel &channel = problemChannel();
    // The reporter is copied under the lock and called outside it, so a reporter that reports
    // again or replaces itself does not deadlock on the non-recursive mutex.
    Registry::ProblemReporter reporter;
    {
        QMutexLocker locker(&channel.mutex);
        reporter = channel.reporter;
    }
    if (reporter)
        reporter(message);
    else
        qCWarning(lcRegistry).noquote() << message;
}

// A damaged or unreadable file is read at every start and every save; its
// user hears of it once.
void reportFileProblemOnce(const QString &filePath, const QString &message)
{
    {
        ProblemChannel &channel = problemChannel();
        QMutexLocker locker(&channel.mutex);
        // The path is marked inside the lock before reporting, so two threads racing on one file
        // report it only once.
        if (channel.reportedFiles.contains(filePath))
            return;
        channel.reportedFiles.insert(filePath);
    }
    reportProblem(message);
}

// QLockFile's own waiting starts at 100 ms and doubles; a save takes about a
// millisecond, so poll briefly instead.
bool acquire(QLockFile &lock)
{
    const QDeadlineTimer deadline(kLockTimeoutMs);
    // tryLock(0) never waits; with 2 ms sleeps the loop makes at most about 5000 attempts before
    // the 10 s deadline.
    while (!lock.tryLock(0)) {
        // Any error other than the lock being held by someone else ends the wait at once.
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The first name not yet taken: a second damaged file must not overwrite
// the copy of the first ("<file>.damaged", then ".damaged.1", ...).
QString damagedCopyPath(const QString &filePath)
{
    const QString base = filePath + QStringLiteral(".damaged");
    QString path = base;
    // With file.damaged and file.damaged.1 already present, the result is file.damaged.2.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = base + QLatin1Char('.') + QString::number(n);
    return path;
}

} // namespace

// ---------------------------------------------------------------- RegistryKey

const Value *RegistryKey::find(const QString &name) const
{
    if (!registry_)
        return nullptr;
    // The hive is looked up at each read, so a value written through another handle of the same
    // Registry is seen at once.
    const registry::KeyData *key = registry_->hive_.find(path_);
    return key ? key->find(name) : nullptr;
}

RegistryKey RegistryKey::openKey(const QString &subPath, bool canCreate) const
{
    if (!registry_)
        return {};
    return registry_->openKey(path_ + u'\\' + subPath, canCreate);
}

qint32 RegistryKey::readInteger(const QString &name, qint32 defaultValue) const
{
    // A value present under another type, or a string that is not a number, reads as 0 rather than
    // defaultValue, which only stands in for a missing value.
    if (!find(name))
        return defaultValue;
    return tryReadInteger(name).value_or(0);
}

std::optional<qint32> RegistryKey::tryReadInteger(const QString &name) const
{
    const Value *v = find(name);
    if (!v)
        return std::nullopt;
    if (const auto *n = std::get_if<qint32>(v))
        return *n;
    if (const auto *s = std::get_if<QString>(v)) {
        bool ok = false;
        // Surrounding spaces are ignored, so " 42 " reads as 42; "4x" or a number beyond qint32
        // fails and gives nullopt.
        const qint32 n = s->trimmed().toInt(&ok, 10);
        if (ok)
            return n;
    }
    return std::nullopt;
}

QString RegistryKey::readString(const QString &name, const QString &defaultValue) const
{
    const Value *v = find(name);
    if (!v)
        return defaultValue;
    const auto *s = std::get_if<QString>(v);
    return s ? *s : QString();
}

bool RegistryKey::readBool(const QString &name, bool defaultValue) const
{
    // Goes through readInteger, so any non-zero number or numeric string is true.
    return readInteger(name, defaultValue ? 1 : 0) != 0;
}

QByteArray RegistryKey::readBinary(const QString &name, const QByteArray &defaultValue) const
{
    const Value *v = find(name);
    if (!v)
        return defaultValue;
    const auto *b = std::get_if<QByteArray>(v);
    return b ? *b : QByteArray();
}

bool RegistryKey::valueExists(const QString &name) const
{
    return find(name) != nullptr;
}

bool RegistryKey::set(const QString &name, Value value)
{
    if (!registry_)
        return false;
    // The hive changes now; the file only at the next successful sync().
    registry_->record({Registry::Change::Kind::SetValue, path_, name, std::move(value)});
    return true;
}

bool RegistryKey::writeInteger(const QString &name, qint32 value)
{
    return set(name, Value(value));
}

bool RegistryKey::writeString(const QString &name, const QString &value)
{
    return set(name, Value(value));
}

bool RegistryKey::writeBool(const QString &name, bool value)
{
    return writeInteger(name, value ? 1 : 0);
}

bool RegistryKey::writeBinary(const QString &name, const QByteArray &value)
{
    return set(name, Value(value));
}

bool RegistryKey::writePresenceFlag(const QString &name, bool present)
{
    if (!registry_)
        return false;
    // A flag is the mere presence of the value, stored as an empty string.
    if (present)
        return writeString(name, QString());
    deleteValue(name);
    return true;
}

bool RegistryKey::deleteValue(const QString &name)
{
    if (!registry_)
        return false;
    const bool existed = valueExists(name);
    // Recorded even when this object never saw the value: another program
    // may have written it since, and the caller wants it gone.
    registry_->record({Registry::Change::Kind::DeleteValue, path_, name, Value()});
    return existed;
}

// ------------------------------------------------------------------- Registry

Registry::Registry()
    : Registry(qEnvironmentVariable("SARDON_REGISTRY"))
{
}

// An empty path selects the default location; a relative one is fixed against the current folder
// at construction.
Registry::Registry(QString filePath)
    : filePath_(filePath.isEmpty() ? defaultFilePath() : QFileInfo(filePath).absoluteFilePath())
{
    // A missing file gives an empty hive silently; a damaged or unreadable one is reported and
    // also gives an empty hive.
    FileContents contents = readFile();
    if (contents.state == FileContents::State::Damaged || contents.state == FileContents::State::Unreadable)
        reportFileProblemOnce(filePath_, contents.problem);
    hive_ = std::move(contents.hive);
}

Registry::~Registry()
{
    // A failure cannot be returned from a destructor, so it goes to the problem reporter.
    if (!sync())
        reportProblem(errorString_);
}

QString Registry::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kavrel/registry.ini");
}

RegistryKey Registry::openKey(const QString &path, bool canCreate)
{
    const auto canonical = registry::normalizeKeyPath(path);
    if (!canonical)
        return {};
    if (!hive_.keyExists(*canonical)) {
        if (!canCreate)
            return {};
        // Key creation is itself queued, so the key reaches the file at the next write.
        record({Change::Kind::CreateKey, *canonical, {}, Value()});
    }
    return RegistryKey(this, *canonical);
}

bool Registry::keyExists(const QString &path) const
{
    const auto canonical = registry::normalizeKeyPath(path);
    return canonical && hive_.keyExists(*canonical);
}

void Registry::setProblemReporter(ProblemReporter reporter)
{
    ProblemChannel &channel = problemChannel();
    QMutexLocker locker(&channel.mutex);
    channel.reporter = std::move(reporter);
}

void Registry::record(Change change)
{
    // Kept in order so that sync() can replay exactly these changes onto a fresh read of the file.
    apply(hive_, change);
    pending_.push_back(std::move(change));
}

void Registry::apply(registry::Hive &hive, const Change &change)
{
    switch (change.kind) {
    case Change::Kind::CreateKey:
        if (!hive.keyExists(change.keyPath))
            hive.findOrCreate(change.keyPath);
        break;
    case Change::Kind::SetValue:
        // Setting a value creates its key, so a replayed change still lands when another program
        // removed the key meanwhile.
        hive.findOrCreate(change.keyPath).set(change.name, change.value);
        break;
    case Change::Kind::DeleteValue:
        if (registry::KeyData *key = hive.find(change.keyPath))
            key->remove(change.name);
        break;
    }
}

Registry::FileContents Registry::readFile() const
{
    QFile file(filePath_);
    if (!file.exists())
        return {FileContents::State::Missing, {}, {}};
    if (!file.open(QIODevice::ReadOnly)) {
        return {FileContents::State::Unreadable, {},
                QStringLiteral("Файл настроек «%1» не читается: %2. Настройки из него не используются.")
                    .arg(QDir::toNativeSeparators(filePath_), file.errorString())};
    }
    // One byte more than the limit tells an oversized file from one at the limit.
    const QByteArray bytes = file.read(registry::kMaxFileSize + 1);
    try {
        // Any parse error makes the whole file count as damaged, and none of its settings are
        // used.
        return {FileContents::State::Read, registry::parseRegistryFile(bytes), {}};
    } catch (const registry::ERegistryFileError &e) {
        const QString where = e.line() > 0 ? QStringLiteral("строка %1: %2").arg(e.line()).arg(e.text()) : e.text();
        return {FileContents::State::Damaged, {},
                QStringLiteral("Файл настроек «%1» повреждён (%2). Настройки из него не используются; "
                               "когда программа сохранит свои настройки, он останется копией «%3».")
                    .arg(QDir::toNativeSeparators(filePath_), where,
                         QDir::toNativeSeparators(damagedCopyPath(filePath_)))};
    }
}

bool Registry::sync()
{
    // With nothing queued the file is neither locked nor touched.
    if (pending_.empty())
        return true;

    const QFileInfo info(filePath_);
    if (!QDir().mkpath(info.absolutePath())) {
        errorString_ = QStringLiteral("Не удалось создать папку настроек «%1».")
                           .arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // Every program using this file serialises its read, merge and write on this lock beside it.
    QLockFile lock(filePath_ + QStringLiteral(".lock"));
    if (!acquire(lock)) {
        errorString_ = QStringLiteral("Файл настроек «%1» занят другой программой; настройки не сохранены.")
                           .arg(QDir::toNativeSeparators(filePath_));
        return false;
    }

    // Another program may have saved since this object read the file: start
    // from what is there now and replay only our own changes onto it.
    FileContents current = readFile();
    switch (current.state) {
    case FileContents::State::Unreadable:
        // An unreadable file is never overwritten; the queue is kept for a later sync().
        errorString_ = current.problem;
        return false;
    case FileContents::State::Damaged: {
        reportFileProblemOnce(filePath_, current.problem);
        // Opening a key with create at start is not yet saving settings: the
        // damaged file stays as it is until a value is written.
        const bool onlyKeys = std::all_of(pending_.begin(), pending_.end(), [](const Change &c) {
            return c.kind == Change::Kind::CreateKey;
        });
        // Returning true keeps the queue, so the key creations are saved with the first value
        // written.
        if (onlyKeys)
            return true;
        // If the damaged file cannot be copied aside with owner-only rights, nothing is written
        // and it stays as it is.
        const QString copy = damagedCopyPath(filePath_);
        if (!QFile::copy(filePath_, copy)
            || !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            errorString_ = QStringLiteral("Не удалось сохранить копию повреждённого файла настроек «%1»; "
                                          "настройки не сохранены.")
                               .arg(QDir::toNativeSeparators(copy));
            return false;
        }
        break;
    }
    case FileContents::State::Read:
    case FileContents::State::Missing:
        break;
    }

    // For a missing or damaged file the fresh hive is empty, so the result holds only the queued
    // changes.
    registry::Hive merged = std::move(current.hive);
    for (const Change &change : pending_)
        apply(merged, change);
    if (!writeLocked(merged))
        return false;
    // The local hive picks up what others saved; the queue is cleared only after a successful
    // write, so a failed one is retried at the next sync().
    hive_ = std::move(merged);
    pending_.clear();
    errorString_.clear();
    return true;
}

bool Registry::writeLocked(const registry::Hive &hive)
{
    // The file holds saved logins and passwords: only its owner reads it,
    // from the moment it exists, whatever rights an older one had.
    const int error = io::replaceFileContents(filePath_, registry::serializeRegistryFile(hive), io::FileAccess::OwnerOnly);
    if (error) {
        errorString_ = QStringLiteral("Не удалось записать файл настроек «%1»: %2")
                           .arg(QDir::toNativeSeparators(filePath_), QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    return true;
}

} // namespace sardon
