// The message server's packets: the check word, scrambling and the check
// byte, what a receiver refuses, dispatches, and the client's link layout.

#include "common/net/frame_assembler.h"
#include "common/net/sardon_client.h"
#include "common/net/sardon_dispatch.h"
#include "common/net/sardon_packet.h"

#include <gtest/gtest.h>

using namespace sardon::net;

namespace {

// The same addend is used on both the encode and decode side in most tests;
// OtherAddendIsALengthError shows why they must agree.
constexpr std::uint32_t kAddend = kDefaultLengthAddend;

// Little-endian int32 read from offset at; the caller keeps at + 4 within the array.
std::int32_t int32At(const QByteArray &bytes, int at)
{
    std::int32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::int32_t(std::uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

TEST(SardonPacket, OneBytePayloadTravelsScrambledWithItsOwnCheckByte)
{
    TSardonPacket packet;
    packet.type = packet_type::Dispatch;
    packet.payload = QByteArray(1, char(0x5A));
    const QByteArray bytes = encodeSardonPacket(packet, kAddend, 0x33);
    // A 66-byte header plus the one payload byte.
    ASSERT_EQ(bytes.size(), 67);
    EXPECT_EQ(int32At(bytes, 0), 67);
    // The word at offset 8 is the check word: the total length plus the addend, here 67 + kAddend.
    EXPECT_EQ(int32At(bytes, 8), std::int32_t(67 + kAddend));
    // The payload travels XORed with the key passed to encode (0x33), and the key itself sits at
    // byte 40.
    EXPECT_EQ(std::uint8_t(bytes[66]), 0x5A ^ 0x33);
    // With a single payload byte, the check byte at 41 equals that scrambled byte.
    EXPECT_EQ(std::uint8_t(bytes[41]), std::uint8_t(bytes[66]));
    EXPECT_EQ(std::uint8_t(bytes[40]), 0x33);
    const auto decoded = decodeSardonPacket(bytes, kAddend, nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->payload, packet.payload);
}

TEST(SardonPacket, EmptyKeepAliveIs66BytesWithCheckByteZero)
{
    TSardonPacket packet;
    packet.type = packet_type::KeepAlive;
    // No key argument is given here, so encode uses its default.
    const QByteArray bytes = encodeSardonPacket(packet, kAddend);
    // With no payload, the packet is just the 66-byte header.
    EXPECT_EQ(bytes.size(), 66);
    EXPECT_EQ(int32At(bytes, 0), 66);
    EXPECT_EQ(bytes[41], char(0));
    EXPECT_EQ(int32At(bytes, 34), 1);
    EXPECT_EQ(std::uint8_t(bytes[38]), 255);
    EXPECT_EQ(std::uint8_t(bytes[39]), 255);
}

TEST(SardonPacket, RoundTripKeepsNameRoutesAndPayload)
{
    TSardonPacket packet;
    packet.type = packet_type::DispatchFailed;
    packet.senderName = "CPIAvfrzn7";
    packet.routeCount = 2;
    packet.routes = {7, -3, 0, 0, 0};
    // char(i * 7) wraps, so the 1000 bytes cover all byte values, zero included.
    for (int i = 0; i < 1000; ++i)
        packet.payload.append(char(i * 7));
    const auto decoded = decodeSardonPacket(encodeSardonPacket(packet, kAddend), kAddend, nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->type, packet_type::DispatchFailed);
    EXPECT_EQ(decoded->senderName, QByteArray("CPIAvfrzn7"));
    EXPECT_EQ(decoded->routeCount, 2);
    EXPECT_EQ(decoded->routes[0], 7);
    EXPECT_EQ(decoded->routes[1], -3);
    EXPECT_EQ(decoded->payload, packet.payload);
    EXPECT_EQ(decoded->marker, 0xFFFF);
}

// offset is the byte that is damaged, flip is the XOR mask applied there, and lengthError picks
// which refusal text is expected.
struct Damage
{
    const char *name;
    int offset;
    std::uint8_t flip;
    bool lengthError; // else a check byte error
};

class SardonPacketDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(SardonPacketDamage, IsRefusedWithItsText)
{
    TSardonPacket packet;
    packet.type = packet_type::Dispatch;
    packet.payload = "payload bytes";
    QByteArray bytes = encodeSardonPacket(packet, kAddend, 17);
    bytes[GetParam().offset] = char(bytes[GetParam().offset] ^ GetParam().flip);
    QString error;
    EXPECT_FALSE(decodeSardonPacket(bytes, kAddend, &error));
    EXPECT_EQ(error, GetParam().lengthError ? sardonLengthErrorText() : sardonCheckErrorText());
}

// The check byte (41) and a payload byte (70 lies inside the 13 payload bytes at 66..78) give the
// check error. The length (0), check word (8) and route count (42) give the length error.
INSTANTIATE_TEST_SUITE_P(Cases, SardonPacketDamage,
                         ::testing::Values(Damage{"checkByteBit0", 41, 0x01, false},
                                           Damage{"checkByteBit7", 41, 0x80, false},
                                           Damage{"payloadBit", 70, 0x04, false},
                                           Damage{"lengthWord", 8, 0x01, true},
                                           Damage{"length", 0, 0x02, true},
                                           Damage{"routeCount", 42, 0x10, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SardonPacket, OtherAddendIsALengthError)
{
    TSardonPacket packet;
    const QByteArray bytes = encodeSardonPacket(packet, kAddend);
    QString error;
    // A check word built with one addend fails under another, so both ends need the same addend.
    EXPECT_FALSE(decodeSardonPacket(bytes, kAddend + 1, &error));
    EXPECT_EQ(error, sardonLengthErrorText());
}

TEST(SardonPacket, LengthWhoseCheckWordWouldOverflowIsRefused)
{
    // 66 + 10 with an addend this large passes 2^31 - 1.
    QByteArray header(12, '\0');
    // 76 + 0x7FFFFFF0 = 0x8000003C, which passes INT32_MAX. Only the first 12 bytes are given, and
    // the check word in bytes 8..11 is zero.
    const std::uint32_t addend = 0x7FFFFFF0;
    header[0] = char(76);
    EXPECT_FALSE(sardonLengthWordValid(header.constData(), addend));
}

TEST(SardonPacket, StreamWithBadCheckWordEndsAtTheHeader)
{
    // A header claiming 200 MB with a wrong check word is refused from its
    // first 12 bytes, before anything is held for the rest.
    TFrameAssembler assembler(sardonFrameFormat(kAddend));
    TSardonPacket good;
    good.payload = "first";
    QByteArray stream = encodeSardonPacket(good, kAddend);
    QByteArray bad(12, '\0');
    // 200 << 20 = 209715200 bytes claimed, with a zero check word that cannot match.
    const std::int32_t claimed = 200 << 20;
    for (int i = 0; i < 4; ++i)
        bad[i] = char(std::uint32_t(claimed) >> (8 * i));
    stream += bad;
    int delivered = 0;
    const auto status = assembler.feed(stream.constData(), size_t(stream.size()), [&](QByteArray) { ++delivered; });
    EXPECT_EQ(status, TFrameAssembler::Status::BadHeader);
    EXPECT_EQ(delivered, 1);
    // The refusal comes from the 12-byte header alone, with no buffer kept for the claimed size.
    EXPECT_EQ(assembler.pending(), 0u);
}

TEST(SardonDispatch, RoundTripWithRecipientsBlocksAndData)
{
    TMervenDispath dispatch;
    // An empty recipient name must survive the round trip like the others.
    dispatch.recipients = {"CPIAvfrzn7", "", "Gabc"};
    dispatch.blocks = {"block"};
    // The length is given explicitly so the embedded zero byte is kept.
    dispatch.data = QByteArray("attached\0data", 13);
    const QByteArray bytes = dispatch.encode();
    const auto decoded = TMervenDispath::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->recipients, dispatch.recipients);
    EXPECT_EQ(decoded->blocks, dispatch.blocks);
    ASSERT_TRUE(decoded->data);
    EXPECT_EQ(*decoded->data, *dispatch.data);

    const QByteArray noneBytes = TMervenDispath{}.encode();
    const auto noData = TMervenDispath::decode(noneBytes);
    ASSERT_TRUE(noData);
    // data is optional: an encode with no data decodes with it absent, not as an empty array.
    EXPECT_FALSE(noData->data);
}

TEST(SardonDispatch, CountsAndLengthsPastTheEndAreRefused)
{
    TMervenDispath dispatch;
    dispatch.recipients = {"name"};
    dispatch.data = QByteArray(100, 'x');
    const QByteArray good = dispatch.encode();
    QByteArray hugeBlocks = good;
    // Bytes 4..7 become 0x7FFFFFFF, a block count no input could hold.
    hugeBlocks[4] = char(0xFF); hugeBlocks[5] = char(0xFF); hugeBlocks[6] = char(0xFF); hugeBlocks[7] = char(0x7F);
    EXPECT_FALSE(TMervenDispath::decode(hugeBlocks));
    QByteArray longData = good;
    // The data length is the 4-byte field just before the 100 data bytes; its low byte set to 200
    // claims more than remains.
    longData[good.size() - 100 - 4] = char(200); // data length 200 > what is there
    EXPECT_FALSE(TMervenDispath::decode(longData));
    const QByteArray cutShort = good.left(good.size() - 1);
    EXPECT_FALSE(TMervenDispath::decode(cutShort));
    // Three bytes cannot hold even one 4-byte count.
    const QByteArray tooShort(3, '\0');
    EXPECT_FALSE(TMervenDispath::decode(tooShort));
}

TEST(SardonClient, ClientNameIsCutAt21Characters)
{
    TSardonClient client;
    client.SetClientName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // 26 letters are kept to the first 21.
    EXPECT_EQ(client.ClientName(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
}

TEST(SardonClient, LinkLayoutAlternatesReceiveAndSendAfterTheFirst)
{
    TSardonClient client;
    using K = TSardonLinkKind;
    client.SetMaxConnecion(2);
    // With two links, the first is RequestAnswer and the second ReceiveOnly.
    EXPECT_EQ(client.linkKinds(), (QList<K>{K::RequestAnswer, K::ReceiveOnly}));
    client.SetMaxConnecion(4);
    // From the second link on, the kinds alternate ReceiveOnly, SendOnly.
    EXPECT_EQ(client.linkKinds(), (QList<K>{K::RequestAnswer, K::ReceiveOnly, K::SendOnly, K::ReceiveOnly}));
    client.SetMaxConnecion(1);
    EXPECT_EQ(client.linkKinds(), (QList<K>{K::RequestAnswer}));
}

} // namespace

namespace {

TEST(SardonPacket, WrappingInFrontRoomKeepsTheBytesAndTheirStorage)
{
    // A large payload with room in front becomes the packet without a copy.
    QByteArray payload = withFrontRoom(100000);
    payload.append(QByteArray(100000, 'p'));
    const char *storage = payload.constData();
    TMervenDispath dispatch;
    dispatch.recipients = {"G1"};
    dispatch.data = std::move(payload);
    TSardonPacket packet;
    packet.type = packet_type::Dispatch;
    packet.payload = std::move(dispatch).encode();
    const QByteArray bytes = encodeSardonPacket(std::move(packet), kAddend, 9);
    // The data is expected at offset 66 + 19 = 85 of the finished packet, at the very address it
    // had at the start. That only holds if the moves at each step hand the storage on.
    EXPECT_EQ(bytes.constData() + 66 + 4 + 4 + 4 + 3 + 4, storage);
    auto decoded = decodeSardonPacket(bytes, kAddend, nullptr);
    ASSERT_TRUE(decoded);
    const auto back = TMervenDispath::decode(decoded->payload);
    ASSERT_TRUE(back && back->data);
    EXPECT_EQ(*back->data, QByteArray(100000, 'p'));
}

} // namespace
