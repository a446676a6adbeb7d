#pragma once
// Realistic .acp data for benchmarks, tests that need volume, and the demo:
// sensors sorted by (address, loop), each with its settings, loop type and a
// run of samples that wander around a level typical of its loop type, with
// pauses where the sensor was stopped. The same options and seed always give
// the same bytes.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sardon::sensorlog {

struct AcpGeneratorOptions {
    int sensors = 8;                    // 1..16129 (127 devices x 127 loops)
    std::int64_t samplesPerSensor = 1440;
    double intervalSeconds = 60;        // between samples; > 0
    int stateChanges = 2;               // settings records after the first, alternating stopped / working
    bool loopTypes = true;              // a loop type record per sensor
    double start = 0;                   // date-time of the first record; 0 = 01.03.2025 00:00
    double spanDays = 0;                // > 0: spread the samples over this span instead of the interval
    std::uint64_t seed = 1;
};

// The loop type codes given to sensors in turn.
std::uint16_t acpGeneratedLoopType(int sensorIndex);

// Bytes of the file (header included), handed to sink in pieces in order.
// Throws sardon::Error for options out of range.
void generateAcp(const AcpGeneratorOptions &options,
                 const std::function<void(const std::uint8_t *, std::size_t)> &sink);

// The size of the file the options give, near enough for a progress bar
// (pauses that fall together are counted apart).
std::int64_t generatedAcpSize(const AcpGeneratorOptions &options);

// Bytes written so far and the expected total; returning false stops the write.
using AcpWriteProgressFn = std::function<bool(std::int64_t done, std::int64_t total)>;

// Writes the file beside the target and renames it over the target once
// complete, so that a failed, stopped or interrupted write never leaves a
// partial file under the target's name. Throws sardon::Error (options out of
// range, a file that cannot be written, a stop asked by progress).
void writeGeneratedAcpFile(const QString &path, const AcpGeneratorOptions &options,
                           const AcpWriteProgressFn &progress = {});

} // namespace sardon::sensorlog
