#pragma once
// A graphic base received from the server takes the place of the one in use
// only once it is whole. Its files are written into a folder beside the base
// folder; when the base is complete the two folders change places in one
// step and the old base is removed. A transfer that breaks off leaves the
// base in use as it was, and no file of an old base survives into a new one.

#include "sitedoc/server/base_file_writer.h"

#include <QString>

namespace sardon::sitedoc::server {

class TReceivedBase
{
public:
    explicit TReceivedBase(const QString &baseFolder);

    // The base in use, and where the next one is received.
    const QString &folder() const { return m_folder; }
    const QString &receivingFolder() const { return m_receiving; }
    bool receiving() const { return m_open; }

    // Starts a new base: what an earlier transfer left behind is removed.
    // Throws sardon::Error when the folder cannot be made.
    void begin();
    // Writes one file of the base being received (starting one when none
    // is). Throws sardon::Error as TBaseFolderWriter::write does.
    void write(const TBaseFileName &name, const char *data, qsizetype size);
    // The received base replaces the base in use, wholly. Throws
    // sardon::Error when it cannot; the base in use is then left as it was.
    void commit();

private:
    QString m_folder;     // without a trailing separator
    QString m_receiving;
    bool m_open = false;
};

} // namespace sardon::sitedoc::server
