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
    return QStringLiteral("A") + day.toString(QStringLiteral("ddMM")) + QString::number(day.year());
}

QString makeReportFolder(const QString &reportRoot, const QDate &day)
{
    const QString name = reportSubfolderName(day);
    const QString folder = reportRoot + name;
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir())
        throw sardon::Error(QString(), QStringLiteral("Error 745. Каталог не создан:") + reportRoot + name);
    return folder + QLatin1Char('/');
}

void writeReportFile(const QString &path, const QByteArray &bytes)
{
    sardon::io::ReplacementFile file(path);
    errno = 0;
    bool ok = file.open() && sardon::io::writeAll(file.fd(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const int error = errno;
    ok = ok && file.commit();
    if (!ok) {
        file.discard();
        const QString reason = error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
        throw sardon::Error(QStringLiteral("WriteReportFile"),
                            QStringLiteral("Невозможно создать файл \"%1\". %2").arg(path, reason).trimmed());
    }
}

} // namespace sardon::sitedoc::reports
