/*
 * Drives one link of the client through its states. start picks a factory, builds a socket whose
 * greeting is the opening packet, and waits for the server to accept it. onData decodes each whole
 * message and hands the packets to the client; on a request/answer link it keeps polling while the
 * server has more. Any loss or bad packet stops the socket, schedules a new try after a pause and
 * tells the client whether the link had been up.
 */
#include "common/net/sardon_link.h"

#include "common/net/UACustomSocket.h"
#include "common/net/logging.h"
#include "common/net/sardon_client.h"
#include "common/net/sardon_connection_factory.h"

#include "common/core/error.h"

#include <QTimer>

namespace sardon::net {

TSardonLink::TSardonLink(TSardonClient *client, TSardonLinkKind kind, int index)
    : m_client(client)
    , m_kind(kind)
    , m_index(index)
{
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    // The single-shot pause timer calls start again, which is how every retry happens.
    connect(m_pause, &QTimer::timeout, this, &TSardonLink::start);
}

TSardonLink::~TSardonLink()
{
    m_pause->stop();
    delete m_socket;
}

bool TSardonLink::isWaiting() const
{
    // Links that may take queued work: a request/answer link idle between answers, or a send-only
    // link that is up.
    return (m_kind == TSardonLinkKind::RequestAnswer && m_state == State::Waiting)
        || (m_kind == TSardonLinkKind::SendOnly && m_state == State::Working);
}

void TSardonLink::start()
{
    TSardonClientConnectionFactory *factory = m_client->ConnectionFactory();
    // With an enumerator, m_attempt selects the factory, so failed tries move on to the next one.
    if (factory && factory->Enumerator())
        factory = factory->Enumerator()->factoryFor(m_attempt);
    ++m_attempt;
    if (!factory) {
        m_client->reportError(TSardonClientFactoryEnumerator::emptyListText());
        m_state = State::Pausing;
        // The pause is 2000 ms per second of TimeControlOut: 30 gives 60 s, and 0 gives the 100 ms
        // floor.
        m_pause->start(std::max(100, 2000 * m_client->TimeControlOut()));
        return;
    }
    // The socket has no parent; the link deletes it directly in the destructor or by deleteLater
    // in stop.
    m_socket = factory->createConnection(nullptr);
    m_socket->setFrameFormat(sardonFrameFormat(m_client->LengthAddend()));
    TSardonPacket open;
    open.type = packet_type::Open;
    open.senderName = m_client->m_clientNameBytes;
    open.payload = encodeOpenPayload(m_kind, std::uint8_t(m_client->ClientType()),
                                     m_client->PassWord().toUtf8(), m_client->clientId().toRfc4122());
    // The socket sends the greeting on connecting, so the opening packet always goes out first.
    m_socket->setGreeting(encodeSardonPacket(open, m_client->LengthAddend()));
    connect(m_socket, &TACustomSocket::OnConnect, this, &TSardonLink::onConnect);
    connect(m_socket, &TACustomSocket::OnDisconnect, this, &TSardonLink::onDisconnect);
    connect(m_socket, &TACustomSocket::OnError, this, &TSardonLink::onError);
    connect(m_socket, &TACustomSocket::dataReady, this, &TSardonLink::onData);
    m_state = State::Connecting;
    qCDebug(lcNet) << "link" << m_index << "connecting to" << factory->description();
    m_socket->SetActive(true);
}

void TSardonLink::stop(bool retry)
{
    m_pause->stop();
    if (m_socket) {
        // Cutting the socket's signals first keeps a late OnDisconnect from running lost a second
        // time.
        m_socket->disconnect(this);
        m_socket->SetActive(false);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_state = State::Idle;
    if (retry) {
        m_state = State::Pausing;
        // Twice the keep-alive period, as the server expects of its clients.
        m_pause->start(std::max(100, 2000 * m_client->TimeControlOut()));
    }
}

void TSardonLink::onConnect()
{
    m_state = State::Opening; // the greeting (the opening packet) is on its way
}

void TSardonLink::onDisconnect()
{
    lost();
}

void TSardonLink::onError(const QString &text)
{
    m_client->reportError(text);
    // After connecting, errors are only reported; the loss itself arrives through onDisconnect.
    if (m_state == State::Connecting)
        lost(); // the connection never came up
}

void TSardonLink::fail(const QString &text)
{
    m_client->reportError(text);
    lost();
}

void TSardonLink::lost()
{
    // Read before stop resets the state, which would otherwise always report the link as down.
    const bool wasUp = isUp();
    stop(true);
    m_client->linkDown(this, wasUp);
}

void TSardonLink::onData()
{
    QByteArray bytes;
    // m_socket is checked on each round because handing a packet on or sending a poll can fail and
    // stop the link.
    while (m_socket && m_socket->takeMessage(bytes)) {
        QString error;
        std::optional<TSardonPacket> packet = decodeSardonPacket(std::move(bytes), m_client->LengthAddend(), &error);
        if (!packet) {
            fail(QStringLiteral("TSardonClient.Receive: ") + error);
            return;
        }
        m_client->m_lastReceive.restart();
        // The first packet after the greeting is the server's answer to the opening.
        if (m_state == State::Opening) {
            handleAccepted(*packet);
            continue;
        }
        const bool endsPolling = packet->type == packet_type::NothingWaiting;
        m_client->packetReceived(std::move(*packet));
        // offerWork may send a queued packet and move the link back to AwaitingAnswer; only when
        // it did not, and the server did not answer NothingWaiting, does the link poll.
        if (m_state == State::AwaitingAnswer) {
            m_state = State::Waiting;
            // Keep asking while the server has packets for us.
            if (!endsPolling) {
                m_client->offerWork(this);
                if (m_state == State::Waiting) {
                    TSardonPacket poll;
                    poll.type = packet_type::Poll;
                    send(poll);
                }
            } else {
                m_client->offerWork(this);
            }
        }
    }
}

void TSardonLink::handleAccepted(const TSardonPacket &packet)
{
    // Both accepted types count, and only with marker 0xFFFF.
    const bool accepted = (packet.type == packet_type::Accepted || packet.type == packet_type::AcceptedAgain)
        && packet.marker == 0xFFFF;
    if (!accepted) {
        qCWarning(lcNet) << "link" << m_index << "refused by the server, answer type" << packet.type;
        fail(QStringLiteral("TSardonClient.Open: ") + QStringLiteral("Соединение отвергнуто"));
        return;
    }
    m_state = m_kind == TSardonLinkKind::RequestAnswer ? State::Waiting : State::Working;
    m_attempt = 0; // after a loss the first factory is tried first again
    m_client->linkUp(this);
    // Receive-only links are never offered work.
    if (isWaiting())
        m_client->offerWork(this);
}

void TSardonLink::send(TSardonPacket packet)
{
    const bool answerFollows = m_kind == TSardonLinkKind::RequestAnswer;
    if (answerFollows)
        m_state = State::AwaitingAnswer;
    // A failed transmit may already have run lost and set Pausing, so Waiting is restored only if
    // the state is still AwaitingAnswer.
    if (!transmit(std::move(packet)) && answerFollows && m_state == State::AwaitingAnswer)
        m_state = State::Waiting; // refused before it left: no answer will come
}

void TSardonLink::sendClose()
{
    // Only an up request/answer link sends Close.
    if (m_kind != TSardonLinkKind::RequestAnswer || !isUp())
        return;
    TSardonPacket close;
    close.type = packet_type::Close;
    transmit(close);
}

bool TSardonLink::transmit(TSardonPacket packet)
{
    packet.senderName = m_client->m_clientNameBytes;
    QByteArray bytes;
    try {
        bytes = encodeSardonPacket(std::move(packet), m_client->LengthAddend());
    } catch (const Error &e) {
        m_client->reportError(e.message());
        return false;
    }
    if (!m_socket || !m_socket->Send(std::move(bytes))) {
        fail(QStringLiteral("TSardonClient.Send: ") + QStringLiteral("Сокет не подключен"));
        return false;
    }
    m_client->packetSent();
    return true;
}

} // namespace sardon::net
