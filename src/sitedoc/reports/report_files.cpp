/*
 * Creates the dated report folder under a report root and writes report bytes to disk, turning
 * each failure into a sardon::Error with a message for the user.
 */
#include "sitedoc/reports/report_files.h"

#include "common/core/error.h"
#include "common/core/file_io.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace sardon::sitedoc::reports {

QString reportSubfolderName(const QDate &day)
{
    // Day and month take two digits each, then the full year, so a single-digit day or month keeps
    // its leading zero.
    return QStringLiteral("A") + day.toString(QStringLiteral("ddMM")) + QString::number(day.year());
}

QString makeReportFolder(const QString &reportRoot, const QDate &day)
{
    const QString name = reportSubfolderName(day);
    // The name is appended directly, so reportRoot must already end with a separator.
    const QString folder = reportRoot + name;
    QDir().mkpath(folder);
    // The mkpath result is ignored; the folder counts as made only if a directory exists there
    // afterwards.
    if (!QFileInfo(folder).isDir())
        throw sardon::Error(QString(), QStringLiteral("Error 745. Каталог не создан:") + reportRoot + name);
    return folder + QLatin1Char('/');
}

void writeReportFile(const QString &path, const QByteArray &bytes)
{
    // A nonzero return is an errno code, whose strerror text becomes the reason in the message.
    if (const int error = sardon::io::replaceFileContents(path, bytes)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        throw sardon::Error(QStringLiteral("WriteReportFile"),
                            QStringLiteral("Невозможно создать файл \"%1\". %2").arg(path, reason).trimmed());
    }
}

} // namespace sardon::sitedoc::reports
