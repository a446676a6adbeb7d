#pragma once
// The message server client: several links to one server (a request/answer
// link, then alternately receive-only and send-only ones), a send queue by
// priority, commands that wait for the answer routed back to them, events for
// everything else, keep-alives, a silence limit and reconnecting.
//
// Every link's bytes travel on a connection thread of its own
// (TACustomSocket); the link logic, the queue and every signal run on the
// thread that owns the client, in the order the packets arrived. Nothing here
// waits on the network: a command's answer comes as a signal.

#include "common/net/sardon_packet.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace sardon::net {

class TSardonClientConnectionFactory;
class TSardonCommand;
class TSardonEvent;
class TSardonLink;

enum class TClientType : std::uint8_t {
    Any, Shells, Monitors, Reports, WorkTimes, PDepart, DBEditors, Videos, Users, Kavrels
};

// What an event handler receives: every packet that is not an answer.
struct TSardonEventRecord
{
    QByteArray senderName;
    std::int32_t value = 1;
    double receiveTime = 0; // date-time value
    std::int32_t type = 0;
    QByteArray data;

    std::int32_t dataLength() const { return std::int32_t(data.size()); }
};

class TSardonClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ClientName READ ClientName WRITE SetClientName)
    Q_PROPERTY(int MaxConnecion READ MaxConnecion WRITE SetMaxConnecion)
    Q_PROPERTY(int TimeControlOut READ TimeControlOut WRITE SetTimeControlOut)
    Q_PROPERTY(int TimeControlIn READ TimeControlIn WRITE SetTimeControlIn)
    Q_PROPERTY(bool AsyncConnect READ AsyncConnect WRITE SetAsyncConnect)
    Q_PROPERTY(bool DisconnectOnError READ DisconnectOnError WRITE SetDisconnectOnError)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)

public:
    explicit TSardonClient(QObject *parent = nullptr);
    ~TSardonClient() override;

    TSardonClientConnectionFactory *ConnectionFactory() const { return m_factory; }
    void SetConnectionFactory(TSardonClientConnectionFactory *factory);
    // At most 21 characters; longer names are cut.
    QString ClientName() const { return m_clientName; }
    void SetClientName(const QString &name);
    TClientType ClientType() const { return m_clientType; }
    void SetClientType(TClientType type);
    QString PassWord() const { return m_password; }
    void SetPassWord(const QString &password);
    int MaxConnecion() const { return m_maxConnections; }
    void SetMaxConnecion(int count);
    // Seconds; 0 turns the keep-alive (or the silence limit) off. The pause
    // before a link tries again is twice TimeControlOut (at least 100 ms).
    int TimeControlOut() const { return m_timeOut; }
    void SetTimeControlOut(int seconds) { m_timeOut = std::uint16_t(seconds); }
    int TimeControlIn() const { return m_timeIn; }
    void SetTimeControlIn(int seconds) { m_timeIn = std::uint16_t(seconds); }
    bool AsyncConnect() const { return m_asyncConnect; }
    void SetAsyncConnect(bool on) { m_asyncConnect = on; }
    bool DisconnectOnError() const { return m_disconnectOnError; }
    void SetDisconnectOnError(bool on) { m_disconnectOnError = on; }
    // The check word's addend; both sides must use the same.
    std::uint32_t LengthAddend() const { return m_addend; }
    void SetLengthAddend(std::uint32_t addend);

    bool Active() const { return m_active; }
    // With AsyncConnect false the links are up (or have failed) before
    // OnConnect (or OnError) is delivered; activation itself never waits.
    void SetActive(bool active);
    bool isConnected() const { return m_connected; }
    QUuid clientId() const { return m_clientId; }
    // Links of each kind in the order they are made.
    QList<TSardonLinkKind> linkKinds() const;
    int linksUp() const { return m_linksUp; }

    // Queues a packet for sending (the sender name is filled in); false while not connected.
    bool post(TSardonPacket packet);
    // Drops every link at once; they reconnect by themselves.
    void dropAllLinks();

signals:
    void OnConnect();
    void OnDisconnect();
    void OnError(const QString &text);

private:
    friend class TSardonLink;
    friend class TSardonCommand;
    friend class TSardonEvent;

    // From the links.
    void linkUp(TSardonLink *link);
    void linkDown(TSardonLink *link, bool wasUp);
    void packetReceived(TSardonPacket packet);
    void packetSent();
    void offerWork(TSardonLink *link);
    void reportError(const QString &text);

    void attach(TSardonEvent *event);
    void detach(TSardonEvent *event);
    std::int32_t registerCommand(TSardonCommand *command);
    void forgetCommand(std::int32_t identity);
    void releaseCommands();
    void liveness();
    void deactivateWhileActive();
    void totalDrop();

    TSardonClientConnectionFactory *m_factory = nullptr;
    QString m_clientName;
    QByteArray m_clientNameBytes;
    TClientType m_clientType = TClientType::Any;
    QString m_password;
    int m_maxConnections = 1;
    std::uint16_t m_timeOut = 30;
    std::uint16_t m_timeIn = 60;
    bool m_asyncConnect = true;
    bool m_disconnectOnError = true;
    std::uint32_t m_addend = kDefaultLengthAddend;

    bool m_active = false;
    bool m_connected = false;
    bool m_dropping = false;
    int m_linksUp = 0;
    QUuid m_clientId;
    QElapsedTimer m_lastSend;
    QElapsedTimer m_lastReceive;
    QElapsedTimer m_notConnected;
    std::vector<std::unique_ptr<TSardonLink>> m_links;
    QTimer *m_liveness = nullptr;

    std::deque<TSardonPacket> m_queue; // highest priority first, oldest first among equals
    QList<QPointer<TSardonEvent>> m_events;
    std::map<std::int32_t, QPointer<TSardonCommand>> m_commands;
    std::int32_t m_nextIdentity = 0;
};

// Sends a packet and hands back the answer routed to it. Several sends may be
// outstanding; each answer names the send it belongs to.
class TSardonCommand : public QObject
{
    Q_OBJECT
public:
    explicit TSardonCommand(QObject *parent = nullptr) : QObject(parent) {}
    ~TSardonCommand() override;

    TSardonClient *SardonClient() const { return m_client; }
    void SetSardonClient(TSardonClient *client) { m_client = client; }

    // The send's identity, or nothing at once when the client is not connected.
    std::optional<std::int32_t> Send(std::int32_t type, QByteArray data);

signals:
    // The answer, or nothing when the client dropped or gave up waiting.
    void OnAnswer(std::int32_t identity, const std::optional<sardon::net::TSardonPacket> &answer);

private:
    friend class TSardonClient;
    QPointer<TSardonClient> m_client;
    QList<std::int32_t> m_pending;
};

class TSardonEvent : public QObject
{
    Q_OBJECT
public:
    explicit TSardonEvent(QObject *parent = nullptr) : QObject(parent) {}
    ~TSardonEvent() override;

    TSardonClient *SardonClient() const { return m_client; }
    void SetSardonClient(TSardonClient *client);

signals:
    void OnEventProc(const sardon::net::TSardonEventRecord &record);

private:
    QPointer<TSardonClient> m_client;
};

} // namespace sardon::net
