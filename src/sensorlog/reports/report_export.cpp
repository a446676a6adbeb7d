/*
 * Maps each export format to its command-line name and its fixed file name through one table, and
 * sends a write request to the writer for that format. Both lookups scan kFormats in order, so the
 * first matching row wins, and name matching ignores case. writeReport turns the format into a
 * TExportResult. The text formats and the PDF fill the summary, the sensor workbook fills the
 * summary and the warning, and the zone workbooks fill only the warning. Pictures return an empty
 * result, because the caller draws them from the graph.
 */
#include "sensorlog/reports/report_export.h"

#include "sensorlog/reports/report_files.h"
#include "sensorlog/reports/report_print.h"
#include "sensorlog/reports/report_xlsx.h"

namespace sardon::sensorlog::reports {
namespace {

// One row of the lookup table: the format, its name for the command line, and a pointer to its
// file name constant.
struct FormatInfo
{
    TExportFormat format;
    const char *name;
    const QString *fileName;
};

// Unlike the other file names, the PDF's name is defined here rather than in report_files.h.
const QString kPdfFileName = QStringLiteral("tmp.pdf");

const FormatInfo kFormats[] = {
    {TExportFormat::Html, "html", &kHtmlFileName},
    {TExportFormat::Text, "txt", &kTextFileName},
    {TExportFormat::Xml, "xml", &kXmlFileName},
    {TExportFormat::Xlsx, "xlsx", &kXlsxFileName},
    {TExportFormat::ZoneXlsx, "xlsx-zone", &kZoneXlsxFileName},
    {TExportFormat::ZoneDailyXlsx, "xlsx-zone-daily", &kZoneDailyXlsxFileName},
    {TExportFormat::Pdf, "pdf", &kPdfFileName},
    {TExportFormat::Png, "png", &kPngFileName},
    {TExportFormat::Bmp, "bmp", &kBmpFileName},
};

// Falls back to the first row (html) for a format that is not in the table, so the returned
// reference is always valid. All nine enum values are listed in kFormats.
const FormatInfo &infoOf(TExportFormat format)
{
    for (const FormatInfo &i : kFormats)
        if (i.format == format)
            return i;
    return kFormats[0];
}

} // namespace

// Case-insensitive: "XLSX-Zone" gives ZoneXlsx. An unknown name gives nullopt rather than a
// default.
std::optional<TExportFormat> exportFormatFromName(const QString &name)
{
    for (const FormatInfo &i : kFormats)
        if (name.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0)
            return i.format;
    return std::nullopt;
}

QString exportFormatName(TExportFormat format) { return QString::fromLatin1(infoOf(format).name); }

QString exportFileName(TExportFormat format) { return *infoOf(format).fileName; }

bool isPicture(TExportFormat format) { return format == TExportFormat::Png || format == TExportFormat::Bmp; }

TExportResult writeReport(TExportFormat format, const TSensorRecords &store, const TConfigLists *lists,
                          const TReportRequest &request, const QString &path)
{
    TExportResult result;
    switch (format) {
    case TExportFormat::Html:
        result.summary = writeTextReportFile(TTextFormat::Html, request, lists, path);
        break;
    case TExportFormat::Text:
        result.summary = writeTextReportFile(TTextFormat::Delimited, request, lists, path);
        break;
    case TExportFormat::Xml:
        result.summary = writeTextReportFile(TTextFormat::Xml, request, lists, path);
        break;
    case TExportFormat::Xlsx: {
        TSensorWorkbookResult written = writeSensorWorkbook(request, lists, path);
        result.summary = written.summary;
        result.warning = written.warning;
        break;
    }
    case TExportFormat::ZoneXlsx:
    case TExportFormat::ZoneDailyXlsx: {
        // The zone workbook takes only the zone and the period from the request. Its sensors come
        // from the store, looked up by loop type.
        TZoneReportRequest zone;
        zone.zone = request.subject.zone;
        zone.begin = request.begin;
        zone.end = request.end;
        zone.daily = format == TExportFormat::ZoneDailyXlsx;
        zone.temperature = zoneSensors(store, zone.zone, kTemperatureLoopType);
        // The daily workbook holds temperature sensors only, so humidity stays empty for it.
        if (!zone.daily)
            zone.humidity = zoneSensors(store, zone.zone, kHumidityLoopType);
        // The zone writer returns only a warning, so summary keeps its default value for these
        // formats.
        result.warning = writeZoneWorkbook(zone, lists, path);
        break;
    }
    case TExportFormat::Pdf:
        result.summary = printReportToPdf(path, request, lists);
        break;
    // Nothing is written here for pictures. isPicture lets the caller tell these formats apart
    // before calling.
    case TExportFormat::Png:
    case TExportFormat::Bmp:
        break; // the graph's picture: the caller has the graph
    }
    return result;
}

} // namespace sardon::sensorlog::reports
