/*
 * Builds the loop-health report and writes it as HTML, as tab-separated text or as an xlsx
 * workbook. makeHealthReport takes the rows from reviewHealth and stores the request's period,
 * filter and the current time. Each format uses the same header lines and the per-column
 * functions, so the columns agree across formats. healthCellNumber gives the scaled numeric value
 * of a cell, and healthCellText gives the text shown. HTML and text go through TEncodedOutput in
 * Windows-1251. HTML adds a trend picture drawn by paintHealthTrend and embedded as PNG.
 */
#include "sensorlog/reports/health_report.h"

#include "common/core/date_time_value.h"
#include "common/core/error.h"
#include "sensorlog/reports/encoded_output.h"
#include "sensorlog/reports/report_files.h"
#include "sensorlog/reports/report_walk.h"
#include "sensorlog/reports/report_workbook.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace sardon::sensorlog::reports {
namespace {

// Durations are kept as fractions of a day and shown in hours. For example, a gap of 0.25 days
// prints as 6.
constexpr double kHoursPerDay = 24;
const QString kTitle = QStringLiteral("Состояние шлейфов");
// Size of the trend picture. The HTML IMG tag repeats 96 by 24.
constexpr int kTrendWidth = 96, kTrendHeight = 24;

// NaN is shown as "-".
QString fixed(double v, int decimals) { return std::isnan(v) ? QStringLiteral("-") : QString::number(v, 'f', decimals); }

// Gives the title, the interval, the sensor filter and the generation time. The filter parts are
// joined by commas, and "все" is used when there are none. A type code of 0x1A prints as "тип
// 0x001a", because arg gives lowercase hex.
std::vector<QString> headerLines(const THealthReport &r)
{
    std::vector<QString> lines{kTitle,
                               QStringLiteral("Выбраны данные за интервал времени: c ") + datetime::format(r.begin) +
                                   QStringLiteral(" по ") + datetime::format(r.end)};
    QStringList filter;
    if (r.filter.zone)
        filter << QStringLiteral("раздел %1").arg(*r.filter.zone);
    if (r.filter.address)
        filter << QStringLiteral("прибор %1").arg(*r.filter.address);
    if (r.filter.typeCode)
        filter << QStringLiteral("тип 0x%1").arg(*r.filter.typeCode, 4, 16, QLatin1Char('0'));
    lines.push_back(QStringLiteral("Датчики: ") + (filter.isEmpty() ? QStringLiteral("все") : filter.join(u", ")));
    lines.push_back(QStringLiteral("Отчёт сформирован: ") + datetime::format(r.now));
    return lines;
}

// Turns an RGB value into an HTML colour. For example, 0xFF becomes "#0000FF" and 0xC6EFCE becomes
// "#C6EFCE".
QString colourName(std::uint32_t rgb) { return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper(); }

QByteArray trendPng(const THealthRow &row)
{
    QImage image(kTrendWidth, kTrendHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter is scoped so that it has finished with the image before the image is saved.
        QPainter p(&image);
        paintHealthTrend(p, image.rect(), row);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void writeHtml(const THealthReport &r, const TConfigLists *lists, TEncodedOutput &out)
{
    out.text("<HTML><HEAD><TITLE>");
    out.text(kTitle);
    // The declared charset matches the Windows-1251 bytes that TEncodedOutput produces.
    out.text("</TITLE><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"></HEAD>\r\n");
    out.text("<BODY BGCOLOR=\"White\" TEXT=\"Black\">\r\n");
    for (const QString &line : headerLines(r)) {
        out.escaped(line);
        out.bytes("<br/>\r\n");
    }
    out.bytes("<br/>\r\n<TABLE Border=1 CELLPADDING=2 BGCOLOR=\"White\">\r\n<TR BGCOLOR=\"#999999\">");
    for (int c = 0; c < kHealthColumns; ++c) {
        out.bytes("<TH>");
        out.escaped(healthColumnTitle(c));
        out.bytes("</TH>");
    }
    out.text("<TH>Тренд</TH></TR>\r\n");
    for (const THealthRow &row : r.rows) {
        out.bytes("<TR>");
        for (int c = 0; c < kHealthColumns; ++c) {
            // The verdict cell is coloured by its verdict. Other cells are right-aligned when they
            // have a numeric value.
            if (c == kHealthVerdict) {
                out.bytes("<TD BGCOLOR=\"");
                out.text(colourName(healthVerdictColour(row.verdict)));
                out.bytes("\">");
            } else {
                out.bytes(healthCellNumber(row, c) ? "<TD ALIGN=\"right\">" : "<TD>");
            }
            out.escaped(healthCellText(row, c, lists));
            out.bytes("</TD>");
        }
        out.bytes("<TD><IMG WIDTH=96 HEIGHT=24 ALT=\"\" SRC=\"data:image/png;base64,");
        // Base64 is plain ASCII, so it goes in as raw bytes.
        out.bytes(trendPng(row).toBase64().toStdString());
        out.bytes("\"></TD></TR>\r\n");
    }
    out.bytes("</TABLE>\r\n<br/>");
    out.text(QStringLiteral("Датчиков: %1").arg(r.rows.size()));
    out.bytes("\r\n </BODY> </HTML>\r\n");
}

// The text form has CRLF lines and tab-separated cells, and no trend column.
void writeText(const THealthReport &r, const TConfigLists *lists, TEncodedOutput &out)
{
    for (const QString &line : headerLines(r)) {
        out.text(line);
        out.bytes("\r\n");
    }
    out.bytes("\r\n");
    for (int c = 0; c < kHealthColumns; ++c) {
        if (c)
            out.bytes("\t");
        out.text(healthColumnTitle(c));
    }
    out.bytes("\r\n");
    for (const THealthRow &row : r.rows) {
        for (int c = 0; c < kHealthColumns; ++c) {
            if (c)
                out.bytes("\t");
            out.text(healthCellText(row, c, lists));
        }
        out.bytes("\r\n");
    }
}

void writeXlsx(const THealthReport &r, const TConfigLists *lists, const QString &path)
{
    // Rows are written in ascending order only, as the row-by-row memory mode requires.
    Workbook book(path, workbookWording(), Workbook::Memory::RowByRow);
    // The chart ranges below refer to the sheet by this same name.
    const char *sheetName = "Состояние шлейфов";
    lxw_worksheet *sheet = book.addSheet(sheetName);
    lxw_format *bold = book.addFormat();
    format_set_bold(bold);
    lxw_format *heading = book.addFormat();
    format_set_bold(heading);
    format_set_bg_color(heading, 0x999999);
    format_set_text_wrap(heading);
    // Formats are indexed by std::size_t(verdict), so each one's position here must equal that
    // verdict's numeric value.
    std::vector<lxw_format *> verdictFormats;
    for (THealthVerdict v : {THealthVerdict::Normal, THealthVerdict::Drift, THealthVerdict::Noise,
                             THealthVerdict::NoData, THealthVerdict::LeavesBand}) {
        lxw_format *f = book.addFormat();
        format_set_bg_color(f, healthVerdictColour(v));
        verdictFormats.push_back(f);
    }
    // Every column gets width 12, and then the type and verdict columns are widened.
    worksheet_set_column(sheet, 0, kHealthColumns - 1, 12, nullptr);
    worksheet_set_column(sheet, kHealthType, kHealthType, 24, nullptr);
    worksheet_set_column(sheet, kHealthVerdict, kHealthVerdict, 30, nullptr);

    int row = 0;
    for (const QString &line : headerLines(r)) {
        book.text(sheet, row, 0, line, row == 0 ? bold : nullptr);
        ++row;
    }
    ++row;
    for (int c = 0; c < kHealthColumns; ++c)
        book.text(sheet, row, c, healthColumnTitle(c), heading);
    ++row;
    // firstRow marks the first data row, for the chart ranges. With four header lines, row 4 is
    // blank, the headings are on row 5 and firstRow is 6.
    const int firstRow = row;
    for (const THealthRow &h : r.rows) {
        for (int c = 0; c < kHealthColumns; ++c) {
            lxw_format *f = c == kHealthVerdict ? verdictFormats[std::size_t(h.verdict)] : nullptr;
            // Cells with a value are written as numbers. A NaN value yields nullopt and falls back
            // to text, which shows "-".
            if (const auto n = healthCellNumber(h, c))
                book.number(sheet, row, c, *n, f);
            else
                book.text(sheet, row, c, healthCellText(h, c, lists), f);
        }
        ++row;
    }
    // The chart is built only when there are rows. The addresses in firstRow..row-1 are its
    // categories and the coverage values are its bars. With three sensors starting at row 6, it
    // reads rows 6..8 and is inserted at row 10.
    if (!r.rows.empty()) {
        // Which loops go silent: the coverage of each sensor.
        lxw_chart *chart = workbook_add_chart(book.handle(), LXW_CHART_COLUMN);
        lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
        chart_series_set_categories(series, sheetName, lxw_row_t(firstRow), kHealthAddress, lxw_row_t(row - 1),
                                    kHealthAddress);
        chart_series_set_values(series, sheetName, lxw_row_t(firstRow), kHealthCoverage, lxw_row_t(row - 1),
                                kHealthCoverage);
        const std::string title = healthColumnTitle(kHealthCoverage).toStdString();
        chart_series_set_name(series, title.c_str());
        chart_title_set_name(chart, title.c_str());
        chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
        book.check(worksheet_insert_chart(sheet, lxw_row_t(row + 1), 0, chart));
    }
    book.save();
}

} // namespace

// An unknown column gets an empty title.
QString healthColumnTitle(int column)
{
    switch (column) {
    case kHealthAddress: return QStringLiteral("Прибор");
    case kHealthLoop: return QStringLiteral("Шлейф");
    case kHealthZone: return QStringLiteral("Раздел");
    case kHealthType: return QStringLiteral("Тип");
    case kHealthSamples: return QStringLiteral("Отсчётов");
    case kHealthCoverage: return QStringLiteral("Покрытие, %");
    case kHealthLongestGap: return QStringLiteral("Наибольший пропуск, ч");
    case kHealthMin: return QStringLiteral("Минимум");
    case kHealthMean: return QStringLiteral("Среднее");
    case kHealthMax: return QStringLiteral("Максимум");
    case kHealthPeak7: return QStringLiteral("Пик за 7 дней");
    case kHealthUnit: return QStringLiteral("Единицы");
    case kHealthNoise: return QStringLiteral("Шум");
    case kHealthDrift: return QStringLiteral("Дрейф в сутки");
    case kHealthDaysToBand: return QStringLiteral("До выхода за пределы, дн.");
    case kHealthRunning: return QStringLiteral("Работал, ч");
    case kHealthStopped: return QStringLiteral("Остановлен, ч");
    case kHealthDeleted: return QStringLiteral("Удалён, ч");
    case kHealthVerdict: return QStringLiteral("Состояние");
    }
    return {};
}

// Integer fields are returned as they are, and zone 0 means none. Coverage is turned into percent
// and day fractions into hours. Any NaN, and the type, unit and verdict columns, give nullopt.
std::optional<double> healthCellNumber(const THealthRow &row, int column)
{
    double v;
    switch (column) {
    case kHealthAddress: return row.address;
    case kHealthLoop: return row.loop;
    case kHealthZone:
        if (row.zone == 0)
            return std::nullopt;
        return row.zone;
    case kHealthSamples: return double(row.samples);
    // For example, a coverage of 0.875 becomes 87.5.
    case kHealthCoverage: v = row.coverage * 100; break;
    case kHealthLongestGap: v = row.longestGap * kHoursPerDay; break;
    case kHealthMin: v = row.min; break;
    case kHealthMean: v = row.mean; break;
    case kHealthMax: v = row.max; break;
    case kHealthPeak7: v = row.peak7; break;
    case kHealthNoise: v = row.noise; break;
    case kHealthDrift: v = row.slopePerDay; break;
    case kHealthDaysToBand: v = row.daysToBand; break;
    case kHealthRunning: v = row.running * kHoursPerDay; break;
    case kHealthStopped: v = row.stopped * kHoursPerDay; break;
    case kHealthDeleted: v = row.deleted * kHoursPerDay; break;
    default: return std::nullopt;
    }
    if (std::isnan(v))
        return std::nullopt;
    return v;
}

QString healthCellText(const THealthRow &row, int column, const TConfigLists *lists)
{
    switch (column) {
    case kHealthAddress:
    case kHealthLoop:
    // These columns always have a number, so the dereference holds. They print with no decimals.
    case kHealthSamples: return QString::number(qint64(*healthCellNumber(row, column)));
    case kHealthZone: return row.zone ? QString::number(row.zone) : QStringLiteral("не задан");
    // Type code 0xFFFF stands for an unknown type.
    case kHealthType: return row.typeCode == 0xFFFF ? QStringLiteral("не известен") : loopTypeTextOf(lists, row.typeCode);
    case kHealthUnit: return row.physical ? row.unit : QStringLiteral("АЦП");
    case kHealthVerdict: return healthVerdictText(row);
    case kHealthCoverage: return fixed(row.coverage * 100, 1);
    case kHealthDaysToBand: return fixed(row.daysToBand, 1);
    case kHealthDrift: return fixed(row.slopePerDay, 3);
    // Other columns print with two decimals. nullopt becomes NaN and then "-".
    default: return fixed(healthCellNumber(row, column).value_or(std::nan("")), 2);
    }
}

// Colours are 0xRRGGBB values shared by the HTML cells and the xlsx formats. A verdict not listed
// gets white.
std::uint32_t healthVerdictColour(THealthVerdict verdict)
{
    switch (verdict) {
    case THealthVerdict::Normal: return 0xC6EFCE;
    case THealthVerdict::Drift: return 0xFFEB9C;
    case THealthVerdict::Noise: return 0xFFCC99;
    case THealthVerdict::NoData: return 0xD9D9D9;
    case THealthVerdict::LeavesBand: return 0xFFC7CE;
    }
    return 0xFFFFFF;
}

// The range comes from the non-NaN points only. When every point is NaN, nothing is drawn.
void paintHealthTrend(QPainter &painter, const QRect &rect, const THealthRow &row)
{
    float low = HUGE_VALF, high = -HUGE_VALF;
    for (float v : row.trend)
        if (!std::isnan(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    if (low > high)
        return;
    const QRectF area = QRectF(rect).adjusted(2, 2, -2, -2);
    // A flat trend gets a span of 1, which avoids dividing by zero, and is drawn along the
    // vertical centre.
    const double span = high > low ? double(high - low) : 1.0;
    // For a 96 by 24 rect the area is 92 by 20, starting at (2, 2). The points are spread evenly
    // across its width.
    const double step = area.width() / (kHealthTrendPoints - 1);
    QPainterPath path;
    bool drawing = false;
    for (int k = 0; k < kHealthTrendPoints; ++k) {
        const float v = row.trend[std::size_t(k)];
        // A NaN point breaks the line, so the next valid point starts a new part.
        if (std::isnan(v)) {
            drawing = false;
            continue;
        }
        // The lowest value sits on the bottom edge and the highest on the top edge, with the
        // others in between in proportion.
        const QPointF p(area.left() + k * step,
                        high > low ? area.bottom() - (double(v) - low) / span * area.height() : area.center().y());
        if (drawing) {
            path.lineTo(p);
        } else {
            path.moveTo(p);
            path.lineTo(p + QPointF(0.5, 0)); // a lone part still shows
        }
        drawing = true;
    }
    // The painter is saved and restored, so its pen and hints are unchanged for the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x40, 0xA0), 1.2));
    painter.drawPath(path);
    painter.restore();
}

// The names match exactly and with case. Any other name gives nullopt.
std::optional<THealthFormat> healthFormatFromName(const QString &name)
{
    if (name == QLatin1String("html"))
        return THealthFormat::Html;
    if (name == QLatin1String("txt"))
        return THealthFormat::Text;
    if (name == QLatin1String("xlsx"))
        return THealthFormat::Xlsx;
    return std::nullopt;
}

QString healthFileName(THealthFormat format)
{
    switch (format) {
    case THealthFormat::Html: return QStringLiteral("health.html");
    case THealthFormat::Text: return QStringLiteral("health.txt");
    case THealthFormat::Xlsx: return QStringLiteral("health.xlsx");
    }
    return {};
}

// now is kept for the "Отчёт сформирован" line.
THealthReport makeHealthReport(TSensorRecords &store, const THealthRequest &request, double now)
{
    THealthReport report;
    report.rows = reviewHealth(store, request);
    report.begin = request.begin;
    report.end = request.end;
    report.filter = request.filter;
    report.now = now;
    return report;
}

void writeHealthReport(THealthFormat format, const THealthReport &report, const TConfigLists *lists,
                       const QString &path)
{
    switch (format) {
    case THealthFormat::Html:
        writeEncodedFile(path, [&](TEncodedOutput &out) { writeHtml(report, lists, out); });
        break;
    case THealthFormat::Text:
        writeEncodedFile(path, [&](TEncodedOutput &out) { writeText(report, lists, out); });
        break;
    case THealthFormat::Xlsx:
        // An Error from writing the workbook is replaced by one that carries the write-error text
        // for the path.
        try {
            writeXlsx(report, lists, path);
        } catch (const Error &) {
            throw Error(QStringLiteral("ExportReport"), writeErrorText(path));
        }
        break;
    }
}

} // namespace sardon::sensorlog::reports
