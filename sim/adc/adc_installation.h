#pragma once
// What the ADC service stand-in reports: zones, devices with their loops,
// the sensors set up on some of the loops and each sensor's stored history,
// generated at start (levels typical of the loop's type, a daily swing,
// noise, a stop and a restart).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace sardon::sim {

struct InstallationFixture;

struct AdcLoop
{
    std::uint8_t loop = 0;
    std::uint16_t zone = 0;
    QString name;
    std::uint16_t typeCode = 0xFFFF;
};

struct AdcDevice
{
    std::uint8_t address = 0;
    QString name;
    std::vector<AdcLoop> loops;
};

struct AdcZone
{
    std::uint16_t number = 0;
    QString name;
};

struct AdcTypeName
{
    std::uint8_t classKey = 0;
    std::uint8_t typeCode = 0;
    QString name;
};

struct AdcSensor
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint8_t threshold = 1;
    std::int32_t interval = 60;
    std::uint8_t state = 3;
    std::uint16_t typeCode = 0xFFFF;
    double level = 100;         // the level the samples wander around
    QByteArray history;         // sub-records of kinds 1, 2, 3 and 7 in time order
    double lastTime = 0;
};

// Loop type codes the stand-in's loops report.
inline constexpr std::uint16_t kTypeSmoke = 0x0103;
inline constexpr std::uint16_t kTypeHeat = 0x0128;
inline constexpr std::uint16_t kTypeTemperatureRaw = 0x01A5; // samples travel as raw values (kind 7)
inline constexpr std::uint16_t kTypeHumidity = 0x01A0;
inline constexpr std::uint16_t kTypeBattery = 0x5901;

struct AdcInstallation
{
    std::vector<AdcZone> zones;
    std::vector<AdcDevice> devices;
    std::vector<AdcTypeName> typeNames;
    std::vector<AdcSensor> sensors; // sorted by (address, loop)

    // The demo's configuration: the fixture's devices (or a built-in set
    // without one), four loops each, sensors on the first three.
    static AdcInstallation demo(const InstallationFixture *fixture);

    AdcSensor *findSensor(std::uint8_t address, std::uint8_t loop);
    const AdcLoop *findLoop(std::uint8_t address, std::uint8_t loop) const;

    // Fills each sensor's history with `days` of samples every `stepSeconds`
    // ending at `end` (a date-time value).
    void generateHistory(double end, int days, int stepSeconds, std::uint32_t seed);
};

// One sample of a sensor as its sub-record: kind 2, or kind 7 (raw block) for
// the loops whose values travel raw.
QByteArray sampleSubRecord(const AdcSensor &sensor, std::uint8_t adc, double time);
QByteArray settingsSubRecord(const AdcSensor &sensor, double time);
QByteArray loopTypeSubRecord(const AdcSensor &sensor, double time);
// A plausible next ADC value of a sensor at a time.
std::uint8_t nextLevel(const AdcSensor &sensor, double time, std::mt19937 &random);

// Data block messages of at most maxBytes each, from concatenated sub-records.
std::vector<QByteArray> dataBlocks(const QByteArray &subRecords, int maxBytes);

} // namespace sardon::sim

namespace sardon::sim {

// The service's stream for a load test: the settings and loop type of
// `sensors` sensors, then `samples` samples spread over them in time order,
// in data blocks of about blockBytes, then a refresh. Generated as the service
// sends its history, without a connection.
QByteArray generatedStream(int sensors, std::int64_t samples, int blockBytes, std::uint32_t seed);

} // namespace sardon::sim
