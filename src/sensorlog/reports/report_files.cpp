/*
 * Holds the shared plumbing for report files: the reports folder, the error text, and writing
 * through a replacement file that takes the target's place only once the output is complete.
 */
#include "sensorlog/reports/report_files.h"

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "common/core/program_folders.h"
#include "sensorlog/reports/encoded_output.h"

#include <QDir>
#include <QFileInfo>

namespace sardon::sensorlog::reports {

QString reportsFolder()
{
    // mkpath also returns true for a folder that already exists, so running it on every call is
    // harmless.
    const QString folder = QDir(programFolder(QStringLiteral("sensorlog"))).filePath(QStringLiteral("reports"));
    QDir().mkpath(folder);
    return folder;
}

QString writeErrorText(const QString &path)
{
    // Only the file's name goes into the message, not its folder.
    return QStringLiteral("Ошибка записи в файл \"") + QFileInfo(path).fileName() + u'"';
}

void writeEncodedFile(const QString &path, const std::function<void(TEncodedOutput &)> &write)
{
    io::ReplacementFile file(path);
    if (!file.open())
        throw Error(QStringLiteral("ExportReport"), writeErrorText(path));
    // The output hands its encoded bytes to writeAll on the replacement's descriptor, and receives
    // writeAll's result.
    TEncodedOutput out([&file](const char *data, std::size_t size) { return io::writeAll(file.fd(), data, size); });
    write(out);
    // Discarding after a failed flush means a partial file is never renamed over the target.
    if (!out.flush()) {
        file.discard();
        throw Error(QStringLiteral("ExportReport"), writeErrorText(path));
    }
    if (!file.commit())
        throw Error(QStringLiteral("ExportReport"), writeErrorText(path));
}

TReportSummary writeTextReportFile(TTextFormat format, const TReportRequest &request, const TConfigLists *lists,
                                   const QString &path)
{
    TReportSummary summary;
    // The summary is caught by reference inside the callback, because writeEncodedFile itself
    // returns nothing.
    writeEncodedFile(path, [&](TEncodedOutput &out) { summary = writeTextReport(format, request, lists, out); });
    return summary;
}

QString textReportFileName(TTextFormat format)
{
    switch (format) {
    case TTextFormat::Html: return kHtmlFileName;
    case TTextFormat::Delimited: return kTextFileName;
    case TTextFormat::Xml: return kXmlFileName;
    }
    // Reached only for a value outside the enum; it gives an empty name.
    return {};
}

} // namespace sardon::sensorlog::reports
