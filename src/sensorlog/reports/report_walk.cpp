/*
 * Turns one sensor's record history into report rows and a summary, and supplies the texts every
 * report shares. walkHistory reads the records in order. It keeps those of the subject's address
 * and loop. Records before the period go into the summary's before-values. Each record inside the
 * period gets its texts filled by a RowTexts and is handed to the sink. The first record at or
 * past the end stops the walk. Date and clock texts go through split, which turns a day-number
 * value into whole days and milliseconds, then through civilFromDays. Header, state, type and
 * summary texts are built as QStrings from the request and the summary.
 */
#include "sensorlog/reports/report_walk.h"

#include "common/core/date_time_value.h"
#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/core/config_lists.h"

#include <cmath>
#include <cstdio>

namespace sardon::sensorlog::reports {
namespace {

// Milliseconds in a day; the fraction of a date-time value is a share of it.
constexpr std::int64_t kMsPerDay = 86'400'000;
// 1 January 0001 and 31 December 9999 as day numbers from 30 December 1899.
constexpr double kMinDays = -693593.0;
constexpr double kMaxDays = 2958466.0;

// A date-time value split into whole days from 30 December 1899 and milliseconds into the day, 0
// to 86,399,999.
struct DayAndMs
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
};

// The same split and rounding as the date-time texts everywhere else.
std::optional<DayAndMs> split(double value)
{
    // Non-finite values and those outside years 1 to 9999 give no parts, so formatDate and
    // formatClock return empty views for them.
    if (!std::isfinite(value) || value < kMinDays || value >= kMaxDays)
        return std::nullopt;
    double days = std::trunc(value);
    // The fraction is the time of day whatever the sign: -1.25 gives days -1 and 21,600,000 ms,
    // that is 06:00.
    std::int64_t ms = std::llround(std::fabs(value - days) * double(kMsPerDay));
    // Rounding can reach a whole day: 0.9999999999 rounds to 86,400,000 ms, which becomes days 1
    // and ms 0, so the clock never shows 24:00:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return DayAndMs{std::int64_t(days), ms};
}

// Writes v as two digits, so v must be 0..99; that holds for day, month, hours, minutes, seconds
// and each half of a four-digit year.
void twoDigits(char *at, int v)
{
    at[0] = char('0' + v / 10);
    at[1] = char('0' + v % 10);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    // The shift of 719468 counts days from 1 March of year 0, so February's leap day is the last
    // day of a shifted year and 400-year eras of 146097 days repeat exactly. Trace for z = 0: era
    // 4, doe 135080, yoe 369, doy 306, mp 10, giving d 1, m 1, y 1970.
    z += 719468;
    // Floor division, so days before the shifted start fall in a negative era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March; (5*doy+2)/153 follows the month lengths, which repeat in
    // 153-day runs of five months.
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year in the March-based count.
    y = int(yy + (m <= 2 ? 1 : 0));
}

// Row texts are kept as UTF-8 std::string, which toStdString gives.
std::string utf8(const QString &s) { return s.toStdString(); }

// Texts of a walk that repeat from row to row, made once.
class RowTexts
{
public:
    // States 0..8 are worded once here; index 8 stands for every code of 8 or more, since
    // reportRowStateText words all of them alike.
    RowTexts(const TReportRequest &request, const TConfigLists *lists)
        : m_lists(lists), m_valueType(request.valueType), m_conversion(request.subject.conversion)
    {
        for (int s = 0; s < 9; ++s)
            m_states[std::size_t(s)] = utf8(reportRowStateText(std::uint8_t(s)));
        // The unit is known only with a conversion; converted texts and the number/unit split
        // depend on it.
        if (m_conversion)
            m_unit = utf8(m_conversion->unitText());
    }

    // Every view set here points into this object's buffers or strings, so it stays valid only
    // until the next fill overwrites them, and only while this RowTexts lives.
    void fill(TReportRow &row)
    {
        fillTime(row.time);
        row.date = m_dateView;
        row.clock = m_clockView;
        switch (row.kind) {
        case TReportRow::Kind::State:
            // Codes 9..127 are clamped to index 8, the text for any other code.
            row.text = m_states[std::min(reportStateCode(row.state), 8)];
            break;
        case TReportRow::Kind::LoopType:
            // m_type owns the text that row.text views.
            m_type = "Тип: " + utf8(loopTypeTextOf(m_lists, row.typeCode));
            row.text = m_type;
            break;
        case TReportRow::Kind::Sample: {
            // An ADC value is 0..255, so at most three digits plus the terminator fit m_adc.
            const int n = std::snprintf(m_adc, sizeof m_adc, "%u", unsigned(row.adc));
            row.adcText = std::string_view(m_adc, std::size_t(n));
            // Converted texts are made only when the value type shows them and a conversion
            // exists; otherwise those views stay empty.
            if ((m_valueType == kValuesConverted || m_valueType == kValuesBoth) && m_conversion) {
                row.convertedText = converted(row);
                // Cuts the space and unit that converted appends: with unit "C", "21.50 C" gives
                // "21.50".
                row.convertedNumber = row.convertedText.substr(0, row.convertedText.size() - m_unit.size() - 1);
            }
            break;
        }
        }
    }

private:
    // An out-of-range time leaves both the date and clock views empty.
    void fillTime(double time)
    {
        m_dateView = formatDate(time, m_date);
        m_clockView = formatClock(time, m_clock);
    }

    // Samples carrying their own physical value are formatted each time into m_converted; ADC-only
    // samples go through the conversion once per ADC value and are cached.
    std::string_view converted(const TReportRow &row)
    {
        if (row.physical) {
            char number[64];
            // %3.2f gives two decimals: 21.5 becomes "21.50".
            const int n = std::snprintf(number, sizeof number, "%3.2f", double(row.value));
            m_converted.assign(number, std::size_t(n > 0 ? n : 0));
            m_converted += ' ';
            m_converted += m_unit;
            return m_converted;
        }
        std::string &cached = m_convertedByAdc[row.adc];
        // A filled entry always holds at least the space, so an empty entry means not yet made.
        if (cached.empty())
            cached = utf8(m_conversion->formatAdc(row.adc)) + ' ' + m_unit;
        return cached;
    }

    const TConfigLists *m_lists;
    int m_valueType;
    const TConversionSet *m_conversion;
    std::array<std::string, 9> m_states;
    std::array<std::string, 256> m_convertedByAdc;
    std::string m_unit;
    std::string m_type;
    std::string m_converted;
    std::array<char, 10> m_date{};
    std::array<char, 8> m_clock{};
    char m_adc[4] = {};
    std::string_view m_dateView;
    std::string_view m_clockView;
};

// The full date and time text, used for the period's ends.
QString fullTime(double value) { return datetime::format(value); }

} // namespace

TReportSubject subjectOf(const TSensorRecord &sensor)
{
    TReportSubject s;
    s.address = sensor.address;
    s.loop = sensor.loop;
    s.zone = sensor.zone;
    // A negative type code becomes -1, the unknown mark of currentTypeCode.
    s.currentTypeCode = sensor.typeCode < 0 ? -1 : std::uint16_t(sensor.typeCode);
    s.conversion = sensor.conversion;
    s.history = sensor.history.bytes();
    return s;
}

// Without a conversion every choice falls back to ADC values; with one, values outside 1..3, such
// as 0, also give -1.
int effectiveValueType(const TReportSubject &subject, int chosen)
{
    if (!subject.conversion)
        return kValuesRaw;
    return chosen >= kValuesAdc && chosen <= kValuesBoth ? chosen : kValuesRaw;
}

TReportSummary walkHistory(const TReportRequest &request, const TConfigLists *lists, TReportRowSink &sink)
{
    TReportSummary summary;
    RowTexts texts(request, lists);
    const TReportSubject &subject = request.subject;
    AcpRecordReader reader(subject.history);
    TReportRow row;
    while (const auto record = reader.next()) {
        // Records without a readable time are skipped, as are those of other address/loop pairs
        // below.
        const auto time = acpRecordTime(*record);
        if (!time)
            continue;
        // The first two payload bytes are the record's address and loop.
        const std::uint8_t *p = record->payload();
        if (p[0] != subject.address || p[1] != subject.loop)
            continue;
        // The first record of this sensor at or past end stops the walk, so nothing stored after
        // it is read.
        if (!(*time < request.end)) {
            if (*time >= request.end)
                break;
            continue; // a time that is not a number belongs to no period
        }
        // Records before begin only update the summary; a later one overwrites an earlier, so the
        // summary keeps the last value before the period.
        const bool before = *time < request.begin;
        // Reset, so no field of the previous record carries over.
        row = TReportRow{};
        row.time = *time;
        switch (record->kind) {
        case kAcpSettings: {
            const auto r = decodeAcpSettings(*record);
            if (before) {
                summary.stateBefore = r->state;
                continue;
            }
            row.kind = TReportRow::Kind::State;
            row.state = r->state;
            ++summary.stateRows;
            break;
        }
        case kAcpSample: {
            const auto r = decodeAcpSample(*record);
            if (before) {
                summary.adcBefore = r->adc;
                // A plain sample clears a physical value left by an earlier converted record, so
                // physicalBefore always belongs to the last sample.
                summary.physicalBefore.reset();
                continue;
            }
            row.kind = TReportRow::Kind::Sample;
            row.adc = r->adc;
            ++summary.sampleRows;
            break;
        }
        case kAcpConverted: {
            const auto r = decodeAcpConverted(*record);
            if (before) {
                summary.adcBefore = r->adc;
                summary.physicalBefore = r->value;
                continue;
            }
            row.kind = TReportRow::Kind::Sample;
            row.adc = r->adc;
            row.physical = true;
            row.value = r->value;
            ++summary.sampleRows;
            break;
        }
        case kAcpLoopType: {
            const auto r = decodeAcpLoopType(*record);
            if (before) {
                summary.typeBefore = r->typeCode;
                continue;
            }
            row.kind = TReportRow::Kind::LoopType;
            row.typeCode = r->typeCode;
            ++summary.typeRows;
            break;
        }
        // Other record kinds give no row and no summary change.
        default:
            continue;
        }
        // Texts are filled just before the hand-over, so the views the sink sees are valid for
        // this call.
        texts.fill(row);
        sink.row(row);
    }
    // A record cut off at the end of the history is reported here rather than listed.
    summary.truncated = reader.truncated();
    return summary;
}

std::string_view formatDate(double value, std::array<char, 10> &out)
{
    const auto parts = split(value);
    if (!parts)
        return {};
    int y = 0, m = 0, d = 0;
    // Subtracting 25569 moves from the 1899-12-30 count to the 1970-01-01 count civilFromDays
    // takes. For 25569.5 this gives day 0, so out reads 01.01.1970.
    civilFromDays(parts->days - 25569, y, m, d);
    twoDigits(out.data(), d);
    out[2] = '.';
    twoDigits(out.data() + 3, m);
    out[5] = '.';
    // The year goes out as two pairs, so 2024 is "20" then "24"; years 1..9999 keep it four
    // digits.
    twoDigits(out.data() + 6, y / 100);
    twoDigits(out.data() + 8, y % 100);
    return std::string_view(out.data(), 10);
}

std::string_view formatClock(double value, std::array<char, 8> &out)
{
    const auto parts = split(value);
    if (!parts)
        return {};
    // Milliseconds are truncated to whole seconds: 43,200,999 ms shows 12:00:00. Since ms stays
    // below one day, hours stay 0..23.
    const int seconds = int(parts->ms / 1000);
    twoDigits(out.data(), seconds / 3600);
    out[2] = ':';
    twoDigits(out.data() + 3, seconds / 60 % 60);
    out[5] = ':';
    twoDigits(out.data() + 6, seconds % 60);
    return std::string_view(out.data(), 8);
}

QString reportStateText(std::uint8_t state)
{
    // Codes 7 and above all fall to the default word; the summaries pass 7 for an unknown state.
    switch (state) {
    case 0: return QStringLiteral("Добавлен");
    case 1: return QStringLiteral("Изменён");
    case 2: return QStringLiteral("Остановлен");
    case 3: return QStringLiteral("Работает");
    case 4: return QStringLiteral("Потерян");
    case 5: return QStringLiteral("Удален");
    case 6: return QStringLiteral("Запрос не поддерживается");
    default: return QStringLiteral("нет данных");
    }
}

int reportStateCode(std::uint8_t state)
{
    // The high bit is a flag of the collecting side, not part of the state.
    return state & 0x7F;
}

QString reportRowStateText(std::uint8_t state)
{
    const int code = reportStateCode(state);
    // Codes 0..6 share the summary's words; only 7 and higher are worded differently for rows.
    if (code <= 6)
        return reportStateText(std::uint8_t(code));
    return code == 7 ? QStringLiteral("Не известно") : QStringLiteral("Обновите версию программы");
}

QString loopTypeTextOf(const TConfigLists *lists, std::uint16_t code)
{
    if (lists)
        return lists->loopTypeText(code, true);
    // Built once on first use, for callers that pass no lists.
    static const TConfigLists builtIn;
    return builtIn.loopTypeText(code, true);
}

THeaderTexts headerTexts(const TReportRequest &request, const TConfigLists *lists)
{
    THeaderTexts h;
    const TReportSubject &s = request.subject;
    h.address = QString::number(s.address);
    h.loop = QString::number(s.loop);
    if (s.zone != 0)
        h.zoneNumber = QString::number(s.zone);
    if (s.currentTypeCode >= 0)
        h.currentType = loopTypeTextOf(lists, std::uint16_t(s.currentTypeCode));
    // madeAt is the time, a space, then the date.
    h.madeAt = datetime::format(request.now, QStringLiteral("hh:mm:ss")) + u' '
        + datetime::format(request.now, QStringLiteral("dd.MM.yyyy"));
    h.periodBegin = fullTime(request.begin);
    h.periodEnd = fullTime(request.end);
    QString kind;
    switch (request.valueType) {
    case kValuesRaw:
    // Raw (no conversion) and ADC-only are worded the same.
    case kValuesAdc: kind = QStringLiteral("Только АЦП "); break;
    case kValuesConverted: kind = QStringLiteral("Только пересчитанные значения "); break;
    case kValuesBoth: kind = QStringLiteral("АЦП и пересчитанные значения "); break;
    // Any other value type is worded as an error rather than rejected.
    default: kind = QStringLiteral("ошибка"); break;
    }
    h.valueTypeLine = QStringLiteral("Отображать данные: ") + kind;
    if (s.conversion)
        h.unit = s.conversion->unitText();
    h.typeLineWanted = request.gridShowsSensors;
    return h;
}

QString currentTypeLine(const THeaderTexts &h, bool html)
{
    return (html ? QStringLiteral("Тип датчика на момент формирования отчёта(")
                 : QStringLiteral("Тип на момент формирования отчёта("))
        + h.madeAt + QStringLiteral("): ") + h.currentType;
}

QString periodLine(const THeaderTexts &h)
{
    return QStringLiteral("Выбраны данные за интервал времени: c ") + h.periodBegin + QStringLiteral(" по ")
        + h.periodEnd;
}

std::vector<QString> summaryLines(const TReportSummary &summary, const TConfigLists *lists,
                                  const QString &lastValuePrefix)
{
    // At most six lines come out: one for the type before the period, one when the type did not
    // change, two for an unchanged state and two for an unchanged value. The spreadsheet keeps
    // rows for exactly that many.
    std::vector<QString> lines;
    if (summary.typeBefore)
        lines.push_back(QStringLiteral("Тип датчика к началу указанного интервала соответствовал: ")
                        + loopTypeTextOf(lists, *summary.typeBefore));
    else
        lines.push_back(QStringLiteral("Тип датчика до начала указанного интервала неопределён "));
    if (summary.typeRows == 0)
        lines.push_back(QStringLiteral("За выбранный временной интервал тип датчика не менялся "));
    if (summary.stateRows == 0) {
        lines.push_back(QStringLiteral("За выбранный временной интервал изменение состояния не происходило "));
        // An unknown state before the period goes in as 7, which reportStateText words as no data.
        lines.push_back(QStringLiteral("Последнее полученное значение состояния: ")
                        + reportStateText(summary.stateBefore.value_or(7)));
    }
    if (summary.sampleRows == 0) {
        lines.push_back(QStringLiteral("За выбранный временной интервал изменение значения не происходило "));
        // Only the ADC value before the period is shown here, even when it came with a physical
        // value.
        lines.push_back(lastValuePrefix
                        + (summary.adcBefore ? QString::number(*summary.adcBefore) : QStringLiteral(" нет данных ")));
    }
    return lines;
}

} // namespace sardon::sensorlog::reports
