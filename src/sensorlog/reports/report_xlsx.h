#pragma once
// The spreadsheet reports as .xlsx workbooks: one sensor's period, and the
// two reports over the temperature and humidity sensors of a zone. Rows are
// written in order and leave memory as soon as they are complete, so a
// report's size does not decide how much memory it takes.

#include "sensorlog/reports/report_walk.h"

#include <QString>

#include <vector>

namespace sardon::sensorlog {
class TSensorRecords;
}

namespace sardon::sensorlog::reports {

// The .xlsx format's last column and row.
inline constexpr int kXlsxColumnLimit = 16384;
inline constexpr int kXlsxRowLimit = 1048576;

struct TSensorWorkbookResult
{
    TReportSummary summary;
    QString warning; // the rows ran out: the report holds those that fitted
};

// One sensor's period, in at most rowLimit rows: when the period has more
// rows than fit, the workbook holds the first ones, the summary and a line
// that says so, and the result carries the warning to show. A failure
// throws sardon::Error ("ExportExcel", "Ошибка вывода данных в MS EXCEL.")
// and leaves no file behind; an earlier file of that name stays as it was.
TSensorWorkbookResult writeSensorWorkbook(const TReportRequest &request, const TConfigLists *lists,
                                          const QString &path, int rowLimit = kXlsxRowLimit);

struct TZoneSensor
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    const TConversionSet *conversion = nullptr;
    std::span<const std::uint8_t> history;
};

struct TZoneReportRequest
{
    std::uint16_t zone = 0;
    double begin = 0;
    double end = 0;
    bool daily = false;                      // Min, Max and mean per day instead of one column per time
    std::vector<TZoneSensor> temperature;    // sheet 1
    std::vector<TZoneSensor> humidity;       // sheet 2 (the daily report leaves it empty)
    int columnLimit = kXlsxColumnLimit;
};

inline constexpr std::uint16_t kTemperatureLoopType = 0x01A5;
inline constexpr std::uint16_t kHumidityLoopType = 0x01A0;

// The zone's sensors of a loop type, in store order.
std::vector<TZoneSensor> zoneSensors(const TSensorRecords &store, std::uint16_t zone, std::uint16_t typeCode);

// Writes the zone report. Returns the warning to show when the columns ran
// out (the report then holds what fitted), empty otherwise; failures throw
// as for writeSensorWorkbook.
QString writeZoneWorkbook(const TZoneReportRequest &request, const TConfigLists *lists, const QString &path);

// The number a sample stands for: the physical value when the sensor has a
// conversion, the ADC value otherwise.
double sampleNumber(const TConversionSet *conversion, const TReportRow &row);

} // namespace sardon::sensorlog::reports
