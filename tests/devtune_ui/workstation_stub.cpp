/*
 * Builds a simulated R7700 workstation for devtune's window tests. The constructor loads an
 * installation fixture shaped by the options, registers a handler for each command devtune sends,
 * moves the server to its own thread and attaches it to a new session-bus connection. Each handler
 * records its request in the shared State and replies at once; where a command works by events, it
 * sends answer, progress or error events directly or from timers on the server's thread. The test
 * thread reads State through locked accessors and controls the server through blocking queued
 * calls.
 */
#include "workstation_stub.h"

#include "common/core/error.h"
#include "common/xml/USimpleXMLParser.h"
#include "r7700_server.h"
#include "wait_for.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDebug>
#include <QMutexLocker>
#include <QTimer>
#include <QUuid>

#include <atomic>

namespace sardon::devtune::testing {

using sardon::sim::CommandCall;
using sardon::sim::R7700Server;

namespace {

// The devices every list answer holds, at addresses 1 to 3; StubOptions::extraDevices is appended
// after them.
const std::string kDevices =
    "<Прибор адрес=\"1\" тип=\"СК-20\" версия=\"2.5\"/>"
    "<Прибор адрес=\"2\" тип=\"R7700\" версия=\"1.05\"/>"
    "<Прибор адрес=\"3\" тип=\"БРИ-8\" версия=\"1.10\"/>";

// The installation text: the server's database state follows databaseLoaded, there are two
// operators with programming and viewing rights, and fixtureSections is inserted last inside the
// root element.
std::string fixtureText(const StubOptions &options)
{
    return std::string("<Установка название=\"Проверка\" версия=\"1\"><Сервер база=\"")
           + (options.databaseLoaded ? "загружена" : "не загружена")
           + "\"/><Операторы>"
             "<Оператор имя=\"VADOZADIV\" пароль=\"1234\" права=\"программирование\"/>"
             "<Оператор имя=\"Дежурный\" пароль=\"1111\" права=\"просмотр\"/>"
             "</Операторы>"
           + options.fixtureSections + "</Установка>";
}

// An answer event for command `name` about the device at `address`, with `result` inside a
// successful result element; an empty `result` gives an empty result element.
std::string answerEvent(const std::string &name, const std::string &address, const std::string &result)
{
    return "<Ответ><Название>" + name + "</Название><Данные><Прибор адрес=\"" + address
           + "\"/></Данные><Результат описание=\"Команда выполнена\">" + result + "</Результат></Ответ>";
}

// Turns a tag or parameter name into the text the workstation reports, e.g. Задержка_входа becomes
// Задержка входа. It works byte by byte, which leaves UTF-8 letters intact because no byte of a
// multibyte character equals the ASCII underscore.
std::string shown(std::string name)
{
    for (char &c : name)
        if (c == '_')
            c = ' ';
    return name;
}

} // namespace

// Shared by the stub and its handlers through shared_ptr. Handlers write it on the server's thread
// while the test reads it on its own thread, so every access holds the mutex, which is mutable so
// that const accessors can lock it.
struct WorkstationStub::State
{
    mutable QMutex mutex;
    StubOptions options;
    std::vector<std::string> requests;
    std::map<std::string, int> counts;
    // Keyed by parameter name alone, so two loops that both write Тип keep only the later value.
    std::map<std::string, std::string> written;
};

std::string DescriptionOfDevice1()
{
    return "<Тип тип=\"диапазон\" название=\"Задержка\" делитель=\"10\" начало=\"0\" конец=\"100\"/>"
           "<Тип тип=\"набор\" название=\"ТипШлейфа\"><Значение номер=\"0\">Охранный</Значение>"
           "<Значение номер=\"1\">Пожарный</Значение><Значение номер=\"2\">Тревожный</Значение></Тип>"
           "<Тип тип=\"текст\" название=\"Имя\" максимум=\"16\"/>"
           "<Общие><Параметр название=\"Задержка_входа\" тип=\"Задержка\" значение=\"2.5\"/>"
           "<Параметр название=\"Звук\" тип=\"бит\" значение=\"Да\"/>"
           "<Параметр название=\"Режим\" тип=\"ТипШлейфа\"/>"
           "<Параметр название=\"Название_объекта\" тип=\"Имя\" значение=\"Склад\"/></Общие>"
           "<Шлейфы><Шлейф количество=\"3\"><Параметр название=\"Тип\" тип=\"ТипШлейфа\"/>"
           "<Параметр название=\"Включен\" тип=\"бит\" значение=\"Да\"/></Шлейф></Шлейфы>";
}

// A new braced, upper-case UUID gives each stub a class identifier of its own.
WorkstationStub::WorkstationStub(StubOptions options)
    : m_classId(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
    , m_state(std::make_shared<State>())
{
    m_state->options = options;
    qRegisterMetaType<QDBusObjectPath>();
    auto fixture = sardon::sim::InstallationFixture::fromText(fixtureText(options));
    sardon::sim::ServerOptions serverOptions;
    serverOptions.classId = m_classId;
    m_server = new R7700Server(std::move(fixture), serverOptions);
    auto state = m_state;

    // Each handler calls this first: it stores the request's inner XML and counts the command
    // name, then releases the lock.
    auto record = [state](CommandCall &call) {
        QMutexLocker lock(&state->mutex);
        state->requests.push_back(call.request.InnerXML(true));
        ++state->counts[call.name];
    };
    // Schedules `text` as an event after `ms` milliseconds, sent only to the calling client's bus
    // name. The server is the timer's context, so the event fires on the server's thread and is
    // not sent if the server has been deleted by then.
    auto later = [](CommandCall &call, int ms, std::string text) {
        R7700Server *server = &call.server;
        QTimer::singleShot(ms, server, [server, bus = call.client.busName, text] { server->raiseEvent(text, bus); });
    };

    m_server->addCommand("Получить список приборов", [record, state](CommandCall &call) {
        record(call);
        // record has already taken and released the mutex; QMutex is not recursive, so taking it
        // here while record still held it would deadlock.
        QMutexLocker lock(&state->mutex);
        const std::string devices = kDevices + state->options.extraDevices;
        const std::string list = state->options.listUnderConsole ? "<Пульт>" + devices + "</Пульт>" : devices;
        return R7700Server::answer("Команда выполнена", "<Приборы>" + list + "</Приборы>");
    });
    // A request that names a nonzero device address asks a single device, and its answer event
    // follows after 100 ms. Any other request is a full scan: progress at 30% listing device 1
    // after 300 ms, at 70% adding device 3 after 600 ms, then the final answer for address 0 with
    // an empty result after 900 ms. The immediate reply only acknowledges the command.
    m_server->addCommand("Запрос подключенных приборов", [record, later](CommandCall &call) {
        record(call);
        // One device asked for its type and version.
        if (call.request.Select("/Данные/Прибор") && call.request.Attribute("адрес") != "0") {
            const std::string address = call.request.Attribute("адрес");
            later(call, 100, answerEvent("Запрос подключенных приборов", address,
                                         "<Прибор адрес=\"" + address + "\" тип=\"СК-10\" версия=\"2.10\"/>"));
            return R7700Server::answer("Команда выполнена");
        }
        const std::string name = "<Название>Запрос подключенных приборов</Название>";
        later(call, 300, "<Прогрес выполнено=\"30\">" + name
                             + "<Результат><Прибор адрес=\"1\" тип=\"СК-20\" версия=\"2.5\"/></Результат></Прогрес>");
        later(call, 600, "<Прогрес выполнено=\"70\">" + name
                             + "<Результат><Прибор адрес=\"1\" тип=\"СК-20\" версия=\"2.5\"/>"
                               "<Прибор адрес=\"3\" тип=\"БРИ-8\" версия=\"1.10\"/></Результат></Прогрес>");
        later(call, 900, answerEvent("Запрос подключенных приборов", "0", {}));
        return R7700Server::answer("Команда выполнена");
    });
    // What a reader and the console's keypad are told is only recorded.
    for (const char *shown : {"Сообщение Доступ предоставлен", "Вывод текстового сообщения на индикатор R7700-ТД"})
        m_server->addCommand(shown, [record](CommandCall &call) {
            record(call);
            return R7700Server::answer("Команда выполнена");
        });
    m_server->addCommand("Отмена задания", [record](CommandCall &call) {
        record(call);
        call.server.sendEvent(call.client, "<Ответ><Название>Отмена задания</Название>"
                                           "<Результат описание=\"Команда выполнена\"/></Ответ>");
        return R7700Server::answer("Команда выполнена");
    });
    // Sends device 1's description for address 1 and an empty result for any other address; when
    // answerDescriptions is off, it only acknowledges and the answer event never comes.
    m_server->addCommand("Запрос параметров конфигурации прибора", [record, state](CommandCall &call) {
        record(call);
        std::string address = "0";
        if (call.request.Select("/Данные/Прибор"))
            address = call.request.Attribute("адрес");
        bool answer;
        {
            QMutexLocker lock(&state->mutex);
            answer = state->options.answerDescriptions;
        }
        if (answer)
            call.server.sendEvent(call.client, answerEvent(call.name, address, address == "1" ? DescriptionOfDevice1() : ""));
        return R7700Server::answer("Команда выполнена");
    });
    m_server->addCommand("Чтение параметра конфигурации прибора (прогрессивное)", [record, later, state](CommandCall &call) {
        record(call);
        bool bad, busy;
        {
            QMutexLocker lock(&state->mutex);
            bad = state->options.refusedValueInRead;
            busy = state->options.busyForReads;
        }
        // busyForReads is checked before failReads: the refusal is the reply itself, and no event
        // follows.
        if (busy)
            return R7700Server::answer("Сервер занят");
        bool fail;
        {
            QMutexLocker lock(&state->mutex);
            fail = state->options.failReads;
        }
        // The error event always names device 1, whatever address was asked.
        if (fail) {
            later(call, 100, "<Ответ><Название>" + call.name + "</Название><Данные><Прибор адрес=\"1\"/></Данные>"
                                 "<Ошибка описание=\"Нет связи с прибором\"/></Ответ>");
            return R7700Server::answer("Команда выполнена");
        }
        const std::string name = "<Название>Чтение параметра конфигурации прибора (прогрессивное)</Название>";
        // Whatever device was asked, the results are device 1's: the common parameters in a 50%
        // progress event after 100 ms, then the loops in the answer event after 250 ms.
        later(call, 100, "<Прогрес выполнено=\"50\">" + name
                             + "<Прибор адрес=\"1\"/><Результат><Общие><Параметр название=\"Задержка_входа\" значение=\"5\"/>"
                               "<Параметр название=\"Звук\" значение=\"1\"/><Параметр название=\"Режим\" значение=\"Охранный\"/>"
                               "<Параметр название=\"Название_объекта\" значение=\"Склад 2\"/></Общие></Результат></Прогрес>");
        std::string loops;
        // Three loops: loop 2 is Пожарный and the others are Охранный; loop 3 is switched off with
        // 0.
        for (int n = 1; n <= 3; ++n)
            loops += "<Шлейф номер=\"" + std::to_string(n) + "\"><Параметр название=\"Тип\" значение=\""
                     + (n == 2 ? "Пожарный" : "Охранный") + "\"/><Параметр название=\"Включен\" значение=\""
                     + (n == 3 ? "0" : "1") + "\"/></Шлейф>";
        // A second entry for loop 3 carries a type outside the ТипШлейфа set.
        if (bad)
            loops += "<Шлейф номер=\"3\"><Параметр название=\"Тип\" значение=\"Неизвестный\"/></Шлейф>";
        later(call, 250, answerEvent(call.name, "1", "<Шлейфы>" + loops + "</Шлейфы>"));
        return R7700Server::answer("Команда выполнена");
    });
    m_server->addCommand("Запись параметра конфигурации прибора", [record, state](CommandCall &call) {
        record(call);
        // The path of node texts the workstation reports the change under.
        std::string address = "0", path, param, value;
        // Walks down from Прибор by first children until it reaches Параметр, appending each tag,
        // its number if it has one, and a dot. For example, Шлейфы, then Шлейф номер=2, then
        // Параметр Тип gives Шлейфы.Шлейф 2.Тип.
        if (call.request.Select("/Данные/Прибор")) {
            address = call.request.Attribute("адрес");
            while (call.request.FirstChild()) {
                const std::string tag = call.request.TagName();
                if (tag == "Параметр") {
                    param = call.request.Attribute("название");
                    value = call.request.Attribute("значение");
                    path += shown(param);
                    break;
                }
                const std::string number = call.request.Attribute("номер");
                path += shown(tag) + (number.empty() ? "" : " " + number) + ".";
            }
        }
        {
            QMutexLocker lock(&state->mutex);
            // A refused write sends an error event for the device and stores nothing.
            if (state->options.refuseWrites) {
                call.server.sendEvent(call.client, "<Ответ><Название>" + call.name + "</Название><Данные><Прибор адрес=\""
                                                       + address + "\"/></Данные><Ошибка описание=\"Значение вне диапазона "
                                                       "параметра\"/></Ответ>");
                return R7700Server::answer("Команда выполнена");
            }
            state->written[param] = value;
        }
        // The Программирование event reporting path=value reaches the calling client before the
        // answer event below.
        call.server.raiseEvent("<Событие><Дата>01.02.2025</Дата><Время>10:00:00</Время><Название>Программирование"
                               "</Название><Источник>" + path + "=" + value + "</Источник><Данные><Прибор адрес=\""
                               + address + "\"/></Данные></Событие>", call.client.busName);
        call.server.sendEvent(call.client, answerEvent(call.name, address, {}));
        return R7700Server::answer("Команда выполнена");
    });

    // The server moves before the thread starts, so its timers and handlers run on that thread
    // from the outset.
    m_server->moveToThread(&m_thread);
    m_thread.start();
    // A process-wide counter gives each stub a distinct connection name; connectToBus returns the
    // existing connection when a name is reused.
    static std::atomic<int> serial{0};
    const QString connection = QStringLiteral("devtune-stub-%1").arg(++serial);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
    // The blocking call returns only after attach has run on the server's thread. Capturing locals
    // by reference is therefore valid, and m_attached is set by the time the constructor ends. A
    // sardon::Error from attach is logged and leaves the stub unattached.
    QMetaObject::invokeMethod(m_server, [&] {
        try {
            m_server->attach(bus);
            m_attached = true;
        } catch (const sardon::Error &e) {
            qWarning().noquote() << "workstation stub:" << e.message();
            m_attached = false;
        }
    }, Qt::BlockingQueuedConnection);
}

WorkstationStub::~WorkstationStub()
{
    // The server is deleted on its own thread, and the call waits for that before the thread is
    // stopped.
    QMetaObject::invokeMethod(m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool WorkstationStub::quietFor(int ms) const
{
    // Compares sizes only: the result is true when no request has been added by the time the wait
    // ends.
    const std::size_t sent = requests().size();
    return !sardon::testing::waitFor([&] { return requests().size() != sent; }, ms);
}

std::vector<std::string> WorkstationStub::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    // Returns a copy taken under the lock, so the caller can use it while handlers keep appending.
    return m_state->requests;
}

int WorkstationStub::count(const std::string &commandName) const
{
    QMutexLocker lock(&m_state->mutex);
    const auto it = m_state->counts.find(commandName);
    // Uses find rather than operator[], so asking about a command never sent gives 0 without
    // adding an entry.
    return it == m_state->counts.end() ? 0 : it->second;
}

std::string WorkstationStub::written(const std::string &paramName) const
{
    QMutexLocker lock(&m_state->mutex);
    const auto it = m_state->written.find(paramName);
    // Gives an empty string both for a parameter never written and for one written empty.
    return it == m_state->written.end() ? std::string() : it->second;
}

void WorkstationStub::raise(const std::string &event)
{
    // Unlike the handlers' events, this one is given no bus name. The call blocks until the
    // server's thread has raised the event.
    QMetaObject::invokeMethod(m_server, [server = m_server, event] { server->raiseEvent(event); },
                              Qt::BlockingQueuedConnection);
}

void WorkstationStub::dropAnswer(const std::string &command)
{
    QMetaObject::invokeMethod(m_server, [server = m_server, command] { server->setAnswerDropped(command, true); },
                              Qt::BlockingQueuedConnection);
}

void WorkstationStub::closeServer()
{
    QMetaObject::invokeMethod(m_server, [server = m_server] { server->closeServer(); }, Qt::BlockingQueuedConnection);
}

} // namespace sardon::devtune::testing
