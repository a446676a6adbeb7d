#pragma once
// Writing received graphic base files into the base folder. The names come
// from the network: only names a graphic base uses are accepted, so a name
// can never reach outside the folder or replace a file that is not part of
// the base. Each file is written beside its final name and renamed over it
// when whole, so a dropped connection never leaves a partial file that a
// later loading would take for a whole one.

#include <QByteArray>
#include <QString>

#include <optional>

namespace sardon::sitedoc::server {

struct TBaseFileName
{
    // Other: another file of the base (a picture, e/y/k); Plain: a name the base does not use.
    enum class Kind { Index, Plan, Other, Plain };
    Kind kind = Kind::Other;
    int plan = 0;       // N of a plan file ("m" or "p" N)
    QString fileName;   // as written: the base's own names in lower case, others as sent
};

// The file a received name stands for (Plain for a name that is not one
// of the base's own); nothing for a name that could reach outside the
// folder: a path, "." or "..", a hidden name, a control byte, an empty or
// over-long name.
std::optional<TBaseFileName> classifyBaseFileName(const QByteArray &received);

class TBaseFolderWriter
{
public:
    explicit TBaseFolderWriter(QString folder) : m_folder(std::move(folder)) {}

    const QString &folder() const { return m_folder; }
    // Writes (or replaces) one file of the folder; throws sardon::Error when
    // the folder or the file cannot be written. The name must come from
    // classifyBaseFileName.
    void write(const TBaseFileName &name, const char *data, qsizetype size) const;

private:
    QString m_folder;
};

} // namespace sardon::sitedoc::server
