#pragma once
// The transport packet of the message server: a 66-byte header (length, type,
// a length check word, the sender's name, priority, scramble and check bytes,
// the route of a command's answer) and a scrambled payload.
//
// The check word is the length plus an addend that client and server share;
// it lets a receiver refuse a damaged length from the first 12 bytes, before
// it waits for (or allocates) the bytes the length claims.

#include "common/net/frame_assembler.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace sardon::net {

inline constexpr std::int32_t kSardonHeaderSize = 66;
// The addend both sides use unless configured otherwise.
inline constexpr std::uint32_t kDefaultLengthAddend = 0x2B5E1C07;
// The largest packet accepted from a peer: one plan's files with room to spare.
inline constexpr std::int32_t kSardonMaxPacket = 256 << 20;
inline constexpr int kSardonMaxRoutes = 5;
inline constexpr int kSardonMaxNameChars = 21;

namespace packet_type {
inline constexpr std::int32_t Open = 0;
inline constexpr std::int32_t KeepAlive = 1;
inline constexpr std::int32_t Poll = 11;
inline constexpr std::int32_t Close = 17;
inline constexpr std::int32_t Dispatch = 26;
inline constexpr std::int32_t DispatchDone = 148;
inline constexpr std::int32_t DispatchFailed = -15;
inline constexpr std::int32_t Accepted = 265;
inline constexpr std::int32_t AcceptedAgain = 266;
inline constexpr std::int32_t NothingWaiting = 268;
inline constexpr std::int32_t UnmatchedAnswer = 896;
} // namespace packet_type

// Kinds of link, sent when a link opens.
enum class TSardonLinkKind : std::uint8_t { RequestAnswer = 0, SendOnly = 1, ReceiveOnly = 2 };

struct TSardonPacket
{
    std::int32_t type = 0;
    QByteArray senderName;         // Windows-1251, at most 21 bytes
    std::uint8_t priority = 255;   // higher goes first
    std::uint16_t marker = 0xFFFF; // bytes 38..39 as the peer sent them (-1 in an acceptance)
    std::int32_t routeCount = 0;
    std::array<std::int32_t, kSardonMaxRoutes> routes{};
    QByteArray payload;            // unscrambled

    bool isAnswer() const { return routeCount > 0; }
};

// The whole packet as sent, payload scrambled with scramble (0..254). The
// payload's own storage becomes the packet when nobody else shares it (and
// holds the header when it has room in front, see withFrontRoom): large
// packets are never copied on their way out.
// Throws sardon::Error when the payload is so long that the check word would overflow.
QByteArray encodeSardonPacket(TSardonPacket packet, std::uint32_t addend, std::uint8_t scramble);
// The same with a random scramble byte.
QByteArray encodeSardonPacket(TSardonPacket packet, std::uint32_t addend);

// Room that the headers of a packet, a dispatch and an application message take together.
inline constexpr qsizetype kSardonFrontRoom = 512;
// An empty buffer for capacity bytes with room in front, so that the headers
// wrapped around it later are prepended in place.
QByteArray withFrontRoom(qsizetype capacity, qsizetype room = kSardonFrontRoom);

// Whether the first 12 bytes carry a length whose check word matches.
bool sardonLengthWordValid(const char *header, std::uint32_t addend);

// A whole received packet, or nothing with the reason in error. The payload
// is unscrambled in the bytes' own storage.
std::optional<TSardonPacket> decodeSardonPacket(QByteArray bytes, std::uint32_t addend, QString *error);

// How a connection cuts the stream into packets with this addend.
TFrameFormat sardonFrameFormat(std::uint32_t addend);

// The texts of refused packets.
QString sardonLengthErrorText();
QString sardonCheckErrorText();

// The 28-byte payload of an Open packet.
QByteArray encodeOpenPayload(TSardonLinkKind kind, std::uint8_t clientType, const QByteArray &password,
                             const QByteArray &clientId);

} // namespace sardon::net
