// The stand-in server: its answers, fixture, filters, registration number,
// control interface and command line, and D-Bus activation.

#include "common/link/UR7700Client.h"
#include "installation_fixture.h"
#include "link_test_support.h"
#include "message_filter.h"
#include "qt_printers.h"
#include "r7700_server.h"
#include "common/link/registration_number.h"
#include "common/core/registry.h"
#include "error_of.h"
#include "wait_for.h"

#include "common/link/UIR7700Interfaces.h"
#include "common/xml/USimpleXMLParser.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon;

using namespace sardon::link;
using namespace sardon::linktest;
using namespace sardon::sim;
using sardon::testing::waitFor;

namespace {

// Tests the server model behind R7700 clients: the registration number and the settings it reads,
// the registration dialogue and rights, the answers to malformed requests, how raised events are
// stored, fixture loading and message filters. Most tests drive an R7700Server in process through
// request(). Helpers build command envelopes and read back either the answer's описание attribute
// (this function) or the root's inner XML, returning <unparsable> when the answer does not parse.
// registerIn runs the whole challenge-and-number exchange. Tests of bus behaviour, shutdown, the
// command line and D-Bus activation run the r7700sim program as a separate process and talk to it
// through TR7700Client.
std::string description(const std::string &answer)
{
    TSimpleXMLParser parser;
    return parser.Parse(answer) ? parser.Attribute("описание") : "<unparsable>";
}

// Returns the root's inner XML. Challenges and single-value answers such as Разрешено or Загружена
// are read this way.
std::string innerOf(const std::string &answer)
{
    TSimpleXMLParser parser;
    return parser.Parse(answer) ? parser.InnerXML(false) : "<unparsable>";
}

// The name and data are inserted as they are, with no escaping. A test can therefore put markup
// into the name on purpose, as BadRequestsGetAClearAnswer does.
std::string command(const std::string &name, const std::string &data = {})
{
    return "<Команда><Название>" + name + "</Название><Данные>" + data + "</Данные></Команда>";
}

// Name, password and number go into attribute values unescaped, so they must not contain quotes or
// ampersands.
std::string registration(const std::string &name, const std::string &password, const std::string &number)
{
    return command("Регистрация клиента", "<Клиент имя=\"" + name + "\"><Пароль код=\"" + password
                                              + "\"><Регистрация номер=\"" + number + "\"/></Пароль></Клиент>");
}

// Registers a client of an unattached server through its request interface.
std::string registerIn(R7700Server &server, const QString &client, const std::string &name, const std::string &password)
{
    // Both requests use the same client id, because the number has to answer the challenge that
    // this client received.
    std::string commandName;
    const std::string challenge = innerOf(server.request(client, QString::fromStdString(command("Получить магическое число")), &commandName));
    // Only the описание text is returned: Команда выполнена on success, or the reason for refusal.
    return description(server.request(client, QString::fromStdString(registration(name, password, registrationNumber(challenge))), &commandName));
}

// If loading fails, the current test is marked failed and an empty fixture is returned, so the
// error does not propagate out of the test body.
InstallationFixture demo()
{
    try {
        return InstallationFixture::load(demoFixture());
    } catch (const sardon::Error &e) {
        ADD_FAILURE() << e.what();
        return {};
    }
}

} // namespace

TEST(R7700Sim, RegistrationNumberIsTheKeyedHashOfTheChallenge)
{
    // RFC 4231-style check of the construction: HMAC-SHA-256, 128 bits, upper case.
    EXPECT_EQ(registrationNumber("The quick brown fox jumps over the lazy dog", "key"),
              "F7BC83F430538424B13298E6AA6FB143");
    // With one argument, the key comes from the settings, which without an override equals
    // kDefaultRegistrationKey. The result is always 32 upper-case hex digits.
    const std::string number = registrationNumber("0123456789ABCDEF");
    EXPECT_EQ(number.size(), 32u);
    EXPECT_EQ(number.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(number, registrationNumber("0123456789ABCDEF", kDefaultRegistrationKey));
    // Changing the case of a single letter in the challenge changes the number, so the challenge
    // is hashed exactly as given.
    EXPECT_NE(number, registrationNumber("0123456789ABCDEf"));
}

TEST(R7700Sim, KeyAndPasswordCodeComeFromTheSettings)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("SARDON_REGISTRY");
    // SARDON_REGISTRY points at a file in an empty temporary folder. The first read below
    // therefore sees defaults, and the writes do not touch the usual registry.
    qputenv("SARDON_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
    EXPECT_EQ(defaultPasswordCode(), QStringLiteral("640917"));
    {
        sardon::Registry registry;
        auto key = registry.openKey(QLatin1String(kLinkSettingsKey), true);
        key.writeString(QLatin1String(kRegistrationKeyValue), QStringLiteral("another key"));
        key.writeString(QLatin1String(kPasswordCodeValue), QStringLiteral("111222"));
    }
    EXPECT_EQ(registrationKey(), QByteArray("another key"));
    EXPECT_EQ(defaultPasswordCode(), QStringLiteral("111222"));
    EXPECT_EQ(registrationNumber("abc"), registrationNumber("abc", "another key"));
    // The earlier value is restored so later tests use the usual registry again.
    qputenv("SARDON_REGISTRY", saved);
}

TEST(R7700Sim, RegistrationDialogue)
{
    R7700Server server(demo(), {});
    const QString a = QStringLiteral(":1.10"), b = QStringLiteral(":1.11"), c = QStringLiteral(":1.12");
    std::string name;
    // This number was sent before any challenge was issued, so it is refused even though its
    // format is plausible.
    EXPECT_EQ(description(server.request(a, QString::fromStdString(registration("PLUGIN", "640917", std::string(32, 'A'))), &name)),
              "Неверный регистрационный номер") << "no challenge given yet";
    EXPECT_EQ(registerIn(server, a, "PLUGIN", "640917"), "Команда выполнена");
    // A client may register under its own name again.
    EXPECT_EQ(registerIn(server, a, "PLUGIN", "640917"), "Команда выполнена") << "its own name again";
    // A second client asking for a name that is already taken is told to repeat registration. It
    // is then accepted under PLUGIN_0.
    EXPECT_EQ(registerIn(server, b, "PLUGIN", "640917"), "Требуется повторить регистрацию");
    EXPECT_EQ(registerIn(server, b, "PLUGIN_0", "640917"), "Команда выполнена");
    // A wrong password is refused for a known login, and an empty name is refused outright.
    EXPECT_EQ(registerIn(server, c, "VADOZADIV", "0000"), "Неверный пароль");
    EXPECT_EQ(registerIn(server, c, "", "640917"), "Неверное имя клиента");

    struct Rights { const char *login; const char *password; const char *answer; };
    // Each case uses a fresh server, so the login is free. Only VADOZADIV with 1234 is allowed
    // programming. The same login with the client password code, another operator, or a plain
    // numbered client name is refused.
    for (const Rights &r : {Rights{"VADOZADIV", "1234", "Разрешено"}, Rights{"VADOZADIV", "640917", "Запрещено"},
                            Rights{"Дежурный", "1111", "Запрещено"}, Rights{"PLUGIN_1", "640917", "Запрещено"}}) {
        R7700Server fresh(demo(), {});
        ASSERT_EQ(registerIn(fresh, a, r.login, r.password), "Команда выполнена") << r.login;
        const std::string status = command("Запрос статуса", "<Право действие=\"программирование\" ><Объект название=\"\" /></Право>");
        EXPECT_EQ(innerOf(fresh.request(a, QString::fromStdString(status), &name)), r.answer) << r.login << " " << r.password;
    }
    // The demo fixture has its database loaded, so the load-completion query answers Загружена.
    EXPECT_EQ(innerOf(server.request(a, QString::fromStdString(command("Получить информацию о завершении загрузки БД")), &name)),
              "Загружена");
}

TEST(R7700Sim, BadRequestsGetAClearAnswer)
{
    R7700Server server(demo(), {});
    const QString registered = QStringLiteral(":1.1"), stranger = QStringLiteral(":1.2");
    ASSERT_EQ(registerIn(server, registered, "PLUGIN", "640917"), "Команда выполнена");

    struct Case { const char *what; QString client; QString text; const char *answer; };
    // Malformed text, an unclosed command, a missing name, a root other than Команда and nesting
    // 200000 elements deep all give the request format error. Length is checked against
    // kMaxRequestChars, and a text one character over is refused. An unregistered client can still
    // reach registration, whose missing data gives the command format error.
    const std::vector<Case> cases{
        {"empty", registered, QString(), "Неверный формат запроса"},
        {"not XML", registered, QStringLiteral("garbage<<"), "Неверный формат запроса"},
        {"unclosed", registered, QStringLiteral("<Команда><Название>Запрос статуса</Название>"), "Неверный формат запроса"},
        {"no name", registered, QStringLiteral("<Команда><Данные/></Команда>"), "Неверный формат запроса"},
        {"other envelope", registered, QStringLiteral("<Приборы />"), "Неверный формат запроса"},
        {"unknown command", registered, QString::fromStdString(command("Полёт на Луну")), "Неизвестная команда"},
        {"not registered", stranger, QString::fromStdString(command("Запрос статуса")), "Клиент не зарегистрирован"},
        {"huge", registered, QString(R7700Server::kMaxRequestChars + 1, QLatin1Char('x')), "Слишком длинный запрос"},
        {"deep", registered, QStringLiteral("<a>").repeated(200000), "Неверный формат запроса"},
        {"registration without data", stranger, QString::fromStdString(command("Регистрация клиента")), "Неверный формат команды"},
    };
    for (const Case &c : cases) {
        std::string name;
        EXPECT_EQ(description(server.request(c.client, c.text, &name)), c.answer) << c.what;
    }
    std::string name;
    // Markup injected through the name breaks the envelope. The answer is then the bare format
    // error, with no name echoed back.
    EXPECT_EQ(server.request(registered, QString::fromStdString(command("Полёт </Название>")), &name),
              "<Результат описание=\"Неверный формат запроса\"/>");
    // An unknown but well-formed name is echoed back inside the answer, with its &amp; kept
    // escaped.
    EXPECT_EQ(server.request(registered, QString::fromStdString(command("Полёт &amp; посадка")), &name),
              "<Результат описание=\"Неизвестная команда\"><Название>Полёт &amp; посадка</Название></Результат>");
}

// The store keeps a raised text by the kind its parse gives, however the
// text opens; a malformed one is of no kind.
TEST(R7700Sim, RaisedEventsAreStoredByTheirParsedKind)
{
    struct Case { const char *text; bool stored; };
    const std::vector<Case> cases{
        {"<Событие><Название>Пожар</Название></Событие>", true},
        {"<Состояние номер=\"1\"/>", true},
        {"<Событие\t/>", true},
        {"<Событие>", false},
        {"<СобытиеX/>", false},
        {"<Прогрес><Событие/></Прогрес>", false},
        {"<Ответ/>", false},
        {"Событие", false},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh server, so each text is counted on its own.
        R7700Server server(demo(), {});
        const QString client = QStringLiteral(":1.1");
        ASSERT_EQ(registerIn(server, client, "PLUGIN", "640917"), "Команда выполнена");
        // Walks firstEvent and nextEvent until the empty string, which marks the end of the store.
        const auto storedCount = [&] {
            int n = 0;
            for (std::string e = server.firstEvent(client); !e.empty(); e = server.nextEvent(client))
                ++n;
            return n;
        };
        // Counting before and after the raise keeps the check independent of the events the demo
        // fixture already stores.
        const int before = storedCount();
        server.raiseEvent(c.text);
        EXPECT_EQ(storedCount() - before, c.stored ? 1 : 0) << c.text;
    }

    R7700Server server(demo(), {});
    // БД messages drive the database flag: a clear operation unloads it, and load completion sets
    // it again.
    server.raiseEvent("<БД операция=\"очистка_конфигурации\"/>");
    EXPECT_FALSE(server.databaseLoaded());
    server.raiseEvent("<БД операция=\"загрузка завершена\"/>");
    EXPECT_TRUE(server.databaseLoaded());
}

TEST(R7700Sim, BadRequestsOverTheBusLeaveOtherClientsServed)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    TR7700Client good;
    ASSERT_TRUE(connectTo(good, sim.classId()));
    TR7700PublicClient bad; // never registers
    bad.setClassID(sim.classId());
    bad.setActive(true);
    ASSERT_TRUE(bad.Active());

    // 3 << 20 is 3145728 characters of '<', which is over the size limit, so the request is
    // refused as too long rather than as malformed.
    EXPECT_EQ(description(bad.Request(std::string(3 << 20, '<'))), "Слишком длинный запрос");
    EXPECT_EQ(description(bad.Request("<Команда>")), "Неверный формат запроса");
    EXPECT_EQ(description(bad.Request(command("Запрос статуса"))), "Клиент не зарегистрирован");
    // An unregistered client cannot set a filter, because the call throws TR7700Error. Its event
    // read also comes back empty.
    EXPECT_THROW(bad.SetFilter("<Фильтр/>"), TR7700Error);
    EXPECT_EQ(bad.FirstEvent(), "");
    // The registered client is still served and the process is still running, so the bad requests
    // did not end the server.
    EXPECT_EQ(description(good.Request(command("Запрос статуса"))), "Команда выполнена");
    EXPECT_EQ(sim.process().state(), QProcess::Running);
}

TEST(R7700Sim, FixtureLoading)
{
    const InstallationFixture fixture = demo();
    EXPECT_EQ(fixture.name, "Демонстрационный объект");
    EXPECT_TRUE(fixture.databaseLoaded);
    ASSERT_EQ(fixture.operators.size(), 2u);
    EXPECT_EQ(fixture.operators[0].login, "VADOZADIV");
    EXPECT_EQ(fixture.operators[0].rights, std::vector<std::string>{"программирование"});
    // The demo fixture holds 11 stored events. Entry 1 is compared in full, so it must match the
    // file's text exactly.
    ASSERT_EQ(fixture.storedEvents.size(), 11u);
    EXPECT_EQ(fixture.storedEvents[1], "<Событие><Дата>12.03.2024</Дата><Время>09:20:41</Время><Название>Сброс прибора</Название>"
                                       "<Данные><Прибор адрес=\"2\"/></Данные></Событие>");

    // A fixture with only a Сервер element marked не загружена loads with the database flag off
    // and no operators.
    const auto small = InstallationFixture::fromText("<Установка><Сервер база=\"не загружена\"/></Установка>");
    EXPECT_FALSE(small.databaseLoaded);
    EXPECT_TRUE(small.operators.empty());

    // Empty text, another root element, an unclosed root, plain text and an event whose body is a
    // bare slash all fail to load with an error.
    for (const char *bad : {"", "<Другое/>", "<Установка>", "text", "<Установка><События><Событие>/</Событие></События></Установка>"})
        EXPECT_FALSE(errorOf([&] { InstallationFixture::fromText(bad); }).isEmpty()) << bad;
    EXPECT_EQ(errorOf([] { InstallationFixture::fromText("<Другое/>"); }),
              QStringLiteral("Файл установки: корневой элемент должен быть \"Установка\""));
    // The error for a missing file names the path.
    const QString missing = errorOf([] { InstallationFixture::load(QStringLiteral("/nonexistent/installation.xml")); });
    EXPECT_TRUE(missing.contains(QStringLiteral("/nonexistent/installation.xml"))) << missing.toStdString();
}

TEST(R7700Sim, MessageFilters)
{
    // Message kinds as a chain of nested elements, each switched on or off by передача. With this
    // filter, Ответ, Прогрес, БД and Событие pass, while Состояние, Позиция, unknown roots and
    // non-XML text do not.
    const std::string devtuneKinds =
        "<Данные><События передача=\"да\"><Состояния передача=\"нет\"><БД передача=\"да\"><Настройки передача=\"нет\">"
        "<Ключ передача=\"да\"><Позиция передача=\"нет\"><Выбор передача=\"нет\"><Команда передача=\"да\"><Клиенты передача=\"нет\" >"
        "<Неизвестные передача=\"нет\"/></Клиенты></Команда></Выбор></Позиция></Ключ></Настройки></БД></Состояния></События></Данные>";
    // An event passes only when its Название is in the list, so an event with no name fails.
    // States are switched off, and other kinds such as БД pass.
    const std::string journal = "<Фильтр><События><Событие>Программирование</Событие><Событие>Сброс прибора</Событие>"
                                "<Состояния передача=\"нет\"/></События></Фильтр>";
    struct Case { std::string filter; std::string message; bool passes; };
    const std::vector<Case> cases{
        {devtuneKinds, "<Ответ><Название>Сброс прибора</Название></Ответ>", true},
        {devtuneKinds, "<Прогрес выполнено=\"5\"/>", true},
        {devtuneKinds, "<БД операция=\"очистка_событий\"/>", true},
        {devtuneKinds, "<Событие><Название>Пожар</Название></Событие>", true},
        {devtuneKinds, "<Состояние/>", false},
        {devtuneKinds, "<Позиция/>", false},
        {devtuneKinds, "<Нечто/>", false},
        {devtuneKinds, "not xml", false},
        {journal, "<Событие><Название>Программирование</Название></Событие>", true},
        {journal, "<Событие><Название>Пожар</Название></Событие>", false},
        {journal, "<Событие/>", false},
        {journal, "<Состояние><Название>Программирование</Название></Состояние>", false},
        {journal, "<БД/>", true},
        {"<Фильтр/>", "<Состояние/>", true},
    };
    for (const Case &c : cases) {
        TSimpleXMLParser parser;
        ASSERT_TRUE(parser.Parse(c.filter));
        EXPECT_EQ(MessageFilter::fromElement(parser).passes(MessageInfo::of(c.message)), c.passes)
            << c.filter << "\n" << c.message;
    }
    // A default-constructed filter passes everything, even an unknown root.
    EXPECT_TRUE(MessageFilter().passes(MessageInfo::of("<Нечто/>")));
}

TEST(R7700Sim, CloseServerReachesEveryClientBeforeTheServerExits)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    // Three clients attach to one process, and each OnCloseServer adds to the shared count.
    std::vector<std::unique_ptr<TR7700Client>> clients(3);
    int closes = 0;
    for (auto &client : clients) {
        client = std::make_unique<TR7700Client>();
        client->setClassID(sim.classId());
        QObject::connect(client.get(), &TR7700PublicClient::OnCloseServer, [&] { ++closes; });
        client->setActive(true);
        ASSERT_TRUE(client->Active());
    }
    // The server must signal every client before it exits. The count therefore reaches 3, and the
    // process then ends with code 0.
    control(sim.classId(), "CloseServer");
    EXPECT_TRUE(waitFor([&] { return closes == 3; }));
    EXPECT_TRUE(waitFor([&] { return sim.process().state() == QProcess::NotRunning; }));
    EXPECT_EQ(sim.process().exitCode(), 0);
    // Deactivating after the server has gone still leaves each client inactive.
    for (auto &client : clients) {
        client->setActive(false);
        EXPECT_FALSE(client->Active());
    }
}

TEST(R7700Sim, CommandLine)
{
    struct Case { QStringList args; int exitCode; const char *says; };
    // Each case gives an exit code and a text expected in the merged output. --help exits 0 and
    // mentions --fixture. An unreadable fixture, a class id that is not a GUID, and a verbosity
    // that is not a number or is out of range all exit 2 with a message naming the problem.
    const std::vector<Case> cases{
        {{QStringLiteral("--help")}, 0, "--fixture"},
        {{QStringLiteral("--fixture"), QStringLiteral("/nonexistent.xml")}, 2, "/nonexistent.xml"},
        {{QStringLiteral("--class-id"), QStringLiteral("nonsense")}, 2, "GUID"},
        {{QStringLiteral("--verbosity"), QStringLiteral("loud")}, 2, "verbosity"},
        {{QStringLiteral("-v"), QStringLiteral("99")}, 2, "verbosity"},
        {{QStringLiteral("-v"), QStringLiteral("-1")}, 2, "verbosity"},
        {{QStringLiteral("--fixture"), QStringLiteral("/dev/zero")}, 2, "/dev/zero"},
    };
    for (const Case &c : cases) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(SARDON_BINARY_DIR "/bin/r7700sim"), c.args);
        // The wait is capped at 10000 ms, so a run that never ends fails this case instead of
        // blocking the test.
        ASSERT_TRUE(process.waitForFinished(10000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(process.readAll().contains(c.says)) << c.args.join(' ').toStdString();
    }
}

TEST(R7700Activation, ConnectingStartsTheServerWhenNotRunningAndAttachesWhenItIs)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QString name = busNameForClassId(QLatin1String(kR7700ServerClassId));
    // The test runs only when the session bus can start the service name derived from the class
    // id.
    if (!bus->activatableServiceNames().value().contains(name))
        GTEST_SKIP() << "the bus does not know the build's service folder (run under dbus/session.conf)";
    // A server already holding the name is closed first, so the first client's connect has to
    // start a new one.
    if (bus->isServiceRegistered(name).value()) {
        control(QLatin1String(kR7700ServerClassId), "CloseServer");
        ASSERT_TRUE(waitFor([&] { return !bus->isServiceRegistered(name).value(); }));
    }

    TR7700Client first;
    first.setActive(true);
    ASSERT_TRUE(first.Active());
    const QString owner = bus->serviceOwner(name).value();
    const uint pid = bus->servicePid(name).value();
    // The executable of the started process, read through /proc, must be the build's r7700sim.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(),
              QFileInfo(QStringLiteral(SARDON_BINARY_DIR "/bin/r7700sim")).canonicalFilePath());

    // The second client attaches to the same owner. Because PLUGIN is taken by the first client,
    // it is registered as PLUGIN_0.
    TR7700Client second;
    second.setActive(true);
    ASSERT_TRUE(second.Active());
    EXPECT_EQ(bus->serviceOwner(name).value(), owner);
    EXPECT_EQ(second.ClientName(), QStringLiteral("PLUGIN_0"));

    int closes = 0;
    for (TR7700Client *c : {&first, &second})
        QObject::connect(c, &TR7700PublicClient::OnCloseServer, [&] { ++closes; });
    // CloseServer reaches both clients, and the bus name is released afterwards.
    control(QLatin1String(kR7700ServerClassId), "CloseServer");
    EXPECT_TRUE(waitFor([&] { return closes == 2; }));
    EXPECT_TRUE(waitFor([&] { return !bus->isServiceRegistered(name).value(); }));
}
