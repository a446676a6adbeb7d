// Times are CPU times of the measuring thread.
// Re-applying the sliding "last hour" period one second later on a
// 10-million-sample history, against building the same series from scratch
// (no resume point, no summary index: every record from the start read).

#include "bench/bench_smoke.h"
#include "bench_series_common.h"

#include "sensorlog/core/acp_periods.h"

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::bench;

int main()
{
    TSensorRecords store;
    loadSeriesHistory(store);
    TSensorRecord &sensor = store[0];
    const double last = historySpan(sensor.history).second;
    const int graphWidth = kColumns + 60; // what the owner's width gives 1000 columns

    TSeriesRequest rq;
    rq.points = kColumns;
    rq.type = kGraphMinMax;
    TPeriodApplier applier;
    const TPeriod first = applier.apply(kPeriodLastHour, last, {}, graphWidth);
    rq.begin = first.begin;
    rq.end = first.end;
    buildSeries(sensor, rq); // the graph as it stood a second before
    const TPeriod moved = applier.apply(kPeriodLastHour, last + 1.0 / 86400, {}, graphWidth);
    if (moved == first) {
        std::fprintf(stderr, "the period did not move\n");
        return 1;
    }
    TSeriesRequest next = rq;
    next.begin = moved.begin;
    next.end = moved.end;

    // The slide, repeated from the same saved state.
    const TResumePoint saved = sensor.resume;
    const int kSlides = sardon::BenchSize(2000, 20);
    double bestSlide = 1e9;
    TSeries slid;
    for (int run = 0; run < kSlides; ++run) {
        sensor.resume = saved;
        const double t0 = cpuSeconds();
        slid = buildSeries(sensor, next);
        bestSlide = std::min(bestSlide, cpuSeconds() - t0);
    }

    double bestScratch = 1e9, bestIndexedScratch = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        sensor.resume = {};
        double t0 = cpuSeconds();
        const TSeries s = buildSeriesByRecords(sensor, next);
        bestScratch = std::min(bestScratch, cpuSeconds() - t0);
        if (s[0].points != slid[0].points || s[1].points != slid[1].points) {
            std::fprintf(stderr, "the slid series differ from the series built from scratch\n");
            return 1;
        }
        sensor.resume = {};
        t0 = cpuSeconds();
        buildSeries(sensor, next);
        bestIndexedScratch = std::min(bestIndexedScratch, cpuSeconds() - t0);
    }

    std::printf("slide %.1f us, from scratch %.2f ms, from scratch with the index made %.1f us\n", bestSlide * 1e6,
                bestScratch * 1000, bestIndexedScratch * 1e6);
    std::printf("series-slide: ratio %.5f (slide %.1f us, from scratch %.2f ms; from scratch with the summary index "
                "already made %.1f us, ratio %.3f; %d columns, %lld-sample history)\n",
                bestSlide / bestScratch, bestSlide * 1e6, bestScratch * 1000, bestIndexedScratch * 1e6,
                bestSlide / bestIndexedScratch, kColumns, static_cast<long long>(kSeriesSamples));
    return 0;
}
