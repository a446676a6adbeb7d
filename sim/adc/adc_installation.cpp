#include "adc_installation.h"

#include "installation_fixture.h"

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/adc_protocol.h"

#include <algorithm>
#include <cmath>

namespace sardon::sim {

using namespace sardon::sensorlog;

namespace {

// Date-time values count days, so a step in seconds becomes a fraction of a day: 300 seconds is
// 300 / 86400 ≈ 0.00347.
constexpr double kSecondsPerDay = 86400.0;

// One loop position of a demo device: its loop type code, its loop name and the level its sensor's
// samples centre on.
struct LoopKind
{
    std::uint16_t typeCode;
    const char *name;
    double level;
};

// The loops of every device, in loop order.
constexpr LoopKind kLoopKinds[] = {
    {kTypeSmoke, "Дымовой", 96},
    {kTypeTemperatureRaw, "Температура", 21},
    {kTypeBattery, "Аккумулятор", 190},
    {kTypeHeat, "Тепловой", 22},
};

const char *const kZoneNames[] = {"Первый этаж", "Второй этаж", "Склад"};

// Copies the N bytes of an encoded fixed-size record into a QByteArray.
template <std::size_t N>
QByteArray recordBytes(const std::array<std::uint8_t, N> &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(N));
}

} // namespace

AdcInstallation AdcInstallation::demo(const InstallationFixture *fixture)
{
    AdcInstallation installation;
    // Zones are numbered from 1, in the order of kZoneNames.
    for (std::size_t z = 0; z < std::size(kZoneNames); ++z)
        installation.zones.push_back({std::uint16_t(z + 1), QString::fromUtf8(kZoneNames[z])});
    installation.typeNames = {
        {2, 165, QStringLiteral("ИТА-2 в.2.00")},
        {0, 160, QStringLiteral("ИВЛ-1 в.1.00")},
    };

    std::vector<std::pair<int, QString>> devices;
    if (fixture) {
        for (const FixtureDevice &d : fixture->devices.devices) {
            // Only fixture devices with addresses 2 to 127 are taken; the others are skipped.
            if (d.address > 1 && d.address <= 127)
                devices.emplace_back(d.address, QString::fromStdString(d.type));
        }
    }
    // With no fixture, or none of its devices in range, four devices at addresses 2 to 5 are used.
    if (devices.empty()) {
        for (int address = 2; address <= 5; ++address)
            devices.emplace_back(address, QStringLiteral("СК-20"));
    }

    for (const auto &[address, type] : devices) {
        AdcDevice device{std::uint8_t(address), type, {}};
        for (std::size_t l = 0; l < std::size(kLoopKinds); ++l) {
            const LoopKind &kind = kLoopKinds[l];
            // Zones by device; the last device's loops belong to none.
            const std::uint16_t zone = address == devices.back().first ? 0 : std::uint16_t(1 + address % 3);
            // Loops are numbered 1 to 4 in kLoopKinds order. The zone comes from the address, so
            // address 4 gives 1 + 4 % 3 = 2, but a device at the last device's address gets zone
            // 0.
            device.loops.push_back({std::uint8_t(l + 1), zone, QString::fromUtf8(kind.name), kind.typeCode});
            if (l == 3)
                continue; // the fourth loop is left for the operator to add
            AdcSensor sensor;
            sensor.address = std::uint8_t(address);
            sensor.loop = std::uint8_t(l + 1);
            // Interval and threshold grow with the loop: loop 1 gets interval 60 and threshold 1,
            // loop 3 gets interval 180 and threshold 3.
            sensor.interval = 60 * int(l + 1);
            sensor.threshold = std::uint8_t(l + 1);
            sensor.typeCode = kind.typeCode;
            sensor.level = kind.level;
            installation.sensors.push_back(std::move(sensor));
        }
        installation.devices.push_back(std::move(device));
    }
    // One sensor the operator deleted, one the device stopped.
    if (installation.sensors.size() > 4) {
        // With three sensors per device, indexes 3 and 4 are the second device's loops 1 and 2;
        // the size check requires at least two devices.
        installation.sensors[4].state = 5;
        installation.sensors[3].state = 2;
    }
    return installation;
}

// Linear scan for the first sensor at this address and loop. The returned pointer points into
// sensors, so any insertion there invalidates it.
AdcSensor *AdcInstallation::findSensor(std::uint8_t address, std::uint8_t loop)
{
    for (AdcSensor &s : sensors) {
        if (s.address == address && s.loop == loop)
            return &s;
    }
    return nullptr;
}

// Searches every device with this address and returns its first loop with that number, or null.
const AdcLoop *AdcInstallation::findLoop(std::uint8_t address, std::uint8_t loop) const
{
    for (const AdcDevice &d : devices) {
        if (d.address != address)
            continue;
        for (const AdcLoop &l : d.loops) {
            if (l.loop == loop)
                return &l;
        }
    }
    return nullptr;
}

// Encodes the sensor's threshold, interval and current state, so the state must be set before this
// call.
QByteArray settingsSubRecord(const AdcSensor &sensor, double time)
{
    return recordBytes(encodeAcpRecord(
        AcpSettings{sensor.address, sensor.loop, sensor.threshold, sensor.interval, sensor.state, time}));
}

QByteArray loopTypeSubRecord(const AdcSensor &sensor, double time)
{
    return recordBytes(encodeAcpRecord(AcpLoopType{sensor.address, sensor.loop, sensor.typeCode, time}));
}

QByteArray sampleSubRecord(const AdcSensor &sensor, std::uint8_t adc, double time)
{
    if (sensor.typeCode == kTypeTemperatureRaw) {
        // Format 4, two value bytes: the temperature in 1/256 degrees.
        const int word = int(adc) * 256 + 128;
        // The value is whole degrees with a half added. ADC value 21 gives 21 × 256 + 128 = 5504,
        // which is sent low byte first as 0x80, 0x15.
        const std::uint8_t block[] = {4, 2, std::uint8_t(word & 0xFF), std::uint8_t(word >> 8)};
        return adc::encodeRawValue(sensor.address, sensor.loop, time, block);
    }
    // Every other loop type is sent as a plain sample record carrying the ADC byte.
    return recordBytes(encodeAcpRecord(AcpSample{sensor.address, sensor.loop, adc, time}));
}

std::uint8_t nextLevel(const AdcSensor &sensor, double time, std::mt19937 &random)
{
    // Smoke noise has a standard deviation of 2; every other type uses 0.7.
    std::normal_distribution<double> noise(0.0, sensor.typeCode == kTypeSmoke ? 2.0 : 0.7);
    // The fractional part of the date-time value is the time of day. sin(angle − π/2) is −1 at
    // midnight, 0 at 6:00 and 18:00, and +1 at noon, so temperature and heat loops swing 3 either
    // side of their level.
    const double dayAngle = (time - std::floor(time)) * 2 * M_PI;
    double value = sensor.level + noise(random);
    if (sensor.typeCode == kTypeTemperatureRaw || sensor.typeCode == kTypeHeat)
        value += 3 * std::sin(dayAngle - M_PI / 2);
    // About one smoke sample in 500 jumps by 40.
    if (sensor.typeCode == kTypeSmoke && random() % 500 == 0)
        value += 40; // a rare spike
    // The value is rounded, then clamped into 0..255 so the cast cannot wrap: a level of 254 plus
    // a spike gives 255.
    return std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

// Rebuilds every sensor's history from scratch. Each history gets settings with state 0 at begin,
// then the loop type and settings with state 3 half a step later. Samples follow from begin +
// step, with a stop and restart about 40% into the span. A closing settings record is added when
// the sensor's preset state is not 3. One generator runs through all sensors in order, so each
// history depends on the ones before it.
void AdcInstallation::generateHistory(double end, int days, int stepSeconds, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const double step = double(stepSeconds) / kSecondsPerDay;
    const double begin = end - days;
    for (AdcSensor &sensor : sensors) {
        // The preset state from demo() is kept here and restored at the end, because the loop
        // below rewrites state.
        const std::uint8_t finalState = sensor.state;
        QByteArray &h = sensor.history;
        h.clear();
        sensor.state = 0;
        h += settingsSubRecord(sensor, begin);
        h += loopTypeSubRecord(sensor, begin + step / 2);
        sensor.state = 3;
        h += settingsSubRecord(sensor, begin + step / 2);
        // A pause in the middle: the device stopped answering for a while.
        const double pauseBegin = begin + days * 0.4;
        // The pause lasts a tenth of a day, 2.4 hours; with 3 days it begins 1.2 days after begin.
        // It happens only if some tick lands inside that window, which a step longer than 0.1 day
        // can miss.
        const double pauseEnd = pauseBegin + 0.1;
        bool paused = false;
        double t = begin + step;
        for (; t < end; t += step) {
            // The first tick in the window emits a stop record with state 2 and no sample.
            if (!paused && t >= pauseBegin && t < pauseEnd) {
                paused = true;
                sensor.state = 2;
                h += settingsSubRecord(sensor, t);
                continue;
            }
            // Ticks still inside the window are skipped without any record.
            if (paused && t < pauseEnd)
                continue;
            // The first tick past the window emits a restart record with state 3 before its
            // sample.
            if (paused) {
                paused = false;
                sensor.state = 3;
                h += settingsSubRecord(sensor, t);
            }
            h += sampleSubRecord(sensor, nextLevel(sensor, t, random), t);
        }
        sensor.state = finalState;
        // A sensor stopped or deleted was so at the end of its history, after its last sample.
        if (finalState != 3)
            h += settingsSubRecord(sensor, end);
        sensor.lastTime = end;
    }
}

// Splits only at sub-record boundaries. A record joins the pending block while the block's span
// stays within room; otherwise the pending bytes are flushed first. A single record larger than
// room still gets a block of its own, because a block is flushed only when it holds something.
// Bytes after the last record the reader yields are not sent.
std::vector<QByteArray> dataBlocks(const QByteArray &subRecords, int maxBytes)
{
    std::vector<QByteArray> blocks;
    const auto *data = reinterpret_cast<const std::uint8_t *>(subRecords.constData());
    AcpRecordReader reader({data, std::size_t(subRecords.size())});
    std::size_t blockStart = 0;
    std::size_t blockEnd = 0;
    // With maxBytes 4096, room is 4084; any maxBytes of 44 or less gives 32.
    const std::size_t room = std::size_t(std::max(maxBytes - 12, 32));
    while (const auto record = reader.next()) {
        const std::size_t end = record->offset + record->size();
        if (end - blockStart > room && blockEnd > blockStart) {
            blocks.push_back(adc::buildDataBlock({data + blockStart, blockEnd - blockStart}));
            blockStart = blockEnd;
        }
        blockEnd = end;
    }
    if (blockEnd > blockStart)
        blocks.push_back(adc::buildDataBlock({data + blockStart, blockEnd - blockStart}));
    return blocks;
}

} // namespace sardon::sim

namespace sardon::sim {

QByteArray generatedStream(int sensors, std::int64_t samples, int blockBytes, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<AdcSensor> list;
    for (int i = 0; i < sensors; ++i) {
        AdcSensor s;
        s.address = std::uint8_t(1 + i / 4);
        s.loop = std::uint8_t(1 + i % 4);
        s.typeCode = kTypeSmoke;
        s.level = 60 + (i * 7) % 120;
        list.push_back(s);
    }
    const double begin = 45000;
    const double step = 60.0 / kSecondsPerDay;
    QByteArray records;
    records.reserve(qsizetype(samples * kAcpSampleSize + sensors * (kAcpSettingsSize + kAcpLoopTypeSize)));
    for (const AdcSensor &s : list) {
        records += settingsSubRecord(s, begin);
        records += loopTypeSubRecord(s, begin);
    }
    // Each block carries a run of one sensor's samples, as the service sends
    // what one poll of a device returned.
    const std::int64_t perRun = std::max<std::int64_t>(1, (blockBytes - 12) / std::int64_t(kAcpSampleSize));
    std::int64_t left = samples;
    std::vector<double> times(list.size(), begin);
    std::size_t which = 0;
    while (left > 0) {
        AdcSensor &s = list[which];
        const std::int64_t n = std::min(left, perRun);
        for (std::int64_t k = 0; k < n; ++k) {
            times[which] += step;
            records += recordBytes(encodeAcpRecord(AcpSample{s.address, s.loop, nextLevel(s, times[which], random),
                                                             times[which]}));
        }
        left -= n;
        which = (which + 1) % list.size();
    }
    QByteArray stream;
    for (const QByteArray &b : dataBlocks(records, blockBytes))
        stream += b;
    stream += adc::buildMessage(adc::kRefresh);
    return stream;
}

} // namespace sardon::sim
