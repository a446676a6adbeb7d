#pragma once
// The programs' registry: what they kept under HKEY_LOCAL_MACHINE lives in one
// INI-style file shared by all of them (docs/settings.md).
//
// The methods carry the registry's own names in Qt's spelling: openKey,
// keyExists, readInteger/writeInteger, readString/writeString,
// readBool/writeBool, readBinary/writeBinary, valueExists, deleteValue.
//
// A Registry object reads the file when it is made and keeps what it read; its
// writes are visible to its own reads at once and reach the file on sync() or
// when the object is destroyed. Each sync re-reads the file under a lock and
// applies only this object's changes to it, so programs writing at the same
// time lose nothing of each other's settings. One Registry object belongs to
// one thread; keys opened from it must not outlive it.

#include "common/core/registry_file.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace sardon {

class Registry;

// An open key. Reading a missing value gives the caller's default; reading a
// value of another type gives that type's empty value (0, empty text, no
// bytes), except that a text holding a decimal 32-bit number reads as that
// number. A key that could not be opened reads as empty and refuses writes.
class RegistryKey
{
public:
    RegistryKey() = default;

    bool isValid() const { return registry_ != nullptr; }
    const QString &path() const { return path_; }

    // A key below this one; path as for Registry::openKey.
    RegistryKey openKey(const QString &subPath, bool canCreate) const;

    qint32 readInteger(const QString &name, qint32 defaultValue) const;
    // The number, or nothing when the value is missing or not a number.
    std::optional<qint32> tryReadInteger(const QString &name) const;
    QString readString(const QString &name, const QString &defaultValue = {}) const;
    // A 32-bit value, non-zero meaning true.
    bool readBool(const QString &name, bool defaultValue) const;
    QByteArray readBinary(const QString &name, const QByteArray &defaultValue = {}) const;
    bool valueExists(const QString &name) const;

    bool writeInteger(const QString &name, qint32 value);
    bool writeString(const QString &name, const QString &value);
    bool writeBool(const QString &name, bool value);
    bool writeBinary(const QString &name, const QByteArray &value);
    // A flag kept as the presence of a value: an empty text when set, no
    // value when cleared.
    bool writePresenceFlag(const QString &name, bool present);
    // True when the value existed.
    bool deleteValue(const QString &name);

private:
    friend class Registry;
    RegistryKey(Registry *registry, QString path) : registry_(registry), path_(std::move(path)) {}
    const registry::Value *find(const QString &name) const;
    bool set(const QString &name, registry::Value value);

    Registry *registry_ = nullptr;
    QString path_;                         // canonical, spelled as opened
};

class Registry
{
public:
    // The file named by $SARDON_REGISTRY, else defaultFilePath().
    Registry();
    explicit Registry(QString filePath);
    ~Registry();                           // syncs; a failure goes to the problem reporter

    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // ~/.config/kavrel/registry.ini (following $XDG_CONFIG_HOME).
    static QString defaultFilePath();
    const QString &filePath() const { return filePath_; }

    // Key paths are written as the Windows registry takes them:
    // "Software\KAVREL\SARDON\R7700\sensorlog" and
    // "\SOFTWARE\KAVREL\SARDON\R7700\sensorlog\" name the same key. An invalid
    // key is returned when the key is missing and canCreate is false, or the
    // path is empty or holds control characters.
    RegistryKey openKey(const QString &path, bool canCreate);
    bool keyExists(const QString &path) const;

    // Writes this object's changes into the file. False, with errorString(),
    // when the file could not be locked or written; the changes stay pending.
    // A damaged file is left alone until a value is written; then it is kept
    // as "<file>.damaged" and replaced.
    bool sync();
    const QString &errorString() const { return errorString_; }

    // Receives each problem a program should show its user: a damaged file
    // (once per file and process) and failed writes at destruction. By
    // default the text goes to qWarning. Pass an empty function to restore it.
    using ProblemReporter = std::function<void(const QString &message)>;
    static void setProblemReporter(ProblemReporter reporter);

private:
    friend class RegistryKey;

    struct Change
    {
        enum class Kind { CreateKey, SetValue, DeleteValue } kind;
        QString keyPath;
        QString name;
        registry::Value value;
    };

    struct FileContents
    {
        enum class State { Read, Missing, Damaged, Unreadable } state;
        registry::Hive hive;               // empty unless Read
        QString problem;                   // for Damaged and Unreadable
    };

    FileContents readFile() const;
    void record(Change change);
    static void apply(registry::Hive &hive, const Change &change);
    bool writeLocked(const registry::Hive &hive);

    QString filePath_;
    registry::Hive hive_;
    std::vector<Change> pending_;
    QString errorString_;
};

} // namespace sardon
