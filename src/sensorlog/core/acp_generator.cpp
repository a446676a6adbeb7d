/*
 * Builds repeatable .acp byte streams from options and a seed. generateAcp checks the options,
 * works out the sample step and how sensors map to addresses and loops, then writes each sensor in
 * turn: a settings record, an optional loop type record, and a run of samples broken by stop and
 * work pauses. All records pass through an Output buffer that hands pieces to a sink.
 * generatedAcpSize predicts the byte count from the same options. writeGeneratedAcpFile joins the
 * two through a replacement file and commits it only after every byte is written and flushed.
 */
#include "sensorlog/core/acp_generator.h"

#include "common/core/error.h"
#include "common/core/file_io.h"

#include "sensorlog/core/UAcpRecords.h"
#include "common/core/date_time_value.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sardon::sensorlog {
namespace {

// One second as a fraction of a day, the unit of the date-time values.
constexpr double kSecond = 1.0 / 86400.0;
// Addresses and loops each run 1..127, which caps the sensors at 127 x 127.
constexpr int kMaxSensors = 127 * 127;
constexpr std::uint8_t kStateAdded = 0;
constexpr std::uint8_t kStateStopped = 2;
constexpr std::uint8_t kStateWorking = 3;

// SplitMix64: small, fast and the same everywhere, unlike the distributions
// of the standard library.
class Random
{
public:
    // The seed is the generator's whole state, so equal seeds give equal sequences and equal
    // options give equal bytes.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Reduces by modulo, so n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

struct LoopKind {
    std::uint16_t typeCode;
    int level; // typical ADC value
};

// Battery voltage, charge current, mains voltage, temperatures, humidity and
// plain alarm loops.
constexpr std::array<LoopKind, 8> kLoopKinds{{
    {0x5901, 193}, // 13.5 V
    {0x5902, 25},  // 0.5 A
    {0x5905, 55},  // 220 V
    {0x0128, 21},  // 21 degrees
    {0x01A0, 45},  // 45 %
    {0x01A5, 22},
    {0x0101, 128},
    {0x0103, 96},
}};

// Collects records in one buffer of kSize bytes and hands it to the sink when the next record
// would not fit. Each piece the sink gets therefore holds only whole records and is at most 1 MiB.
class Output
{
public:
    explicit Output(const std::function<void(const std::uint8_t *, std::size_t)> &sink) : sink_(sink)
    {
        buffer_.reserve(kSize);
    }
    ~Output() = default;

    template <std::size_t N>
    void put(const std::array<std::uint8_t, N> &rec)
    {
        if (buffer_.size() + N > kSize)
            flush();
        buffer_.insert(buffer_.end(), rec.begin(), rec.end());
    }
    // Records still in the buffer reach the sink only here, so this must be called after the last
    // put.
    void flush()
    {
        if (!buffer_.empty())
            sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

private:
    static constexpr std::size_t kSize = 1u << 20;
    const std::function<void(const std::uint8_t *, std::size_t)> &sink_;
    std::vector<std::uint8_t> buffer_;
};

double defaultStart()
{
    return sardon::datetime::fromQDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
}

} // namespace

// Uses the same index-modulo-eight choice as generateAcp, so callers can tell which loop type
// sensor i got; sensor 8 gets the same code as sensor 0.
std::uint16_t acpGeneratedLoopType(int sensorIndex)
{
    return kLoopKinds[static_cast<std::size_t>(sensorIndex) % kLoopKinds.size()].typeCode;
}

namespace {

void checkOptions(const AcpGeneratorOptions &o, const QString &operation)
{
    if (o.sensors < 1 || o.sensors > kMaxSensors)
        throw sardon::Error(operation, QStringLiteral("the number of sensors must be 1..%1").arg(kMaxSensors));
    if (o.samplesPerSensor < 0)
        throw sardon::Error(operation, QStringLiteral("the number of samples must not be negative"));
    if (o.stateChanges < 0)
        throw sardon::Error(operation, QStringLiteral("the number of state changes must not be negative"));
    // Written as !(x > 0) so that NaN fails too. The finiteness test of the sum catches an
    // infinite interval or span. A span of 0 is allowed and means the interval is used.
    if (!(o.intervalSeconds > 0) || !(o.spanDays >= 0) || !std::isfinite(o.spanDays + o.intervalSeconds))
        throw sardon::Error(operation, QStringLiteral("the interval and the span must be positive"));
}

} // namespace

void generateAcp(const AcpGeneratorOptions &o, const std::function<void(const std::uint8_t *, std::size_t)> &sink)
{
    checkOptions(o, QStringLiteral("generateAcp"));

    // Example: spanDays 1 with 1440 samples gives a step of 1/1440 day, one minute; without a
    // span, intervalSeconds 60 gives the same step.
    const double step = o.spanDays > 0 && o.samplesPerSensor > 0 ? o.spanDays / double(o.samplesPerSensor)
                                                                 : o.intervalSeconds * kSecond;
    // The interval stored in settings records is the step in whole seconds, kept between 1 and a
    // year; the one-minute step gives 60.
    const std::int32_t interval = static_cast<std::int32_t>(std::clamp(std::lround(step / kSecond), 1L, 86400L * 365));
    const double start = o.start != 0 ? o.start : defaultStart();
    // At least four loops per device, and more when needed to keep addresses within 127. For
    // example, 8 sensors give 4 loops (addresses 1 and 2), and 1000 sensors give (1000 + 126) /
    // 127 = 8 loops.
    const int loopsPerDevice = std::max(4, (o.sensors + 126) / 127);

    Random rnd(o.seed);
    Output out(sink);
    out.put(encodeAcpFileHeader());

    // Each pause uses two state changes, stopped and then working; an odd count adds one final
    // stop after the last sample.
    const int pauses = o.stateChanges / 2;
    for (int i = 0; i < o.sensors; ++i) {
        const auto address = static_cast<std::uint8_t>(1 + i / loopsPerDevice);
        const auto loop = static_cast<std::uint8_t>(1 + i % loopsPerDevice);
        const LoopKind &kind = kLoopKinds[static_cast<std::size_t>(i) % kLoopKinds.size()];
        const auto threshold = static_cast<std::uint8_t>(1 + rnd.below(5));

        double t = start + i * kSecond; // sensors were set up one after another
        out.put(encodeAcpRecord(AcpSettings{address, loop, threshold, interval, kStateAdded, t}));
        if (o.loopTypes)
            out.put(encodeAcpRecord(AcpLoopType{address, loop, kind.typeCode, t + kSecond}));
        // Samples start two seconds after the settings record, whether or not the loop type record
        // was written.
        t += 2 * kSecond;

        int level = kind.level;
        int nextPause = 1;
        for (std::int64_t k = 0; k < o.samplesPerSensor; ++k) {
            // Pauses split the samples into pauses + 1 equal runs: with 2 state changes and 1440
            // samples, the one pause comes before sample 720. The stop and work records sit half a
            // step before the sample they precede, so they fall between samples.
            if (pauses > 0 && nextPause <= pauses && k == nextPause * o.samplesPerSensor / (pauses + 1)) {
                // A stop of ten intervals, then the sensor works again.
                out.put(encodeAcpRecord(AcpSettings{address, loop, threshold, interval, kStateStopped, t - step / 2}));
                t += 10 * step;
                out.put(encodeAcpRecord(AcpSettings{address, loop, threshold, interval, kStateWorking, t - step / 2}));
                ++nextPause;
            }
            // A slow wander around the typical level with now and then a spike.
            const int r = rnd.below(100);
            // Out of 100 draws, 15 step up, 15 step down and 70 keep the level. The two checks
            // after this pull the level back by one when it drifts more than 8 from the typical
            // value.
            if (r < 15)
                ++level;
            else if (r < 30)
                --level;
            if (level > kind.level + 8)
                --level;
            if (level < kind.level - 8)
                ++level;
            int adc = level;
            // About one sample in 5000 gets a spike of 20 up or down, and the value is then
            // clamped to the byte range 0..255.
            if (rnd.below(5000) == 0)
                adc += rnd.below(2) ? 20 : -20;
            out.put(encodeAcpRecord(AcpSample{address, loop, static_cast<std::uint8_t>(std::clamp(adc, 0, 255)), t}));
            t += step;
        }
        if (o.stateChanges % 2)
            out.put(encodeAcpRecord(AcpSettings{address, loop, threshold, interval, kStateStopped, t}));
    }
    out.flush();
}

// Follows generateAcp record by record. Pauses happen only inside the sample loop, so they are not
// counted when there are no samples; negative counts are taken as zero.
std::int64_t generatedAcpSize(const AcpGeneratorOptions &o)
{
    const std::int64_t samples = std::max<std::int64_t>(o.samplesPerSensor, 0);
    const std::int64_t pauses = samples > 0 ? std::max(o.stateChanges, 0) / 2 : 0;
    const std::int64_t perSensor = std::int64_t(kAcpSettingsSize) + (o.loopTypes ? kAcpLoopTypeSize : 0)
        + samples * std::int64_t(kAcpSampleSize) + pauses * 2 * std::int64_t(kAcpSettingsSize)
        + (o.stateChanges % 2 ? std::int64_t(kAcpSettingsSize) : 0);
    return std::int64_t(kAcpFileHeaderSize) + std::max(o.sensors, 0) * perSensor;
}

namespace {

// Thrown out of the sink to unwind generateAcp when progress asks to stop, so that a stop can be
// told apart from write errors, which pass through unchanged.
struct StopAsked {};

} // namespace

void writeGeneratedAcpFile(const QString &path, const AcpGeneratorOptions &options, const AcpWriteProgressFn &progress)
{
    const QString operation = QStringLiteral("writeGeneratedAcpFile");
    // Refused before the target is touched.
    checkOptions(options, operation);
    // The total includes the header, as done does.
    const std::int64_t total = generatedAcpSize(options);
    // The commit at the end puts the file under the target's name; any throw before it skips the
    // commit.
    io::ReplacementFile replacement(path);
    if (!replacement.open())
        throw sardon::Error(operation, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(replacement.error())));
    // QFile only borrows the descriptor (DontCloseHandle), and the replacement keeps ownership for
    // the commit.
    QFile file; // buffers the generator's small writes
    if (!file.open(replacement.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw sardon::Error(operation, path + QStringLiteral(": ") + file.errorString());
    std::int64_t done = 0;
    try {
        generateAcp(options, [&](const std::uint8_t *p, std::size_t n) {
            if (file.write(reinterpret_cast<const char *>(p), static_cast<qint64>(n)) != static_cast<qint64>(n))
                throw sardon::Error(operation, path + QStringLiteral(": ") + file.errorString());
            done += static_cast<std::int64_t>(n);
            if (progress && !progress(done, total))
                throw StopAsked();
        });
    } catch (const StopAsked &) {
        throw sardon::Error(operation, QStringLiteral("stopped; %1 left as it was").arg(path));
    }
    // The buffered tail may still be unwritten, so a failed flush throws here, before the commit.
    if (!file.flush())
        throw sardon::Error(operation, path + QStringLiteral(": ") + file.errorString());
    file.close();
    if (!replacement.commit())
        throw sardon::Error(operation, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(replacement.error())));
}

} // namespace sardon::sensorlog
