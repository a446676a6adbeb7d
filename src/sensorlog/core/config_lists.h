#pragma once
// What the ADC service reports of the installation: devices with their loops,
// zones, device types and device classes. Filled from configuration messages,
// emptied when the connection ends or the data source is reopened.

#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

namespace sardon::sensorlog {

struct TLoop
{
    std::uint8_t loop = 0;
    std::uint16_t zone = 0; // 0 = none
    QString name;
};

struct TDevice
{
    std::uint8_t address = 0;
    QString name;
    std::vector<TLoop> loops; // ascending loop number
};

struct TSection
{
    std::uint16_t number = 0;
    QString name;
};

struct TTypeDevice
{
    std::uint8_t typeCode = 0; // low byte of the loop type code
    std::uint8_t classKey = 0;
    QString name;
    bool fromServer = false;
};

struct TClassTypeDevice
{
    std::uint8_t classKey = 0;
    QString name;
};

class TConfigLists
{
public:
    TConfigLists(); // the built-in device types and classes

    const std::vector<TDevice> &devices() const { return m_devices; }
    const std::deque<TSection> &zones() const { return m_zones; }       // newest first
    const std::deque<TTypeDevice> &types() const { return m_types; }    // newest first
    const std::deque<TClassTypeDevice> &classes() const { return m_classes; }

    // Empties devices, loops and zones; types and classes stay.
    void clear();

    void addZone(std::uint16_t number, const QString &name);
    // Kept in ascending address order; duplicates are not looked for.
    void addDevice(std::uint8_t address, const QString &name);
    // False when the device is unknown (the entry is dropped).
    bool addLoop(std::uint8_t address, std::uint8_t loop, std::uint16_t zone, const QString &name);
    void setTypeName(std::uint8_t classKey, std::uint8_t typeCode, const QString &name);
    void setClassName(std::uint8_t classKey, const QString &name);

    const TDevice *findDevice(std::uint8_t address) const;
    const TLoop *findLoop(std::uint8_t address, std::uint8_t loop) const;
    const TSection *findZone(std::uint16_t number) const;
    const TTypeDevice *findType(std::uint8_t typeCode) const;
    // Zone of a loop, 0 when the loop is not listed.
    std::uint16_t zoneOf(std::uint8_t address, std::uint8_t loop) const;

    // Description of a loop type code: device type names for family 1, the
    // power supply for 0x59xx, the query's error texts for codes below 256
    // (when errorText), empty otherwise.
    QString loopTypeText(std::uint16_t code, bool errorText) const;

private:
    std::vector<TDevice> m_devices;
    std::deque<TSection> m_zones;
    std::deque<TTypeDevice> m_types;
    std::deque<TClassTypeDevice> m_classes;
};

// The grid's and the reports' words for a sensor state.
QString sensorStateGridText(std::uint8_t state);
QString sensorStateReportText(std::uint8_t state);

} // namespace sardon::sensorlog
