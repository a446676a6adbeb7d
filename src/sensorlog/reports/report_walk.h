#pragma once
// The walk over one sensor's history that every report shares: the records of
// a period become listed rows, those before it the state the sensor was in
// when the period began, and what did not change becomes the summary lines.
//
// Rows are handed out one at a time and never collected, so a period with
// millions of records costs no more memory than one with ten.

#include "sensorlog/core/UAcpRecords.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sardon::sensorlog {

class TConfigLists;
struct TConversionSet;

namespace reports {

// What the value cells of a report show.
enum TValueType : int {
    kValuesRaw = -1,       // the sensor has no conversion: ADC values
    kValuesAdc = 1,
    kValuesConverted = 2,
    kValuesBoth = 3,
};

// The sensor a report is about and how its texts are worded.
struct TReportSubject
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint16_t zone = 0;             // 0: not set
    std::int32_t currentTypeCode = -1;  // -1: unknown
    const TConversionSet *conversion = nullptr;
    std::span<const std::uint8_t> history;
};

struct TReportRequest
{
    TReportSubject subject;
    double begin = 0;                   // the period [begin, end)
    double end = 0;
    int valueType = kValuesRaw;
    double now = 0;                     // when the report is made
    bool gridShowsSensors = true;       // the current type line is written only then
};

// Builds a subject from a sensor of the store.
TReportSubject subjectOf(const TSensorRecord &sensor);

// One listed row. The texts are UTF-8 and valid until the next row.
struct TReportRow
{
    enum class Kind { State, Sample, LoopType };
    Kind kind = Kind::Sample;
    double time = 0;
    std::uint8_t state = 0;
    std::uint8_t adc = 0;
    bool physical = false;              // a sample that carries its physical value (kind 77)
    float value = 0;
    std::uint16_t typeCode = 0;
    std::string_view date;              // dd.MM.yyyy
    std::string_view clock;             // hh:mm:ss
    std::string_view adcText;           // samples
    std::string_view convertedText;     // samples of value types 2 and 3: value, " ", unit
    std::string_view convertedNumber;   // the same value without its unit
    std::string_view text;              // state text, or "Тип: " and the loop type text
};

// What the walk learned besides the rows.
struct TReportSummary
{
    std::optional<std::uint8_t> stateBefore;
    std::optional<std::uint8_t> adcBefore;
    std::optional<float> physicalBefore; // when the last sample before came with its physical value
    std::optional<std::uint16_t> typeBefore;
    std::int64_t stateRows = 0;
    std::int64_t sampleRows = 0;
    std::int64_t typeRows = 0;
    bool truncated = false;             // the history ended inside a record

    std::int64_t rows() const { return stateRows + sampleRows + typeRows; }
};

// Receives the rows of a walk in time order.
class TReportRowSink
{
public:
    virtual ~TReportRowSink() = default;
    virtual void row(const TReportRow &row) = 0;
};

// Walks the subject's history over the request's period. Loop type texts come
// from lists (nullptr: the built-in words only).
TReportSummary walkHistory(const TReportRequest &request, const TConfigLists *lists, TReportRowSink &sink);

// -------------------------------------------------------------- texts

// dd.MM.yyyy and hh:mm:ss of a date-time value, written into out (10 and 8
// characters); empty views for values that are not dates.
std::string_view formatDate(double value, std::array<char, 10> &out);
std::string_view formatClock(double value, std::array<char, 8> &out);

// The state words of reports, 0..7; "нет данных" otherwise.
QString reportStateText(std::uint8_t state);
// The state code the report rows go by: the low seven bits.
int reportStateCode(std::uint8_t state);
// The state text of a report row: as the summary's for 0..6, "Не известно"
// for 7, "Обновите версию программы" for any other.
QString reportRowStateText(std::uint8_t state);
QString loopTypeTextOf(const TConfigLists *lists, std::uint16_t code);

// "Датчик: ...", the zone, the current type, the period and the value type,
// worded for each output.
struct THeaderTexts
{
    QString address;        // the number alone
    QString loop;
    QString zoneNumber;     // empty when not set
    QString currentType;    // the loop type text now; empty when unknown
    QString madeAt;         // time " " date of making the report
    QString periodBegin;    // dd.MM.yyyy hh:mm:ss
    QString periodEnd;
    QString valueTypeLine;  // "Отображать данные: ..."
    QString unit;           // the conversion's unit text; empty without one
    bool typeLineWanted = true;
};
THeaderTexts headerTexts(const TReportRequest &request, const TConfigLists *lists);

// "Тип ... на момент формирования отчёта(" + made-at + "): " + type text.
QString currentTypeLine(const THeaderTexts &h, bool html);
// "Выбраны данные за интервал времени: c " + begin + " по " + end
QString periodLine(const THeaderTexts &h);

// The summary lines after the rows; lastValuePrefix is
// "Последнее полученное значение : " (the spreadsheet words it its own way).
std::vector<QString> summaryLines(const TReportSummary &summary, const TConfigLists *lists,
                                  const QString &lastValuePrefix = QStringLiteral("Последнее полученное значение : "));

// The value type the walk uses: -1 without a conversion whatever was chosen.
int effectiveValueType(const TReportSubject &subject, int chosen);

} // namespace reports
} // namespace sardon::sensorlog
