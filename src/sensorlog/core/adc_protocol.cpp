/*
 * Builds the messages the client and the service send to each other, and reads the service's
 * messages, as little-endian byte strings. Each builder opens with start(), which writes a zero
 * length placeholder and the code, then appends the body fields, then calls finish(), which
 * overwrites the first four bytes with the final size, so finish() must come last. Readers take
 * the whole message, header included, so body fields start at offset 8. Each reader checks the
 * size up to the last fixed field it uses and gives nothing when the message is shorter. Short
 * texts travel as a length byte followed by Windows-1251 bytes.
 */
#include "sensorlog/core/adc_protocol.h"

#include "common/core/text_codec.h"
#include "sensorlog/core/UAcpRecords.h"

#include <cstring>

namespace sardon::sensorlog::adc {

namespace {

// The bytes are combined as unsigned and then turned signed, so FF FF FF FF gives -1. The caller
// must make sure four bytes can be read.
std::int32_t readInt32(const std::uint8_t *p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                        | std::uint32_t(p[3]) << 24);
}

// The bytes 0x34, 0x12 give 0x1234.
std::uint16_t readUInt16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

void putInt32(QByteArray &out, std::int32_t value)
{
    // The lowest byte is written first, so -1 becomes FF FF FF FF.
    const auto v = std::uint32_t(value);
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(bytes, 4);
}

void putUInt16(QByteArray &out, std::uint16_t value)
{
    const char bytes[2] = {char(value), char(value >> 8)};
    out.append(bytes, 2);
}

// A text of a declared length at offset, cut at the message's end.
QString readText(std::span<const std::uint8_t> message, std::size_t offset, std::size_t length)
{
    // An offset at or past the end gives an empty text. For example, an 11-byte zone message has
    // its text offset equal to its size.
    if (offset >= message.size())
        return {};
    // With a 15-byte message, offset 11 and a declared length of 10, only 4 bytes are read.
    length = std::min(length, message.size() - offset);
    return text::fromCp1251ToQString(
        std::string_view(reinterpret_cast<const char *>(message.data() + offset), length));
}

// A short text as the service writes it: length byte, then Windows-1251 bytes.
void putShortText(QByteArray &out, const QString &text)
{
    // The length has to fit its one byte, so a 300-byte name is sent as its first 255 bytes.
    QByteArray bytes = text::toCp1251Bytes(text).left(255);
    out.append(char(bytes.size()));
    out.append(bytes);
}

void finish(QByteArray &message)
{
    // The total counts the header, so a hello with no body carries 8.
    const auto total = std::uint32_t(message.size());
    message[0] = char(total);
    message[1] = char(total >> 8);
    message[2] = char(total >> 16);
    message[3] = char(total >> 24);
}

QByteArray start(std::int32_t code)
{
    QByteArray message;
    // This is the placeholder for the total, which finish() overwrites.
    putInt32(message, 0);
    putInt32(message, code);
    return message;
}

QByteArray subRecord(std::uint8_t kind, const QByteArray &payload)
{
    QByteArray record;
    record.append(char(kind));
    // The sub-record head is the kind byte and then the 16-bit payload length, three bytes in all.
    putUInt16(record, std::uint16_t(payload.size()));
    record.append(payload);
    return record;
}

} // namespace

std::optional<Header> readHeader(std::span<const std::uint8_t> message)
{
    if (message.size() < kHeaderSize)
        return std::nullopt;
    return Header{readInt32(message.data()), readInt32(message.data() + 4)};
}

QByteArray buildMessage(std::int32_t code, std::span<const std::uint8_t> body)
{
    QByteArray message = start(code);
    message.append(reinterpret_cast<const char *>(body.data()), qsizetype(body.size()));
    finish(message);
    return message;
}

QByteArray buildHello()
{
    return buildMessage(kHello);
}

QByteArray buildPassword(const QByteArray &scrambled)
{
    QByteArray message = start(kPassword);
    // The byte count must fit the single length byte in front of the bytes.
    const QByteArray bytes = scrambled.left(255);
    message.append(char(bytes.size()));
    message.append(bytes);
    finish(message);
    return message;
}

QByteArray buildSensorCommand(std::uint8_t address, std::uint8_t loop, std::uint8_t threshold,
                              std::int32_t interval, std::uint8_t state)
{
    // The body holds the address at offset 8, the loop at 9, the threshold at 10, the interval at
    // 11 to 14 and the state at 15. readSensorCommand() reads the same layout from 16 bytes.
    QByteArray message = start(kSensorCommand);
    message.append(char(address));
    message.append(char(loop));
    message.append(char(threshold));
    putInt32(message, interval);
    message.append(char(state));
    finish(message);
    return message;
}

std::optional<ZoneEntry> readZone(std::span<const std::uint8_t> message)
{
    if (message.size() < 11)
        return std::nullopt;
    // The number is at offsets 8 and 9, the text length at 10 and the text from 11 on.
    return ZoneEntry{readUInt16(message.data() + 8), readText(message, 11, message[10])};
}

std::optional<DeviceEntry> readDevice(std::span<const std::uint8_t> message)
{
    if (message.size() < 12)
        return std::nullopt;
    // Offsets 9 and 10 are skipped. The length byte is at 11 and the text starts at 12.
    return DeviceEntry{message[8], readText(message, 12, message[11])};
}

std::optional<LoopEntry> readLoop(std::span<const std::uint8_t> message)
{
    if (message.size() < 13)
        return std::nullopt;
    // The zone's two bytes are read unsigned and then taken as a signed 16-bit value. The length
    // byte is at 13's left, at offset 12.
    return LoopEntry{message[8], message[9], std::int16_t(readUInt16(message.data() + 10)),
                     readText(message, 13, message[12])};
}

std::optional<std::int32_t> readConfigurationSize(std::span<const std::uint8_t> message)
{
    if (message.size() < 18)
        return std::nullopt;
    // Bytes 8 to 13 are not read. The size is at offsets 14 to 17.
    return readInt32(message.data() + 14);
}

std::optional<QByteArray> readPassword(std::span<const std::uint8_t> message)
{
    if (message.size() < 9)
        return std::nullopt;
    const std::size_t n = message[8];
    // Unlike the text readers, this one does not cut: a password shorter than its declared length
    // gives nothing.
    if (message.size() < 9 + n)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(message.data() + 9), qsizetype(n));
}

std::optional<SensorCommand> readSensorCommand(std::span<const std::uint8_t> message)
{
    if (message.size() < 16)
        return std::nullopt;
    return SensorCommand{message[8], message[9], message[10], readInt32(message.data() + 11), message[15]};
}

QByteArray buildZone(std::uint16_t number, const QString &name)
{
    QByteArray message = start(kZone);
    putUInt16(message, number);
    putShortText(message, name);
    finish(message);
    return message;
}

QByteArray buildDevice(std::uint8_t address, const QString &name)
{
    QByteArray message = start(kDevice);
    message.append(char(address));
    message.append(2, '\0'); // bytes 9 and 10 carry nothing the client reads
    putShortText(message, name);
    finish(message);
    return message;
}

QByteArray buildLoop(std::uint8_t address, std::uint8_t loop, std::int16_t zone, const QString &name)
{
    QByteArray message = start(kLoop);
    message.append(char(address));
    message.append(char(loop));
    putUInt16(message, std::uint16_t(zone));
    putShortText(message, name);
    finish(message);
    return message;
}

QByteArray buildConfigurationSize(std::int32_t bytes)
{
    QByteArray message = start(kConfigurationSize);
    message.append(6, '\0'); // bytes 8..13 carry nothing the client reads
    putInt32(message, bytes);
    finish(message);
    return message;
}

QByteArray buildDataBlock(std::span<const std::uint8_t> subRecords)
{
    QByteArray message = start(kDataBlock);
    message.append(4, '\0'); // bytes 8..11 carry nothing the client reads
    message.append(reinterpret_cast<const char *>(subRecords.data()), qsizetype(subRecords.size()));
    finish(message);
    return message;
}

QByteArray encodeClassName(std::uint8_t classKey, const QString &name)
{
    // The name is one byte shorter than the rest of the payload: a NUL ends it.
    QByteArray payload;
    payload.append(char(classKey));
    // At most 1000 name bytes are taken, so the payload is the key, the name and a closing NUL,
    // 1002 bytes at most.
    payload.append(text::toCp1251Bytes(name).left(1000));
    payload.append('\0');
    return subRecord(kClassName, payload);
}

QByteArray encodeTypeName(std::uint8_t classKey, std::uint8_t typeCode, const QString &name)
{
    // The name is two bytes shorter than the rest of the payload.
    QByteArray payload;
    payload.append(char(classKey));
    payload.append(char(typeCode));
    payload.append(text::toCp1251Bytes(name).left(1000));
    payload.append(2, '\0');
    return subRecord(kTypeName, payload);
}

QByteArray encodeRawValue(std::uint8_t address, std::uint8_t loop, double time,
                          std::span<const std::uint8_t> rawBlock)
{
    QByteArray payload;
    payload.append(char(address));
    payload.append(char(loop));
    char timeBytes[8];
    // The time goes in as the double's raw bytes in the host's byte order. The integer fields are
    // written little-endian byte by byte instead.
    std::memcpy(timeBytes, &time, 8);
    payload.append(timeBytes, 8);
    payload.append(reinterpret_cast<const char *>(rawBlock.data()), qsizetype(rawBlock.size()));
    return subRecord(kRawValue, payload);
}

QByteArray scramblePassword(const QByteArray &cp1251, const QByteArray &key)
{
    QByteArray out = cp1251;
    const qsizetype length = key.size();
    if (length == 0)
        return out;
    // Worked through with a key of length 3: positions 1 and 2 use key[0] and key[1], position 3
    // gives k = 0 and stays, and position 4 uses key[0] again. The key's last character therefore
    // never takes part. Because XOR undoes itself, scrambling twice with the same key gives back
    // the input.
    for (qsizetype i = 1; i <= out.size(); ++i) {
        const qsizetype k = i % length;
        if (k != 0)
            out[i - 1] = char(out[i - 1] ^ key[k - 1]);
    }
    return out;
}

} // namespace sardon::sensorlog::adc
