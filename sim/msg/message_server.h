#pragma once
// The stand-in of the installation's message server on TCP: accepts links
// (265 for a client's first link, 266 for more), relays dispatches to the
// clients they name (148 to the sender, or -15 when a name is unknown),
// answers polls and keep-alives on request/answer links and pushes packets
// down receive-only links. Control operations let tests and demos break
// links the ways networks do.

#include "common/net/frame_assembler.h"
#include "common/net/sardon_packet.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace sardon::sim {

// What the server holds for its clients at most, so that no client (or
// crowd of links) can make it grow without bound.
struct MessageServerLimits
{
    // A link with this much sent down it and not yet read is dropped.
    qint64 unsentPerLink = 64 << 20;
    // Packets kept for a client's polls; a dispatch that would pass this
    // fails (-15) instead of waiting.
    qint64 waitingPerClient = 64 << 20;
    // Packets under way on all links together (each may be up to the largest
    // packet): a link that would take them past this is dropped.
    qint64 partialPackets = 512 << 20;
};

class MessageServer : public QObject
{
    Q_OBJECT
public:
    explicit MessageServer(std::uint32_t lengthAddend = net::kDefaultLengthAddend, QObject *parent = nullptr);
    void setLimits(const MessageServerLimits &limits) { m_limits = limits; }
    ~MessageServer() override;

    // Listens on address:port (0: any free port); throws sardon::Error when it cannot.
    void listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;

    // Names of the clients with at least one accepted link.
    QList<QByteArray> clientNames() const;
    int linkCount(const QByteArray &clientName) const;
    int dispatchesRelayed() const { return m_dispatchNumber; }
    // Bytes of packets kept for the client's polls.
    qint64 waitingBytes(const QByteArray &clientName) const;
    // Bytes of packets received in part, on all links.
    qint64 partialBytes() const;

    // ------------------------------------------------------ control operations
    // The next relayed dispatch sent to the client stops half way and its links drop.
    void dropNextPacketTo(const QByteArray &clientName);
    // The next relayed dispatch sent to the client carries a check byte off by one bit.
    void corruptNextPacketTo(const QByteArray &clientName);
    // Nothing is read from or sent to the client for ms milliseconds.
    void stallClient(const QByteArray &clientName, int ms);
    // Drops every link of the client at once.
    void dropLinksOf(const QByteArray &clientName);

signals:
    void clientJoined(const QByteArray &clientName);
    void packetRelayed(const QByteArray &from, const QByteArray &to, qint64 bytes);

private:
    struct Link;
    struct Client
    {
        QByteArray name;
        std::vector<Link *> links;
        std::deque<QByteArray> waiting; // encoded packets for polls
        qint64 waitingBytes = 0;
        bool dropNext = false;
        bool corruptNext = false;
        qint64 stalledUntil = 0;
    };

    void onNewConnection();
    void onReadyRead(Link *link);
    void process(Link *link, net::TSardonPacket packet);
    void handleOpen(Link *link, const net::TSardonPacket &packet);
    void handleDispatch(Link *link, net::TSardonPacket packet);
    void answerRequest(Link *link, std::optional<net::TSardonPacket> answer);
    // false: the client's queue is full and the packet was not taken.
    bool deliver(Client &client, net::TSardonPacket packet);
    void writePacket(Client *client, Link *link, net::TSardonPacket packet);
    // Writes to a link that reads; a link that has left too much unread is dropped instead.
    void writeBytes(Link *link, const QByteArray &bytes);
    QByteArray takeWaiting(Client &client);
    void closeLink(Link *link);
    Client *clientOf(const QByteArray &name);
    bool stalled(const Client *client) const;
    void resume(const QByteArray &name);

    std::uint32_t m_addend;
    MessageServerLimits m_limits;
    QTcpServer *m_server = nullptr;
    std::vector<std::unique_ptr<Link>> m_links;
    std::map<QByteArray, Client> m_clients;
    std::int32_t m_dispatchNumber = 0;
    QByteArray m_readBuffer;
};

} // namespace sardon::sim
