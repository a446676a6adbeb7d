#pragma once
// What the loop health review judges by: a band of levels per loop type (none
// by default) and the thresholds of the verdicts. Kept in sensorlog's settings
// key beside the program's other values, read and written on their own so
// that the review can change them without touching the rest.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sardon {
class RegistryKey;
}

namespace sardon::sensorlog {

// Levels a loop type's values should stay within, in the units the review
// shows them (physical units where the type has a conversion, else ADC steps).
struct THealthBand
{
    std::uint16_t typeCode = 0;
    double lower = 0;
    double upper = 0;
    friend bool operator==(const THealthBand &, const THealthBand &) = default;
};

struct THealthThresholds
{
    double minCoverage = 50;  // percent of the period with data; below: "нет данных"
    double noise = 5;         // spread of sample-to-sample changes above it: "шум"
    double driftPerDay = 1;   // slope of the daily means above it (either way): "дрейф"
    double forecastDays = 30; // leaving the band within it: "выйдет за пределы через N дн."
    friend bool operator==(const THealthThresholds &, const THealthThresholds &) = default;
};

struct THealthSettings
{
    std::vector<THealthBand> bands; // at most one per type code
    THealthThresholds thresholds;

    const THealthBand *bandFor(std::uint16_t typeCode) const;
    // Replaces the type's band, or adds it; nothing removes a band but removeBand.
    void setBand(const THealthBand &band);
    void removeBand(std::uint16_t typeCode);

    // Missing or unreadable values keep their defaults; a band whose lower
    // level is not below its upper one is dropped.
    void load(const RegistryKey &key);
    void save(RegistryKey &key) const;

    friend bool operator==(const THealthSettings &, const THealthSettings &) = default;
};

// The bands as stored (HEALTH_BANDS): "TYPE:LOWER:UPPER" joined by ";", the
// type in hexadecimal with 0x, levels with a decimal point. Parsing skips
// entries it cannot read.
QString formatHealthBands(const std::vector<THealthBand> &bands);
std::vector<THealthBand> parseHealthBands(const QString &text);

} // namespace sardon::sensorlog
