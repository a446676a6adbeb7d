// Times are CPU times of the measuring thread.
// The loop health review of 64 sensors holding 10 million samples between
// them, over a period covering their whole history, against a plain scan of
// the same histories in the same run: every record's head read and the
// samples' time and ADC byte summed, which is the least any figure of the
// review needs. The line also gives a scan of the bytes as 64-bit words.

#include "bench_series_common.h"
#include "sensorlog/core/health_review.h"

#include <cstring>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::bench;

namespace {

const std::int64_t kSamples = BenchSize<std::int64_t>(10'000'000, 64'000);
constexpr int kSensors = 64;

// Returns a sum only so the walk's reads have an effect; the value itself is printed as part of
// the checksum.
double recordScan(const TSensorRecords &store)
{
    double sum = 0;
    for (const TSensorRecord &s : store) {
        const std::uint8_t *p = s.history.data();
        const std::size_t size = s.history.size();
        std::size_t off = 0;
        // Stops once fewer bytes than a record head remain.
        while (off + kAcpHeadSize <= size) {
            const std::uint8_t *r = p + off;
            // The record's body length is a little-endian 16-bit value in bytes 1 and 2, e.g.
            // bytes 0x10, 0x01 give 272.
            const std::size_t length = std::size_t(r[1] | (r[2] << 8));
            // A record whose body runs past the end ends the walk of that history.
            if (off + kAcpHeadSize + length > size)
                break;
            // Byte 0 holds the record type; only sample records long enough to hold the time are
            // read, taking the ADC byte at offset 5 and the time double at offset 6.
            if (r[0] == kAcpSample && length >= kAcpSampleLength) {
                double t;
                // memcpy reads the double from any offset, whatever its alignment.
                std::memcpy(&t, r + 6, sizeof t);
                sum += t + r[5];
            }
            off += kAcpHeadSize + length;
        }
    }
    return sum;
}

std::uint64_t wordScan(const TSensorRecords &store)
{
    std::uint64_t sum = 0;
    for (const TSensorRecord &s : store) {
        const std::uint8_t *p = s.history.data();
        // Bytes past the last whole 8-byte word are left out of the sum.
        const std::size_t words = s.history.size() / 8;
        for (std::size_t i = 0; i < words; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + i * 8, 8);
            sum += w;
        }
    }
    return sum;
}

void loadHistories(TSensorRecords &store)
{
    AcpGeneratorOptions o;
    o.sensors = kSensors;
    // 10 000 000 / 64 gives 156 250 samples per sensor; the smoke size gives 64 000 / 64 = 1 000.
    o.samplesPerSensor = kSamples / kSensors;
    o.intervalSeconds = 60;
    o.stateChanges = 6;
    o.seed = 20251213;
    loadGeneratedHistory(store,
                         BenchSmokeRun() ? QStringLiteral("health-bench-smoke.acp") : QStringLiteral("health-bench-10M.acp"),
                         o);
}

} // namespace

int main()
{
    TSensorRecords store;
    loadHistories(store);
    // Sentinels: the first real time replaces both; with no records at all they stay as they are.
    double first = 1e300, last = -1e300;
    std::size_t bytes = 0;
    for (const TSensorRecord &s : store) {
        const auto [f, l] = historySpan(s.history);
        first = std::min(first, f);
        last = std::max(last, l);
        bytes += s.history.size();
    }
    THealthRequest rq;
    rq.begin = first;
    // Times count in days, so 1/86400 is one second; the request ends a second after the last
    // record so that record lies inside it.
    rq.end = last + 1.0 / 86400;
    // Sets a band of 0 to 200 for the loop type that acpGeneratedLoopType(0) gives.
    rq.settings.setBand({acpGeneratedLoopType(0), 0, 200});

    // The indexed review must give what the record walk gives, untimed.
    for (TSensorRecord &s : store) {
        const THealthRow a = reviewSensor(s, rq), b = reviewSensorByRecords(s, rq);
        // x != x holds only for NaN, so two NaN noise values count as equal here even though NaN
        // never compares equal to itself.
        if (a.samples != b.samples || a.mean != b.mean || !(a.noise == b.noise || (a.noise != a.noise && b.noise != b.noise))) {
            std::fprintf(stderr, "indexed review differs from the record walk for %d/%d\n", s.address, s.loop);
            return 1;
        }
    }

    // The last 7 days: what lies before them is jumped over with the index.
    THealthRequest week = rq;
    // Seven days before the end, times being in days.
    week.begin = rq.end - 7;

    const int runs = BenchSize(7, 2);
    double bestScan = 1e9, bestWords = 1e9, bestReview = 1e9, bestPlain = 1e9, bestWeekFirst = 1e9, bestWeek = 1e9;
    // Every measured result is folded into sink and printed, so each timed call has a visible
    // effect.
    double sink = 0;
    std::int64_t samples = 0;
    for (int run = 0; run < runs; ++run) {
        double t0 = cpuSeconds();
        sink += recordScan(store);
        bestScan = std::min(bestScan, cpuSeconds() - t0);
        t0 = cpuSeconds();
        sink += double(wordScan(store) % 1000);
        bestWords = std::min(bestWords, cpuSeconds() - t0);

        // The indexes left by the check above, or by the previous run, are dropped so the
        // whole-history review and the first 7-day review both time making them.
        for (TSensorRecord &s : store)
            s.seriesIndex.reset();
        t0 = cpuSeconds();
        const std::vector<THealthRow> rows = reviewHealth(store, rq);
        bestReview = std::min(bestReview, cpuSeconds() - t0);
        samples = 0;
        for (const THealthRow &r : rows) {
            samples += r.samples;
            sink += r.mean;
        }
        t0 = cpuSeconds();
        for (const TSensorRecord &s : store)
            sink += double(reviewSensorByRecords(s, rq).samples);
        bestPlain = std::min(bestPlain, cpuSeconds() - t0);

        t0 = cpuSeconds();
        // The first 7-day review runs on sensors without indexes; the second, just below, finds
        // them made.
        sink += double(reviewHealth(store, week).size()); // makes the indexes
        bestWeekFirst = std::min(bestWeekFirst, cpuSeconds() - t0);
        t0 = cpuSeconds();
        sink += double(reviewHealth(store, week).size());
        bestWeek = std::min(bestWeek, cpuSeconds() - t0);
    }

    // fmod keeps the printed checksum to three digits.
    std::printf("%zu sensors, %lld samples reviewed, %.1f MB of histories (checksum %.0f)\n", store.size(),
                static_cast<long long>(samples), mb(double(bytes)), std::fmod(sink, 1000.0));
    std::printf("plain record scan %.2f ms, word scan %.2f ms\n", bestScan * 1000, bestWords * 1000);
    std::printf("whole history: review %.2f ms, record walk %.2f ms; last 7 days: %.2f ms making the indexes, "
                "%.2f ms with them made\n",
                bestReview * 1000, bestPlain * 1000, bestWeekFirst * 1000, bestWeek * 1000);
    // The ratio is review time over plain record scan time, e.g. 30 ms against 10 ms prints 3.00.
    std::printf("health-review: ratio %.2f (review of the whole history %.2f ms against a plain record scan %.2f ms; "
                "word scan %.2f ms; last 7 days %.2f ms making the indexes, %.2f ms with them; %zu sensors, %lld "
                "samples, %.1f MB)\n",
                bestReview / bestScan, bestReview * 1000, bestScan * 1000, bestWords * 1000, bestWeekFirst * 1000,
                bestWeek * 1000, store.size(), static_cast<long long>(samples), mb(double(bytes)));
    return 0;
}
