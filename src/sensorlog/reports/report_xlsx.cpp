/*
 * Writes the spreadsheet reports: one sensor's listed rows, and a zone's table of sensors against
 * time. writeSensorWorkbook writes the header rows and walks the history with a SensorSheet as the
 * sink. It then appends the summary lines and, when rows ran out, the row-limit warning.
 * writeZoneWorkbook fills a temperature sheet and, unless the report is daily, a humidity sheet.
 * Each sheet walks every sensor's history twice: first with a TimeCollector to pick the column
 * keys, then with a ZoneRowWriter per sensor to fill that sensor's row. The workbook is made row
 * by row, so each row is finished before the next, and the heading row comes before any sensor's
 * row.
 */
#include "sensorlog/reports/report_xlsx.h"

#include "common/core/date_time_value.h"
#include "common/core/error.h"
#include "common/core/file_io.h"
#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/reports/report_workbook.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace sardon::sensorlog::reports {
namespace {

// --------------------------------------------------------- one sensor

class SensorSheet : public TReportRowSink
{
public:
    // Lists rows from firstRow up to endRow, exclusive. Rows beyond are dropped and only flagged,
    // while the walk goes on counting them in the summary.
    SensorSheet(Workbook &book, lxw_worksheet *sheet, lxw_format *small, int valueType, int firstRow, int endRow)
        : m_book(book), m_sheet(sheet), m_small(small), m_valueType(valueType), m_row(firstRow), m_end(endRow) {}

    void row(const TReportRow &r) override
    {
        if (m_row >= m_end) {
            m_truncated = true;
            return;
        }
        m_book.text(m_sheet, m_row, 0, r.date, m_small);
        m_book.text(m_sheet, m_row, 1, r.clock, m_small);
        // Column 2 holds the state or type text, the converted text or the ADC number; column 3 is
        // used only when both value types are shown.
        if (r.kind != TReportRow::Kind::Sample) {
            m_book.text(m_sheet, m_row, 2, r.text, m_small);
        } else if (m_valueType == kValuesConverted) {
            m_book.text(m_sheet, m_row, 2, r.convertedText, m_small);
        } else {
            m_book.number(m_sheet, m_row, 2, r.adc, m_small);
            if (m_valueType == kValuesBoth)
                m_book.text(m_sheet, m_row, 3, r.convertedText, m_small);
        }
        ++m_row;
    }

    int nextRow() const { return m_row; }
    bool truncated() const { return m_truncated; }

private:
    Workbook &m_book;
    lxw_worksheet *m_sheet;
    lxw_format *m_small;
    int m_valueType;
    int m_row;
    int m_end;
    bool m_truncated = false;
};

// Rows kept after the listed ones: a blank, at most six summary lines and the
// line that says rows were left out.
constexpr int kRowsAfterList = 8;

// The warning of writeSensorWorkbook; the caller gets its line break, and the cell gets it on one
// line.
QString rowLimitText(int limit)
{
    return QStringLiteral("Достигнуто максимально допустимое число строк (") + QString::number(limit)
        + QStringLiteral(") в данной версии Excel.") + u'\n' + QStringLiteral("Вывод данных в отчет не завершен.")
        + QStringLiteral("Укажите меньший интервал для построения отчета");
}

// ------------------------------------------------------------ zones

std::int64_t secondOf(double time) { return std::llround(time * 86400.0); }

// The heading format wraps, so a date and the text after its line break stand on two lines.
struct ZoneFormats
{
    lxw_format *cell = nullptr;    // size 8, bold, centred
    lxw_format *heading = nullptr; // the same, wrapping at the line break
};

// The columns of a zone sheet: one per distinct second (plain) or three per
// day (daily), at most `room` of them.
struct ZoneColumns
{
    // Sorted ascending; column i of the time columns is keys[i].
    std::vector<std::int64_t> keys; // seconds, or day numbers
    bool truncated = false;
};

// Collects the earliest room distinct keys over all the sensors walked into it, whatever order
// they arrive in, and flags that a later key was left out. Example with room 2: keys 5, 9, 3 leave
// {3, 5} and set truncated.
class TimeCollector : public TReportRowSink
{
public:
    TimeCollector(bool daily, std::size_t room) : m_daily(daily), m_room(room) {}
    void row(const TReportRow &r) override
    {
        // Type rows take no column; with no room nothing is collected.
        if (r.kind == TReportRow::Kind::LoopType || m_room == 0)
            return;
        const std::int64_t key = m_daily ? dayOf(r.time) : secondOf(r.time);
        // A full set rejects keys past its largest without inserting them.
        if (m_keys.size() == m_room && key > *m_keys.rbegin()) {
            m_truncated = true;
            return;
        }
        // A new smaller key pushes out the largest; a repeated key changes nothing.
        if (m_keys.insert(key).second && m_keys.size() > m_room) {
            m_keys.erase(std::prev(m_keys.end()));
            m_truncated = true;
        }
    }
    // Floor division of seconds by a day: second -1 gives day -1, not 0, so times before the
    // 1899-12-30 base fall on the right day.
    static std::int64_t dayOf(double time) { return secondOf(time) / 86400 - (secondOf(time) % 86400 < 0 ? 1 : 0); }
    ZoneColumns columns() const { return {std::vector<std::int64_t>(m_keys.begin(), m_keys.end()), m_truncated}; }

private:
    bool m_daily;
    std::size_t m_room;
    std::set<std::int64_t> m_keys; // never more than m_room
    bool m_truncated = false;
};

// Fills one sensor's row. Plain sheets write each state or sample into the column of its second.
// Daily sheets gather each day's samples and write min, max and mean in finish.
class ZoneRowWriter : public TReportRowSink
{
public:
    ZoneRowWriter(Workbook &book, lxw_worksheet *sheet, lxw_format *format, const ZoneColumns &columns,
                  const TZoneSensor &sensor, bool daily, int row)
        : m_book(book), m_sheet(sheet), m_format(format), m_columns(columns), m_sensor(sensor), m_daily(daily),
          m_row(row) {}

    void row(const TReportRow &r) override
    {
        if (r.kind == TReportRow::Kind::LoopType)
            return;
        const std::int64_t key = m_daily ? TimeCollector::dayOf(r.time) : secondOf(r.time);
        // Keys are sorted, so a binary search finds the column; a key not among them was cut off
        // by the column limit.
        const auto at = std::lower_bound(m_columns.keys.begin(), m_columns.keys.end(), key);
        if (at == m_columns.keys.end() || *at != key)
            return; // past the columns that fitted
        const int index = int(at - m_columns.keys.begin());
        if (!m_daily) {
            if (r.kind == TReportRow::Kind::State)
                m_book.text(m_sheet, m_row, 4 + index, r.text, m_format);
            else
                m_book.number(m_sheet, m_row, 4 + index, sampleNumber(m_sensor.conversion, r), m_format);
            return;
        }
        // Daily columns take samples only; state rows are left out.
        if (r.kind != TReportRow::Kind::Sample)
            return;
        // The first sample of a day makes its entry; min starts at +inf and max at -inf, so any
        // value replaces them.
        Day &d = m_days[index];
        const double v = sampleNumber(m_sensor.conversion, r);
        d.min = std::min(d.min, v);
        d.max = std::max(d.max, v);
        d.sum += v;
        ++d.count;
    }

    // Call after the walk. Only days with at least one sample have entries, so count is never
    // zero. Day i takes columns 4+3i to 6+3i: day 2 fills 10, 11 and 12.
    void finish()
    {
        for (const auto &[index, d] : m_days) {
            m_book.number(m_sheet, m_row, 4 + 3 * index, d.min, m_format);
            m_book.number(m_sheet, m_row, 5 + 3 * index, d.max, m_format);
            m_book.number(m_sheet, m_row, 6 + 3 * index, d.sum / double(d.count), m_format);
        }
    }

private:
    struct Day
    {
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
        double sum = 0;
        std::int64_t count = 0;
    };

    Workbook &m_book;
    lxw_worksheet *m_sheet;
    lxw_format *m_format;
    const ZoneColumns &m_columns;
    const TZoneSensor &m_sensor;
    bool m_daily;
    int m_row;
    std::map<int, Day> m_days; // column index -> the day's figures; at most the columns that fitted
};

// Only address, loop, conversion and history are set; zone and current type stay unset, as the
// zone sheet does not show them.
TReportRequest zoneWalkRequest(const TZoneReportRequest &request, const TZoneSensor &sensor)
{
    TReportRequest r;
    r.subject.address = sensor.address;
    r.subject.loop = sensor.loop;
    r.subject.conversion = sensor.conversion;
    r.subject.history = sensor.history;
    r.begin = request.begin;
    r.end = request.end;
    r.valueType = kValuesAdc; // only the numbers are wanted
    return r;
}

// Seconds back to a day-number value: 43200 gives 0.5, which is 30 December 1899 12:00:00.
QString dateOfSecond(std::int64_t second) { return datetime::format(double(second) / 86400.0, QStringLiteral("dd.MM.yyyy")); }
QString timeOfSecond(std::int64_t second) { return datetime::format(double(second) / 86400.0, QStringLiteral("hh:mm:ss")); }

// Fills one sheet; true when its columns ran out.
bool writeZoneSheet(Workbook &book, lxw_worksheet *sheet, const ZoneFormats &f, const TZoneReportRequest &request,
                    const std::vector<TZoneSensor> &sensors, int sheetNumber, const TConfigLists *lists)
{
    // Column 0 holds the sensor labels, columns 1..3 the values before the period.
    worksheet_set_column(sheet, 0, 0, 20, f.cell);
    worksheet_set_column(sheet, 1, 3, 25, f.cell);
    book.text(sheet, 0, 0, QStringLiteral("Раздел: ") + QString::number(request.zone), f.cell);
    book.text(sheet, 1, 0, QStringLiteral("Пероиод:"), f.cell);
    book.text(sheet, 1, 1, QStringLiteral("c ") + datetime::format(request.begin), f.cell);
    book.text(sheet, 1, 2, QStringLiteral("по ") + datetime::format(request.end), f.cell);
    book.text(sheet, 2, 0, sheetNumber == 1 ? QStringLiteral("Лист 1: ") : QStringLiteral("Лист 2: "), f.cell);
    book.text(sheet, 2, 1, sheetNumber == 1 ? QStringLiteral("Датчики температуры") : QStringLiteral("Датчики влажности"),
              f.cell);
    // A sheet without sensors gets a note and counts as not truncated.
    if (sensors.empty()) {
        book.text(sheet, 3, 0, QStringLiteral("Нет датчиков такого типа"), f.cell);
        return false;
    }

    // The columns first: the heading row needs them all before any sensor's row.
    const int room = std::max(0, request.columnLimit - 4);
    // The first four columns are fixed, so room = columnLimit - 4, and daily sheets need three
    // columns a day. With columnLimit 256 that is 252 seconds, or 84 days.
    TimeCollector collector(request.daily, std::size_t(request.daily ? room / 3 : room));
    for (const TZoneSensor &s : sensors)
        walkHistory(zoneWalkRequest(request, s), lists, collector);
    const ZoneColumns columns = collector.columns();

    book.text(sheet, 3, 1, QStringLiteral("Состояние до начала интервала"), f.cell);
    book.text(sheet, 3, 2, QStringLiteral("Значение до начала интервала"), f.cell);
    book.text(sheet, 3, 3, QStringLiteral("Тип до начала интервала"), f.cell);
    const int columnCount = int(columns.keys.size()) * (request.daily ? 3 : 1);
    // Without columns, 3 + columnCount would fall before column 4, so widths are set only when
    // there is at least one.
    if (columnCount > 0)
        worksheet_set_column(sheet, 4, lxw_col_t(3 + columnCount), 10, f.cell);
    for (std::size_t i = 0; i < columns.keys.size(); ++i) {
        if (request.daily) {
            // Daily keys are day numbers, that is date-time values of midnight.
            const QString date = datetime::format(double(columns.keys[i]), QStringLiteral("dd.MM.yyyy"));
            const int c = 4 + 3 * int(i);
            book.text(sheet, 3, c, date + QStringLiteral("\nMin"), f.heading);
            book.text(sheet, 3, c + 1, date + QStringLiteral("\nMax"), f.heading);
            book.text(sheet, 3, c + 2, date + QStringLiteral("\nAgv"), f.heading);
        } else {
            book.text(sheet, 3, 4 + int(i), dateOfSecond(columns.keys[i]) + u'\n' + timeOfSecond(columns.keys[i]),
                      f.heading);
        }
    }

    int row = 4;
    for (const TZoneSensor &s : sensors) {
        book.text(sheet, row, 0,
                  QStringLiteral("Адрес: ") + QString::number(s.address) + QStringLiteral(", шлейф: ")
                      + QString::number(s.loop),
                  f.cell);
        // Second walk per sensor: the writer fills the time columns, finish writes the daily
        // figures, then the before-period cells complete the same row.
        ZoneRowWriter writer(book, sheet, f.cell, columns, s, request.daily, row);
        const TReportSummary summary = walkHistory(zoneWalkRequest(request, s), lists, writer);
        writer.finish();
        book.text(sheet, row, 1, reportStateText(summary.stateBefore.value_or(7)), f.cell);
        if (summary.adcBefore) {
            // In the unit of the time columns: converted like them.
            TReportRow before;
            before.adc = *summary.adcBefore;
            // physical is set only when the last sample before the period carried a value, so
            // sampleNumber returns that value as it is; otherwise the ADC value is converted.
            before.physical = summary.physicalBefore.has_value();
            before.value = summary.physicalBefore.value_or(0.0f);
            book.number(sheet, row, 2, sampleNumber(s.conversion, before), f.cell);
        } else {
            book.text(sheet, row, 2, QStringLiteral("нет данных"), f.cell);
        }
        book.text(sheet, row, 3,
                  summary.typeBefore ? loopTypeTextOf(lists, *summary.typeBefore) : QStringLiteral("нет данных"),
                  f.cell);
        ++row;
    }
    // Truncation concerns columns only; every sensor's row is written.
    return columns.truncated;
}

} // namespace

// A carried physical value wins. Without a conversion, the ADC number is used as it is. Otherwise
// the ADC goes through toScale and then pointerValue.
double sampleNumber(const TConversionSet *conversion, const TReportRow &row)
{
    if (row.physical)
        return double(row.value);
    if (!conversion)
        return double(row.adc);
    return conversion->pointerValue(conversion->toScale(row.adc));
}

TSensorWorkbookResult writeSensorWorkbook(const TReportRequest &request, const TConfigLists *lists,
                                          const QString &path, int rowLimit)
{
    Workbook book(path, workbookWording(), Workbook::Memory::RowByRow);
    lxw_worksheet *sheet = book.addSheet();
    lxw_format *small = book.addFormat();
    format_set_font_size(small, 8);
    lxw_format *title = book.addFormat();
    format_set_bold(title);
    format_set_font_size(title, 15);
    format_set_bg_color(title, LXW_COLOR_YELLOW);
    format_set_pattern(title, LXW_PATTERN_SOLID);
    format_set_align(title, LXW_ALIGN_CENTER);

    worksheet_set_column(sheet, 0, 0, 10, small);
    worksheet_set_column(sheet, 1, 1, 10, small);
    worksheet_set_column(sheet, 2, 2, 20, small);

    const THeaderTexts h = headerTexts(request, lists);
    // Blank title-formatted cells on both sides make the title band cover columns 0..2.
    book.check(worksheet_write_blank(sheet, 0, 0, title));
    book.text(sheet, 0, 1, QStringLiteral("ACP DATA "), title);
    book.check(worksheet_write_blank(sheet, 0, 2, title));
    book.text(sheet, 1, 0, QStringLiteral("Датчик: ") + h.address, small);
    book.text(sheet, 2, 0, QStringLiteral("Шлейф: ") + h.loop, small);
    book.text(sheet, 3, 0,
              QStringLiteral("Pаздел: ") + (h.zoneNumber.isEmpty() ? QStringLiteral("не задан") : h.zoneNumber), small);
    // The current type line needs both the grid's sensors flag and a known type.
    book.text(sheet, 4, 0,
              h.typeLineWanted && !h.currentType.isEmpty() ? currentTypeLine(h, false) : QStringLiteral("Тип: не известен"),
              small);
    book.text(sheet, 5, 0, periodLine(h), small);
    book.text(sheet, 6, 0, h.valueTypeLine, small);
    book.text(sheet, 7, 0, QStringLiteral("Дата"), small);
    book.text(sheet, 7, 1, QStringLiteral("Время"), small);
    book.text(sheet, 7, 2, QStringLiteral("Значение АЦП/Состояние"), small);

    constexpr int kFirstListed = 8;
    // The listed rows end kRowsAfterList rows before the limit, and never before row 8. With an
    // effective limit of 65536, rows 8..65527 are listed, the summary starts at 65529 after a
    // blank row, and the warning can reach row 65535, the last one.
    SensorSheet rows(book, sheet, small, request.valueType, kFirstListed,
                     std::max(kFirstListed, std::min(rowLimit, kXlsxRowLimit) - kRowsAfterList));
    TSensorWorkbookResult result;
    result.summary = walkHistory(request, lists, rows);
    // A blank row separates the list from the summary.
    int row = rows.nextRow() + 1;
    for (const QString &line : summaryLines(result.summary, lists, QStringLiteral("Последнее полученное значение АЦП : ")))
        book.text(sheet, row++, 0, line, small);
    if (rows.truncated()) {
        result.warning = rowLimitText(std::min(rowLimit, kXlsxRowLimit));
        book.text(sheet, row, 0, QString(result.warning).replace(u'\n', u' '), small);
    }
    book.save();
    return result;
}

std::vector<TZoneSensor> zoneSensors(const TSensorRecords &store, std::uint16_t zone, std::uint16_t typeCode)
{
    std::vector<TZoneSensor> sensors;
    for (const TSensorRecord &s : store) {
        // Only sensors of the zone and type code are kept, in store order.
        if (s.zone != zone || s.typeCode != std::int16_t(typeCode))
            continue;
        sensors.push_back(TZoneSensor{s.address, s.loop, s.conversion, s.history.bytes()});
    }
    return sensors;
}

QString writeZoneWorkbook(const TZoneReportRequest &request, const TConfigLists *lists, const QString &path)
{
    Workbook book(path, workbookWording(), Workbook::Memory::RowByRow);
    lxw_worksheet *first = book.addSheet();
    lxw_worksheet *second = book.addSheet();
    ZoneFormats f;
    f.cell = book.addFormat();
    format_set_font_size(f.cell, 8);
    format_set_bold(f.cell);
    format_set_align(f.cell, LXW_ALIGN_CENTER);
    f.heading = book.addFormat();
    format_set_font_size(f.heading, 8);
    format_set_bold(f.heading);
    format_set_align(f.heading, LXW_ALIGN_CENTER);
    format_set_text_wrap(f.heading);

    // Daily reports fill only the temperature sheet; the humidity sheet is added but gets no
    // cells.
    bool truncated = writeZoneSheet(book, first, f, request, request.temperature, 1, lists);
    if (!request.daily)
        truncated = writeZoneSheet(book, second, f, request, request.humidity, 2, lists) || truncated;
    book.save();
    // An empty text means every column fitted.
    if (!truncated)
        return {};
    return QStringLiteral("Достигнуто максимально допустимое число столбцов (") + QString::number(request.columnLimit)
        + QStringLiteral(") в данной версии Excel.") + u'\n' + QStringLiteral("Вывод данных в отчет не завершен.")
        + QStringLiteral("Установите MS Office более поздней версии или укажите меньший интервал для построения отчета");
}

} // namespace sardon::sensorlog::reports
