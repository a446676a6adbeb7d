#pragma once
// The stand-in of the workstation's automation server: answers the requests
// of its clients from an installation fixture, keeps each client's
// registration and filters, and delivers events to the clients' sinks.
//
// It lives on one thread (its own connection's objects are called there) and
// serves every connected client; a client is one bus connection.

#include "installation_fixture.h"
#include "message_filter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QDBusServiceWatcher;
namespace sardon { class TSimpleXMLParser; }

namespace sardon::sim {

// The stand-in's log: one info line per call, whole texts at debug level.
Q_DECLARE_LOGGING_CATEGORY(lcSimServer)

class DeviceService;
class KeyService;
class R7700Server;

struct ServerOptions
{
    QString classId;             // braced GUID; the bus name follows from it
    bool offersEvents = true;    // false: no connection point for the event interface
};

// One connected client as the server knows it.
struct SimClient
{
    struct Sink
    {
        uint cookie = 0;
        QString path;
        struct Pending
        {
            QString text;
            bool close = false; // CloseServer instead of an event
        };
        std::deque<Pending> pending;
        bool inFlight = false;
    };

    QString busName;             // the client's unique connection name
    bool registered = false;
    std::string name;            // registered client name
    std::string password;        // password code it registered with
    std::string challenge;       // last challenge given, until it registers
    MessageFilter messages;      // kinds of live messages it asked for
    MessageFilter events;        // its SetFilter
    std::size_t eventCursor = 0; // FirstEvent/NextEvent position
    std::deque<Sink> sinks;
};

// What a command handler gets: the client, the parsed request (Current on
// the document element) and the server, to raise events for the client.
struct CommandCall
{
    R7700Server &server;
    SimClient &client;
    TSimpleXMLParser &request;
    const std::string &name;
};

class R7700Server : public QObject
{
    Q_OBJECT

public:
    using CommandHandler = std::function<std::string(CommandCall &call)>;

    // Requests longer than this are answered with an error, not parsed.
    static constexpr qsizetype kMaxRequestChars = 1 << 20;
    // Events waiting for one sink beyond this are dropped (with a log line)
    // instead of growing without bound behind a client that does not answer.
    static constexpr std::size_t kMaxPendingEvents = 100000;
    // Stored events kept for FirstEvent/NextEvent; the oldest go first.
    static constexpr std::size_t kMaxStoredEvents = 100000;
    // How long a sink may take over one call before the next is sent.
    static constexpr int kSinkTimeoutMs = 25000;

    R7700Server(InstallationFixture fixture, ServerOptions options, QObject *parent = nullptr);
    ~R7700Server() override;

    // Exports the server and control objects on the connection and takes the
    // class's bus name. Throws sardon::Error when either fails.
    void attach(const QDBusConnection &connection);
    QString busName() const;
    const ServerOptions &options() const { return m_options; }
    const InstallationFixture &fixture() const { return m_fixture; }

    // Adds or replaces the handler of a command name.
    void addCommand(const std::string &name, CommandHandler handler);
    // Requests that are a bare element ("<Приборы />", "<Прибор адрес=.. />")
    // rather than a command envelope are answered by the handler of their
    // element name; the call's name is the element name.
    void addElementRequest(const std::string &element, CommandHandler handler);
    // The client of a bus name, if it is still connected.
    SimClient *findClient(const QString &busName);
    const DeviceService &devices() const { return *m_devices; }
    DeviceService &devices() { return *m_devices; }
    KeyService &keys() { return *m_keys; }

    // --- the request interface, for the exported object ---
    std::string request(const QString &client, const QString &text, std::string *commandName);
    // Throws sardon::Error (its text is the answer's error text) for an
    // unregistered client or a malformed filter.
    void setFilter(const QString &client, const QString &filter);
    std::string firstEvent(const QString &client);
    std::string nextEvent(const QString &client);
    bool queryInterface(const QString &iid) const;
    bool findConnectionPoint(const QString &iid) const;
    // 0 when refused (the sink path is checked by D-Bus itself).
    uint advise(const QString &client, const QString &sinkPath);
    bool unadvise(const QString &client, uint cookie);

    // --- events ---
    // Stores the event (events and states only) and queues it for the registered clients it passes;
    // target empty = every client, else a client name or bus name. Returns
    // the number of clients it was queued for.
    // A "БД" notice also sets the database state it announces.
    uint raiseEvent(const std::string &text, const QString &target = {});
    bool databaseLoaded() const { return m_databaseLoaded; }
    // Queues an event for one client, through its filters.
    bool sendEvent(SimClient &client, const std::string &text);

    // --- control ---
    void setAnswerDelay(const std::string &command, int ms);
    void setAnswerDropped(const std::string &command, bool dropped);
    int answerDelay(const std::string &command) const;
    bool answerDropped(const std::string &command) const;
    // <Клиенты><Клиент шина=".." имя=".." зарегистрирован="да|нет" подписок="N"/>...</Клиенты>
    std::string listClients() const;
    // Bus connections that have called the server and are still on the bus.
    int clientCount() const { return int(m_clients.size()); }
    // Sends CloseServer to every sink after its pending events, then emits
    // finished() once they have answered or timed out.
    void closeServer();

    // A synchronous answer: <Результат описание="..">inner</Результат>.
    static std::string answer(std::string_view description, std::string_view inner = {});

    // Whether a line of this level is written; callers test it before
    // building an expensive line.

Q_SIGNALS:
    void finished();

private:
    SimClient &clientFor(const QString &busName);
    void forgetClient(const QString &busName);
    void installBuiltinCommands();
    // Whether the client takes live messages now and its filters pass this one.
    bool admits(const SimClient &client, LazyMessageInfo &info) const;
    void queue(SimClient &client, const QString &text);
    void deliver(const QString &busName, uint cookie);
    void closeDone();

    InstallationFixture m_fixture;
    ServerOptions m_options;
    QDBusConnection m_connection;
    std::unique_ptr<QObject> m_serverObject;
    std::unique_ptr<QObject> m_controlObject;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    std::map<QString, SimClient> m_clients;
    std::map<std::string, CommandHandler, std::less<>> m_commands;
    std::map<std::string, CommandHandler, std::less<>> m_elementRequests;
    std::map<std::string, int, std::less<>> m_delays;
    std::map<std::string, bool, std::less<>> m_drops;
    std::deque<std::string> m_storedEvents;
    bool m_databaseLoaded = true;
    bool m_loadingScheduled = false;
    DeviceService *m_devices = nullptr; // child QObject
    KeyService *m_keys = nullptr;       // child QObject
    uint m_nextCookie = 1;
    bool m_closing = false;
    int m_closesOutstanding = 0;
};

} // namespace sardon::sim
