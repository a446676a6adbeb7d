#pragma once
// The loop health review: for every sensor of the store (or those of a zone,
// a device or a loop type) over a period, how much data came, the levels, the
// noise, the drift and its forecast, the time in each state, and a verdict.
//
// Each sensor's history is read once. The series index the graph keeps is
// used to jump over the blocks of records that lie wholly before the period
// and to take blocks of plain samples in one tight loop; everything else is
// read record by record. How each figure is worked out is in
// docs/sensorlog-health.md.

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/health_settings.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sardon::sensorlog {

// Which sensors a review covers; an unset field takes every sensor.
struct THealthFilter
{
    std::optional<std::uint16_t> zone;
    std::optional<std::uint8_t> address;
    std::optional<std::uint16_t> typeCode; // as records carry it, 0xFFFF = unknown
    bool accepts(const TSensorRecord &sensor) const;
};

struct THealthRequest
{
    double begin = 0; // the period [begin, end), date-time values
    double end = 0;
    bool convert = true; // physical units where the loop type has a conversion (ACP_TO_CI)
    THealthFilter filter;
    THealthSettings settings;
};

enum class THealthVerdict { Normal, Drift, Noise, NoData, LeavesBand };

// Points of the small trend line: the mean of each of as many equal parts of
// the period; NaN where a part has no sample.
inline constexpr int kHealthTrendPoints = 48;

struct THealthRow
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint16_t zone = 0;
    std::uint16_t typeCode = 0xFFFF;
    bool physical = false;  // values in physical units (else ADC steps)
    QString unit;           // the conversion's unit text; empty for ADC steps

    std::int64_t samples = 0;
    double coverage = 0;    // share of the period with data, 0..1; NaN when the read interval is unknown
    double longestGap = 0;  // days
    double min = 0, mean = 0, max = 0; // NaN without samples
    double peak7 = 0;       // highest of the period's last 7 days; NaN without samples there
    double noise = 0;       // spread of sample-to-sample changes; NaN below two samples
    double slopePerDay = 0; // of the line through the daily means; NaN below two days
    double daysToBand = 0;  // until the line leaves the band; 0 already outside; NaN: no band or never
    // Days in each state over the period; "unknown" before any state is known.
    double running = 0, stopped = 0, deleted = 0, unknown = 0;
    std::array<float, kHealthTrendPoints> trend{};

    THealthVerdict verdict = THealthVerdict::NoData;
    int verdictDays = 0;    // N of "выйдет за пределы через N дн."
};

// The sensors the filter accepts, in store order. Makes or extends each
// sensor's series index on the way.
std::vector<THealthRow> reviewHealth(TSensorRecords &store, const THealthRequest &request);
// One sensor (the filter is not asked).
THealthRow reviewSensor(TSensorRecord &sensor, const THealthRequest &request);
// The same figures read record by record from the history's start, without
// the index: the reference the indexed review is checked against.
THealthRow reviewSensorByRecords(const TSensorRecord &sensor, const THealthRequest &request);

// "в норме", "дрейф", "шум", "нет данных", "выйдет за пределы через N дн."
QString healthVerdictText(const THealthRow &row);
// The order verdicts sort in, most urgent first.
int healthVerdictRank(THealthVerdict verdict);

} // namespace sardon::sensorlog
