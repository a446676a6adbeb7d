// Feeds arbitrary bytes to the series builders as a sensor's history (what a
// damaged or hostile file or peer can put there), with a period and a graph
// taken from the first bytes. The indexed build must give exactly what the
// record-by-record walk gives, also when resuming from the point it saved.

#include "sensorlog/core/acp_series.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace sardon::sensorlog;

namespace {

TSeriesRequest requestFrom(const std::uint8_t *p)
{
    double begin, span;
    std::memcpy(&begin, p, 8);
    std::memcpy(&span, p + 8, 8);
    TSeriesRequest rq;
    rq.begin = begin;
    rq.end = begin + span;
    rq.points = p[16] | (p[17] & 0x07) << 8; // up to 2047 columns
    rq.histogramWidth = p[18] % 12;
    rq.type = p[19] & 1 ? kGraphAveraged : kGraphMinMax;
    rq.convert = p[19] & 2;
    return rq;
}

void check(const TSeries &a, const TSeries &b, const TSensorRecord &x, const TSensorRecord &y)
{
    if (a.size() != b.size())
        std::abort();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].points != b[i].points)
            std::abort();
    if (x.resume.offset != y.resume.offset || x.resume.lastValue != y.resume.lastValue
        || x.resume.running != y.resume.running)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr std::size_t kHead = 40; // two requests of 20 bytes
    if (size < kHead)
        return 0;
    TSensorRecord indexed, plain;
    indexed.history.append(data + kHead, size - kHead);
    plain.history.append(data + kHead, size - kHead);
    for (std::size_t r = 0; r < 2; ++r) {
        const TSeriesRequest rq = requestFrom(data + r * 20);
        check(buildSeries(indexed, rq), buildSeriesByRecords(plain, rq), indexed, plain);
    }
    return 0;
}
