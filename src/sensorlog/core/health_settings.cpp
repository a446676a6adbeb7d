/*
 * Loads and saves the review settings as text values under a registry key, and keeps the band list
 * sorted by type code with one band per code. load starts from defaults, so a value that is
 * missing, unreadable or out of range keeps its default. save writes every value, with the bands
 * in the form parseHealthBands reads back.
 */
#include "sensorlog/core/health_settings.h"

#include "common/core/registry.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace sardon::sensorlog {
namespace {

const QString kBands = QStringLiteral("HEALTH_BANDS");
const QString kMinCoverage = QStringLiteral("HEALTH_MIN_COVERAGE");
const QString kNoise = QStringLiteral("HEALTH_NOISE");
const QString kDrift = QStringLiteral("HEALTH_DRIFT");
const QString kForecast = QStringLiteral("HEALTH_FORECAST_DAYS");

// Numbers are kept as texts with a decimal point, whatever the locale.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Non-finite results are refused along with unparsable text, so only finite numbers reach the
    // range checks and the band comparison.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void readNumber(const RegistryKey &key, const QString &name, double &value, double low, double high)
{
    if (!key.valueExists(name))
        return;
    // Bounds are inclusive: with low 0 and high 100, "100" is taken, while "100.5" or "abc" leave
    // the value as it was.
    if (const auto v = number(key.readString(name)); v && *v >= low && *v <= high)
        value = *v;
}

QString text(double v) { return QString::number(v, 'g', 12); }

} // namespace

const THealthBand *THealthSettings::bandFor(std::uint16_t typeCode) const
{
    const auto it = std::find_if(bands.begin(), bands.end(), [&](const THealthBand &b) { return b.typeCode == typeCode; });
    return it == bands.end() ? nullptr : &*it;
}

void THealthSettings::setBand(const THealthBand &band)
{
    // Removing first keeps one band per code, and sorting keeps the stored text in ascending code
    // order.
    removeBand(band.typeCode);
    bands.push_back(band);
    std::sort(bands.begin(), bands.end(), [](const THealthBand &a, const THealthBand &b) { return a.typeCode < b.typeCode; });
}

void THealthSettings::removeBand(std::uint16_t typeCode)
{
    std::erase_if(bands, [&](const THealthBand &b) { return b.typeCode == typeCode; });
}

void THealthSettings::load(const RegistryKey &key)
{
    *this = THealthSettings();
    // Going through setBand means a code that appears twice in the text keeps its last entry.
    for (const THealthBand &b : parseHealthBands(key.readString(kBands)))
        setBand(b);
    readNumber(key, kMinCoverage, thresholds.minCoverage, 0, 100);
    readNumber(key, kNoise, thresholds.noise, 0, 1e9);
    readNumber(key, kDrift, thresholds.driftPerDay, 0, 1e9);
    readNumber(key, kForecast, thresholds.forecastDays, 0, 36500);
}

void THealthSettings::save(RegistryKey &key) const
{
    key.writeString(kBands, formatHealthBands(bands));
    key.writeString(kMinCoverage, text(thresholds.minCoverage));
    key.writeString(kNoise, text(thresholds.noise));
    key.writeString(kDrift, text(thresholds.driftPerDay));
    key.writeString(kForecast, text(thresholds.forecastDays));
}

QString formatHealthBands(const std::vector<THealthBand> &bands)
{
    QStringList parts;
    // The code is written as four hex digits after 0x, so type 261 with band 0..10 is written
    // "0x0105:0:10".
    for (const THealthBand &b : bands)
        parts << QStringLiteral("0x%1:%2:%3").arg(b.typeCode, 4, 16, QLatin1Char('0')).arg(text(b.lower), text(b.upper));
    return parts.join(u';');
}

std::vector<THealthBand> parseHealthBands(const QString &text)
{
    std::vector<THealthBand> out;
    for (const QString &entry : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(u':');
        if (f.size() != 3)
            continue;
        bool ok = false;
        // Base 0 follows C prefixes, so "0x0105" reads as 261, and a bare "261" reads as decimal.
        const uint code = f[0].trimmed().toUInt(&ok, 0);
        const auto lower = number(f[1]);
        const auto upper = number(f[2]);
        // Equal levels such as "0x0105:5:5" are skipped, as are reversed ones.
        if (!ok || code > 0xFFFF || !lower || !upper || !(*lower < *upper))
            continue;
        out.push_back({std::uint16_t(code), *lower, *upper});
    }
    return out;
}

} // namespace sardon::sensorlog
