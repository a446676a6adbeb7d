/*
 * Runs the client side of the D-Bus link to the workstation server. connectServer builds a Link on
 * a private bus connection in fixed steps: create the server object, find the connection point,
 * export the sink, watch the server, advise. Only a complete Link becomes m_link, which is all
 * that Active reports. Every call goes to the unique server name captured at creation. A
 * generation number ties sink and watcher callbacks to their own Link, so callbacks from an older
 * one are ignored.
 */
#include "common/link/UR7700PublicClient.h"

#include "common/link/UIR7700Events.h"
#include "common/link/UIR7700Interfaces.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QPointer>

#include <atomic>

namespace sardon::link {

namespace {

// Each client gets a bus connection of its own, as each created server object
// is a separate instance: the server tells its clients apart by connection.
QString newConnectionName()
{
    // The counter is atomic, so clients created on different threads still get distinct connection
    // names.
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("sardon-link-%1").arg(++counter);
}

QDBusMessage serverCall(const QString &serverName, const char *method)
{
    return QDBusMessage::createMethodCall(serverName, QLatin1String(kServerObjectPath),
                                          QLatin1String(kServerInterface), QLatin1String(method));
}

bool repliedTrue(const QDBusMessage &reply)
{
    // Only a boolean reply of true counts; error replies, other signatures and false all mean
    // refusal.
    return reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("b")
        && reply.arguments().constFirst().toBool();
}

TR7700Error callFailure(const char *operation, const QDBusMessage &reply)
{
    QString reason;
    // Error replies carry the bus error text and name; any other reply is described by its
    // signature.
    if (reply.type() == QDBusMessage::ErrorMessage)
        reason = QStringLiteral("Ошибка вызова сервера рабочего места: %1 (%2)").arg(reply.errorMessage(), reply.errorName());
    else
        reason = QStringLiteral("Неожиданный ответ сервера рабочего места (%1)").arg(reply.signature());
    return TR7700Error(QLatin1String(operation), reason);
}

} // namespace

// Everything one connection owns. Destruction releases it in reverse of setup: first the watcher,
// so no unregistration callback fires during teardown, then the exported sink, then the private
// connection.
struct TR7700PublicClient::Link
{
    QString connectionName;
    QString serverName; // unique name of the attached instance
    uint cookie = 0;
    QPointer<TR7700Events> sink;
    std::unique_ptr<QDBusServiceWatcher> watcher;
    // Distinguishes this Link from the ones before and after it, for callbacks that outlive it.
    unsigned generation = 0;
    // Set once the server has announced closing or vanished; disconnectServer then skips Unadvise.
    bool closeNoticed = false;
    bool serverGone = false;

    QDBusConnection connection() const { return QDBusConnection(connectionName); }

    ~Link()
    {
        watcher.reset();
        if (sink) {
            connection().unregisterObject(QLatin1String(kSinkObjectPath));
            // The sink may be the caller (a handler that disconnects from
            // inside an event): let its call finish first.
            sink->deleteLater();
        }
        QDBusConnection::disconnectFromBus(connectionName);
    }
};

TR7700PublicClient::TR7700PublicClient(QObject *parent)
    : QObject(parent)
    , m_classId(QString::fromLatin1(kR7700ServerClassId))
{
}

TR7700PublicClient::~TR7700PublicClient()
{
    // Released even when the server refuses to unadvise: nothing of the link
    // may outlive its owner.
    if (m_link)
        disconnectServer();
    m_link.reset();
}

bool TR7700PublicClient::Active() const
{
    return m_link != nullptr;
}

void TR7700PublicClient::setActive(bool value)
{
    if (value == Active())
        return;
    if (value)
        connectServer();
    else
        disconnectServer();
}

QString TR7700PublicClient::ClassID() const
{
    return m_classId;
}

void TR7700PublicClient::setClassID(const QString &classId)
{
    // A class id change is ignored while connected.
    if (!Active())
        m_classId = classId;
}

QString TR7700PublicClient::ClientName() const
{
    return m_clientName;
}

void TR7700PublicClient::setClientName(const QString &name)
{
    m_clientName = name;
}

int TR7700PublicClient::RequestTimeout() const
{
    return m_requestTimeout;
}

void TR7700PublicClient::setRequestTimeout(int ms)
{
    m_requestTimeout = ms;
}

bool TR7700PublicClient::connectServer()
{
    if (m_link)
        return true;
    // An id that is not a GUID gives an empty name, and connecting fails before touching the bus.
    const QString busName = busNameForClassId(m_classId);
    if (busName.isEmpty())
        return false;

    static unsigned generations = 0;
    auto link = std::make_unique<Link>();
    link->connectionName = newConnectionName();
    link->generation = ++generations;
    QDBusConnection conn = QDBusConnection::connectToBus(QDBusConnection::SessionBus, link->connectionName);
    // Every early return from here on drops the Link. Its destructor closes the named connection,
    // even one that never connected, and unexports any sink.
    if (!conn.isConnected())
        return false;

    // Creating the server object: the first call to its bus name starts the
    // server when it is not running. From then on every call goes to the
    // instance that answered, never to a successor under the same name.
    QDBusMessage query = serverCall(busName, "QueryInterface");
    query << QString::fromLatin1(kIID_IR7700Server);
    // Blocks up to RequestTimeout ms; the reply's sender is the unique name of the instance that
    // answered.
    const QDBusMessage created = conn.call(query, QDBus::Block, m_requestTimeout);
    if (!repliedTrue(created) || created.service().isEmpty())
        return false;
    link->serverName = created.service();

    QDBusMessage findPoint = serverCall(link->serverName, "FindConnectionPoint");
    findPoint << QString::fromLatin1(kIID_IR7700Events);
    if (!repliedTrue(conn.call(findPoint, QDBus::Block, m_requestTimeout)))
        return false;

    const unsigned generation = link->generation;
    QPointer<TR7700PublicClient> self(this);
    // The callbacks hold a QPointer, so a destroyed client is never touched. The close callback
    // carries the generation, so a notice from an old link is dropped.
    link->sink = new TR7700Events(
        link->serverName, [self](const std::string &events) { if (self) emit self->OnXmlEvents(events); },
        [self, generation] { if (self) self->serverClosing(generation); }, this);
    if (!conn.registerObject(QLatin1String(kSinkObjectPath), link->sink, QDBusConnection::ExportScriptableSlots))
        return false;

    link->watcher = std::make_unique<QDBusServiceWatcher>(link->serverName, conn,
                                                          QDBusServiceWatcher::WatchForUnregistration);
    // A vanished server marks serverGone and raises the same once-only notice as CloseServer; the
    // generation check keeps a stale watcher from marking a newer link.
    connect(link->watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this, generation] {
        if (m_link && m_link->generation == generation)
            m_link->serverGone = true;
        serverClosing(generation);
    });

    QDBusMessage advise = serverCall(link->serverName, "Advise");
    advise << QVariant::fromValue(QDBusObjectPath(QLatin1String(kSinkObjectPath)));
    const QDBusMessage advised = conn.call(advise, QDBus::Block, m_requestTimeout);
    if (advised.type() != QDBusMessage::ReplyMessage || advised.signature() != QLatin1String("u"))
        return false;
    link->cookie = advised.arguments().constFirst().toUInt();

    m_link = std::move(link);
    emit ActiveChanged(true);
    return true;
}

bool TR7700PublicClient::disconnectServer()
{
    if (!m_link)
        return true;
    // A server that announced its closing is not asked to unadvise: it may be
    // gone or going, and its refusal must not keep a link it has ended.
    if (!m_link->serverGone && !m_link->closeNoticed) {
        QDBusConnection conn = m_link->connection();
        QDBusMessage unadvise = serverCall(m_link->serverName, "Unadvise");
        unadvise << m_link->cookie;
        const QDBusMessage reply = conn.call(unadvise, QDBus::Block, m_requestTimeout);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // A server that has gone away cannot unadvise: there is nothing
            // left to hold the link for. A live one that fails keeps it.
            const auto registered = conn.interface()->isServiceRegistered(m_link->serverName);
            // An invalid answer from the bus daemon is treated like a live server, so in doubt the
            // link is kept.
            if (!registered.isValid() || registered.value())
                return false;
        } else if (!repliedTrue(reply)) {
            return false;
        }
    }
    // Destroying the Link unexports the sink and closes the private connection before listeners
    // see ActiveChanged(false).
    m_link.reset();
    emit ActiveChanged(false);
    return true;
}

void TR7700PublicClient::serverClosing(unsigned generation)
{
    // Notices from another generation's sink or watcher, and a second notice for the same link,
    // are ignored, so OnCloseServer fires at most once per link.
    if (!m_link || m_link->generation != generation || m_link->closeNoticed)
        return;
    m_link->closeNoticed = true;
    emit OnCloseServer();
}

std::string TR7700PublicClient::callText(const char *method, const std::string *argument, const char *operation)
{
    // While not connected, every call returns an empty text without touching the bus.
    if (!m_link)
        return {};
    QDBusMessage call = serverCall(m_link->serverName, method);
    if (argument)
        call << QString::fromStdString(*argument);
    const QDBusMessage reply = m_link->connection().call(call, QDBus::Block, m_requestTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw callFailure(operation, reply);
    // A reply without arguments yields an empty text; a reply whose signature is anything other
    // than a single string throws.
    if (reply.arguments().isEmpty())
        return {};
    if (reply.signature() != QLatin1String("s"))
        throw callFailure(operation, reply);
    return reply.arguments().constFirst().toString().toStdString();
}

std::string TR7700PublicClient::Request(const std::string &request)
{
    return callText("Request", &request, "Request");
}

void TR7700PublicClient::SetFilter(const std::string &filter)
{
    callText("SetFilter", &filter, "SetFilter");
}

std::string TR7700PublicClient::FirstEvent()
{
    return callText("FirstEvent", nullptr, "FirstEvent");
}

std::string TR7700PublicClient::NextEvent()
{
    return callText("NextEvent", nullptr, "NextEvent");
}

std::string TR7700PublicClient::RequestDevices()
{
    return Request("<Приборы />");
}

std::string TR7700PublicClient::RequestZones()
{
    return Request("<Разделы />");
}

std::string TR7700PublicClient::RequestDevice(std::uint16_t address, std::uint8_t filter)
{
    // Numbers go in as decimal text: address 12 with filter 3 gives адрес="12" фильтр="3". The
    // uint8_t converts to an integer, so std::to_string prints a number, not a character.
    return Request("<Прибор адрес=\"" + std::to_string(address) + "\" фильтр=\"" + std::to_string(filter) + "\" />");
}

std::string TR7700PublicClient::RequestZone(std::uint16_t number, std::uint8_t filter)
{
    return Request("<Раздел номер=\"" + std::to_string(number) + "\" фильтр=\"" + std::to_string(filter) + "\" />");
}

} // namespace sardon::link
