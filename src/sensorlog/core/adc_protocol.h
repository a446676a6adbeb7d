#pragma once
// Messages of the ADC service: an 8-byte little-endian header (int32 total
// length, header included; int32 code) and a body. Builders for what the
// client sends, readers for what the service sends. Readers never read past
// the message: fields that do not fit give nothing.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sardon::sensorlog::adc {

inline constexpr std::size_t kHeaderSize = 8;
// Largest message the client accepts. The service sends configuration entries
// of a few dozen bytes and data blocks of a few kilobytes; 4 MiB leaves room for
// far larger blocks while one hostile header cannot make the client allocate
// without bound.
inline constexpr std::int64_t kMaxMessageSize = 4 << 20;

enum Code : std::int32_t {
    // client to service
    kHello = 766,
    kPassword = 0,
    kSensorCommand = 3074,
    // service to client
    kPasswordRequest = 265,
    kRefresh = 256,
    kClearConfiguration = 258,
    kZone = 259,
    kDevice = 261,
    kLoop = 262,
    kConfigurationSize = 272,
    kNoStorageFile = 273,
    kDataBlock = 3073,
};

// Offset of the first sub-record in a data block.
inline constexpr std::size_t kDataBlockRecordsOffset = 12;

// Sub-record kinds of a data block beyond the record kinds 1, 2 and 3.
enum SubRecordKind : std::uint8_t {
    kClassName = 4,
    kTypeName = 5,
    kRawValue = 7,
};

struct Header
{
    std::int32_t total = 0;
    std::int32_t code = 0;
};

std::optional<Header> readHeader(std::span<const std::uint8_t> message);
inline std::span<const std::uint8_t> bytesOf(const QByteArray &message)
{
    return {reinterpret_cast<const std::uint8_t *>(message.constData()), std::size_t(message.size())};
}

// A message with its header; body may be empty.
QByteArray buildMessage(std::int32_t code, std::span<const std::uint8_t> body = {});
QByteArray buildHello();
// The password as it travels: already scrambled, at most 255 bytes.
QByteArray buildPassword(const QByteArray &scrambled);
QByteArray buildSensorCommand(std::uint8_t address, std::uint8_t loop, std::uint8_t threshold,
                              std::int32_t interval, std::uint8_t state);

struct ZoneEntry
{
    std::uint16_t number = 0;
    QString name;
};
struct DeviceEntry
{
    std::uint8_t address = 0;
    QString name;
};
struct LoopEntry
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::int16_t zone = 0;
    QString name;
};
struct SensorCommand
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint8_t threshold = 0;
    std::int32_t interval = 0;
    std::uint8_t state = 0;
};

// Readers of whole messages (header included). A text whose declared length
// runs past the message is cut at the message's end.
std::optional<ZoneEntry> readZone(std::span<const std::uint8_t> message);
std::optional<DeviceEntry> readDevice(std::span<const std::uint8_t> message);
std::optional<LoopEntry> readLoop(std::span<const std::uint8_t> message);
std::optional<std::int32_t> readConfigurationSize(std::span<const std::uint8_t> message);
std::optional<QByteArray> readPassword(std::span<const std::uint8_t> message);
std::optional<SensorCommand> readSensorCommand(std::span<const std::uint8_t> message);

// Builders of the service's messages (the stand-in and tests use them).
QByteArray buildZone(std::uint16_t number, const QString &name);
QByteArray buildDevice(std::uint8_t address, const QString &name);
QByteArray buildLoop(std::uint8_t address, std::uint8_t loop, std::int16_t zone, const QString &name);
QByteArray buildConfigurationSize(std::int32_t bytes);
// A data block around sub-records already framed.
QByteArray buildDataBlock(std::span<const std::uint8_t> subRecords);
// Sub-records of kinds 4, 5 and 7.
QByteArray encodeClassName(std::uint8_t classKey, const QString &name);
QByteArray encodeTypeName(std::uint8_t classKey, std::uint8_t typeCode, const QString &name);
QByteArray encodeRawValue(std::uint8_t address, std::uint8_t loop, double time,
                          std::span<const std::uint8_t> rawBlock);

// The password scrambler both sides share: the character at 1-based position
// i is XORed with the key's character at position i mod L; where that is 0 the
// character stays. Works on Windows-1251 bytes.
QByteArray scramblePassword(const QByteArray &cp1251, const QByteArray &key);
// The key's default; the setting that overrides it is kPasswordKeySetting.
inline constexpr char kDefaultPasswordKey[] = "R7700-ADC-Sardon";
inline constexpr char kPasswordKeySetting[] = "HLM_KEY";

} // namespace sardon::sensorlog::adc
