#pragma once
// The loop health review as a table and as files: the columns and their texts
// (shared by the window's table and every file), the small trend line, and
// the HTML page, the .xlsx workbook and the text file.

#include "sensorlog/core/health_review.h"

#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QRect;

namespace sardon::sensorlog {
class TConfigLists;
}

namespace sardon::sensorlog::reports {

enum THealthColumn : int {
    kHealthAddress,
    kHealthLoop,
    kHealthZone,
    kHealthType,
    kHealthSamples,
    kHealthCoverage,
    kHealthLongestGap,
    kHealthMin,
    kHealthMean,
    kHealthMax,
    kHealthPeak7,
    kHealthUnit,
    kHealthNoise,
    kHealthDrift,
    kHealthDaysToBand,
    kHealthRunning,
    kHealthStopped,
    kHealthDeleted,
    kHealthVerdict,
    kHealthColumns
};

QString healthColumnTitle(int column);
// The cell as shown and written: numbers with their decimals, "-" for a
// figure that has no value.
QString healthCellText(const THealthRow &row, int column, const TConfigLists *lists);
// The number behind a cell (for sorting and for the spreadsheet); nothing for
// texts and for figures without a value.
std::optional<double> healthCellNumber(const THealthRow &row, int column);
// 0xRRGGBB of a verdict's cells.
std::uint32_t healthVerdictColour(THealthVerdict verdict);

// The trend line of a row drawn into rect: the means of the period's parts,
// broken where a part has none, scaled between the row's minimum and maximum.
void paintHealthTrend(QPainter &painter, const QRect &rect, const THealthRow &row);

enum class THealthFormat { Html, Text, Xlsx };
// "html", "txt", "xlsx".
std::optional<THealthFormat> healthFormatFromName(const QString &name);
// The file the window writes in the reports folder: health.html, health.txt, health.xlsx.
QString healthFileName(THealthFormat format);

struct THealthReport
{
    std::vector<THealthRow> rows;
    double begin = 0;
    double end = 0;
    THealthFilter filter;
    double now = 0; // when the report is made
};

// Reviews the store for the request: what the window shows and every file holds.
THealthReport makeHealthReport(TSensorRecords &store, const THealthRequest &request, double now);

// Writes the review into path, complete or not at all. Throws sardon::Error
// with the text to show when it cannot be written.
void writeHealthReport(THealthFormat format, const THealthReport &report, const TConfigLists *lists,
                       const QString &path);

} // namespace sardon::sensorlog::reports
