// Times are CPU times of the measuring thread.
// The minimum-maximum series of a 1000-column graph over a period covering a
// 10-million-sample history, against a plain sequential scan of the same
// history bytes (summing them as 64-bit words). The first build also makes
// the sensor's summary index; later builds (panning, zooming) use it.

#include "bench_series_common.h"

#include <cstring>

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::bench;

namespace {

std::uint64_t plainScan(const TAcpHistory &h)
{
    const std::uint8_t *p = h.data();
    const std::size_t words = h.size() / 8;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t w;
        std::memcpy(&w, p + i * 8, 8);
        sum += w;
    }
    // Adds the bytes left after the last whole word one at a time, e.g. a 13-byte history adds one
    // word and then 5 single bytes.
    for (std::size_t i = words * 8; i < h.size(); ++i)
        sum += p[i];
    return sum;
}

// Counts the columns of the maximum serie that hold a value.
int present(const TSeries &s)
{
    int n = 0;
    for (const TSeriePoint &p : s[kSerieMax].points)
        n += p.present;
    return n;
}

} // namespace

int main()
{
    TSensorRecords store;
    loadSeriesHistory(store);
    TSensorRecord &sensor = store[0];
    const auto [first, last] = historySpan(sensor.history);

    TSeriesRequest rq;
    rq.begin = first;
    rq.end = last + 1.0 / 86400;
    rq.points = kColumns;
    rq.type = kGraphMinMax;

    // Checks the indexed build against the record walk once, untimed.
    {
        // Fresh records with copies of the bytes, so neither check makes an index or leaves a
        // resume point on the timed sensor.
        TSensorRecord plain;
        plain.history.append(sensor.history.data(), sensor.history.size());
        const TSeries a = buildSeriesByRecords(plain, rq);
        TSensorRecord copy;
        copy.history.append(sensor.history.data(), sensor.history.size());
        const TSeries b = buildSeries(copy, rq);
        // Compares the points of the first three series of both builds.
        for (int i = 0; i < 3; ++i)
            if (a[i].points != b[i].points) {
                std::fprintf(stderr, "indexed series differ from the record walk (serie %d)\n", i);
                return 1;
            }
    }

    double bestScan = 1e9;
    std::uint64_t sink = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double t0 = cpuSeconds();
        sink += plainScan(sensor.history);
        bestScan = std::min(bestScan, cpuSeconds() - t0);
    }

    double bestFirst = 1e9, bestWalk = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        // Dropping the index and resume point before each run makes every timed first build
        // include making the index.
        sensor.seriesIndex.reset();
        sensor.resume = {};
        double t0 = cpuSeconds();
        const TSeries s = buildSeries(sensor, rq);
        bestFirst = std::min(bestFirst, cpuSeconds() - t0);
        sink += present(s);
        // Clears any resume point the build just left, so the walk starts from the first record.
        sensor.resume = {};
        t0 = cpuSeconds();
        sink += present(buildSeriesByRecords(sensor, rq));
        bestWalk = std::min(bestWalk, cpuSeconds() - t0);
    }

    double bestIndexed = 1e9;
    int columns = 0;
    // Fixed at 50 runs whatever the size; the index made by the last loop is kept, so each build
    // here uses it.
    for (int run = 0; run < 50; ++run) {
        sensor.resume = {};
        const double t0 = cpuSeconds();
        const TSeries s = buildSeries(sensor, rq);
        bestIndexed = std::min(bestIndexed, cpuSeconds() - t0);
        // Keeps the count of the last build for the printout.
        columns = present(s);
    }

    const double bytes = static_cast<double>(sensor.history.size());
    std::printf("history %.1f MB, %d of %d columns with values (checksum %llu)\n", mb(bytes), columns, kColumns,
                static_cast<unsigned long long>(sink % 1000));
    std::printf("plain scan %.2f ms (%.0f MB/s)\n", bestScan * 1000, mb(bytes) / bestScan);
    // Each ratio divides by the plain scan, e.g. 40 ms against 10 ms prints 4.00.
    std::printf("first build, making the index: %.2f ms (ratio %.2f)\n", bestFirst * 1000, bestFirst / bestScan);
    std::printf("record-by-record walk, no index: %.2f ms (ratio %.2f)\n", bestWalk * 1000, bestWalk / bestScan);
    std::printf("build with the index made: %.3f ms (ratio %.4f)\n", bestIndexed * 1000, bestIndexed / bestScan);
    std::printf("series-build: ratio %.2f (first build with index making %.2f ms, plain scan %.2f ms, "
                "later builds %.3f ms, walk without index %.2f ms, %.1f MB history, %lld samples, %d columns)\n",
                bestFirst / bestScan, bestFirst * 1000, bestScan * 1000, bestIndexed * 1000, bestWalk * 1000,
                mb(bytes), static_cast<long long>(kSeriesSamples), kColumns);
    return 0;
}
