#pragma once
// The settings store's contents in memory and their text form on disk: keys
// named by backslash-separated paths, each holding named values of three
// types (32-bit number, text, bytes). Names of keys and values compare
// case-insensitively, as the Windows registry does, and keep the spelling
// they were first written with.

#include "common/core/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>
#include <vector>

namespace sardon::registry {

using Value = std::variant<qint32, QString, QByteArray>;

struct NamedValue
{
    QString name;
    Value value;
};

// The canonical form of a key path: components separated by single
// backslashes, no leading or trailing backslash. Empty components (leading,
// trailing or doubled backslashes) are dropped. Nothing when no component is
// left or a component holds a control character (it could not be written
// back as a section header).
std::optional<QString> normalizeKeyPath(QStringView path);

// The form under which a canonical path or a value name is looked up.
QString foldName(QStringView name);

class KeyData
{
public:
    explicit KeyData(QString path = {}) : path_(std::move(path)) {}

    const QString &path() const { return path_; }
    const std::vector<NamedValue> &values() const { return values_; }

    const Value *find(QStringView name) const;
    void set(const QString &name, Value value);
    bool remove(QStringView name);

private:
    QString path_;
    std::vector<NamedValue> values_;       // in the order first written
    QHash<QString, qsizetype> index_;      // folded name -> position in values_
};

class Hive
{
public:
    // canonicalPath as returned by normalizeKeyPath.
    const KeyData *find(const QString &canonicalPath) const;
    KeyData *find(const QString &canonicalPath);
    KeyData &findOrCreate(const QString &canonicalPath);

    // A key exists when it was created or when any key below it exists, as
    // creating a registry key creates its parents.
    bool keyExists(const QString &canonicalPath) const;

    const QMap<QString, KeyData> &keys() const { return keys_; }
    bool isEmpty() const { return keys_.isEmpty(); }

private:
    QMap<QString, KeyData> keys_;          // folded path -> key, so the file is sorted
};

// A settings file that does not read as one: the reason, in the words the
// settings dialogs show, and the line it was found on.
class ERegistryFileError : public sardon::Error
{
public:
    ERegistryFileError(int line, const QString &reason) : sardon::Error({}, reason), m_line(line) {}
    int line() const { return m_line; }   // 1-based; 0 for errors of the whole file

private:
    int m_line;
};

// Files above this size are refused as damaged rather than read into memory.
inline constexpr qsizetype kMaxFileSize = 16 * 1024 * 1024;

// Throws ERegistryFileError for a file that is not a settings file.
Hive parseRegistryFile(QByteArrayView bytes);
QByteArray serializeRegistryFile(const Hive &hive);

} // namespace sardon::registry
