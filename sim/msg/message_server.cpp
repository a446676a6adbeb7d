/*
 * Relays packets between named clients over TCP. Each accepted socket becomes a Link with its own
 * frame assembler, and its first packet must be an Open. The Open ties the Link to a Client record
 * keyed by sender name, and that record lives only while it has links. Each dispatch is pushed
 * down a recipient's receive-only link or queued as encoded bytes for its polls, and the sender
 * gets one notice per recipient. MessageServerLimits bound queued, unsent and partly received
 * bytes. The control operations set one-shot faults or stall deadlines on a Client, which deliver,
 * writePacket and onReadyRead check.
 */
#include "message_server.h"

#include "common/core/error.h"
#include "common/net/sardon_dispatch.h"
#include "common/net/socket_errors.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace sardon::sim {

Q_LOGGING_CATEGORY(lcSimMsg, "sardon.sim.msg", QtInfoMsg)

struct MessageServer::Link
{
    // Created by the QTcpServer. closeLink schedules its deletion, and the Link itself is freed
    // one event-loop turn later.
    QTcpSocket *socket = nullptr;
    // Collects bytes into whole frames sized with the server's length addend. Its pending bytes
    // count toward the partialPackets limit.
    net::TFrameAssembler assembler;
    // Empty until an Open is accepted. handleOpen refuses empty names, so clientOf finds no client
    // for an unaccepted link.
    QByteArray clientName;
    // Taken from the first byte of the Open payload. It decides whether the link takes pushed
    // packets or answers requests.
    net::TSardonLinkKind kind = net::TSardonLinkKind::RequestAnswer;
    // Set by handleOpen and cleared by closeLink; resume and handleDispatch use it to tell whether
    // the link is still live.
    bool accepted = false;
    bool dropping = false; // dropped for what it left unread; gone once the current call returns
};

namespace {
qint64 nowMs()
{
    // Wall-clock milliseconds; stall deadlines are stored and compared on this scale.
    return QDateTime::currentMSecsSinceEpoch();
}
// What a link's socket reads ahead of us: nothing more is read while a
// client is stalled, and TCP holds the sender back meanwhile.
constexpr qint64 kSocketReadBuffer = 256 * 1024;
} // namespace

MessageServer::MessageServer(std::uint32_t lengthAddend, QObject *parent)
    : QObject(parent)
    , m_addend(lengthAddend)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &MessageServer::onNewConnection);
}

MessageServer::~MessageServer()
{
    // Each socket's signals are cut from this object, so a socket closing during teardown runs no
    // closeLink or onReadyRead on a server being destroyed.
    for (auto &link : m_links)
        link->socket->disconnect(this);
}

void MessageServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server->listen(address, port))
        throw Error(QStringLiteral("MessageServer.Listen"), m_server->errorString());
    qCInfo(lcSimMsg) << "message server on" << address.toString() << m_server->serverPort();
}

quint16 MessageServer::serverPort() const
{
    return m_server->serverPort();
}

QList<QByteArray> MessageServer::clientNames() const
{
    QList<QByteArray> names;
    for (const auto &[name, client] : m_clients)
        if (!client.links.empty())
            names.append(name);
    return names;
}

qint64 MessageServer::waitingBytes(const QByteArray &clientName) const
{
    const auto found = m_clients.find(clientName);
    return found == m_clients.end() ? 0 : found->second.waitingBytes;
}

qint64 MessageServer::partialBytes() const
{
    qint64 total = 0;
    // Counts every link, accepted or not, since any of them can hold a part-received frame.
    for (const auto &link : m_links)
        total += qint64(link->assembler.pending());
    return total;
}

int MessageServer::linkCount(const QByteArray &clientName) const
{
    const auto found = m_clients.find(clientName);
    return found == m_clients.end() ? 0 : int(found->second.links.size());
}

MessageServer::Client *MessageServer::clientOf(const QByteArray &name)
{
    const auto found = m_clients.find(name);
    return found == m_clients.end() ? nullptr : &found->second;
}

void MessageServer::onNewConnection()
{
    // Drains every pending connection per signal. Each socket's read buffer is capped, so unread
    // data backs up in TCP while a client is stalled.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto link = std::make_unique<Link>();
        link->socket = socket;
        socket->setReadBufferSize(kSocketReadBuffer);
        link->assembler = net::TFrameAssembler(net::sardonFrameFormat(m_addend));
        Link *raw = link.get();
        m_links.push_back(std::move(link));
        // The lambdas capture the raw Link pointer; closeLink keeps it valid by deleting the Link
        // only after the current signal has returned.
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { closeLink(raw); });
    }
}

bool MessageServer::stalled(const Client *client) const
{
    // A null client, such as a link not yet opened, is never stalled. The comparison is strict, so
    // at nowMs() == stalledUntil the client already counts as resumed.
    return client && client->stalledUntil > nowMs();
}

void MessageServer::onReadyRead(Link *link)
{
    // A stalled client's packets stay unread until it resumes.
    if (stalled(clientOf(link->clientName)))
        return;
    // One read buffer serves all links and is allocated on first use.
    if (m_readBuffer.isEmpty())
        m_readBuffer.resize(kSocketReadBuffer);
    bool refused = false;
    auto status = net::TFrameAssembler::Status::Ok;
    const auto onMessage = [&](QByteArray message) {
        // After one undecodable packet, the remaining frames of the same feed are discarded, and
        // the link is aborted after the loop.
        if (refused)
            return;
        QString error;
        auto packet = net::decodeSardonPacket(std::move(message), m_addend, &error);
        if (!packet) {
            qCWarning(lcSimMsg) << "packet refused from" << link->clientName << error;
            refused = true;
            return;
        }
        process(link, std::move(*packet));
    };
    // Reads chunk by chunk until the socket is empty, a packet is refused or the assembler reports
    // a broken stream. The stall is checked before every read, so a stall set during processing
    // stops reading at once and leaves the rest for resume.
    while (!refused && status == net::TFrameAssembler::Status::Ok) {
        if (stalled(clientOf(link->clientName)))
            return;
        const qint64 got = link->socket->read(m_readBuffer.data(), m_readBuffer.size());
        if (got <= 0)
            break;
        status = link->assembler.feed(m_readBuffer.constData(), std::size_t(got), onMessage);
        // The total covers all links, so the link whose feed crosses m_limits.partialPackets is
        // the one dropped, even if other links hold most of the bytes.
        if (partialBytes() > m_limits.partialPackets) {
            qCWarning(lcSimMsg) << "link of" << link->clientName << "dropped: packets under way on all links"
                                << "pass" << m_limits.partialPackets << "bytes";
            link->socket->abort();
            return;
        }
    }
    if (refused || status != net::TFrameAssembler::Status::Ok) {
        qCWarning(lcSimMsg) << "link of" << link->clientName << "dropped: unreadable stream";
        link->socket->abort();
    }
}

void MessageServer::process(Link *link, net::TSardonPacket packet)
{
    // Before acceptance only an Open is allowed; any other packet aborts the link.
    if (!link->accepted) {
        if (packet.type == net::packet_type::Open)
            handleOpen(link, packet);
        else
            link->socket->abort();
        return;
    }
    switch (packet.type) {
    case net::packet_type::Dispatch:
        handleDispatch(link, std::move(packet));
        return;
    case net::packet_type::Close:
        // A graceful disconnect lets already written bytes go out before disconnected leads to
        // closeLink.
        link->socket->disconnectFromHost();
        return;
    case net::packet_type::KeepAlive:
    case net::packet_type::Poll:
    // Keep-alives, polls and unknown types get a reply only on request/answer links; receive-only
    // links get none.
    default:
        if (link->kind == net::TSardonLinkKind::RequestAnswer)
            answerRequest(link, std::nullopt);
        return;
    }
}

void MessageServer::handleOpen(Link *link, const net::TSardonPacket &packet)
{
    // The Open needs at least 28 payload bytes, a sender name and a link kind of 0 to 2 in its
    // first byte.
    if (packet.payload.size() < 28 || packet.senderName.isEmpty() || std::uint8_t(packet.payload[0]) > 2) {
        link->socket->abort();
        return;
    }
    link->kind = net::TSardonLinkKind(std::uint8_t(packet.payload[0]));
    link->clientName = packet.senderName;
    link->accepted = true;
    // A further Open under the same name adds a link to the existing client instead of replacing
    // it.
    Client &client = m_clients[packet.senderName];
    client.name = packet.senderName;
    const bool first = client.links.empty();
    client.links.push_back(link);
    net::TSardonPacket answer;
    answer.type = first ? net::packet_type::Accepted : net::packet_type::AcceptedAgain;
    // No client is passed, so the accept answer is never hit by a drop or corrupt fault.
    writePacket(nullptr, link, answer);
    if (first) {
        qCInfo(lcSimMsg) << "client joined:" << client.name;
        emit clientJoined(client.name);
    }
    // Packets that waited for a receive-only link go down it now.
    if (link->kind == net::TSardonLinkKind::ReceiveOnly) {
        while (!client.waiting.empty())
            writeBytes(link, takeWaiting(client));
    }
}

void MessageServer::handleDispatch(Link *link, net::TSardonPacket packet)
{
    // Every dispatch takes a number, even one that fails to decode, and its notices carry that
    // number.
    const std::int32_t number = ++m_dispatchNumber;
    Client *sender = clientOf(link->clientName);
    const qint64 size = packet.payload.size();
    auto dispatch = net::TMervenDispath::decode(packet.payload);
    if (dispatch)
        dispatch->data.reset(); // it refers to the payload, which travels on
    net::TSardonPacket relayed;
    relayed.type = net::packet_type::Dispatch;
    relayed.senderName = link->clientName;
    relayed.payload = std::move(packet.payload);
    std::vector<net::TSardonPacket> notices;
    if (!dispatch) {
        net::TSardonPacket failed;
        failed.type = net::packet_type::DispatchFailed;
        failed.payload = net::TDispatchNotice{number, QByteArrayLiteral("Bad dispatch")}.encode();
        notices.push_back(failed);
    } else {
        // One notice per recipient, in order, and a name listed twice is delivered and noticed
        // twice. Example: recipients A (connected), B (queue full) and C (unknown) yield
        // DispatchDone, "Queue full: B" and "Client not found: C".
        for (qsizetype i = 0; i < dispatch->recipients.size(); ++i) {
            const QByteArray recipient = dispatch->recipients.at(i);
            net::TSardonPacket notice;
            Client *target = clientOf(recipient);
            // The last recipient takes the payload itself; the others a copy.
            if (target && !target->links.empty()
                && deliver(*target, i + 1 == dispatch->recipients.size() ? std::move(relayed) : relayed)) {
                emit packetRelayed(link->clientName, recipient, size);
                notice.type = net::packet_type::DispatchDone;
                notice.payload = net::TDispatchNotice{number, {}}.encode();
            } else if (target && !target->links.empty()) {
                notice.type = net::packet_type::DispatchFailed;
                notice.payload = net::TDispatchNotice{number, QByteArrayLiteral("Queue full: ") + recipient}.encode();
            } else {
                notice.type = net::packet_type::DispatchFailed;
                notice.payload = net::TDispatchNotice{number, QByteArrayLiteral("Client not found: ") + recipient}.encode();
            }
            notices.push_back(notice);
        }
    }
    // The sender's own link may have gone while delivering (a fault injected on it).
    sender = clientOf(link->clientName);
    // If the sender has gone, its notices and any answer are dropped.
    if (!sender || !link->accepted)
        return;
    // Notices go through deliver, so for a sender without a receive-only link they wait in its
    // queue for polls.
    for (const auto &notice : notices)
        deliver(*sender, notice);
    // A dispatch that asks for an answer gets one that echoes its routes and carries the dispatch
    // number. A plain dispatch on a request/answer link still gets a poll-style reply.
    if (packet.isAnswer()) {
        net::TSardonPacket answer;
        answer.type = net::packet_type::Dispatch;
        answer.routeCount = packet.routeCount;
        answer.routes = packet.routes;
        answer.payload = net::TDispatchNotice{number, {}}.encode();
        if (link->kind == net::TSardonLinkKind::RequestAnswer)
            answerRequest(link, answer);
        else
            deliver(*sender, answer);
    } else if (link->kind == net::TSardonLinkKind::RequestAnswer) {
        answerRequest(link, std::nullopt);
    }
}

void MessageServer::answerRequest(Link *link, std::optional<net::TSardonPacket> answer)
{
    Client *client = clientOf(link->clientName);
    if (!client)
        return;
    if (answer) {
        writePacket(client, link, *answer);
        return;
    }
    // Each request releases at most one queued packet, so three queued packets take three polls.
    if (!client->waiting.empty()) {
        writeBytes(link, takeWaiting(*client));
        return;
    }
    net::TSardonPacket nothing;
    nothing.type = net::packet_type::NothingWaiting;
    writePacket(client, link, nothing);
}

bool MessageServer::deliver(Client &client, net::TSardonPacket packet)
{
    // While the client is stalled nothing is pushed, and the packet falls through to the queue.
    for (Link *link : client.links) {
        if (stalled(&client))
            break;
        // Only the first receive-only link gets the packet, and a pushed packet bypasses the
        // waitingPerClient limit.
        if (link->kind == net::TSardonLinkKind::ReceiveOnly) {
            writePacket(&client, link, std::move(packet));
            return true;
        }
    }
    QByteArray bytes = net::encodeSardonPacket(std::move(packet), m_addend);
    // The limit counts encoded bytes. With 63 MiB waiting and a 2 MiB packet under the default 64
    // MiB, the packet is refused and false is returned.
    if (client.waitingBytes + bytes.size() > m_limits.waitingPerClient) {
        qCWarning(lcSimMsg) << "packet for" << client.name << "refused: its queue holds" << client.waitingBytes
                            << "bytes";
        return false;
    }
    client.waitingBytes += bytes.size();
    client.waiting.push_back(std::move(bytes));
    return true;
}

QByteArray MessageServer::takeWaiting(Client &client)
{
    // The queue must not be empty. waitingBytes is reduced so it stays equal to the queue's total
    // size.
    QByteArray bytes = std::move(client.waiting.front());
    client.waiting.pop_front();
    client.waitingBytes -= bytes.size();
    return bytes;
}

void MessageServer::writeBytes(Link *link, const QByteArray &bytes)
{
    // Bytes for a link that is being dropped or is not connected are discarded without notice.
    if (link->dropping || link->socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (link->socket->bytesToWrite() > m_limits.unsentPerLink) {
        qCWarning(lcSimMsg) << "link of" << link->clientName << "dropped: it leaves"
                            << link->socket->bytesToWrite() << "bytes unread";
        // Not at once: the callers still hold the client whose last link this may be.
        link->dropping = true;
        QMetaObject::invokeMethod(link->socket, &QTcpSocket::abort, Qt::QueuedConnection);
        return;
    }
    link->socket->write(bytes);
}

void MessageServer::writePacket(Client *client, Link *link, net::TSardonPacket packet)
{
    // Faults hit relayed messages, the packets that carry the base.
    const bool relayed = packet.type == net::packet_type::Dispatch && !packet.isAnswer();
    QByteArray bytes = net::encodeSardonPacket(std::move(packet), m_addend);
    if (client && client->corruptNext && relayed) {
        client->corruptNext = false;
        // Flips the lowest bit of the byte at a fixed offset, once per request.
        bytes[41] = char(bytes[41] ^ 0x01);
    }
    if (client && client->dropNext && relayed) {
        client->dropNext = false;
        // Only the first half of the encoded packet is sent and flushed. The client's links drop
        // on the next event-loop turn, after the callers holding this client have returned.
        link->socket->write(bytes.left(bytes.size() / 2));
        link->socket->flush();
        const QByteArray name = client->name;
        QTimer::singleShot(0, this, [this, name] { dropLinksOf(name); });
        return;
    }
    writeBytes(link, bytes);
}

void MessageServer::closeLink(Link *link)
{
    if (Client *client = clientOf(link->clientName)) {
        // When the last link goes, the client record is erased, along with its waiting packets,
        // stall deadline and fault flags.
        std::erase(client->links, link);
        if (client->links.empty()) {
            qCInfo(lcSimMsg) << "client left:" << client->name;
            m_clients.erase(link->clientName);
        }
    }
    link->accepted = false;
    link->socket->deleteLater();
    const auto found = std::find_if(m_links.begin(), m_links.end(), [&](const auto &l) { return l.get() == link; });
    if (found != m_links.end()) {
        // Deleted once the signal that brought us here has returned.
        Link *raw = found->release();
        m_links.erase(found);
        QTimer::singleShot(0, this, [raw] { delete raw; });
    }
}

void MessageServer::dropNextPacketTo(const QByteArray &clientName)
{
    // Does nothing for a client that is not connected; the flag holds until a matching packet is
    // written.
    if (Client *client = clientOf(clientName))
        client->dropNext = true;
}

void MessageServer::corruptNextPacketTo(const QByteArray &clientName)
{
    if (Client *client = clientOf(clientName))
        client->corruptNext = true;
}

void MessageServer::stallClient(const QByteArray &clientName, int ms)
{
    Client *client = clientOf(clientName);
    if (!client)
        return;
    // The resume timer fires one millisecond after the deadline, so stalled() is already false by
    // then. Example: a 50 ms stall at t=1000 sets stalledUntil to 1050 and resumes at about 1051.
    client->stalledUntil = nowMs() + ms;
    QTimer::singleShot(ms + 1, this, [this, clientName] { resume(clientName); });
}

void MessageServer::resume(const QByteArray &name)
{
    Client *client = clientOf(name);
    if (!client)
        return;
    // The links are copied because writes and reads can drop links and edit the client's list.
    const std::vector<Link *> links = client->links;
    for (Link *link : links) {
        // The whole queue goes down the first receive-only link, if there is one; otherwise it
        // stays for polls.
        if (link->kind != net::TSardonLinkKind::ReceiveOnly)
            continue;
        while (!client->waiting.empty())
            writeBytes(link, takeWaiting(*client));
        break;
    }
    // What they sent meanwhile waited unread.
    for (Link *link : links) {
        // The client and the link are checked again before each read, because reading one link can
        // close links or erase the client.
        if (clientOf(name) && link->accepted)
            onReadyRead(link);
    }
}

void MessageServer::dropLinksOf(const QByteArray &clientName)
{
    Client *client = clientOf(clientName);
    if (!client)
        return;
    // Copied because abort can run closeLink at once, which edits client->links and may erase the
    // client.
    const std::vector<Link *> links = client->links;
    for (Link *link : links)
        link->socket->abort();
}

} // namespace sardon::sim
