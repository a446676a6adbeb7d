/*
 * Turns TSardonPacket values into the bytes sent to the message server and back, and supplies the
 * frame format a connection uses to cut its stream into packets. encodeSardonPacket writes the
 * 66-byte header in front of the payload and scrambles the payload in place, recording an XOR
 * check byte. decodeSardonPacket checks the length, check word, check byte, route count and name
 * length, in that order, before it unscrambles. Both sides must use the same addend, because the
 * check word at offset 8 is the length plus that addend. withFrontRoom prepares payload buffers so
 * that the later header prepend finds free space.
 */
#include "common/net/sardon_packet.h"

#include "common/core/byte_io.h"
#include "common/core/error.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <limits>

namespace sardon::net {

namespace {

// Header offsets: the name is a length byte at 12 followed by up to 21 bytes (13..33), and the
// five four-byte routes starting at 46 end exactly at the 66-byte header size.
constexpr int kLengthAt = 0;
constexpr int kTypeAt = 4;
constexpr int kCheckWordAt = 8;
constexpr int kNameAt = 12;
constexpr int kOneAt = 34;
constexpr int kMarkerAt = 38;
constexpr int kPriorityAt = 39;
constexpr int kScrambleAt = 40;
constexpr int kCheckByteAt = 41;
constexpr int kRouteCountAt = 42;
constexpr int kRoutesAt = 46;

// XOR works byte by byte, so folding the eight bytes of the 64-bit accumulator gives the same
// result as XORing each byte of the whole-word part. The byte loop then covers the 0 to 7 bytes
// left over; for example, size 11 takes one word and three single bytes.
std::uint8_t xorScramble(char *data, qsizetype size, std::uint8_t scramble)
{
    // Scrambles in place and returns the XOR of the bytes as sent.
    std::uint8_t check = 0;
    auto *p = reinterpret_cast<unsigned char *>(data);
    // Repeats the scramble byte in all eight bytes of a word, so one XOR with wide scrambles eight
    // bytes at once.
    std::uint64_t wide = 0x0101010101010101ull * scramble;
    std::uint64_t acc = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        v ^= wide;
        acc ^= v;
        std::memcpy(p + i, &v, 8);
    }
    for (int s = 0; s < 64; s += 8)
        check ^= std::uint8_t(acc >> s);
    for (; i < size; ++i) {
        p[i] ^= scramble;
        check ^= p[i];
    }
    return check;
}

// Uses the same folding as xorScramble but leaves the bytes unchanged; decode applies it to the
// payload as received, while it is still scrambled.
std::uint8_t xorOf(const char *data, qsizetype size)
{
    auto *p = reinterpret_cast<const unsigned char *>(data);
    std::uint64_t acc = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        acc ^= v;
    }
    std::uint8_t check = 0;
    for (int s = 0; s < 64; s += 8)
        check ^= std::uint8_t(acc >> s);
    for (; i < size; ++i)
        check ^= p[i];
    return check;
}

// The check word is stored as an int32, so the sum must stay within int32. With addend 5 and
// length 66 the word is 71. A length that would push the sum past the maximum is refused rather
// than wrapped.
bool checkWordFits(std::int64_t length, std::uint32_t addend)
{
    return length + std::int64_t(addend) <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

QString sardonLengthErrorText()
{
    return QStringLiteral("Ошибка длины принятого пакета");
}

QString sardonCheckErrorText()
{
    return QStringLiteral("Ошибка контрольной суммы в принятом пакете");
}

QByteArray withFrontRoom(qsizetype capacity, qsizetype room)
{
    QByteArray bytes(room + 1, '\0');
    // Reserving room plus capacity up front means that neither appends of up to capacity bytes nor
    // a prepend of up to room bytes needs a new allocation.
    bytes.reserve(room + capacity);
    // Removing a head (not everything) moves the start: the room stays free in
    // front, and the last byte goes from the end.
    bytes.remove(0, room);
    bytes.chop(1);
    return bytes;
}

QByteArray encodeSardonPacket(TSardonPacket packet, std::uint32_t addend, std::uint8_t scramble)
{
    const std::int64_t length = std::int64_t(kSardonHeaderSize) + packet.payload.size();
    // A packet is refused both when its check word would overflow and when its total exceeds
    // kSardonMaxPacket, the same ceiling the receiving frame format enforces.
    if (!checkWordFits(length, addend) || length > kSardonMaxPacket)
        throw Error(QStringLiteral("TSardonClient.Send"), QStringLiteral("Сообщение очень длинно"));
    QByteArray bytes = std::move(packet.payload);
    bytes.prepend(QByteArray(kSardonHeaderSize, '\0'));
    char *p = bytes.data();
    // Zeroing leaves the name bytes past nameLength at 0.
    std::memset(p, 0, kSardonHeaderSize);
    io::storeLittle<std::int32_t>(p + kLengthAt, std::int32_t(length));
    io::storeLittle<std::int32_t>(p + kTypeAt, packet.type);
    io::storeLittle<std::int32_t>(p + kCheckWordAt, std::int32_t(length + std::int64_t(addend)));
    // Names longer than 21 bytes are cut, and the length byte records how many were kept.
    const auto nameLength = std::min<qsizetype>(packet.senderName.size(), kSardonMaxNameChars);
    p[kNameAt] = char(nameLength);
    std::memcpy(p + kNameAt + 1, packet.senderName.constData(), size_t(nameLength));
    io::storeLittle<std::int32_t>(p + kOneAt, 1);
    // The 0xFF marker byte and the priority byte beside it are what decode reads back together as
    // the 16-bit marker.
    p[kMarkerAt] = char(0xFF);
    p[kPriorityAt] = char(packet.priority);
    // Route counts outside 0..5 are clamped. Unused slots are written as 0 so the header keeps a
    // fixed size.
    const std::int32_t routes = std::clamp(packet.routeCount, 0, kSardonMaxRoutes);
    io::storeLittle<std::int32_t>(p + kRouteCountAt, routes);
    for (int i = 0; i < kSardonMaxRoutes; ++i)
        io::storeLittle<std::int32_t>(p + kRoutesAt + 4 * i, i < routes ? packet.routes[size_t(i)] : 0);
    // The scramble byte is written in the clear so the receiver can undo the scrambling. The check
    // byte is taken over the payload after scrambling, so it can be verified before unscrambling.
    p[kScrambleAt] = char(scramble);
    p[kCheckByteAt] = char(xorScramble(p + kSardonHeaderSize, bytes.size() - kSardonHeaderSize, scramble));
    return bytes;
}

QByteArray encodeSardonPacket(TSardonPacket packet, std::uint32_t addend)
{
    // bounded(255) yields 0..254.
    return encodeSardonPacket(std::move(packet), addend, std::uint8_t(QRandomGenerator::global()->bounded(255)));
}

bool sardonLengthWordValid(const char *header, std::uint32_t addend)
{
    const std::int64_t length = io::loadLittle<std::int32_t>(header + kLengthAt);
    const std::int64_t word = io::loadLittle<std::int32_t>(header + kCheckWordAt);
    // Besides matching the check word, the length must cover at least the header, so a packet
    // shorter than 66 bytes is refused from its first 12 bytes.
    return length >= kSardonHeaderSize && checkWordFits(length, addend) && word == length + std::int64_t(addend);
}

std::optional<TSardonPacket> decodeSardonPacket(QByteArray bytes, std::uint32_t addend, QString *error)
{
    auto fail = [&](const QString &text) -> std::optional<TSardonPacket> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // The length field must equal the number of bytes given. A frame cut short, or one with
    // trailing bytes, therefore fails as a length error rather than a checksum error.
    if (bytes.size() < kSardonHeaderSize || !sardonLengthWordValid(bytes.constData(), addend)
        || io::loadLittle<std::int32_t>(bytes.constData()) != bytes.size())
        return fail(sardonLengthErrorText());
    const char *p = bytes.constData();
    const qsizetype payloadSize = bytes.size() - kSardonHeaderSize;
    // The checksum is taken over the scrambled payload, before it is unscrambled below.
    if (xorOf(p + kSardonHeaderSize, payloadSize) != std::uint8_t(p[kCheckByteAt]))
        return fail(sardonCheckErrorText());
    const std::int32_t routes = io::loadLittle<std::int32_t>(p + kRouteCountAt);
    // A route count or name length beyond the header's fixed slots would read past their fields,
    // so both are refused as length errors.
    if (routes < 0 || routes > kSardonMaxRoutes)
        return fail(sardonLengthErrorText());
    const std::uint8_t nameLength = std::uint8_t(p[kNameAt]);
    if (nameLength > kSardonMaxNameChars)
        return fail(sardonLengthErrorText());

    TSardonPacket packet;
    packet.type = io::loadLittle<std::int32_t>(p + kTypeAt);
    packet.senderName = QByteArray(p + kNameAt + 1, nameLength);
    packet.marker = io::loadLittle<std::uint16_t>(p + kMarkerAt);
    packet.priority = std::uint8_t(p[kPriorityAt]);
    packet.routeCount = routes;
    for (int i = 0; i < routes; ++i)
        packet.routes[size_t(i)] = io::loadLittle<std::int32_t>(p + kRoutesAt + 4 * i);
    const auto scramble = std::uint8_t(p[kScrambleAt]);
    bytes.remove(0, kSardonHeaderSize); // moves the start, copies nothing
    packet.payload = std::move(bytes);
    // XOR with the same byte twice restores each byte, so this call undoes the scrambling; the
    // check value it returns is not needed here.
    xorScramble(packet.payload.data(), payloadSize, scramble);
    return packet;
}

TFrameFormat sardonFrameFormat(std::uint32_t addend)
{
    TFrameFormat format;
    // Twelve bytes hold the length, type and check word, which is all headerCheck needs before the
    // rest of the packet arrives.
    format.headerSize = 12;
    format.lengthOffset = 0;
    format.lengthIncludesHeader = true;
    format.minTotal = kSardonHeaderSize;
    format.maxTotal = kSardonMaxPacket;
    format.headerCheck = [addend](const char *header) { return sardonLengthWordValid(header, addend); };
    format.badHeaderText = QStringLiteral("TSardonClient.Receive: ") + sardonLengthErrorText();
    return format;
}

QByteArray encodeOpenPayload(TSardonLinkKind kind, std::uint8_t clientType, const QByteArray &password,
                             const QByteArray &clientId)
{
    // Fixed layout: kind at 0, client type at 1, password length at 2, up to 9 password bytes at
    // 3..11, and up to 16 client id bytes at 12..27. Shorter fields leave zeros behind them.
    QByteArray payload(28, '\0');
    payload[0] = char(kind);
    payload[1] = char(clientType);
    const auto passwordLength = std::min<qsizetype>(password.size(), 9);
    payload[2] = char(passwordLength);
    std::memcpy(payload.data() + 3, password.constData(), size_t(passwordLength));
    std::memcpy(payload.data() + 12, clientId.constData(), size_t(std::min<qsizetype>(clientId.size(), 16)));
    return payload;
}

} // namespace sardon::net
