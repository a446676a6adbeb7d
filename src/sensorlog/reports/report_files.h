#pragma once
// Where the exports are written and how a report reaches its file: complete
// or not at all.

#include "sensorlog/reports/report_text.h"

#include <QString>

#include <functional>

namespace sardon::sensorlog::reports {

// The files of the exports, overwritten each time.
inline const QString kHtmlFileName = QStringLiteral("tmp.html");
inline const QString kTextFileName = QStringLiteral("tmp.txt");
inline const QString kXmlFileName = QStringLiteral("tmp.xml");
inline const QString kBmpFileName = QStringLiteral("tmp.bmp");
inline const QString kPngFileName = QStringLiteral("tmp.png");
inline const QString kXlsxFileName = QStringLiteral("tmp.xlsx");
inline const QString kZoneXlsxFileName = QStringLiteral("zone.xlsx");
inline const QString kZoneDailyXlsxFileName = QStringLiteral("zone-daily.xlsx");

// The reports folder of sensorlog: "reports" in the program's folder, made
// when missing.
QString reportsFolder();

// "Ошибка записи в файл \"NAME\"" for the file's name.
QString writeErrorText(const QString &path);

// Writes path through a replacement that is renamed over it only when
// complete: write(out) fills the output. A failure throws sardon::Error
// ("ExportReport" and the write error text) and leaves any earlier file as
// it was.
void writeEncodedFile(const QString &path, const std::function<void(TEncodedOutput &)> &write);

// A text report into a file.
TReportSummary writeTextReportFile(TTextFormat format, const TReportRequest &request, const TConfigLists *lists,
                                   const QString &path);

QString textReportFileName(TTextFormat format);

} // namespace sardon::sensorlog::reports
