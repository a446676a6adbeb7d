/*
 * Simulates the R7700 server on D-Bus: clients, known by bus name, send XML commands that request
 * parses and hands to handlers registered by name, and they receive events through the sinks they
 * advise. Each client's state (challenge, registration, two filters, stored-event cursor, sinks
 * with pending queues) lives in m_clients and is created on first contact. raiseEvent stores
 * events and state changes, follows database notices and queues the text to every sink that admits
 * it, and deliver keeps one call in flight per sink. closeServer queues a close to every sink and
 * emits finished when all have answered, or after a fixed wait.
 */
#include "r7700_server.h"

#include "key_service.h"

#include "common/core/error.h"
#include "common/link/UIR7700Interfaces.h"
#include "common/xml/USimpleXMLParser.h"
#include "device_service.h"
#include "r7700_server_dbus.h"
#include "common/link/registration_number.h"

#include <QDBusConnectionInterface>
#include <QLoggingCategory>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace sardon::sim {

// Info is the default threshold, so the debug lines that quote whole message texts appear only
// when enabled.
Q_LOGGING_CATEGORY(lcSimServer, "sardon.sim.server", QtInfoMsg)

using namespace sardon::link;

namespace {

constexpr char kDone[] = "Команда выполнена";

// Longest text a debug log line quotes.
constexpr qsizetype kLogTextChars = 4000;

// Fills 16 bytes as four 32-bit words from the system generator and returns them as 32 uppercase
// hex characters. Registration checks the number derived from this string.
std::string randomChallenge()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    return bytes.toHex().toUpper().toStdString();
}

// Cuts the text at kLogTextChars UTF-16 units and marks the cut with an ellipsis, so one huge
// message cannot flood the log.
QString quotedText(const std::string &text)
{
    const QString s = QString::fromStdString(text);
    return s.size() > kLogTextChars ? s.left(kLogTextChars) + QStringLiteral("…") : s;
}

} // namespace

// An empty class id falls back to the built-in one, from which busName derives the bus name. The
// built-in commands are installed before the device and key services are made. addCommand
// overwrites by name, so a later handler of the same name replaces a built-in one.
R7700Server::R7700Server(InstallationFixture fixture, ServerOptions options, QObject *parent)
    : QObject(parent)
    , m_fixture(std::move(fixture))
    , m_options(std::move(options))
    , m_connection(QStringLiteral("unattached"))
    , m_storedEvents(m_fixture.storedEvents.begin(), m_fixture.storedEvents.end())
    , m_databaseLoaded(m_fixture.databaseLoaded)
{
    if (m_options.classId.isEmpty())
        m_options.classId = QString::fromLatin1(kR7700ServerClassId);
    installBuiltinCommands();
    m_devices = new DeviceService(*this, m_fixture.devices);
    m_keys = new KeyService(*this);
}

// Registrations exist only on a connected bus, so a server that was never attached unregisters
// nothing.
R7700Server::~R7700Server()
{
    if (m_connection.isConnected()) {
        m_connection.unregisterObject(QLatin1String(kServerObjectPath));
        m_connection.unregisterObject(QLatin1String(kControlObjectPath));
        m_connection.unregisterService(busName());
    }
}

QString R7700Server::busName() const
{
    return busNameForClassId(m_options.classId);
}

// Each failure throws sardon::Error with the reason. Both objects and the watcher are set up
// before the bus name is claimed, so once the name is visible they are already in place.
void R7700Server::attach(const QDBusConnection &connection)
{
    const auto fail = [](const QString &why) {
        throw sardon::Error({}, why);
    };
    if (!connection.isConnected())
        fail(QStringLiteral("нет соединения с шиной D-Bus"));
    if (busName().isEmpty())
        fail(QStringLiteral("неверный идентификатор класса %1").arg(m_options.classId));
    qRegisterMetaType<QDBusObjectPath>();
    m_connection = connection;
    m_serverObject = std::make_unique<R7700ServerObject>(*this);
    m_controlObject = std::make_unique<R7700ControlObject>(*this);
    if (!m_connection.registerObject(QLatin1String(kServerObjectPath), m_serverObject.get(),
                                     QDBusConnection::ExportScriptableSlots)
        || !m_connection.registerObject(QLatin1String(kControlObjectPath), m_controlObject.get(),
                                        QDBusConnection::ExportScriptableSlots))
        fail(QStringLiteral("объекты сервера не зарегистрированы на шине"));
    // Watches no service at first: clientFor adds each new client's bus name, forgetClient removes
    // it, and an unregistration calls forgetClient. Clients created before attach are never added.
    m_watcher = std::make_unique<QDBusServiceWatcher>(QString(), m_connection,
                                                      QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, &R7700Server::forgetClient);
    if (!m_connection.registerService(busName()))
        fail(QStringLiteral("имя %1 на шине занято или недоступно").arg(busName()));
}

// Example: answer("Команда выполнена") gives <Результат описание="Команда выполнена"/>, and with
// inner X it gives <Результат описание="Команда выполнена">X</Результат>. The description goes in
// as given, and the +3 covers the longer of the two closings.
std::string R7700Server::answer(std::string_view description, std::string_view inner)
{
    constexpr std::string_view open = "<Результат описание=\"", close = "</Результат>";
    std::string out;
    out.reserve(open.size() + description.size() + inner.size() + close.size() + 3);
    out += open;
    out += description;
    if (inner.empty()) {
        out += "\"/>";
        return out;
    }
    out += "\">";
    out += inner;
    out += close;
    return out;
}

void R7700Server::addCommand(const std::string &name, CommandHandler handler)
{
    m_commands[name] = std::move(handler);
}

SimClient *R7700Server::findClient(const QString &busName)
{
    const auto it = m_clients.find(busName);
    return it == m_clients.end() ? nullptr : &it->second;
}

// Any call naming an unknown bus name makes a fresh unregistered client, and only a new one is
// added to the watcher.
SimClient &R7700Server::clientFor(const QString &busName)
{
    auto [it, added] = m_clients.try_emplace(busName);
    if (added) {
        it->second.busName = busName;
        if (m_watcher)
            m_watcher->addWatchedService(busName);
        qCInfo(lcSimServer).noquote() << QStringLiteral("%1: new client").arg(busName);
    }
    return it->second;
}

// Close markers still queued to this client's sinks will never be answered, so each is counted and
// acknowledged after the erase. A close already in flight is acknowledged by its own callback.
void R7700Server::forgetClient(const QString &busName)
{
    const auto it = m_clients.find(busName);
    if (it == m_clients.end())
        return;
    if (m_watcher)
        m_watcher->removeWatchedService(busName);
    int closes = 0;
    for (const auto &sink : it->second.sinks)
        closes += static_cast<int>(std::count_if(sink.pending.begin(), sink.pending.end(),
                                                 [](const auto &p) { return p.close; }));
    qCInfo(lcSimServer).noquote() << QStringLiteral("%1: client gone (%2)").arg(busName, QString::fromStdString(it->second.name));
    m_clients.erase(it);
    for (int i = 0; i < closes; ++i)
        closeDone();
}

void R7700Server::addElementRequest(const std::string &element, CommandHandler handler)
{
    m_elementRequests[element] = std::move(handler);
}

void R7700Server::installBuiltinCommands()
{
    // The challenge stays on the client until registration succeeds; asking again replaces it.
    addCommand("Получить магическое число", [](CommandCall &call) {
        call.client.challenge = randomChallenge();
        return answer(kDone, call.client.challenge);
    });

    addCommand("Регистрация клиента", [this](CommandCall &call) {
        TSimpleXMLParser &r = call.request;
        if (!r.Select("/Данные/Клиент/Пароль/Регистрация"))
            return answer("Неверный формат команды");
        const std::string number = UnescapeXML(r.Attribute("номер"));
        r.Select("/Данные/Клиент/Пароль");
        const std::string password = UnescapeXML(r.Attribute("код"));
        r.Select("/Данные/Клиент");
        const std::string name = UnescapeXML(r.Attribute("имя"));

        // Registration needs a challenge from the command above and the number computed from it.
        // Clearing the challenge on success means each registration needs a new one.
        if (call.client.challenge.empty() || number != registrationNumber(call.client.challenge))
            return answer("Неверный регистрационный номер");
        if (name.empty())
            return answer("Неверное имя клиента");
        // A name already registered from another bus name is refused, so at most one registered
        // client carries each name.
        for (const auto &[bus, other] : m_clients)
            if (bus != call.client.busName && other.registered && other.name == name)
                return answer("Требуется повторить регистрацию");
        const FixtureOperator *op = m_fixture.findOperator(name);
        // Either the default password code or the named operator's own password is accepted; the
        // default also admits names with no operator entry.
        if (password != defaultPasswordCode().toStdString() && !(op && op->password == password))
            return answer("Неверный пароль");
        call.client.registered = true;
        call.client.name = name;
        call.client.password = password;
        call.client.challenge.clear();
        return answer(kDone);
    });

    addCommand("Установить фильтр сообщений для клиента", [](CommandCall &call) {
        // Without a /Данные element the previous filter stays, and the answer is still success.
        if (call.request.Select("/Данные"))
            call.client.messages = MessageFilter::fromElement(call.request);
        return answer(kDone);
    });

    addCommand("Получить информацию о завершении загрузки БД", [this](CommandCall &) {
        // The workstation finishes loading its database a while after the
        // first plug-in asks, and then tells everyone.
        const int loadMs = m_fixture.devices.timing.databaseLoadMs;
        // At most one load is pending at a time: m_loadingScheduled blocks repeats while the timer
        // runs, and a loadMs of zero or less never schedules one. The timer's notice goes through
        // raiseEvent, which sets m_databaseLoaded, so this command first answers "Не загружена"
        // and later "Загружена".
        if (!m_databaseLoaded && loadMs > 0 && !m_loadingScheduled) {
            m_loadingScheduled = true;
            QTimer::singleShot(loadMs, this, [this] {
                m_loadingScheduled = false;
                if (!m_databaseLoaded)
                    raiseEvent("<БД операция=\"загрузка завершена\"/>");
            });
        }
        return answer(kDone, m_databaseLoaded ? "Загружена" : "Не загружена");
    });

    addCommand("Запрос статуса", [this](CommandCall &call) {
        call.request.Select("/Данные/Право");
        const std::string right = UnescapeXML(call.request.Attribute("действие"));
        const FixtureOperator *op = m_fixture.findOperator(call.client.name);
        // Granted only when the client's name matches an operator, the password it registered with
        // equals that operator's, and the requested action is among the operator's rights.
        const bool granted = op && op->password == call.client.password
            && std::find(op->rights.begin(), op->rights.end(), right) != op->rights.end();
        return answer(kDone, granted ? "Разрешено" : "Запрещено");
    });
}

// Returns the answer text and writes the dispatched name to commandName, which stays empty when a
// request is refused as too long or malformed. Before registration only the challenge and
// registration commands run.
std::string R7700Server::request(const QString &clientName, const QString &text, std::string *commandName)
{
    SimClient &client = clientFor(clientName);
    commandName->clear();
    // The limit counts UTF-16 units of the text as received.
    if (text.size() > kMaxRequestChars) {
        qCInfo(lcSimServer).noquote() << QStringLiteral("%1: request of %2 characters refused").arg(clientName).arg(text.size());
        return answer("Слишком длинный запрос");
    }
    TSimpleXMLParser parser;
    std::string bytes = text.toStdString();
    qCDebug(lcSimServer).noquote() << QStringLiteral("%1 -> %2").arg(clientName, quotedText(bytes));
    const bool parsed = parser.Parse(std::move(bytes));
    // A bare element with a handler of its own ("<Приборы />") is answered
    // like a command of that name.
    const auto element = parsed ? m_elementRequests.find(parser.TagName()) : m_elementRequests.end();
    // A document element named "Команда" always takes the command path, even if an element handler
    // is registered under that name.
    const bool bareElement = element != m_elementRequests.end() && parser.TagName() != "Команда";
    if (!bareElement && (!parsed || parser.TagName() != "Команда" || !parser.Select("/Название"))) {
        qCInfo(lcSimServer).noquote() << QStringLiteral("%1: malformed request").arg(clientName);
        return answer("Неверный формат запроса");
    }
    const std::string name = bareElement ? element->first : parser.InnerXML(false);
    *commandName = name;
    // The name was read with the parser at /Название; handlers expect it back at the root.
    if (!bareElement)
        parser.Select("/");

    std::string result;
    // Example: "<Приборы />" with a handler under "Приборы" dispatches to it with that name, while
    // "<Команда><Название>Y</Название></Команда>" looks Y up in m_commands and, if absent, answers
    // "Неизвестная команда" echoing the escaped name.
    const auto handler = bareElement ? element : m_commands.find(name);
    if (!bareElement && handler == m_commands.end()) {
        result = answer("Неизвестная команда", "<Название>" + EscapeXML(name) + "</Название>");
    } else if (!client.registered && name != "Получить магическое число" && name != "Регистрация клиента") {
        result = answer("Клиент не зарегистрирован");
    } else {
        CommandCall call{*this, client, parser, name};
        result = handler->second(call);
    }
    qCInfo(lcSimServer).noquote() << QStringLiteral("%1 (%2): %3").arg(clientName, QString::fromStdString(client.name), QString::fromStdString(name));
    qCDebug(lcSimServer).noquote() << QStringLiteral("%1 <- %2").arg(clientName, quotedText(result));
    return result;
}

// Unlike request, failures are thrown as sardon::Error, not returned as answer text. A valid
// filter replaces the client's event filter whole.
void R7700Server::setFilter(const QString &clientName, const QString &filter)
{
    SimClient &client = clientFor(clientName);
    if (!client.registered)
        throw sardon::Error({}, QStringLiteral("Клиент не зарегистрирован"));
    TSimpleXMLParser parser;
    if (filter.size() > kMaxRequestChars || !parser.Parse(filter.toStdString()) || parser.TagName() != "Фильтр")
        throw sardon::Error({}, QStringLiteral("Неверный формат фильтра"));
    client.events = MessageFilter::fromElement(parser);
    qCInfo(lcSimServer).noquote() << QStringLiteral("%1 (%2): SetFilter").arg(clientName, QString::fromStdString(client.name));
}

// Restarts the client's walk through the stored events. nextEvent then returns the next one its
// event filter passes, or an empty string when none is left or the client is not registered.
std::string R7700Server::firstEvent(const QString &clientName)
{
    clientFor(clientName).eventCursor = 0;
    return nextEvent(clientName);
}

std::string R7700Server::nextEvent(const QString &clientName)
{
    SimClient &client = clientFor(clientName);
    if (!client.registered)
        return {};
    // Stored events hold only their text, so each is parsed again here to classify it.
    while (client.eventCursor < m_storedEvents.size()) {
        const std::string &event = m_storedEvents[client.eventCursor++];
        if (client.events.passes(MessageInfo::of(event)))
            return event;
    }
    return {};
}

bool R7700Server::queryInterface(const QString &iid) const
{
    const QString id = normalizedGuid(iid);
    return id == QLatin1String(kIID_IR7700Server) || id == QLatin1String(kIID_IUnknown);
}

bool R7700Server::findConnectionPoint(const QString &iid) const
{
    return m_options.offersEvents && normalizedGuid(iid) == QLatin1String(kIID_IR7700Events);
}

// Returns 0 when events are not offered or the server is closing. Otherwise the sink takes the
// next cookie from a counter shared by all clients.
uint R7700Server::advise(const QString &clientName, const QString &sinkPath)
{
    if (!m_options.offersEvents || m_closing)
        return 0;
    SimClient &client = clientFor(clientName);
    SimClient::Sink sink;
    sink.cookie = m_nextCookie++;
    sink.path = sinkPath;
    client.sinks.push_back(std::move(sink));
    qCInfo(lcSimServer).noquote() << QStringLiteral("%1: Advise %2 -> %3").arg(clientName, sinkPath).arg(client.sinks.back().cookie);
    return client.sinks.back().cookie;
}

// Removes the sink without waiting for a call in flight. When that call's answer arrives it finds
// no sink, and nothing more is sent.
bool R7700Server::unadvise(const QString &clientName, uint cookie)
{
    const auto it = m_clients.find(clientName);
    if (it == m_clients.end())
        return false;
    auto &sinks = it->second.sinks;
    const auto sink = std::find_if(sinks.begin(), sinks.end(), [cookie](const auto &s) { return s.cookie == cookie; });
    if (sink == sinks.end())
        return false;
    sinks.erase(sink);
    qCInfo(lcSimServer).noquote() << QStringLiteral("%1: Unadvise %2").arg(clientName).arg(cookie);
    return true;
}

uint R7700Server::raiseEvent(const std::string &text, const QString &target)
{
    // The event database keeps events and state changes; answers, progress
    // and notices concern the moment only.
    LazyMessageInfo info(text);
    // Only texts that may be events, states or database notices are parsed here, so clients with
    // open filters do not force a parse.
    if (info.mayBeKept()) {
        const std::string &kind = info.get().kind;
        if (kind == "События" || kind == "Состояния")
            m_storedEvents.push_back(text);
        // "очистка_конфигурации" marks the database unloaded and "загрузка завершена" marks it
        // loaded; other operations change nothing.
        if (kind == "БД") {
            TSimpleXMLParser notice;
            if (notice.Parse(text)) {
                const std::string operation = notice.Attribute("операция");
                if (operation == "очистка_конфигурации")
                    m_databaseLoaded = false;
                else if (operation == "загрузка завершена")
                    m_databaseLoaded = true;
            }
        }
    }
    // At most one event is dropped per call. Cursors above zero step back one so each still points
    // at the same next event: a cursor at 5 meant old index 5, which is now index 4.
    if (m_storedEvents.size() > kMaxStoredEvents) {
        m_storedEvents.pop_front();
        for (auto &[bus, client] : m_clients)
            if (client.eventCursor > 0)
                --client.eventCursor;
    }
    const std::string targetName = target.toStdString();
    // Converted once for all the clients it goes to.
    std::optional<QString> converted;
    uint queued = 0;
    for (auto &[bus, client] : m_clients) {
        // A non-empty target picks clients by bus name or by registered client name; an empty one
        // reaches every client.
        if (!target.isEmpty() && target != bus && targetName != client.name)
            continue;
        if (!admits(client, info))
            continue;
        if (!converted)
            converted = QString::fromStdString(text);
        queue(client, *converted);
        ++queued;
    }
    qCInfo(lcSimServer).noquote() << QStringLiteral("event to %1 of %2 clients").arg(queued).arg(m_clients.size());
    qCDebug(lcSimServer).noquote() << QStringLiteral("event: %1").arg(quotedText(text));
    return queued;
}

// Same admission test as raiseEvent, but for one client and without storing the text; returns
// whether it was queued.
bool R7700Server::sendEvent(SimClient &client, const std::string &text)
{
    LazyMessageInfo info(text);
    if (!admits(client, info))
        return false;
    queue(client, QString::fromStdString(text));
    return true;
}

// Both filters must pass: the kinds the client asked for by command and the filter set through
// SetFilter. One LazyMessageInfo is shared by all clients, so the text is parsed at most once.
bool R7700Server::admits(const SimClient &client, LazyMessageInfo &info) const
{
    return client.registered && !client.sinks.empty() && !m_closing && client.messages.passes(info)
        && client.events.passes(info);
}

void R7700Server::queue(SimClient &client, const QString &text)
{
    for (auto &sink : client.sinks) {
        // A sink with kMaxPendingEvents already waiting loses this event; the client's other sinks
        // still get it.
        if (sink.pending.size() >= kMaxPendingEvents) {
            qCWarning(lcSimServer).noquote() << QStringLiteral("%1: sink %2 does not keep up, event dropped").arg(client.busName).arg(sink.cookie);
            continue;
        }
        sink.pending.push_back({text, false});
        deliver(client.busName, sink.cookie);
    }
}

// One call in flight per sink: the next event goes when the client has
// answered the previous one, so each sink sees its events in order, one at a
// time, while the server itself never waits.
void R7700Server::deliver(const QString &busName, uint cookie)
{
    const auto client = m_clients.find(busName);
    if (client == m_clients.end())
        return;
    auto &sinks = client->second.sinks;
    const auto sink = std::find_if(sinks.begin(), sinks.end(), [cookie](const auto &s) { return s.cookie == cookie; });
    if (sink == sinks.end() || sink->inFlight || sink->pending.empty())
        return;
    // The item leaves the queue before the call is made; a failed call is only logged, and the
    // next item follows.
    const SimClient::Sink::Pending next = std::move(sink->pending.front());
    sink->pending.pop_front();
    const bool close = next.close;
    QDBusMessage call = QDBusMessage::createMethodCall(busName, sink->path, QLatin1String(kEventsInterface),
                                                       close ? QStringLiteral("CloseServer") : QStringLiteral("XmlEvents"));
    if (!close)
        call << next.text;
    sink->inFlight = true;
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, kSinkTimeoutMs), this);
    // Captures the bus name and cookie rather than the sink, since the sink may be removed or the
    // client erased before the answer comes, so both are looked up again. A close is acknowledged
    // even when its client is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, busName, cookie, close](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            qCInfo(lcSimServer).noquote() << QStringLiteral("%1: sink %2: %3").arg(busName).arg(cookie).arg(w->error().message());
        if (close)
            closeDone();
        const auto c = m_clients.find(busName);
        if (c == m_clients.end())
            return;
        for (auto &s : c->second.sinks)
            if (s.cookie == cookie)
                s.inFlight = false;
        deliver(busName, cookie);
    });
}

// A delay of zero or less removes the entry, and answerDelay then reports 0.
void R7700Server::setAnswerDelay(const std::string &command, int ms)
{
    if (ms > 0)
        m_delays[command] = ms;
    else
        m_delays.erase(command);
}

void R7700Server::setAnswerDropped(const std::string &command, bool dropped)
{
    if (dropped)
        m_drops[command] = true;
    else
        m_drops.erase(command);
}

int R7700Server::answerDelay(const std::string &command) const
{
    const auto it = m_delays.find(command);
    return it == m_delays.end() ? 0 : it->second;
}

bool R7700Server::answerDropped(const std::string &command) const
{
    return m_drops.count(command) != 0;
}

// Lists each client in m_clients order with its bus name, escaped name, registration, sink count
// and running device tasks.
std::string R7700Server::listClients() const
{
    std::string out = "<Клиенты>";
    for (const auto &[bus, client] : m_clients)
        out += "<Клиент шина=\"" + bus.toStdString() + "\" имя=\"" + EscapeXML(client.name) + "\" зарегистрирован=\""
            + (client.registered ? "да" : "нет") + "\" подписок=\"" + std::to_string(client.sinks.size())
            + "\" заданий=\"" + std::to_string(m_devices->runningTasks(bus)) + "\"/>";
    return out + "</Клиенты>";
}

void R7700Server::closeServer()
{
    // A repeated call does nothing, so close markers are queued only once.
    if (m_closing)
        return;
    m_closing = true;
    qCInfo(lcSimServer).noquote() << QStringLiteral("closing: CloseServer to every sink");
    for (auto &[bus, client] : m_clients) {
        for (auto &sink : client.sinks) {
            // The close marker queues behind any pending events, so a sink receives those before
            // CloseServer.
            sink.pending.push_back({QString(), true});
            ++m_closesOutstanding;
            deliver(bus, sink.cookie);
        }
    }
    // A client that never answers must not keep the server from going.
    QTimer::singleShot(3000, this, [this] {
        if (m_closesOutstanding > 0) {
            m_closesOutstanding = 0;
            emit finished();
        }
    });
    // With no sinks nothing will answer, so finished is posted through the event loop and not
    // emitted inside this call.
    if (m_closesOutstanding == 0)
        QTimer::singleShot(0, this, &R7700Server::finished);
}

void R7700Server::closeDone()
{
    // The positive check stops late answers, after the fallback has zeroed the count, from taking
    // it below zero or emitting finished again.
    if (m_closesOutstanding > 0 && --m_closesOutstanding == 0)
        emit finished();
}

} // namespace sardon::sim
