// The threaded connection against a server in the test: order of messages,
// the greeting, sending, losing and regaining the connection, refused lengths.

#include "common/net/UACustomSocket.h"

#include "net_test_util.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QStringBuilder>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

using namespace sardon::net;
using namespace sardon::net::test;
using sardon::testing::waitFor;

namespace {

// Reads bytes 4..7 as a little-endian int32, the code word that message() writes after the length;
// m must hold at least 8 bytes. Example: message(1005) carries ED 03 00 00 there, which gives
// 0x3ED = 1005.
std::int32_t codeOf(const QByteArray &m)
{
    return std::int32_t(std::uint8_t(m[4]) | std::uint8_t(m[5]) << 8 | std::uint8_t(m[6]) << 16
                        | std::uint8_t(m[7]) << 24);
}

class CustomSocketTest : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free loopback port, which is read back with serverPort() once
    // listening. The address and port are set here while the socket is still inactive, because the
    // setters refuse changes once it is active.
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several pending connections, so the loop
            // accepts until none are left.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                peers.push_back(s);
                // Bytes from every peer go into one buffer in arrival order, so tests can compare
                // the whole stream the server saw.
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { received += s->readAll(); });
            }
        });
        socket = std::make_unique<TACustomSocket>();
        socket->SetIPAddress(QStringLiteral("127.0.0.1"));
        socket->SetPort(server.serverPort());
        // Reconnect is on for every test, so a lost or refused connection is retried without the
        // test asking.
        socket->SetReconnect(true);
    }

    // Takes every queued message.
    std::vector<QByteArray> drain()
    {
        // Calls takeMessage until it reports an empty queue, reusing one buffer for each message.
        std::vector<QByteArray> out;
        QByteArray m;
        while (socket->takeMessage(m))
            out.push_back(m);
        return out;
    }

    QTcpServer server;
    // Raw pointers to sockets taken from the server; Qt makes accepted sockets children of the
    // server, so they are not freed here.
    std::vector<QTcpSocket *> peers;
    QByteArray received;
    std::unique_ptr<TACustomSocket> socket;
};

} // namespace

TEST_F(CustomSocketTest, DeliversMessagesInOrderWhateverTheChunks)
{
    QSignalSpy ready(socket.get(), &TACustomSocket::dataReady);
    socket->SetActive(true);
    ASSERT_TRUE(waitFor([&] { return !peers.empty() && socket->isConnected(); }));
    QByteArray all;
    for (int i = 0; i < 500; ++i)
        all += message(1000 + i, QByteArray(i % 37, char(i)));
    // 333-byte slices do not line up with message sizes, so slices end inside headers as well as
    // inside bodies.
    for (qsizetype at = 0; at < all.size(); at += 333) {
        peers[0]->write(all.mid(at, 333));
        peers[0]->flush();
    }
    std::vector<QByteArray> got;
    // Messages arrive over several event-loop turns, so the queue is drained on each poll until
    // all 500 are collected.
    ASSERT_TRUE(waitFor([&] {
        for (auto &m : drain())
            got.push_back(m);
        return got.size() == 500;
    }));
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(codeOf(got[std::size_t(i)]), 1000 + i);
    EXPECT_TRUE(waitFor([&] { return ready.count() >= 1; }));
    // bytesReceived must count every byte written, headers included, and not only the bytes of
    // whole messages.
    EXPECT_EQ(socket->bytesReceived(), std::uint64_t(all.size()));
}

TEST_F(CustomSocketTest, GreetsFirstThenSendsInOrderAndDropsWhileDown)
{
    // Send before activation returns false and the message is dropped; the exact comparison below
    // shows it is never sent later.
    EXPECT_FALSE(socket->Send(message(1)));
    socket->setGreeting(message(766));
    socket->SetActive(true);
    ASSERT_TRUE(waitFor([&] { return socket->isConnected(); }));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(socket->Send(message(i)));
    QByteArray expected = message(766);
    for (int i = 0; i < 20; ++i)
        expected += message(i);
    // The test waits on size first and then compares exactly, so any extra or reordered bytes,
    // such as a late message(1), make it fail.
    ASSERT_TRUE(waitFor([&] { return received.size() >= expected.size(); }));
    EXPECT_EQ(received, expected);
    // The sent-byte counter includes the greeting as well as the 20 messages.
    EXPECT_TRUE(waitFor([&] { return socket->bytesSent() == std::uint64_t(expected.size()); }));
}

TEST_F(CustomSocketTest, ReconnectsQuicklyAfterTheServerDrops)
{
    QSignalSpy up(socket.get(), &TACustomSocket::OnConnect);
    QSignalSpy down(socket.get(), &TACustomSocket::OnDisconnect);
    socket->SetActive(true);
    // wait() returns true only if the signal fires while it waits; the count check covers a
    // connection made before the wait began.
    ASSERT_TRUE(up.wait(5000) || up.count() == 1);
    ASSERT_TRUE(waitFor([&] { return !peers.empty(); }));
    peers[0]->disconnectFromHost();
    // The server's close must give one OnDisconnect and then a second OnConnect, from the
    // reconnect enabled in SetUp.
    ASSERT_TRUE(waitFor([&] { return down.count() == 1 && up.count() == 2; }));
    EXPECT_TRUE(socket->isConnected());
}

TEST_F(CustomSocketTest, RefusedLengthDropsTheConnectionKeepingEarlierMessages)
{
    TFrameFormat format;
    format.maxTotal = 1024;
    socket->setFrameFormat(format);
    QSignalSpy errors(socket.get(), &TACustomSocket::OnError);
    QSignalSpy down(socket.get(), &TACustomSocket::OnDisconnect);
    socket->SetActive(true);
    ASSERT_TRUE(waitFor([&] { return !peers.empty() && socket->isConnected(); }));
    // Read little-endian, FF FF FF 7F declares a total of 0x7FFFFFFF, far above maxTotal of 1024;
    // the code bytes stay zero.
    QByteArray hostile(8, '\0');
    hostile[0] = char(0xFF);
    hostile[1] = char(0xFF);
    hostile[2] = char(0xFF);
    hostile[3] = char(0x7F);
    // One write carries a good message, the refused header and another good message, so they can
    // arrive in one chunk.
    peers[0]->write(QByteArray(message(7) + hostile + message(8)));
    ASSERT_TRUE(waitFor([&] { return down.count() >= 1; }));
    ASSERT_GE(errors.count(), 1);
    // The text is the method name followed by the same text errnoText gives for EMSGSIZE.
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("FClient.WmSocketEvent.Recv: Сообщение очень длинно"));
    const auto got = drain();
    // Only message 7, which came before the refused header, is kept; message 8 after it is never
    // delivered.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(codeOf(got[0]), 7);
}

TEST_F(CustomSocketTest, RefusedConnectionReportsItsTextAndKeepsTrying)
{
    // The port is saved before close so the server can listen on the same port again later.
    const quint16 port = server.serverPort();
    server.close();
    socket->SetPort(port);
    QSignalSpy errors(socket.get(), &TACustomSocket::OnError);
    QSignalSpy attempts(socket.get(), &TACustomSocket::OnConnected);
    socket->SetActive(true);
    // Two errors prove that a refused connect is retried rather than given up.
    ASSERT_TRUE(waitFor([&] { return errors.count() >= 2; }));
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("TClientThread.Execute.Connect: Соединение отвергнуто"));
    // The server comes back: the next attempt connects.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    // The 10-second limit is well above the 5000 ms largest retry delay that ReconnectBackoff
    // allows.
    EXPECT_TRUE(waitFor([&] { return socket->isConnected(); }, 10000));
}

TEST_F(CustomSocketTest, AddressAndPortAreRefusedWhileActive)
{
    QSignalSpy errors(socket.get(), &TACustomSocket::OnError);
    socket->SetActive(true);
    socket->SetIPAddress(QStringLiteral("10.0.0.1"));
    socket->SetPort(1);
    // The count is checked with no waiting, so both refusals are emitted during the setter calls.
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("TCustomSocket.SetIPAddress: Клиент активен"));
    EXPECT_EQ(errors[1][0].toString(), QStringLiteral("TCustomSocket.SetPort: Клиент активен"));
    // The refused setter leaves the address unchanged.
    EXPECT_EQ(socket->IPAddress(), QStringLiteral("127.0.0.1"));
}

// A peer that floods while the owner takes nothing (a modal dialog is open):
// the queue stops at its limit, the rest waits on the peer's side, and every
// message still arrives, in order, once the owner drains the queue.
TEST_F(CustomSocketTest, FloodingPeerIsHeldBackWhileTheOwnerDoesNotDrain)
{
    // A 1 MiB receive limit set against 1024 messages of 64 KiB each, 64 MiB in all.
    constexpr std::size_t kLimit = 1u << 20;
    constexpr int kMessages = 1024;
    // 65528 body bytes plus the 8-byte header make each message exactly 65536 bytes.
    const QByteArray body(64 * 1024 - 8, 'x');
    socket->setReceiveLimit(kLimit);
    socket->SetActive(true);
    ASSERT_TRUE(waitFor([&] { return !peers.empty() && socket->isConnected(); }));
    for (int i = 0; i < kMessages; ++i)
        peers[0]->write(message(i, body)); // 64 MiB, far beyond what loopback buffers hold
    ASSERT_TRUE(waitFor([&] { return socket->queuedBytes() >= kLimit; }));
    // Long enough for the whole flood to cross loopback if nothing held it back.
    QTest::qWait(500);
    // The queue may pass the limit by less than one message plus 64 bytes: 65536 + 64 = 65600 past
    // 1048576.
    const std::size_t oneMessage = std::size_t(body.size()) + 8 + 64;
    EXPECT_LT(socket->queuedBytes(), kLimit + oneMessage);
    // Bytes still waiting on the peer's side show that the socket stopped reading instead of
    // queueing the whole flood.
    EXPECT_GT(peers[0]->bytesToWrite(), 0) << "the peer was not held back";

    std::vector<QByteArray> got;
    ASSERT_TRUE(waitFor([&] {
        for (auto &m : drain())
            got.push_back(std::move(m));
        return got.size() >= std::size_t(kMessages);
    }, 30000));
    ASSERT_EQ(got.size(), std::size_t(kMessages));
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(codeOf(got[std::size_t(i)]), i);
    // Once every message is taken, the queued-byte count returns to zero.
    EXPECT_EQ(socket->queuedBytes(), 0u);
}
