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
// Throws std::invalid_argument for options out of range.
void generateAcp(const AcpGeneratorOptions &options,
                 const std::function<void(const std::uint8_t *, std::size_t)> &sink);

// Writes the file; false with a reason on failure.
bool writeGeneratedAcpFile(const QString &path, const AcpGeneratorOptions &options, QString *error = nullptr);

} // namespace sardon::sensorlog
