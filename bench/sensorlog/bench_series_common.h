#pragma once
// Shared by the series benchmarks: one sensor with a 10-million-sample history
// (made in the working folder on first use) and the request of a 1000-column
// graph.

#include "bench/bench_smoke.h"
#include "bench_acp_common.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/acp_series.h"

#include <ctime>

namespace sardon::sensorlog::bench {

// CPU time of this thread: the machine the benchmarks run on is shared, and
// waiting for a core says nothing about the code measured.
inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline const std::int64_t kSeriesSamples = BenchSize<std::int64_t>(10'000'000, 50'000);
inline constexpr int kColumns = 1000;

// Loads the generated file at path, making it with the options when missing;
// exits on failure.
inline void loadGeneratedHistory(TSensorRecords &store, const QString &path, const AcpGeneratorOptions &o)
{
    if (!QFileInfo::exists(path)) {
        std::printf("generating %s ...\n", qPrintable(path));
        try {
            writeGeneratedAcpFile(path, o);
        } catch (const sardon::Error &e) {
            std::fprintf(stderr, "cannot generate %s: %s\n", qPrintable(path), qPrintable(e.message()));
            std::exit(1);
        }
    }
    try {
        LoadAcpFile(store, path);
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(e.message()));
        std::exit(1);
    }
}

// Loads the one-sensor history; exits on failure.
inline void loadSeriesHistory(TSensorRecords &store)
{
    const QString path =
        BenchSmokeRun() ? QStringLiteral("series-bench-smoke.acp") : QStringLiteral("series-bench-10M.acp");
    AcpGeneratorOptions o;
    o.sensors = 1;
    o.samplesPerSensor = kSeriesSamples;
    o.intervalSeconds = 10;
    o.stateChanges = 6;
    o.seed = 20250302;
    loadGeneratedHistory(store, path, o);
    if (store.size() != 1) {
        std::fprintf(stderr, "%s holds %zu sensors, not one\n", qPrintable(path), store.size());
        std::exit(1);
    }
}

// First and last record times of a history.
inline std::pair<double, double> historySpan(const TAcpHistory &h)
{
    double first = 1e300, last = -1e300;
    AcpRecordReader reader(h.bytes());
    while (const auto r = reader.next())
        if (const auto t = acpRecordTime(*r)) {
            first = std::min(first, *t);
            last = std::max(last, *t);
        }
    return {first, last};
}

} // namespace sardon::sensorlog::bench
