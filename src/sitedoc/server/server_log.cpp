/*
 * Keeps the server link log in memory and writes it in code page 1251 with CRLF line ends. add
 * writes each full batch to svlog.txt and then clears it, and the destructor writes whatever
 * remains to svlog1.txt.
 */
#include "sitedoc/server/server_log.h"

#include "sitedoc/server/logging.h"

#include "common/core/date_time_value.h"
#include "common/core/file_io.h"
#include "common/core/text_codec.h"

#include <QDateTime>
#include <QDir>

namespace sardon::sitedoc::server {

TServerLog::~TServerLog()
{
    writeTo(QStringLiteral("svlog1.txt"));
}

void TServerLog::add(const QString &text)
{
    m_lines.append(datetime::format(datetime::now()) + QLatin1Char(' ') + text);
    qCDebug(lcServerLink).noquote() << text;
    // The batch is written and then cleared, so each svlog.txt write holds only the latest 800
    // lines.
    if (m_lines.size() >= kFlushLines) {
        writeTo(QStringLiteral("svlog.txt"));
        m_lines.clear();
    }
}

// An empty folder turns file output off. The folder is created when needed, and a failure to open,
// write or commit only logs a warning.
void TServerLog::writeTo(const QString &fileName) const
{
    if (m_folder.isEmpty())
        return;
    QByteArray bytes;
    for (const QString &line : m_lines)
        bytes += text::toCp1251Bytes(line) + "\r\n";
    const QString path = QDir(m_folder).filePath(fileName);
    QDir().mkpath(m_folder);
    io::ReplacementFile file(path);
    if (!file.open() || !io::writeAll(file.fd(), bytes.constData(), size_t(bytes.size())) || !file.commit())
        qCWarning(lcServerLink) << "cannot write the server link log" << path;
}

} // namespace sardon::sitedoc::server
