// The message server stand-in under clients that misbehave: one that does not
// read is dropped, a client's waiting packets have a limit, and links part way
// through huge packets cannot together hold more than the server allows.

#include "message_server.h"

#include "common/net/sardon_dispatch.h"
#include "common/net/sardon_packet.h"

#include "wait_for.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace sardon;
using namespace sardon::net;
using sardon::sim::MessageServer;
using sardon::sim::MessageServerLimits;
using sardon::testing::waitFor;

namespace {

constexpr std::uint32_t kAddend = kDefaultLengthAddend;

QByteArray openPacket(const QByteArray &name, TSardonLinkKind kind)
{
    TSardonPacket open;
    open.type = packet_type::Open;
    open.senderName = name;
    open.payload = encodeOpenPayload(kind, 0, {}, QByteArray(16, 'i'));
    return encodeSardonPacket(open, kAddend);
}

QByteArray dispatchTo(const QByteArray &from, const QByteArray &to, qsizetype size)
{
    TMervenDispath dispatch;
    dispatch.recipients.append(to);
    dispatch.data = QByteArray(size, 'd');
    TSardonPacket packet;
    packet.type = packet_type::Dispatch;
    packet.senderName = from;
    packet.payload = dispatch.encode();
    return encodeSardonPacket(packet, kAddend);
}

// A link of the test: reads and forgets whatever the server sends, unless it
// is told not to read at all (its socket then takes nothing off the wire).
struct TestLink
{
    TestLink(quint16 port, const QByteArray &name, TSardonLinkKind kind, bool reads = true)
    {
        if (!reads)
            socket.setReadBufferSize(1);
        else
            QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
        socket.write(openPacket(name, kind));
    }
    QTcpSocket socket;
};

class MessageServerLimitsTest : public ::testing::Test
{
protected:
    void start(const MessageServerLimits &limits)
    {
        server.setLimits(limits);
        server.listen(QHostAddress::LocalHost, 0);
    }
    MessageServer server;
};

} // namespace

TEST_F(MessageServerLimitsTest, ClientThatDoesNotReadIsDropped)
{
    MessageServerLimits limits;
    limits.unsentPerLink = 1 << 20;
    start(limits);
    TestLink sender(server.serverPort(), "S", TSardonLinkKind::RequestAnswer);
    TestLink deaf(server.serverPort(), "D", TSardonLinkKind::ReceiveOnly, /*reads*/ false);
    TestLink reader(server.serverPort(), "R", TSardonLinkKind::ReceiveOnly);
    ASSERT_TRUE(waitFor([&] { return server.linkCount("S") == 1 && server.linkCount("D") == 1 && server.linkCount("R") == 1; }));
    // 64 MiB for each, far more than loopback buffers hold.
    for (int i = 0; i < 64; ++i) {
        sender.socket.write(dispatchTo("S", "D", 1 << 20));
        sender.socket.write(dispatchTo("S", "R", 1 << 20));
    }
    ASSERT_TRUE(waitFor([&] { return server.linkCount("D") == 0; }, 20000)) << "a client that does not read stays";
    EXPECT_EQ(server.linkCount("R"), 1);
}

TEST_F(MessageServerLimitsTest, WaitingPacketsOfAClientAreBounded)
{
    MessageServerLimits limits;
    limits.waitingPerClient = 4 << 20;
    start(limits);
    TestLink sender(server.serverPort(), "S", TSardonLinkKind::RequestAnswer);
    // Only a request/answer link, which never polls: everything for it waits.
    TestLink idle(server.serverPort(), "P", TSardonLinkKind::RequestAnswer);
    ASSERT_TRUE(waitFor([&] { return server.linkCount("S") == 1 && server.linkCount("P") == 1; }));
    for (int i = 0; i < 16; ++i)
        sender.socket.write(dispatchTo("S", "P", 1 << 20));
    ASSERT_TRUE(waitFor([&] { return server.dispatchesRelayed() == 16; }, 20000));
    EXPECT_GT(server.waitingBytes("P"), 2 << 20);
    EXPECT_LE(server.waitingBytes("P"), limits.waitingPerClient);
}

TEST_F(MessageServerLimitsTest, PacketsUnderWayOnAllLinksTogetherAreBounded)
{
    MessageServerLimits limits;
    limits.partialPackets = 8 << 20;
    start(limits);
    std::vector<std::unique_ptr<TestLink>> links;
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "H" + QByteArray::number(i);
        links.push_back(std::make_unique<TestLink>(server.serverPort(), name, TSardonLinkKind::SendOnly));
        ASSERT_TRUE(waitFor([&] { return server.linkCount(name) == 1; }));
    }
    // Each link begins a packet of 200 MiB (a valid header) and sends 3 MiB of it.
    const std::int32_t total = 200 << 20;
    QByteArray head = dispatchTo("H", "X", 0).left(66);
    for (int i = 0; i < 4; ++i) {
        head[i] = char(std::uint32_t(total) >> (8 * i));
        head[8 + i] = char((std::uint32_t(total) + kAddend) >> (8 * i));
    }
    for (auto &link : links) {
        link->socket.write(head);
        link->socket.write(QByteArray(3 << 20, 'p'));
    }
    ASSERT_TRUE(waitFor([&] {
        int left = 0;
        for (int i = 0; i < 4; ++i)
            left += server.linkCount("H" + QByteArray::number(i));
        return left < 4 && server.partialBytes() > (4 << 20);
    }, 20000)) << "no link dropped; under way: " << server.partialBytes();
    EXPECT_LE(server.partialBytes(), limits.partialPackets);
}
