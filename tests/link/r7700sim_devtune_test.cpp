// The stand-in answering everything devtune sends: connection, device list
// and search, format descriptions, progressive reading, writing with its
// live programming event, cancelling, the silent and the failing device.
// Answers are fed through devtune's own model code, so a shape devtune
// cannot read fails here.

#include "common/link/UR7700Client.h"
#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/config_commands.h"
#include "device_catalog.h"
#include "devtune/core/device_description.h"
#include "device_service.h"
#include "devtune/core/devtune_commands.h"
#include "installation_fixture.h"
#include "link_test_support.h"
#include "qt_printers.h"
#include "r7700_server.h"
#include "error_of.h"
#include "wait_for.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <set>

using namespace sardon;

using namespace sardon::link;
using namespace sardon::linktest;
using namespace sardon::sim;
using sardon::testing::waitFor;

namespace {

// These names double as the Название of the matching answers and progress events, which is how
// Session::answer, ofKind and eventName pick events out of the recorded stream.
const std::string kRead = sardon::devtune::commands::kReadName;
const std::string kWrite = sardon::devtune::commands::kWriteName;
const std::string kDescribe = "Запрос параметров конфигурации прибора";
const std::string kSearch = "Запрос подключенных приборов";

// Wraps a command name and raw data in the command envelope; data is pasted in unescaped, so tests
// can send fragments devtune itself would never build, including malformed ones.
std::string command(const std::string &name, const std::string &data = {})
{
    return "<Команда><Название>" + name + "</Название><Данные>" + data + "</Данные></Команда>";
}

std::string attributeAt(const std::string &text, const std::string &path, const std::string &attribute)
{
    TSimpleXMLParser parser;
    if (!parser.Parse(text) || !parser.Select(path))
        return "<none>";
    return parser.Attribute(attribute);
}

// An empty path skips Select and returns the root's inner text, which is how one-word replies such
// as the database state "Загружена" are read.
std::string innerAt(const std::string &text, const std::string &path)
{
    TSimpleXMLParser parser;
    if (!parser.Parse(text) || (!path.empty() && !parser.Select(path)))
        return "<none>";
    return parser.InnerXML(false);
}

// "<unparsable>" lets a test assert that a reply was well-formed without caring which tag it has.
std::string tagOf(const std::string &text)
{
    TSimpleXMLParser parser;
    return parser.Parse(text) ? parser.TagName() : "<unparsable>";
}

// The name of an answer or progress event ("Название" child), empty for others.
std::string eventName(const std::string &text)
{
    TSimpleXMLParser parser;
    if (!parser.Parse(text) || !parser.Select("Название"))
        return {};
    return parser.InnerXML(false);
}

// The simulator with a connected operator recording every event it gets.
struct Session
{
    // A null fixture selects the demo installation instead of a named file; the default login is
    // one the connection test expects to get "Разрешено".
    explicit Session(const char *fixture = "devtune.xml", const char *login = "VADOZADIV", const char *password = "1234")
        : sim({}, fixture ? fixturePath(fixture) : demoFixture())
    {
        client.setTemplate(QString::fromUtf8(login));
        client.setPassword(QString::fromUtf8(password));
        // The handler is attached before connecting so every event, including any raised while
        // connecting, lands in events; the lambda captures this, so the events belong to this
        // Session object.
        QObject::connect(&client, &TR7700PublicClient::OnXmlEvents, [this](const std::string &e) { events.push_back(e); });
        // connectTo is not tried when the simulator process did not start, and connected then
        // stays false.
        connected = sim.started() && connectTo(client, sim.classId());
        // Only a connected client is sent devtune's message filter; every test asserts connected
        // before using the session.
        if (connected)
            client.Request(sardon::devtune::commands::kMessageFilter);
    }

    // Returns the synchronous reply only; results of long commands arrive later as events and are
    // collected with answer.
    std::string request(const std::string &text) { return client.Request(text); }

    // Waits for the "Ответ" of a command arriving after event index `from`.
    std::string answer(const std::string &name, std::size_t from = 0, int timeoutMs = 10000)
    {
        std::string found;
        // Each poll rescans from index from and stops at the first match, so the earliest matching
        // answer after from is returned; on timeout found stays empty, which callers check with
        // empty().
        waitFor([&] {
            for (std::size_t i = from; i < events.size(); ++i)
                if (tagOf(events[i]) == "Ответ" && eventName(events[i]) == name) {
                    found = events[i];
                    return true;
                }
            return false;
        }, timeoutMs);
        return found;
    }

    // An empty name matches every event with the tag, so ofKind("БД", "") returns all database
    // notices in arrival order.
    std::vector<std::string> ofKind(const std::string &tag, const std::string &name) const
    {
        std::vector<std::string> out;
        for (const auto &e : events)
            if (tagOf(e) == tag && (name.empty() || eventName(e) == name))
                out.push_back(e);
        return out;
    }

    std::string clientsTasks()
    {
        // Reads the заданий attribute of the Клиент element in the simulator's ListClients control
        // reply, the number of tasks it counts for the client.
        return attributeAt(control(sim.classId(), "ListClients").toString().toStdString(), "/Клиент", "заданий");
    }

    // sim is declared before client, so it is built first (the constructor needs its class ID) and
    // destroyed after the client.
    SimProcess sim;
    TR7700Client client;
    std::vector<std::string> events;
    bool connected = false;
};

// Lists the answer's devices exactly as devtune does.
std::vector<std::string> listedDevices(const std::string &answer)
{
    // Parsing goes through devtune's ParseDeviceList, so a list devtune cannot read comes out
    // empty or short and the comparison fails.
    TSimpleXMLParser parser;
    if (!parser.Parse(answer) || !parser.Select("/Приборы"))
        return {};
    // A Пульт child, as in the demo list, moves the device base one level down; otherwise devices
    // are read straight under Приборы.
    const std::string base = parser.Select("Пульт") ? "/Приборы/Пульт" : "/Приборы";
    std::vector<std::string> out;
    for (const auto &device : sardon::devtune::commands::ParseDeviceList(parser, base))
        out.push_back(std::to_string(device->Address) + " " + device->TypeName + " " + std::to_string(device->Version));
    return out;
}

// The devtune tree of one device with its description loaded from the
// simulator's answer.
struct DeviceTree
{
    sardon::devtune::TDevTree tree;
    // Stays null until load succeeds; the tests ASSERT on load before dereferencing it.
    sardon::devtune::TDevNode *node = nullptr;

    bool load(Session &s, int address, const std::string &type)
    {
        tree.AddDevice(std::make_unique<sardon::devtune::TDevice>(static_cast<std::uint8_t>(address), 105, type), 0);
        // The event count is taken before the request so that an earlier description answer cannot
        // be mistaken for this one.
        const std::size_t from = s.events.size();
        s.request(sardon::devtune::commands::DeviceParamsQuery(address));
        TSimpleXMLParser parser;
        // load returns false when the answer does not parse or devtune's LoadDescriptionAnswer
        // yields no node.
        if (!parser.Parse(s.answer(kDescribe, from)))
            return false;
        node = sardon::devtune::LoadDescriptionAnswer(tree, parser);
        return node != nullptr;
    }
};

// Returns the first direct child whose text matches, or null; grandchildren are not searched.
const sardon::devtune::TDevNode *childByText(const sardon::devtune::TDevNode &node, const std::string &text)
{
    for (const auto &child : node.Children())
        if (child->Text() == text)
            return child.get();
    return nullptr;
}

// Walks the texts one level at a time and returns null as soon as a step has no match; an empty
// path returns the device node itself.
const sardon::devtune::TDevNode *nodeAt(const sardon::devtune::TDevNode &device, const std::vector<std::string> &texts)
{
    const sardon::devtune::TDevNode *node = &device;
    for (const auto &text : texts)
        if (!(node = node ? childByText(*node, text) : nullptr))
            return nullptr;
    return node;
}

// "<no parameter>" covers both a missing path and a group node that carries no parameter.
std::string shown(const sardon::devtune::TDevNode &device, const std::vector<std::string> &texts)
{
    const sardon::devtune::TDevNode *node = nodeAt(device, texts);
    return node && node->Param() ? node->Param()->GetText() : "<no parameter>";
}

// Adds to *all and *known rather than resetting them, counting every parameter below node but not
// node itself; known counts those whose State is non-zero.
void countParams(const sardon::devtune::TDevNode &node, int *all, int *known)
{
    for (const auto &child : node.Children()) {
        if (const sardon::devtune::TParam *p = child->Param()) {
            ++*all;
            *known += p->State() != 0;
        }
        countParams(*child, all, known);
    }
}

} // namespace

TEST(R7700SimDevtune, ConnectionAnswersFollowTheFixture)
{
    // Each fixture and login pair fixes the database state, the rights answer and the device list.
    struct Case { const char *fixture; const char *login; const char *password; const char *rights; const char *loaded;
                  std::vector<std::string> devices; };
    // The five devices expected from both small fixtures, as listedDevices formats them.
    const std::vector<std::string> small{"1 R7700 250", "2 СК-4 105", "3 СК-4 105", "4 СК-4 105", "5 ПИ-485 100"};
    const std::vector<Case> cases{
        {"devtune.xml", "VADOZADIV", "1234", "Разрешено", "Не загружена", small},
        {"devtune-console.xml", "VADOZADIV", "1234", "Разрешено", "Загружена", small},
        {"devtune.xml", "Дежурный", "1111", "Запрещено", "Не загружена", small},
    };
    for (const Case &c : cases) {
        Session s(c.fixture, c.login, c.password);
        ASSERT_TRUE(s.connected) << c.fixture << " " << c.login;
        // The loaded state follows the fixture and the rights follow the login, so each case
        // varies only one of them.
        EXPECT_EQ(innerAt(s.request(sardon::devtune::commands::kDatabaseLoadedQuery), ""), c.loaded) << c.fixture;
        EXPECT_EQ(innerAt(s.request(sardon::devtune::commands::kRightsQuery), ""), c.rights) << c.login;
        const std::string list = s.request(sardon::devtune::commands::kDeviceListQuery);
        EXPECT_EQ(listedDevices(list), c.devices) << list;
    }

    // A null fixture connects to the demo installation, which is larger than the small ones and
    // groups its devices under a console.
    Session demo(nullptr);
    ASSERT_TRUE(demo.connected);
    const std::string list = demo.request(sardon::devtune::commands::kDeviceListQuery);
    EXPECT_EQ(attributeAt(list, "/Приборы/Пульт", "название"), "Пульт 1");
    const auto devices = listedDevices(list);
    ASSERT_GE(devices.size(), 9u);
    EXPECT_EQ(devices.front(), "1 R7700 250");
    std::set<std::string> types;
    for (const auto &d : devices)
        types.insert(d.substr(d.find(' ') + 1, d.rfind(' ') - d.find(' ') - 1));
    // The demo must offer at least five distinct device types.
    EXPECT_GE(types.size(), 5u);
}

TEST(R7700SimDevtune, DatabaseLoadingCompletesLaterAndFollowsNotices)
{
    Session s;
    ASSERT_TRUE(s.connected);
    // Right after connecting the database is not yet loaded; completion arrives later as a БД
    // notice.
    EXPECT_EQ(innerAt(s.request(sardon::devtune::commands::kDatabaseLoadedQuery), ""), "Не загружена");
    ASSERT_TRUE(waitFor([&] { return !s.ofKind("БД", "").empty(); }, 5000));
    EXPECT_EQ(s.ofKind("БД", "").front(), "<БД операция=\"загрузка завершена\"/>");
    EXPECT_EQ(innerAt(s.request(sardon::devtune::commands::kDatabaseLoadedQuery), ""), "Загружена");

    // The control call injects a БД notice with the given operation; its reply is checked as 1
    // here.
    EXPECT_EQ(control(s.sim.classId(), "DatabaseNotice", QVariantList{QStringLiteral("очистка_конфигурации")}).toUInt(), 1u);
    ASSERT_TRUE(waitFor([&] { return s.ofKind("БД", "").size() == 2; }));
    EXPECT_EQ(s.ofKind("БД", "").back(), "<БД операция=\"очистка_конфигурации\"/>");
    // A clearing notice flips the state back to not loaded, and the next completion notice flips
    // it to loaded again.
    EXPECT_EQ(innerAt(s.request(sardon::devtune::commands::kDatabaseLoadedQuery), ""), "Не загружена");
    control(s.sim.classId(), "DatabaseNotice", QVariantList{QStringLiteral("загрузка завершена")});
    ASSERT_TRUE(waitFor([&] { return s.ofKind("БД", "").size() >= 3; }));
    EXPECT_EQ(innerAt(s.request(sardon::devtune::commands::kDatabaseLoadedQuery), ""), "Загружена");
    // Text with a quote and tag characters must come back inside one escaped attribute, not as an
    // extra element in the notice.
    control(s.sim.classId(), "DatabaseNotice", QVariantList{QStringLiteral("\"/><Злое/>")});
    ASSERT_TRUE(waitFor([&] { return s.ofKind("БД", "").size() >= 4; }));
    EXPECT_EQ(attributeAt(s.ofKind("БД", "").back(), "/", "операция"), "&quot;&slash;&gt;&lt;Злое&slash;&gt;");
}

TEST(R7700SimDevtune, SearchReportsDevicesAsTheyAnswer)
{
    Session s;
    ASSERT_TRUE(s.connected);
    // The synchronous reply only acknowledges the command; devices found are reported through
    // progress events and a final answer.
    EXPECT_EQ(attributeAt(s.request(sardon::devtune::commands::kSearchDevices), "/", "описание"), "Команда выполнена");
    const std::string final = s.answer(kSearch);
    ASSERT_FALSE(final.empty());
    const auto progress = s.ofKind("Прогрес", kSearch);
    ASSERT_GE(progress.size(), 3u);

    int lastPercent = -1;
    std::size_t lastCount = 0;
    // Percentages must rise strictly and stay below 100, and each report's device list may only
    // grow, since reports are cumulative.
    for (const auto &p : progress) {
        const int percent = std::stoi(attributeAt(p, "/", "выполнено"));
        EXPECT_GT(percent, lastPercent) << p;
        EXPECT_LT(percent, 100);
        lastPercent = percent;
        TSimpleXMLParser parser;
        ASSERT_TRUE(parser.Parse(p));
        const auto found = sardon::devtune::commands::ParseDeviceList(parser, "/Результат");
        EXPECT_GE(found.size(), lastCount) << "each report lists every device found so far";
        lastCount = found.size();
    }
    // The answer comes after the last report; the silent device is never found.
    EXPECT_EQ(s.events.back(), final);
    TSimpleXMLParser parser;
    ASSERT_TRUE(parser.Parse(progress.back()));
    std::vector<int> addresses;
    for (const auto &d : sardon::devtune::commands::ParseDeviceList(parser, "/Результат"))
        addresses.push_back(d->Address);
    EXPECT_EQ(addresses, (std::vector<int>{1, 2, 4, 5}));
    // The whole-bus search answer carries address 0 in its Данные.
    EXPECT_EQ(attributeAt(final, "/Данные/Прибор", "адрес"), "0");
    EXPECT_EQ(attributeAt(final, "/Результат", "описание"), "Команда выполнена");

    // Type and version of one device.
    struct One { const char *address; const char *type; const char *error; };
    for (const One &one : {One{"5", "ПИ-485", ""}, One{"77", "<none>", "Прибор не отвечает"}}) {
        const std::size_t from = s.events.size();
        s.request(command(kSearch, std::string("<Прибор адрес=\"") + one.address + "\"/>"));
        const std::string a = s.answer(kSearch, from);
        EXPECT_EQ(attributeAt(a, "/Данные/Прибор", "адрес"), one.address);
        EXPECT_EQ(attributeAt(a, "/Результат/Прибор", "тип"), one.type) << a;
        // An empty error string means the case has no error to check.
        if (*one.error) {
            EXPECT_EQ(attributeAt(a, "/Ошибка", "описание"), one.error) << a;
        }
    }
}

TEST(R7700SimDevtune, CancelStopsTheRunningTask)
{
    Session s;
    ASSERT_TRUE(s.connected);
    s.request(sardon::devtune::commands::kSearchDevices);
    // Waiting for the first progress report makes sure the search is still running when the cancel
    // is sent.
    ASSERT_TRUE(waitFor([&] { return !s.ofKind("Прогрес", kSearch).empty(); }));
    // The simulator counts one task for this client while the search runs, and none after the
    // cancel.
    EXPECT_EQ(s.clientsTasks(), "1");
    const std::string sync = s.request(sardon::devtune::commands::kCancelTask);
    EXPECT_EQ(attributeAt(sync, "/", "описание"), "Команда выполнена");
    // The cancel is acknowledged synchronously and then answered by its own "Отмена задания"
    // event.
    const std::string cancelled = s.answer("Отмена задания");
    EXPECT_EQ(attributeAt(cancelled, "/Результат", "описание"), "Команда выполнена");
    EXPECT_EQ(s.clientsTasks(), "0");

    // Nothing of the search comes after the cancel: a later quick command's
    // answer arrives while the search would still have been reporting.
    const std::size_t before = s.ofKind("Прогрес", kSearch).size();
    const std::size_t from = s.events.size();
    for (int i = 0; i < 3; ++i) {
        // Each describe request is waited on in turn, giving the cancelled search time in which it
        // would otherwise have reported.
        s.request(sardon::devtune::commands::DeviceParamsQuery(2));
        ASSERT_FALSE(s.answer(kDescribe, s.events.size()).empty());
    }
    EXPECT_EQ(s.ofKind("Прогрес", kSearch).size(), before);
    // A zero timeout is used here to look for a search answer only among the events already
    // recorded since from.
    EXPECT_TRUE(s.answer(kSearch, from, 0).empty());
}

TEST(R7700SimDevtune, DescriptionAndProgressiveReadingFeedDevtunesModel)
{
    Session s;
    ASSERT_TRUE(s.connected);
    DeviceTree dev;
    ASSERT_TRUE(dev.load(s, 2, "СК-4"));
    // Loading the description marks the device's parameters as loaded, though none has a value
    // yet.
    ASSERT_TRUE(dev.node->Device()->ParamsLoaded);
    // Four numbered loops, each with its subgroup; the parameter of an
    // unknown type is not offered.
    for (int m = 1; m <= 4; ++m)
        EXPECT_NE(nodeAt(*dev.node, {"Шлейф " + std::to_string(m), "Реакция", "Реле"}), nullptr) << m;
    // "Лишний" is the parameter of unknown type, which must be absent from devtune's tree.
    EXPECT_EQ(nodeAt(*dev.node, {"Общие", "Лишний"}), nullptr);
    int all = 0, known = 0;
    countParams(*dev.node, &all, &known);
    // Five general parameters plus four per loop in four loops, 21 in all.
    EXPECT_EQ(all, 5 + 4 * 4);
    EXPECT_EQ(known, 0);

    // The whole device: values arrive in several reports, then the rest.
    const std::size_t from = s.events.size();
    // ReadCommand on the device node asks for every parameter; the request text is built by
    // devtune itself.
    s.request(*sardon::devtune::ReadCommand(*dev.node, 0));
    const std::string final = s.answer(kRead, from);
    ASSERT_FALSE(final.empty());
    const auto progress = s.ofKind("Прогрес", kRead);
    ASSERT_GE(progress.size(), 3u);
    int lastPercent = -1, applied = 0;
    // Each report is applied to devtune's tree as devtune would; Matched must equal the number of
    // parameters that just became known, so no report repeats an earlier value.
    for (const auto &p : progress) {
        TSimpleXMLParser parser;
        ASSERT_TRUE(parser.Parse(p));
        const int percent = std::stoi(parser.Attribute("выполнено"));
        EXPECT_GT(percent, lastPercent);
        lastPercent = percent;
        int before = 0, knownBefore = 0;
        countParams(*dev.node, &before, &knownBefore);
        const auto r = sardon::devtune::ApplyReadProgress(dev.tree, parser);
        EXPECT_EQ(r.DeviceNode, dev.node) << p;
        EXPECT_TRUE(r.Result.Errors.empty()) << p;
        int after = 0, knownAfter = 0;
        countParams(*dev.node, &after, &knownAfter);
        EXPECT_EQ(knownAfter - knownBefore, r.Result.Matched) << "each report lists new parameters only";
        applied += r.Result.Matched;
    }
    EXPECT_GT(applied, 0);
    TSimpleXMLParser parser;
    ASSERT_TRUE(parser.Parse(final));
    const auto r = sardon::devtune::ApplyReadAnswer(dev.tree, parser);
    EXPECT_TRUE(r.Result.Errors.empty());
    // Progress reports and the final answer together must cover each of the 21 parameters exactly
    // once.
    EXPECT_EQ(applied + r.Result.Matched, all);
    // countParams adds to the running totals: all becomes 21 + 21 = 42 and known 0 + 21 = 21, so
    // known == all / 2 holds only when every parameter is known.
    countParams(*dev.node, &all, &known);
    EXPECT_EQ(known, all / 2) << "every parameter known";

    struct Value { std::vector<std::string> path; const char *text; };
    // Values as devtune shows them after reading, covering text, yes/no flags, numbers, a key,
    // choices, scaled and negative numbers.
    for (const Value &v : {Value{{"Общие", "Название прибора"}, "Щит-1"}, Value{{"Общие", "Звук"}, "Да"},
                           Value{{"Общие", "Яркость"}, "128"}, Value{{"Общие", "Пароль"}, "12AB"},
                           Value{{"Шлейф 1", "Тип"}, "Выключен"}, Value{{"Шлейф 3", "Тип"}, "Тревожный"},
                           Value{{"Шлейф 2", "Порог"}, "2.5"}, Value{{"Шлейф 4", "Сдвиг"}, "-3"},
                           Value{{"Шлейф 4", "Реакция", "Реле"}, "0"}})
        EXPECT_EQ(shown(*dev.node, v.path), v.text) << v.path.back();

    // One parameter deep inside: one value, in the final answer.
    const std::size_t again = s.events.size();
    // Reading one nested parameter returns only its path from the loop down, with nothing from the
    // rest of the device.
    s.request(*sardon::devtune::ReadCommand(*nodeAt(*dev.node, {"Шлейф 2", "Реакция", "Реле"}), 0));
    const std::string one = s.answer(kRead, again);
    EXPECT_EQ(innerAt(one, "/Результат"),
              "<Шлейф номер=\"2\"><Реакция><Параметр название=\"Реле\" значение=\"0\"/></Реакция></Шлейф>");
}

TEST(R7700SimDevtune, WritingStoresTheValueAndRaisesTheProgrammingEvent)
{
    Session s;
    ASSERT_TRUE(s.connected);
    DeviceTree dev;
    ASSERT_TRUE(dev.load(s, 2, "СК-4"));

    // group and row locate the parameter in devtune's tree; change is the expected Источник text
    // of the live event and read is the value as the device stores it.
    struct Case { std::vector<std::string> group; const char *row; const char *value; const char *change; const char *read; };
    // Порог is written as 2.75 but stored and reported as 2.7, the truncation ScaledValues shows
    // for 3.75 in tenths; the name with / and > must round-trip unchanged.
    const std::vector<Case> cases{
        {{"Шлейф 3"}, "Тип", "Пожарный", "Шлейф 3.Тип=Пожарный", "Пожарный"},
        {{"Общие"}, "Звук", "Нет", "Общие.Звук=Нет", "Нет"},
        {{"Шлейф 2"}, "Порог", "2.75", "Шлейф 2.Порог=2.7", "2.7"},
        {{"Шлейф 4", "Реакция"}, "Реле", "7", "Шлейф 4.Реакция.Реле=7", "7"},
        {{"Общие"}, "Название прибора", "a/b>c", "Общие.Название прибора=a/b>c", "a/b>c"},
    };
    for (const Case &c : cases) {
        const sardon::devtune::TDevNode *group = nodeAt(*dev.node, c.group);
        ASSERT_NE(group, nullptr);
        // WriteValueCommand yields an empty optional when devtune cannot build the write; every
        // case here requires it to succeed.
        const auto text = sardon::devtune::WriteValueCommand(*group, c.row, c.value);
        ASSERT_TRUE(text);
        const std::size_t from = s.events.size();
        EXPECT_EQ(attributeAt(s.request(*text), "/", "описание"), "Команда выполнена");
        const std::string answer = s.answer(kWrite, from);
        EXPECT_EQ(attributeAt(answer, "/Результат", "описание"), "Команда выполнена") << answer;
        EXPECT_EQ(attributeAt(answer, "/Данные/Прибор", "адрес"), "2");
        // The live event comes before the answer.
        std::string live;
        // Only events after from are scanned, so the live event found belongs to this write.
        for (std::size_t i = from; i < s.events.size() && live.empty(); ++i)
            if (eventName(s.events[i]) == "Программирование")
                live = s.events[i];
        ASSERT_FALSE(live.empty()) << c.change;
        // The Источник text is group path, row and stored value, e.g. "Шлейф 2.Порог=2.7".
        EXPECT_EQ(innerAt(live, "/Источник"), c.change);
        EXPECT_EQ(attributeAt(live, "/Данные/Прибор", "адрес"), "2");
        EXPECT_FALSE(innerAt(live, "/Дата").empty());

        // Read back as the device stores it.
        auto path = c.group;
        path.push_back(c.row);
        const sardon::devtune::TDevNode *param = nodeAt(*dev.node, path);
        ASSERT_NE(param, nullptr);
        const std::size_t back = s.events.size();
        // Reading the single parameter back must match exactly one value and show the stored form,
        // not the written one.
        s.request(*sardon::devtune::ReadCommand(*param, 0));
        TSimpleXMLParser parser;
        ASSERT_TRUE(parser.Parse(s.answer(kRead, back)));
        EXPECT_EQ(sardon::devtune::ApplyReadAnswer(dev.tree, parser).Result.Matched, 1) << c.change;
        EXPECT_EQ(shown(*dev.node, path), c.read);
    }

    // Other operators' journals: the change is stored with the events.
    TR7700Client other;
    // A second operator with another login must find the programming events stored in its own
    // journal.
    other.setTemplate(QStringLiteral("Дежурный"));
    other.setPassword(QStringLiteral("1111"));
    ASSERT_TRUE(connectTo(other, s.sim.classId()));
    other.SetFilter("<Фильтр><События><Событие>Программирование</Событие></События></Фильтр>");
    int stored = 0;
    // FirstEvent and NextEvent walk the filtered journal until an empty string; one programming
    // event per write gives five.
    for (std::string e = other.FirstEvent(); !e.empty(); e = other.NextEvent())
        stored += eventName(e) == "Программирование";
    EXPECT_EQ(stored, static_cast<int>(cases.size()));
}

TEST(R7700SimDevtune, RefusedWritesAnswerWithAnErrorAndStoreNothing)
{
    Session s;
    ASSERT_TRUE(s.connected);
    // Fragments are built by hand because devtune would refuse to build most of these writes.
    struct Case { const char *what; int address; std::string fragment; const char *error; };
    const std::vector<Case> cases{
        {"byte too large", 2, "<Шлейф номер=\"1\" ><Реакция><Параметр название=\"Реле\" значение=\"300\"/></Реакция></Шлейф>", "Недопустимое значение"},
        {"not in the set", 2, "<Шлейф номер=\"1\" ><Параметр название=\"Тип\" значение=\"Охранный\"/></Шлейф>", "Недопустимое значение"},
        {"range out of bounds", 2, "<Шлейф номер=\"1\" ><Параметр название=\"Порог\" значение=\"31\"/></Шлейф>", "Недопустимое значение"},
        {"text too long", 2, "<Общие><Параметр название=\"Название_прибора\" значение=\"123456789\"/></Общие>", "Недопустимое значение"},
        {"key in small letters", 2, "<Общие><Параметр название=\"Пароль\" значение=\"12ab\"/></Общие>", "Недопустимое значение"},
        {"bit neither", 2, "<Общие><Параметр название=\"Звук\" значение=\"2\"/></Общие>", "Недопустимое значение"},
        {"no such number", 2, "<Шлейф номер=\"5\" ><Параметр название=\"Тип\" значение=\"Пожарный\"/></Шлейф>", "Нет такого параметра"},
        {"no such parameter", 2, "<Общие><Параметр название=\"Нет\" значение=\"1\"/></Общие>", "Нет такого параметра"},
        {"nothing to write", 2, "", "Нет такого параметра"},
        {"failing device", 4, "<Общие><Параметр название=\"Звук\" значение=\"0\"/></Общие>", "Нет связи с прибором"},
        {"unknown device", 99, "<Общие><Параметр название=\"Звук\" значение=\"0\"/></Общие>", "Прибор не отвечает"},
    };
    for (const Case &c : cases) {
        const std::size_t from = s.events.size();
        s.request(command(kWrite, "<Прибор адрес=\"" + std::to_string(c.address) + "\">" + c.fragment + "</Прибор>"));
        const std::string answer = s.answer(kWrite, from);
        // rfind(error, 0) == 0 is a prefix test, so the description may add detail after the
        // expected reason.
        EXPECT_EQ(attributeAt(answer, "/Ошибка", "описание").rfind(c.error, 0), 0u) << c.what << ": " << answer;
        EXPECT_EQ(attributeAt(answer, "/Результат", "описание"), "<none>") << c.what;
    }
    // No refused write may raise a programming event.
    EXPECT_TRUE(s.ofKind("Событие", "Программирование").empty());

    // The failing device reads with an error too, which devtune applies as nothing.
    DeviceTree dev;
    // The failing device still answers its description; only reading and writing it fail.
    ASSERT_TRUE(dev.load(s, 4, "СК-4"));
    const std::size_t from = s.events.size();
    s.request(*sardon::devtune::ReadCommand(*dev.node, 0));
    const std::string answer = s.answer(kRead, from);
    EXPECT_EQ(attributeAt(answer, "/Ошибка", "описание"), "Нет связи с прибором");
    TSimpleXMLParser parser;
    ASSERT_TRUE(parser.Parse(answer));
    // An error answer is applied by devtune as zero matched parameters.
    EXPECT_EQ(sardon::devtune::ApplyReadAnswer(dev.tree, parser).Result.Matched, 0);
}

TEST(R7700SimDevtune, SilentDeviceKeepsTheWaitUntilCancelled)
{
    Session s;
    ASSERT_TRUE(s.connected);
    // Each request to the silent address is still acknowledged synchronously; only the
    // asynchronous answers never come.
    for (const std::string &text : {sardon::devtune::commands::DeviceParamsQuery(3), command(kRead, "<Прибор адрес=\"3\"></Прибор>"),
                                    command(kSearch, "<Прибор адрес=\"3\"/>")})
        EXPECT_EQ(attributeAt(s.request(text), "/", "описание"), "Команда выполнена");
    // A device that answers, asked afterwards, answers; the silent one never.
    s.request(sardon::devtune::commands::DeviceParamsQuery(2));
    // With no from index this finds the first description answer of the session, which must be
    // device 2's because device 3 never answers.
    const std::string answered = s.answer(kDescribe);
    EXPECT_EQ(attributeAt(answered, "/Данные/Прибор", "адрес"), "2");
    for (const auto &e : s.events)
        EXPECT_NE(attributeAt(e, "/Данные/Прибор", "адрес"), "3") << e;
    // The pending tasks for address 3 hold until the cancel, which must still get its own answer.
    s.request(sardon::devtune::commands::kCancelTask);
    EXPECT_FALSE(s.answer("Отмена задания").empty());
}

TEST(R7700SimDevtune, MalformedAndHostileDeviceCommandsAreAnswered)
{
    Session s;
    ASSERT_TRUE(s.connected);
    std::string deep;
    // 20000 nested loop elements, and below 20000 repeated parameters, which must still be
    // answered.
    for (int i = 0; i < 20000; ++i)
        deep += "<Шлейф номер=\"1\">";
    for (int i = 0; i < 20000; ++i)
        deep += "</Шлейф>";
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "<Параметр название=\"Звук\"/>";
    struct Case { const char *what; std::string name; std::string data; const char *error; };
    // A null error means the command must succeed; the others must fail with the given reason.
    const std::vector<Case> cases{
        {"no device", kDescribe, "", "Неверный формат команды"},
        {"address not a number", kRead, "<Прибор адрес=\"два\"/>", "Неверный формат команды"},
        {"address too large", kWrite, "<Прибор адрес=\"100000000000000000000\"/>", "Неверный формат команды"},
        {"search without device", kSearch, "<Прибор/>", "Неверный формат команды"},
        {"deep nesting", kRead, "<Прибор адрес=\"2\">" + deep + "</Прибор>", nullptr},
        {"many parameters", kRead, "<Прибор адрес=\"2\"><Общие>" + many + "</Общие></Прибор>", nullptr},
        {"quotes in names", kWrite, "<Прибор адрес=\"2\"><Общие><Параметр название=\"&quot;/&gt;\" значение=\"&lt;\"/></Общие></Прибор>", "Нет такого параметра"},
    };
    for (const Case &c : cases) {
        const std::size_t from = s.events.size();
        const std::string sync = s.request("<Команда><Название>" + c.name + "</Название><Данные>" + c.data + "</Данные></Команда>");
        // Even for hostile input the synchronous reply must be well-formed XML.
        EXPECT_NE(tagOf(sync), "<unparsable>") << c.what;
        const std::string answer = s.answer(c.name, from);
        ASSERT_FALSE(answer.empty()) << c.what;
        if (c.error) {
            EXPECT_EQ(attributeAt(answer, "/Ошибка", "описание"), c.error) << c.what;
        } else {
            EXPECT_EQ(attributeAt(answer, "/Результат", "описание"), "Команда выполнена") << c.what;
        }
    }
    // Tasks beyond the limit are refused, not queued without end.
    std::string refused;
    for (std::size_t i = 0; i <= DeviceService::kMaxTasksPerClient && refused.empty(); ++i) {
        const std::string sync = s.request(sardon::devtune::commands::kSearchDevices);
        if (attributeAt(sync, "/", "описание") != "Команда выполнена")
            refused = sync;
    }
    EXPECT_EQ(attributeAt(refused, "/", "описание"), "Сервер занят");
    s.request(sardon::devtune::commands::kCancelTask);
    // The simulator process must still be running after all of the above.
    EXPECT_EQ(s.sim.process().state(), QProcess::Running);
}

TEST(R7700SimDevtune, DemoDescriptionsLoadInDevtune)
{
    // Loads the demo installation directly, without a running simulator, to check every
    // description against devtune.
    const auto fixture = InstallationFixture::load(demoFixture());
    const DeviceCatalog &catalog = fixture.devices;
    ASSERT_GE(catalog.devices.size(), 9u);
    std::size_t largest = 0;
    for (const auto &device : catalog.devices) {
        const DeviceModel *model = catalog.modelOf(device);
        ASSERT_NE(model, nullptr) << device.type;
        largest = std::max(largest, model->paramCount);
        sardon::devtune::TDevTree tree;
        tree.AddDevice(std::make_unique<sardon::devtune::TDevice>(static_cast<std::uint8_t>(device.address), 100, device.type), 0);
        TSimpleXMLParser answer;
        // Wraps the model's description in the answer the simulator would send, via
        // R7700Server::answer, and feeds it to devtune's loader.
        ASSERT_TRUE(answer.Parse("<Ответ><Название>" + kDescribe + "</Название><Данные><Прибор адрес=\""
                                 + std::to_string(device.address) + "\"/></Данные>"
                                 + R7700Server::answer("Команда выполнена", model->description) + "</Ответ>"));
        const sardon::devtune::TDevNode *node = sardon::devtune::LoadDescriptionAnswer(tree, answer);
        ASSERT_NE(node, nullptr) << device.type;
        int all = 0, known = 0;
        countParams(*node, &all, &known);
        // devtune must show exactly as many parameters as the model counts.
        EXPECT_EQ(static_cast<std::size_t>(all), model->paramCount) << device.type << ": every parameter the device has, devtune shows";
    }
    // At least one model has 300 or more parameters, so a large description is exercised.
    EXPECT_GE(largest, 300u);
    const FixtureDevice *silent = nullptr, *failing = nullptr;
    // The demo must include a silent and a failing device for the tests above.
    for (const auto &device : catalog.devices) {
        if (device.silent)
            silent = &device;
        if (!device.error.empty())
            failing = &device;
    }
    EXPECT_NE(silent, nullptr);
    EXPECT_NE(failing, nullptr);
}

TEST(R7700SimDevtune, ScaledValues)
{
    struct Case { const char *text; long long divisor; std::optional<long long> raw; const char *shown; };
    // 3.75 in tenths truncates to 37 and shows "3.7"; -0.05 truncates to 0 and shows "0"; 2.3 in
    // hundredths is 230 and shows without trailing zeros; empty text, letters, two dots, an
    // exponent, a leading space, overflow or a lone sign or dot give nullopt.
    const std::vector<Case> cases{
        {"2.5", 10, 25, "2.5"}, {"12", 10, 120, "12"}, {"3.75", 10, 37, "3.7"}, {"-3", 1, -3, "-3"},
        {"0.75", 100, 75, "0.75"}, {"2.3", 100, 230, "2.3"}, {"-0.05", 10, 0, "0"}, {"1", 3, 3, "1"},
        {"", 10, std::nullopt, ""}, {"abc", 10, std::nullopt, ""}, {"1.2.3", 10, std::nullopt, ""},
        {"1e3", 10, std::nullopt, ""}, {" 1", 10, std::nullopt, ""}, {"1234567890123456789", 1, std::nullopt, ""},
        {"-", 1, std::nullopt, ""}, {".", 1, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParseScaled(c.text, c.divisor), c.raw) << c.text;
        // ScaledText is checked only where parsing succeeded.
        if (c.raw) {
            EXPECT_EQ(ScaledText(*c.raw, c.divisor), c.shown) << c.text;
        }
    }
    // A fraction that does not end is cut at 15 digits; LLONG_MIN prints without overflow, and a
    // zero divisor prints the raw number.
    EXPECT_EQ(ScaledText(1, 3), "0.333333333333333");
    EXPECT_EQ(ScaledText(LLONG_MIN, 1), std::to_string(LLONG_MIN));
    EXPECT_EQ(ScaledText(5, 0), "5");
}

TEST(R7700SimDevtune, BadDeviceSectionsAreRefusedWithAReason)
{
    // Builds an installation text from the given devices and descriptions.
    const auto fixture = [](const std::string &devices, const std::string &descriptions = {}) {
        return "<Установка>" + devices + "<Описания>" + descriptions + "</Описания></Установка>";
    };
    // X has one byte A and three copies of group Г with one bit B each, so 1 + 3 = 4 parameters.
    const std::string model = "<Описание тип=\"X\"><Параметр название=\"A\" тип=\"байт\"/><Г количество=\"3\"><Параметр название=\"B\" тип=\"бит\"/></Г></Описание>";
    std::string deep;
    // 100 nested groups, which must be refused for their nesting.
    for (int i = 0; i < 100; ++i)
        deep += "<Г>";
    for (int i = 0; i < 100; ++i)
        deep += "</Г>";
    struct Case { const char *what; std::string text; const char *says; };
    // says is a word the error message must contain, so each refusal names its cause.
    const std::vector<Case> cases{
        {"address not a number", fixture("<Приборы><Прибор адрес=\"x\"/></Приборы>"), "адрес"},
        {"address zero", fixture("<Приборы><Прибор адрес=\"0\"/></Приборы>"), "адрес"},
        {"address twice", fixture("<Приборы><Прибор адрес=\"1\"/><Прибор адрес=\"1\"/></Приборы>"), "повторяется"},
        {"timing not a number", "<Установка><Сервер поиск=\"скоро\"/></Установка>", "поиск"},
        {"timing too long", "<Установка><Сервер чтение=\"99999999\"/></Установка>", "чтение"},
        {"count not a number", fixture("", "<Описание тип=\"X\"><Г количество=\"много\"/></Описание>"), "количество"},
        {"count multiplied out", fixture("", "<Описание тип=\"X\"><Г количество=\"1000\"><Г количество=\"1000\"><Параметр название=\"A\" тип=\"бит\"/></Г></Г></Описание>"), "слишком много"},
        {"nesting", fixture("", "<Описание тип=\"X\">" + deep + "</Описание>"), "вложенность"},
        {"description without type", fixture("", "<Описание/>"), "без типа"},
        {"values of an unknown parameter", fixture("<Приборы><Прибор адрес=\"1\" тип=\"X\"><Значения><Параметр название=\"Z\" значение=\"1\"/></Значения></Прибор></Приборы>", model), "Z"},
        {"value that does not fit", fixture("<Приборы><Прибор адрес=\"1\" тип=\"X\"><Значения><Параметр название=\"A\" значение=\"256\"/></Значения></Прибор></Приборы>", model), "A"},
        {"values of an unknown group", fixture("<Приборы><Прибор адрес=\"1\" тип=\"X\"><Значения><Г номер=\"4\"/></Значения></Прибор></Приборы>", model), "Г"},
        {"values without a description", fixture("<Приборы><Прибор адрес=\"1\" тип=\"Y\"><Значения/></Прибор></Приборы>", model), "без описания"},
    };
    for (const Case &c : cases) {
        // errorOf runs fromText and captures the error it reports; every case must produce a
        // non-empty one.
        const QString error = errorOf([&] { InstallationFixture::fromText(c.text); });
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.what << ": " << error.toStdString();
    }

    // A valid installation: A is 7, and B of group 2 is given as "Да".
    const auto good = InstallationFixture::fromText(
        fixture("<Приборы><Прибор адрес=\"1\" тип=\"X\"><Значения><Параметр название=\"A\" значение=\"7\"/><Г номер=\"2\"><Параметр название=\"B\" значение=\"Да\"/></Г></Значения></Прибор></Приборы>", model));
    const ConfigNode &values = good.devices.devices.at(0).values;
    EXPECT_EQ(values.findParam("A")->value, "7");
    // The bit given as "Да" is stored as "1", and group 3, given no values, holds "0".
    EXPECT_EQ(values.findChild("Г", 2)->findParam("B")->value, "1");
    EXPECT_EQ(values.findChild("Г", 3)->findParam("B")->value, "0");
    EXPECT_EQ(good.devices.models.at("X").paramCount, 4u);
}
