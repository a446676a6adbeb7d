/*
 * Runs the client side of the message-server protocol over several parallel TSardonLink
 * connections. SetActive builds one link per kind from linkKinds and starts them, or tears them
 * all down. Links report back through linkUp, linkDown, packetSent and packetReceived; the client
 * counts live links, raises OnConnect on the first and OnDisconnect on a total drop. Outgoing
 * packets go to a waiting link or into a priority-ordered queue. TSardonCommand registers an
 * identity per send so its answer comes back to it, and attached TSardonEvent objects receive
 * every other packet.
 */
#include "common/net/sardon_client.h"

#include "common/net/logging.h"
#include "common/net/sardon_connection_factory.h"
#include "common/net/sardon_link.h"

#include "common/core/date_time_value.h"
#include "common/core/text_codec.h"

#include <QTimer>

namespace sardon::net {

namespace {
// The liveness tick; timeOut and timeIn are whole seconds, checked only this often.
constexpr int kLivenessMs = 1000;
// How long commands may stay registered while no link is up before they are answered with nothing.
constexpr qint64 kNotConnectedGiveUpMs = 2000;
} // namespace

TSardonClient::TSardonClient(QObject *parent)
    : QObject(parent)
{
    m_liveness = new QTimer(this);
    m_liveness->setInterval(kLivenessMs);
    connect(m_liveness, &QTimer::timeout, this, &TSardonClient::liveness);
}

TSardonClient::~TSardonClient()
{
    SetActive(false);
}

void TSardonClient::deactivateWhileActive()
{
    // Changing who we are or how we connect starts from a clean state.
    if (m_active)
        SetActive(false);
}

void TSardonClient::SetConnectionFactory(TSardonClientConnectionFactory *factory)
{
    deactivateWhileActive();
    m_factory = factory;
}

void TSardonClient::SetClientName(const QString &name)
{
    deactivateWhileActive();
    m_clientName = name.left(kSardonMaxNameChars);
    // The name is cut to kSardonMaxNameChars characters and also kept as CP1251 bytes.
    m_clientNameBytes = text::toCp1251Bytes(m_clientName);
}

void TSardonClient::SetClientType(TClientType type)
{
    deactivateWhileActive();
    m_clientType = type;
}

void TSardonClient::SetPassWord(const QString &password)
{
    deactivateWhileActive();
    m_password = password;
}

void TSardonClient::SetMaxConnecion(int count)
{
    deactivateWhileActive();
    // Example: 0 becomes 1 link and 100 becomes 64.
    m_maxConnections = std::clamp(count, 1, 64);
}

void TSardonClient::SetLengthAddend(std::uint32_t addend)
{
    deactivateWhileActive();
    m_addend = addend;
}

QList<TSardonLinkKind> TSardonClient::linkKinds() const
{
    QList<TSardonLinkKind> kinds;
    // Example: count 4 gives RequestAnswer, ReceiveOnly, SendOnly, ReceiveOnly; index 0 is always
    // the request/answer link, odd indices receive and the other even ones send.
    for (int i = 0; i < m_maxConnections; ++i)
        kinds.append(i == 0       ? TSardonLinkKind::RequestAnswer
                     : i % 2 == 1 ? TSardonLinkKind::ReceiveOnly
                                  : TSardonLinkKind::SendOnly);
    return kinds;
}

void TSardonClient::SetActive(bool active)
{
    if (active == m_active)
        return;
    if (active) {
        m_active = true;
        // Each activation gets a fresh identity, and totalDrop replaces it again on every total
        // drop.
        m_clientId = QUuid::createUuid();
        m_lastSend.start();
        m_lastReceive.start();
        m_notConnected.start();
        const QList<TSardonLinkKind> kinds = linkKinds();
        for (int i = 0; i < kinds.size(); ++i)
            m_links.push_back(std::make_unique<TSardonLink>(this, kinds.at(i), i));
        for (auto &link : m_links)
            link->start();
        m_liveness->start();
        return;
    }
    m_liveness->stop();
    // Close is sent on every link before any link is stopped.
    for (auto &link : m_links)
        link->sendClose();
    // m_dropping makes linkDown ignore the reports that stopping each link may produce, so one
    // deliberate shutdown does not run totalDrop once per link.
    m_dropping = true;
    for (auto &link : m_links)
        link->stop(false);
    m_links.clear();
    m_dropping = false;
    m_active = false;
    m_linksUp = 0;
    // Queued packets are discarded and every waiting command is answered with nullopt.
    m_queue.clear();
    releaseCommands();
    if (m_connected) {
        m_connected = false;
        emit OnDisconnect();
    }
}

// Refused while no link is up. A waiting link takes the packet at once; otherwise it goes before
// the first queued packet of lower priority. Example: queued priorities 5, 3, 3 and a new 3 lands
// after both 3s.
bool TSardonClient::post(TSardonPacket packet)
{
    if (!m_connected)
        return false;
    for (auto &link : m_links) {
        if (link->isWaiting()) {
            link->send(std::move(packet));
            return true;
        }
    }
    const auto at = std::find_if(m_queue.begin(), m_queue.end(),
                                 [&](const TSardonPacket &queued) { return queued.priority < packet.priority; });
    m_queue.insert(at, std::move(packet));
    return true;
}

void TSardonClient::offerWork(TSardonLink *link)
{
    // Called for a link that has become free; it gets packets from the front of the queue for as
    // long as it stays waiting.
    while (!m_queue.empty() && link->isWaiting()) {
        TSardonPacket packet = std::move(m_queue.front());
        m_queue.pop_front();
        link->send(std::move(packet));
    }
}

void TSardonClient::linkUp(TSardonLink *)
{
    ++m_linksUp;
    // Only the first link up marks the client connected; later links just add to the count.
    if (m_linksUp == 1 && !m_connected) {
        m_connected = true;
        // Both clocks restart so that liveness measures silence from the connection, not from
        // activation.
        m_lastReceive.restart();
        m_lastSend.restart();
        emit OnConnect();
    }
}

void TSardonClient::linkDown(TSardonLink *link, bool wasUp)
{
    // A link that never came up was never counted, and drops the client makes itself are handled
    // by their caller.
    if (m_dropping || !wasUp)
        return;
    --m_linksUp;
    // With m_disconnectOnError set, one lost link takes the others down; otherwise the client
    // drops only with the last. Example: 3 up, flag off, one lost: 2 remain and nothing else
    // happens.
    if (m_disconnectOnError || m_linksUp <= 0) {
        m_dropping = true;
        // The others are stopped while m_dropping is set, so their own linkDown calls return
        // early.
        for (auto &other : m_links)
            if (other.get() != link)
                other->stop(true);
        m_dropping = false;
        totalDrop();
    }
}

void TSardonClient::dropAllLinks()
{
    if (!m_active)
        return;
    m_dropping = true;
    for (auto &link : m_links)
        link->stop(true);
    m_dropping = false;
    totalDrop();
}

// The end of every drop while active: the links stay in m_links, the session identity is replaced,
// pending work fails and OnDisconnect fires once if the client was connected.
void TSardonClient::totalDrop()
{
    m_linksUp = 0;
    m_clientId = QUuid::createUuid();
    m_queue.clear();
    releaseCommands();
    // Restarts the clock that liveness compares with kNotConnectedGiveUpMs.
    m_notConnected.restart();
    if (m_connected) {
        m_connected = false;
        emit OnDisconnect();
    }
}

void TSardonClient::reportError(const QString &text)
{
    qCInfo(lcNet) << "message server link:" << text;
    emit OnError(text);
}

void TSardonClient::packetSent()
{
    m_lastSend.restart();
}

void TSardonClient::packetReceived(TSardonPacket packet)
{
    if (packet.isAnswer()) {
        // The last route entry holds the identity registered by TSardonCommand::Send; it is popped
        // before the answer is handed over.
        const std::int32_t identity = packet.routes[size_t(packet.routeCount - 1)];
        --packet.routeCount;
        const auto found = m_commands.find(identity);
        if (found != m_commands.end()) {
            // The QPointer is null if the command has been destroyed; the entry is erased either
            // way, and a gone command gets no answer.
            QPointer<TSardonCommand> command = found->second;
            m_commands.erase(found);
            if (command) {
                command->m_pending.removeOne(identity);
                emit command->OnAnswer(identity, packet);
            }
            return;
        }
        // An answer nobody waits for any more: handed on whole as an event.
        ++packet.routeCount;
        // The route count is restored first, so the re-encoded packet carried as the event's
        // payload still includes the identity that found no command.
        TSardonPacket whole = packet;
        packet.type = packet_type::UnmatchedAnswer;
        packet.payload = encodeSardonPacket(whole, m_addend, 0);
    }
    TSardonEventRecord record;
    record.senderName = packet.senderName;
    record.receiveTime = datetime::now();
    record.type = packet.type;
    record.data = std::move(packet.payload);
    // Iterates a copy, so a handler that attaches or detaches an event does not disturb this loop;
    // null entries are skipped.
    const auto events = m_events;
    for (const auto &event : events)
        if (event)
            emit event->OnEventProc(record);
}

void TSardonClient::attach(TSardonEvent *event)
{
    // Duplicates are ignored, so an event is attached at most once.
    if (!m_events.contains(event))
        m_events.append(event);
}

void TSardonClient::detach(TSardonEvent *event)
{
    m_events.removeAll(event);
}

std::int32_t TSardonClient::registerCommand(TSardonCommand *command)
{
    // Identities stay positive and unique among the sends still waiting.
    do {
        // Wraps from the int32 maximum to 1, so identities are never zero or negative, and skips
        // any identity still registered.
        m_nextIdentity = m_nextIdentity == std::numeric_limits<std::int32_t>::max() ? 1 : m_nextIdentity + 1;
    } while (m_commands.count(m_nextIdentity));
    m_commands[m_nextIdentity] = command;
    return m_nextIdentity;
}

void TSardonClient::forgetCommand(std::int32_t identity)
{
    m_commands.erase(identity);
}

void TSardonClient::releaseCommands()
{
    // The map is moved out first, so an OnAnswer handler that sends again registers into a fresh
    // map rather than the one being walked.
    auto waiting = std::move(m_commands);
    m_commands.clear();
    for (auto &[identity, command] : waiting) {
        if (!command)
            continue;
        command->m_pending.removeOne(identity);
        // nullopt tells the command that this send will get no answer.
        emit command->OnAnswer(identity, std::nullopt);
    }
}

void TSardonClient::liveness()
{
    if (!m_active)
        return;
    if (m_connected) {
        // While connected the give-up clock is held at zero.
        m_notConnected.restart();
        // timeOut 0 turns keep-alives off. Example: with timeOut 3, one keep-alive is posted on
        // the first tick after more than 3000 ms without a send.
        if (m_timeOut && m_lastSend.elapsed() > qint64(m_timeOut) * 1000) {
            TSardonPacket keepAlive;
            keepAlive.type = packet_type::KeepAlive;
            m_lastSend.restart(); // one keep-alive per period, also while it waits in the queue
            post(keepAlive);
        }
        // timeIn 0 turns the check off; otherwise silence longer than timeIn seconds stops every
        // link and totalDrop reports the drop.
        if (m_timeIn && m_lastReceive.elapsed() > qint64(m_timeIn) * 1000) {
            qCInfo(lcNet) << "message server silent for" << m_timeIn << "s; links rebuilt";
            dropAllLinks();
        }
        return;
    }
    // Commands still registered after more than kNotConnectedGiveUpMs without a connection are
    // answered with nullopt.
    if (m_notConnected.elapsed() > kNotConnectedGiveUpMs && !m_commands.empty())
        releaseCommands();
}

TSardonCommand::~TSardonCommand()
{
    // Unregisters every identity still pending, so a later answer for it is handled as unmatched
    // instead of reaching a destroyed command.
    if (m_client)
        for (std::int32_t identity : std::as_const(m_pending))
            m_client->forgetCommand(identity);
}

std::optional<std::int32_t> TSardonCommand::Send(std::int32_t type, QByteArray data)
{
    // Nothing is registered when there is no client or it is not connected.
    if (!m_client || !m_client->isConnected())
        return std::nullopt;
    TSardonPacket packet;
    packet.type = type;
    packet.payload = std::move(data);
    const std::int32_t identity = m_client->registerCommand(this);
    // The identity becomes the only route entry; packetReceived matches the answer by its last
    // route entry.
    packet.routeCount = 1;
    packet.routes[0] = identity;
    m_pending.append(identity);
    m_client->post(std::move(packet));
    return identity;
}

TSardonEvent::~TSardonEvent()
{
    if (m_client)
        m_client->detach(this);
}

void TSardonEvent::SetSardonClient(TSardonClient *client)
{
    // Detaching from the previous client first keeps the event attached to at most one client.
    if (m_client)
        m_client->detach(this);
    m_client = client;
    if (m_client)
        m_client->attach(this);
}

} // namespace sardon::net
