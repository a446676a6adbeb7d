// Feeds arbitrary bytes to the health review as a sensor's history (what a
// damaged or hostile file or peer can put there), with a period, a loop type
// and a band taken from the first bytes, and the same bytes as a stored band
// list. The indexed review must give exactly what the record walk gives.

#include "sensorlog/core/health_review.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace sardon::sensorlog;

namespace {

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    parseHealthBands(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 4096))));
    constexpr std::size_t kHead = 20;
    if (size < kHead)
        return 0;
    double begin, span;
    std::memcpy(&begin, data, 8);
    std::memcpy(&span, data + 8, 8);
    std::uint16_t type;
    std::memcpy(&type, data + 16, 2);
    THealthRequest rq;
    rq.begin = begin;
    rq.end = begin + span;
    rq.convert = data[18] & 1;
    rq.settings.setBand({type, -double(data[19]), double(data[19])});
    TSensorRecord sensor;
    sensor.typeCode = std::int16_t(type);
    sensor.history.append(data + kHead, size - kHead);
    for (int pass = 0; pass < 2; ++pass) {
        const THealthRow a = reviewSensor(sensor, rq), b = reviewSensorByRecords(sensor, rq);
        if (a.samples != b.samples || !same(a.coverage, b.coverage) || !same(a.longestGap, b.longestGap) ||
            !same(a.min, b.min) || !same(a.mean, b.mean) || !same(a.max, b.max) || !same(a.peak7, b.peak7) ||
            !same(a.noise, b.noise) || !same(a.slopePerDay, b.slopePerDay) || !same(a.daysToBand, b.daysToBand) ||
            !same(a.running, b.running) || !same(a.stopped, b.stopped) || !same(a.deleted, b.deleted) ||
            a.verdict != b.verdict || std::memcmp(a.trend.data(), b.trend.data(), sizeof a.trend) != 0)
            std::abort();
    }
    return 0;
}
