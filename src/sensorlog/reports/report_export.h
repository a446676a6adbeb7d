#pragma once
// One entry for every report a sensor's period can give, used alike by the
// window and by the command line: the format, its file name, and the writing.

#include "sensorlog/reports/report_walk.h"

#include <QString>

#include <optional>

namespace sardon::sensorlog {
class TSensorRecords;
}

namespace sardon::sensorlog::reports {

enum class TExportFormat { Html, Text, Xml, Xlsx, ZoneXlsx, ZoneDailyXlsx, Pdf, Png, Bmp };

// "html", "txt", "xml", "xlsx", "xlsx-zone", "xlsx-zone-daily", "pdf", "png", "bmp".
std::optional<TExportFormat> exportFormatFromName(const QString &name);
QString exportFormatName(TExportFormat format);
// The file the window writes in the reports folder.
QString exportFileName(TExportFormat format);
// Pictures of the graph need the graph; the rest is written here.
bool isPicture(TExportFormat format);

struct TExportResult
{
    TReportSummary summary;
    QString warning; // shown to the user; the report is still written
};

// Writes a report other than a picture into path. Throws sardon::Error with
// the text to show when it cannot be written.
TExportResult writeReport(TExportFormat format, const TSensorRecords &store, const TConfigLists *lists,
                          const TReportRequest &request, const QString &path);

} // namespace sardon::sensorlog::reports
