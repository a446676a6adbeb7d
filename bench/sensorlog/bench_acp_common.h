/*
 * Holds what the .acp benchmarks share: benchOptions describes a 64-sensor generated history,
 * benchFile returns the file name after generating it in the working folder if it is absent, and
 * seconds, peakRssMb and mb turn the clock, the process's resource usage and byte counts into
 * printable figures. The file name depends on BenchSmokeRun, so smoke and full runs keep separate
 * files.
 */
#pragma once
// Shared by the .acp benchmarks: the 10-million-sample file, made in the
// working folder on first use, and the measuring helpers.

#include "bench/bench_smoke.h"
#include "common/core/error.h"
#include "sensorlog/core/acp_generator.h"

#include <QFileInfo>
#include <QString>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace sardon::sensorlog::bench {

inline constexpr int kSensors = 64;
// 10'000'000 / 64 divides to exactly 156 250 samples per sensor, so the full file holds 10 million
// samples in all.
inline const std::int64_t kSamplesPerSensor = BenchSize<std::int64_t>(10'000'000 / kSensors, 2'000);
inline const int kRuns = BenchSize(5, 1);

inline AcpGeneratorOptions benchOptions()
{
    AcpGeneratorOptions o;
    o.sensors = kSensors;
    o.samplesPerSensor = kSamplesPerSensor;
    o.intervalSeconds = 10;
    o.stateChanges = 4;
    o.seed = 20250301;
    return o;
}

// The benchmark's input; generated when missing.
inline QString benchFile()
{
    // Only the name is checked: a file already present is reused as it stands, whatever options
    // made it.
    const QString path = BenchSmokeRun() ? QStringLiteral("acp-bench-smoke.acp") : QStringLiteral("acp-bench-10M.acp");
    if (!QFileInfo::exists(path)) {
        std::printf("generating %s ...\n", qPrintable(path));
        try {
            writeGeneratedAcpFile(path, benchOptions());
        } catch (const sardon::Error &e) {
            std::fprintf(stderr, "cannot generate %s: %s\n", qPrintable(path), qPrintable(e.message()));
            // Exits instead of rethrowing, so a caller always gets a path to an existing file.
            std::exit(1);
        }
    }
    return path;
}

inline double seconds()
{
    // The steady clock's epoch is arbitrary, so only the difference of two calls means anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is the highest resident size so far, so later calls never return less than earlier
    // ones.
    return static_cast<double>(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

inline double mb(double bytes) { return bytes / (1024.0 * 1024.0); }

} // namespace sardon::sensorlog::bench
