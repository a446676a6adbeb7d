// The client side of the workstation link, against the real r7700sim or an
// in-test server.

#include "common/link/UR7700Client.h"
#include "link_test_support.h"
#include "qt_printers.h"
#include "wait_for.h"

#include "common/link/UIR7700Interfaces.h"
#include "common/xml/USimpleXMLParser.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <csignal>

using namespace sardon;

using namespace sardon::link;
using namespace sardon::linktest;
using sardon::testing::waitFor;

namespace {

// Answers the fake scripts for registration: success, a retry request and a refused registration
// number. kStatus is a status command that both servers answer.
const std::string kDone = "<Результат описание=\"Команда выполнена\"/>";
const std::string kRetry = "<Результат описание=\"Требуется повторить регистрацию\"/>";
const std::string kWrongNumber = "<Результат описание=\"Неверный регистрационный номер\"/>";
const std::string kStatus = "<Команда><Название>Запрос статуса</Название><Данные/></Команда>";

// Returns the описание attribute of an answer, or a marker when the answer doesn't parse, so that
// a failed comparison shows what came back.
std::string description(const std::string &answer)
{
    TSimpleXMLParser parser;
    return parser.Parse(answer) ? parser.Attribute("описание") : "<unparsable>";
}

// The "подписок" (advised sinks) of each client the server lists.
std::vector<std::pair<std::string, int>> listedClients(const QString &classId)
{
    // Reads each Клиент element of the ListClients answer, taking its имя and its подписок count.
    // An answer that doesn't parse gives an empty list.
    TSimpleXMLParser parser;
    std::vector<std::pair<std::string, int>> clients;
    if (!parser.Parse(control(classId, "ListClients").toString().toStdString()))
        return clients;
    for (int i = 0; i < parser.Count("/Клиент"); ++i) {
        parser.Select("/Клиент[" + std::to_string(i) + "]");
        clients.emplace_back(parser.Attribute("имя"), std::stoi(parser.Attribute("подписок")));
    }
    return clients;
}

// Collects what the client emits, in arrival order, for tests to inspect after waiting.
struct Recorder
{
    std::vector<std::string> events;
    int closes = 0;

    void attach(TR7700PublicClient &client)
    {
        QObject::connect(&client, &TR7700PublicClient::OnXmlEvents, [this](const std::string &e) { events.push_back(e); });
        QObject::connect(&client, &TR7700PublicClient::OnCloseServer, [this] { ++closes; });
    }
};

} // namespace

TEST(R7700Client, ActivatingTwiceConnectsOnceAndDeactivatingIdleDoesNothing)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    TR7700Client client;
    client.setClassID(sim.classId());
    // Deactivating a client that never connected leaves it inactive without error.
    client.setActive(false);
    EXPECT_FALSE(client.Active());

    client.setActive(true);
    ASSERT_TRUE(client.Active());
    // A second activation must not register again: the server lists one client, under the default
    // template, with one advised sink.
    client.setActive(true);
    EXPECT_TRUE(client.Active());
    const auto clients = listedClients(sim.classId());
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0], std::make_pair(std::string("PLUGIN"), 1));

    client.setActive(false);
    EXPECT_FALSE(client.Active());
    // The server notices the departure later, so the list is polled until it is empty.
    EXPECT_TRUE(waitFor([&] { return listedClients(sim.classId()).empty(); }));
}

TEST(R7700Client, WithoutAutoRegConnectsWithoutSendingAnything)
{
    FakeServer server;
    TR7700Client client;
    client.setClassID(server.classId());
    client.setAutoReg(false);
    client.setActive(true);
    EXPECT_TRUE(client.Active());
    // With auto-registration off, the connection succeeds without any request and without a client
    // name.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(client.ClientName().isEmpty());
}

// A scripted run of registration answers and the expected outcome: whether the client ends active,
// the names it sent in order, and how many retry pauses it took.
struct RegistrationCase
{
    const char *what;
    std::vector<std::string> answers;
    bool registered;
    std::vector<std::string> namesSent;
    int pauses;
};

class R7700ClientRegistration : public ::testing::TestWithParam<RegistrationCase>
{
};

TEST_P(R7700ClientRegistration, FollowsTheServersAnswers)
{
    const RegistrationCase &c = GetParam();
    FakeServer server;
    server.scriptRegistration(c.answers);
    TR7700Client client;
    client.setClassID(server.classId());
    client.setTemplate(QStringLiteral("OPER"));
    int pauses = 0;
    // Replaces the wait between attempts so that tests run fast; each pause must ask for 100 ms.
    client.setRetryPause([&](int ms) {
        EXPECT_EQ(ms, 100);
        ++pauses;
    });
    client.setActive(true);

    EXPECT_EQ(client.Active(), c.registered);
    EXPECT_EQ(server.registrationNames(), c.namesSent);
    EXPECT_EQ(pauses, c.pauses);
    if (c.registered) {
        // A successful client keeps the last name it sent.
        EXPECT_EQ(client.ClientName().toStdString(), c.namesSent.back());
    }
}

// The names sent over count attempts. OPER comes first, then each previous name with _i appended,
// i counting from 0, so 3 gives OPER, OPER_0, OPER_0_1.
std::vector<std::string> accumulatedNames(int count)
{
    std::vector<std::string> names{"OPER"};
    for (int i = 0; i + 1 < count; ++i)
        names.push_back(names.back() + "_" + std::to_string(i));
    return names;
}

// Only the retry answer causes a pause, and any other unknown answer renames at once. A refused
// number or an unparsable answer stops after the first name. With thirty-one retries scripted, the
// client sends thirty names, pauses thirty times and stays inactive. Cases are named by index
// because parameter names must be alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Answers, R7700ClientRegistration,
    ::testing::Values(
        RegistrationCase{"done", {kDone}, true, {"OPER"}, 0},
        RegistrationCase{"retry then done", {kRetry, kDone}, true, {"OPER", "OPER_0"}, 1},
        RegistrationCase{"retry twice: suffixes accumulate", {kRetry, kRetry, kDone}, true, {"OPER", "OPER_0", "OPER_0_1"}, 2},
        RegistrationCase{"other answer renames without pause", {"<Результат описание=\"Неверный пароль\"/>", kDone}, true, {"OPER", "OPER_0"}, 0},
        RegistrationCase{"wrong number stops at once", {kWrongNumber, kDone}, false, {"OPER"}, 0},
        RegistrationCase{"unparsable answer stops", {"Команда выполнена", kDone}, false, {"OPER"}, 0},
        RegistrationCase{"thirty retries give up", std::vector<std::string>(31, kRetry), false, accumulatedNames(30), 30}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(R7700Client, InactiveClientAnswersEmptyWithoutCallingTheServer)
{
    FakeServer server;
    TR7700Client client;
    ASSERT_TRUE(connectTo(client, server.classId(), false));
    // Also shows that the connection served calls before it was dropped.
    EXPECT_FALSE(client.FirstEvent().empty()); // the fake has one stored event
    client.setActive(false);
    ASSERT_FALSE(client.Active());

    // None of the calls below may reach the server, and SetFilter must not throw while the client
    // is inactive.
    const int calls = server.calls();
    EXPECT_EQ(client.Request(kStatus), "");
    EXPECT_EQ(client.FirstEvent(), "");
    EXPECT_EQ(client.NextEvent(), "");
    EXPECT_EQ(client.RequestDevices(), "");
    EXPECT_NO_THROW(client.SetFilter("<Фильтр/>"));
    EXPECT_EQ(server.calls(), calls);
}

TEST(R7700Client, ClassIdAssignedWhileActiveIsIgnored)
{
    FakeServer server;
    TR7700Client client;
    ASSERT_TRUE(connectTo(client, server.classId(), false));
    // A class change while active is ignored; after deactivation it takes effect.
    client.setClassID(newClassId());
    EXPECT_EQ(client.ClassID(), server.classId());
    client.setActive(false);
    const QString other = newClassId();
    client.setClassID(other);
    EXPECT_EQ(client.ClassID(), other);
}

TEST(R7700Client, DefaultsAreTheWorkstationsOwn)
{
    TR7700Client client;
    // The default class is the workstation's constant, PLUGIN is the default template, and
    // auto-registration is on.
    EXPECT_EQ(client.ClassID(), QLatin1String(kR7700ServerClassId));
    EXPECT_EQ(client.Template(), QStringLiteral("PLUGIN"));
    EXPECT_EQ(client.Password(), QStringLiteral("640917"));
    EXPECT_TRUE(client.AutoReg());
    EXPECT_FALSE(client.Active());
}

TEST(R7700Client, MalformedClassIdLeavesTheClientInactive)
{
    TR7700Client client;
    client.setClassID(QStringLiteral("not a guid"));
    // An identifier that is not a GUID makes activation fail without throwing.
    client.setActive(true);
    EXPECT_FALSE(client.Active());
}

TEST(R7700Client, CloseServerIsActedOnAfterTheServersCallReturned)
{
    FakeServer server;
    TR7700Client client;
    ASSERT_TRUE(connectTo(client, server.classId(), false));

    std::string answerInHandler;
    bool handled = false;
    QObject::connect(&client, &TR7700PublicClient::OnCloseServer, [&] {
        // A handler that talks to the server: inside the server's own
        // (blocking) call this would dead-lock until the call timed out.
        answerInHandler = client.Request(kStatus);
        handled = true;
    });
    // The server's call has a three-second limit. Replied shows the handler did not make the
    // server wait, and the handler's request was answered with the done text.
    server.closeSinkBlocking(3000);
    ASSERT_TRUE(waitFor([&] { return handled; }, 10000));
    EXPECT_EQ(server.closeResult(), FakeServer::CloseResult::Replied);
    EXPECT_EQ(answerInHandler, kDone);
    // The handler's status request is the last one the fake recorded.
    EXPECT_EQ(server.requests().back(), kStatus);
}

TEST(R7700Client, ServerWithoutEventInterfaceLeavesTheClientInactive)
{
    FakeServer fake(false);
    // The fake and the simulator started with --no-events both refuse the event connection point,
    // and the client must stay inactive with each.
    SimProcess sim({QStringLiteral("--no-events")});
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    for (const QString &classId : {fake.classId(), sim.classId()}) {
        TR7700Client client;
        client.setClassID(classId);
        client.setActive(true);
        EXPECT_FALSE(client.Active()) << classId.toStdString();
    }
    // No request reached the fake, so the client gave up before registering.
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_TRUE(listedClients(sim.classId()).size() <= 1);
}

TEST(R7700Client, RenamesWhileTheNameIsTakenByALiveClient)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    std::vector<std::unique_ptr<TR7700Client>> clients;
    // Each new client with the same template takes the previous name with one more suffix while
    // the earlier clients stay connected.
    for (const char *expected : {"PLUGIN", "PLUGIN_0", "PLUGIN_0_1"}) {
        clients.push_back(std::make_unique<TR7700Client>());
        clients.back()->setClassID(sim.classId());
        clients.back()->setActive(true);
        ASSERT_TRUE(clients.back()->Active());
        EXPECT_EQ(clients.back()->ClientName().toStdString(), expected);
    }
    // A client that went away frees its name.
    clients.front().reset();
    // Once the server lists only two clients, the first client's name is free, and the next client
    // gets the plain template back.
    ASSERT_TRUE(waitFor([&] { return listedClients(sim.classId()).size() == 2; }));
    TR7700Client again;
    again.setClassID(sim.classId());
    again.setActive(true);
    EXPECT_EQ(again.ClientName(), QStringLiteral("PLUGIN"));
}

TEST(R7700Client, WrongRegistrationNumberIsRefusedAndTheClientStaysUnregistered)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    TR7700Client client;
    ASSERT_TRUE(connectTo(client, sim.classId(), false));
    // After asking for the challenge, the client registers with a number the simulator refuses,
    // and a status request afterwards still reports it unregistered.
    client.Request("<Команда><Название>Получить магическое число</Название><Данные/></Команда>");
    EXPECT_FALSE(client.Register(QStringLiteral("PLUGIN"), QStringLiteral("640917"), std::string(32, '0')));
    EXPECT_EQ(description(client.Request(kStatus)), "Клиент не зарегистрирован");
}

TEST(R7700Client, LoginsThatWouldBreakTheCommandRegisterAsTyped)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    // Each login holds quotes, angle brackets, an ampersand or text shaped like an element. It
    // must register exactly as typed and come back unchanged from the server's list after
    // unescaping.
    for (const QString &login : {QStringLiteral("a\"b"), QStringLiteral("x/><Клиент имя=\"y"), QStringLiteral("Иванов & Ко '<>'")}) {
        TR7700Client client;
        client.setClassID(sim.classId());
        client.setTemplate(login);
        client.setActive(true);
        ASSERT_TRUE(client.Active()) << login.toStdString();
        EXPECT_EQ(client.ClientName(), login);
        TSimpleXMLParser parser;
        ASSERT_TRUE(parser.Parse(control(sim.classId(), "ListClients").toString().toStdString()));
        ASSERT_TRUE(parser.Select("/Клиент"));
        EXPECT_EQ(UnescapeXML(parser.Attribute("имя")), login.toStdString());
    }
}

TEST(R7700Client, EventsArriveInOrderThroughTheClientsFilters)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    TR7700Client client;
    Recorder recorder;
    recorder.attach(client);
    ASSERT_TRUE(connectTo(client, sim.classId()));

    // Before any filter every kind passes.
    std::vector<std::string> sent;
    // Fifty progress events raised through the control interface must all arrive, in the order
    // they were raised.
    for (int i = 0; i < 50; ++i) {
        sent.push_back("<Прогрес выполнено=\"" + std::to_string(i) + "\"><Название>Тест</Название></Прогрес>");
        control(sim.classId(), "RaiseEvent", {QString::fromStdString(sent.back()), QString()});
    }
    ASSERT_TRUE(waitFor([&] { return recorder.events.size() == sent.size(); }));
    EXPECT_EQ(recorder.events, sent);

    // The configurator's message filter: states are not wanted, database notices are.
    client.Request("<Команда><Название>Установить фильтр сообщений для клиента</Название><Данные><События передача=\"да\">"
                   "<Состояния передача=\"нет\"><БД передача=\"да\"/></Состояния></События></Данные></Команда>");
    recorder.events.clear();
    control(sim.classId(), "RaiseEvent", {QStringLiteral("<Состояние><Название>Норма</Название></Состояние>"), QString()});
    // The second argument names a target client: the notice for PLUGIN is expected to arrive and
    // the one for SOMEONE is not.
    control(sim.classId(), "RaiseEvent", {QStringLiteral("<БД операция=\"загрузка завершена\"/>"), QStringLiteral("PLUGIN")});
    control(sim.classId(), "RaiseEvent", {QStringLiteral("<БД операция=\"добавление\"/>"), QStringLiteral("SOMEONE")});
    ASSERT_TRUE(waitFor([&] { return !recorder.events.empty(); }));
    // After the first event arrives, one more pass through pending events gives any wrongly passed
    // event a chance to show up before the comparison.
    QCoreApplication::processEvents();
    // Only the database notice addressed to this client passes. The state event and the notice for
    // another client are held back.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"<БД операция=\"загрузка завершена\"/>"});

    // SetFilter narrows the events by name, live and stored alike.
    client.SetFilter("<Фильтр><События><Событие>Сброс прибора</Событие></События><Состояния передача=\"нет\"/></Фильтр>");
    recorder.events.clear();
    control(sim.classId(), "RaiseEvent", {QStringLiteral("<Событие><Название>Программирование</Название></Событие>"), QString()});
    control(sim.classId(), "RaiseEvent", {QStringLiteral("<Событие><Название>Сброс прибора</Название></Событие>"), QString()});
    ASSERT_TRUE(waitFor([&] { return !recorder.events.empty(); }));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"<Событие><Название>Сброс прибора</Название></Событие>"});

    std::vector<std::string> stored;
    // Walks the stored events until an empty answer; SetFilter narrows these too.
    for (std::string e = client.FirstEvent(); !e.empty(); e = client.NextEvent())
        stored.push_back(e);
    ASSERT_EQ(stored.size(), 5u); // four from the fixture, one raised above
    EXPECT_NE(stored[0].find("<Название>Сброс прибора</Название>"), std::string::npos);
    // The first stored event carries a Прибор element that the raised one lacks, so it comes from
    // the fixture.
    EXPECT_NE(stored[0].find("<Прибор адрес=\"2\"/>"), std::string::npos);
    EXPECT_EQ(client.NextEvent(), "");
}

TEST(R7700Client, ServerClosingOrKilledIsNoticedAndTheLinkCanBeDropped)
{
    // Runs once with a graceful termination and once with a hard kill; either way the client must
    // notice the close exactly once.
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        SimProcess sim;
        ASSERT_TRUE(sim.started()) << sim.output().toStdString();
        TR7700Client client;
        Recorder recorder;
        recorder.attach(client);
        ASSERT_TRUE(connectTo(client, sim.classId()));

        ::kill(static_cast<pid_t>(sim.process().processId()), signal);
        ASSERT_TRUE(waitFor([&] { return recorder.closes > 0; }, 10000));
        sim.process().waitForFinished(5000);
        // With the server gone, a request throws rather than returning empty. Deactivating
        // afterwards must not throw.
        EXPECT_THROW(client.Request(kStatus), TR7700Error);
        client.setActive(false);
        EXPECT_FALSE(client.Active());
        // Delivers queued signals so that a second close notice would be counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.closes, 1);
    }
}

TEST(R7700Client, DroppedAnswerRaisesAnErrorAndADelayedOneArrives)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    TR7700Client client;
    ASSERT_TRUE(connectTo(client, sim.classId()));
    // A short limit makes the dropped answer fail quickly.
    client.setRequestTimeout(500);

    // The simulator drops answers to the status command, and the resulting error message must
    // start with "Request: ".
    control(sim.classId(), "DropAnswer", {QStringLiteral("Запрос статуса"), true});
    try {
        client.Request(kStatus);
        ADD_FAILURE() << "no error";
    } catch (const TR7700Error &e) {
        EXPECT_EQ(std::string(e.what()).rfind("Request: ", 0), 0u) << e.what();
    }
    control(sim.classId(), "DropAnswer", {QStringLiteral("Запрос статуса"), false});
    // A 200 ms delay under a 5000 ms limit must still deliver the answer.
    control(sim.classId(), "DelayAnswer", {QStringLiteral("Запрос статуса"), 200u});
    client.setRequestTimeout(5000);
    EXPECT_EQ(description(client.Request(kStatus)), "Команда выполнена");
}
