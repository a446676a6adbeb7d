// devtune's session with keys, device commands and the change journal,
// against the stand-in server's core (its key service answers from the
// installation the test gives it): loading keys under one wait, adding,
// editing, reading a key code at a reader, deleting, the journal of all of
// it, and the three device commands.

#include "devtune/core/device_keys.h"
#include "devtune/session/devtune_session.h"
#include "common/link/UR7700Client.h"
#include "wait_for.h"
#include "workstation_stub.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace sardon::devtune;

using sardon::devtune::testing::StubOptions;
using sardon::devtune::testing::WorkstationStub;
using sardon::testing::waitFor;

namespace {

const std::string kKeyDevices = "<Прибор адрес=\"5\" тип=\"КДА-2\" версия=\"1.20\"/>"
                                "<Прибор адрес=\"6\" тип=\"R7700-ТД\" версия=\"1.00\"/>";

const std::string kFormat =
    "<Тип тип=\"текст\" название=\"Имя\" максимум=\"20\"/>"
    "<Формат номера=\"1-5,7\"><Параметр название=\"Код_ключа\" тип=\"Код_ключа\" значение=\"0000\"/>"
    "<Параметр название=\"Владелец\" тип=\"Имя\" значение=\"\"/>"
    "<Параметр название=\"Антипассбэк\" тип=\"бит\" значение=\"0\"/></Формат>";

std::string storedEvent(const std::string &name, int address, const std::string &source = {})
{
    return "<Событие><Дата>01.02.2025</Дата><Время>10:00:00</Время><Название>" + name + "</Название>"
           + (source.empty() ? std::string() : "<Источник>" + source + "</Источник>") + "<Данные><Прибор адрес=\""
           + std::to_string(address) + "\"/></Данные></Событие>";
}

StubOptions keyInstallation()
{
    StubOptions options;
    options.extraDevices = kKeyDevices;
    options.fixtureSections =
        "<События>" + storedEvent("Сброс прибора", 5)                       // nothing programmed before: dropped
        + storedEvent("Программирование", 5, "Ключ 1.Владелец=Иванов")
        + storedEvent("Сброс прибора", 5)                                    // kept
        + storedEvent("Сброс прибора", 5)                                    // second in a row: dropped
        + storedEvent("Программирование", 1, "Общие.Звук=Да")
        + "</События><Приборы>" + kKeyDevices + "</Приборы><Ключи>"
        + "<ФорматКлюча тип=\"КДА-2\">" + kFormat + "</ФорматКлюча>"
        + "<ФорматКлюча тип=\"R7700-ТД\">" + kFormat + "</ФорматКлюча>"
        + "<Прибор адрес=\"5\">"
          "<Ключ номер=\"1\"><Параметр название=\"Код_ключа\" значение=\"0A01\"/>"
          "<Параметр название=\"Владелец\" значение=\"Иванов\"/><Параметр название=\"Антипассбэк\" значение=\"1\"/></Ключ>"
          "<Ключ номер=\"3\"><Параметр название=\"Код_ключа\" значение=\"0A03\"/>"
          "<Параметр название=\"Владелец\" значение=\"Петров\"/><Параметр название=\"Антипассбэк\" значение=\"0\"/></Ключ>"
          "</Прибор><Хозорганы><Пароль номер=\"7\" код=\"0B07\"/></Хозорганы></Ключи>";
    return options;
}

std::string accessEvent(const std::string &name, int address, int reader, const std::string &holder = {})
{
    return "<Событие><Дата>01.02.2025</Дата><Время>10:00:00</Время><Название>" + name + "</Название><Данные>"
           "<Прибор адрес=\"" + std::to_string(address) + "\"/>"
           + (reader ? "<Считыватель номер=\"" + std::to_string(reader) + "\"/>" : std::string()) + holder
           + "</Данные></Событие>";
}

std::string holder(const std::string &code, int number = 0, const char *type = "глобальный")
{
    return "<Хозорган номер=\"" + std::to_string(number) + "\" код=\"" + code + "\" тип=\"" + type + "\"/>";
}

QStringList childTexts(const TDevNode &node)
{
    QStringList texts;
    for (const auto &child : node.Children())
        texts << QString::fromStdString(child->Text());
    return texts;
}

std::vector<std::string> journalChanges(const TProgJournal &journal)
{
    std::vector<std::string> out;
    for (const TProgEventRecord *r = journal.First(); r; r = r->Next)
        out.push_back(r->IsReset() ? "reset " + std::to_string(r->Address) : r->Change);
    return out;
}

class DevtuneKeysTest : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("SARDON_NO_KEYRING", "1"); }

    std::unique_ptr<TDevtuneSession> connected(const WorkstationStub &stub)
    {
        auto s = std::make_unique<TDevtuneSession>();
        s->client()->setClassID(stub.classId());
        s->routeLinkEvents();
        QObject::connect(s.get(), &TDevtuneSession::failed,
                         [this](const QString &, const QString &m) { failures << m; });
        s->connectAs(sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword);
        return s;
    }

    // Reads a key code while the stub raises `events` once the wait is up.
    static std::optional<QString> readCode(TDevtuneSession &s, WorkstationStub &stub, std::vector<std::string> events)
    {
        auto *once = new QObject(&s);
        QObject::connect(&s, &TDevtuneSession::waitStarted, once, [&stub, events, once] {
            for (const std::string &e : events)
                stub.raise(e);
            once->deleteLater();
        });
        return s.readKeyCode();
    }

    QStringList failures;
};

} // namespace

TEST_F(DevtuneKeysTest, KeysFromLoadToDeletionAllInTheJournal)
{
    WorkstationStub stub(keyInstallation());
    auto s = connected(stub);
    ASSERT_TRUE(s->connected());
    // Stored events: the reset rule kept one of the three resets.
    EXPECT_EQ(journalChanges(s->journal()),
              (std::vector<std::string>{"Ключ 1.Владелец=Иванов", "reset 5", "Общие.Звук=Да"}));

    QSignalSpy waits(s.get(), &TDevtuneSession::waitStarted);
    ASSERT_TRUE(s->loadKeys(5));
    EXPECT_EQ(waits.count(), 1);
    EXPECT_EQ(waits.at(0).at(0).toString(), "Считать ключи из прибора");
    TDevNode *device = s->keys().FindDevice(5);
    ASSERT_TRUE(device);
    EXPECT_EQ(childTexts(*device), (QStringList{"Ключ 1", "Ключ 3"}));
    EXPECT_EQ(device->Device()->KeyCapacity, 6);
    EXPECT_EQ(device->Item(0)->Item(2)->Param()->GetText(), "Да");

    // The workstation picks number 2; its journal event puts it between 1 and 3.
    QSignalSpy changed(s.get(), &TDevtuneSession::keysChanged);
    s->addKey(5);
    ASSERT_TRUE(waitFor([&] { return device->Count() == 3; }));
    EXPECT_EQ(childTexts(*device), (QStringList{"Ключ 1", "Ключ 2", "Ключ 3"}));
    const TDevNode *two = device->Item(1);
    EXPECT_EQ(childTexts(*two), (QStringList{"Код ключа", "Владелец", "Антипассбэк"}));

    // Edited by the operator: the value comes back through the journal.
    EXPECT_TRUE(s->writeKeyValue(two->Key(), "Владелец", "Сидоров"));
    ASSERT_TRUE(waitFor([&] { return two->Item(1)->Param()->GetText() == "Сидоров"; }));

    // A code that is not hexadecimal is refused before anything goes out;
    // one typed in small letters goes out in capitals and comes back so.
    const std::size_t sentBefore = stub.requests().size();
    QString refusal;
    EXPECT_FALSE(s->writeKeyValue(two->Key(), "Код_ключа", "abcxyz", &refusal));
    EXPECT_TRUE(refusal.contains("abcxyz") && refusal.contains("шестнадцатеричн")) << refusal.toStdString();
    EXPECT_EQ(stub.requests().size(), sentBefore);
    EXPECT_TRUE(s->writeKeyValue(two->Key(), "Код_ключа", "0a0b", &refusal));
    ASSERT_TRUE(waitFor([&] { return two->Item(0)->Param()->GetText() == "0A0B"; }));

    // A code read at the reader (address 1, any reader by default)...
    s->setReader(5, 0);
    EXPECT_EQ(readCode(*s, stub, {accessEvent("Доступ предоставлен", 5, 1, holder("0C0D"))}), QString("0C0D"));
    EXPECT_FALSE(s->readingKey());
    // ... goes in with the edit the operator accepts.
    EXPECT_TRUE(s->writeKeyValue(two->Key(), "Код_ключа", "0C0D"));
    ASSERT_TRUE(waitFor([&] { return two->Item(0)->Param()->GetText() == "0C0D"; }));

    // The default changes the local value at once.
    s->writeKeyDefault(two->Key(), 1);
    EXPECT_EQ(two->Item(1)->Param()->GetText(), "");

    s->deleteAllKeys(5);
    ASSERT_TRUE(waitFor([&] { return device->Count() == 0; }));
    EXPECT_TRUE(device->Device()->KeysLoaded);
    ASSERT_TRUE(waitFor([&] { return s->journal().Count() == 9; }));
    const std::vector<std::string> changes = journalChanges(s->journal());
    EXPECT_EQ(std::vector<std::string>(changes.begin() + 3, changes.end()),
              (std::vector<std::string>{"Добавлен ключ 2", "Ключ 2.Владелец=Сидоров", "Ключ 2.Код ключа=0A0B",
                                        "Ключ 2.Код ключа=0C0D",
                                        "Ключ 2.Владелец=", "Удаление всех ключей из прибора"}));
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(DevtuneKeysTest, ReaderSettings)
{
    WorkstationStub stub(keyInstallation());
    auto s = connected(stub);
    // The first event is taken or passed over; the second is always taken.
    struct Case { const char *name; int setting; int address; int reader; bool taken; };
    const Case cases[] = {
        {"any takes 1", 0, 5, 1, true},      {"any takes 2", 0, 5, 2, true},
        {"1 ignores 2", 1, 5, 2, false},     {"1 takes none", 1, 5, 0, true},
        {"2 ignores 1", 2, 5, 1, false},     {"2 takes 2", 2, 5, 2, true},
        {"other device", 0, 6, 1, false},
    };
    for (const Case &c : cases) {
        s->setReader(5, c.setting);
        const auto code = readCode(*s, stub, {accessEvent("Доступ предоставлен", c.address, c.reader, holder("0AAA")),
                                              accessEvent("Доступ предоставлен", 5, 0, holder("0BBB"))});
        EXPECT_EQ(code, QString(c.taken ? "0AAA" : "0BBB")) << c.name;
        // A round trip: an event this case left over arrives (and is passed
        // over) before the next case waits.
        s->queryTypeVersion(5);
    }
}

TEST_F(DevtuneKeysTest, CodesTheDeviceKeepsAndWhatTheReaderIsTold)
{
    WorkstationStub stub(keyInstallation());
    auto s = connected(stub);
    s->setReader(5, 0);
    // A global key holder's code is the console's; a local one's the device's.
    EXPECT_EQ(readCode(*s, stub, {accessEvent("Идентификация хозоргана", 5, 1, holder("", 7))}), QString("0B07"));
    EXPECT_EQ(readCode(*s, stub, {accessEvent("Доступ отклонен", 5, 2, holder("", 3, "локальный"))}), QString("0A03"));
    EXPECT_EQ(stub.count("Сообщение Доступ предоставлен"), 1);
    // Missing parts are passed over, the wait stays open for the next key.
    EXPECT_EQ(readCode(*s, stub, {"<Событие><Название>Доступ запрещен</Название></Событие>",
                                  accessEvent("Доступ запрещен", 5, 0, holder("0DDD"))}),
              QString("0DDD"));
    // The console keypad gets its message.
    s->setReader(6, 0);
    EXPECT_EQ(readCode(*s, stub, {accessEvent("Доступ предоставлен", 6, 0, holder("0E0E"))}), QString("0E0E"));
    EXPECT_EQ(stub.count("Вывод текстового сообщения на индикатор R7700-ТД"), 1);
    // Giving up returns nothing and clears the flag.
    auto *once = new QObject(s.get());
    QObject::connect(s.get(), &TDevtuneSession::waitStarted, once, [&s, once] {
        QTimer::singleShot(0, s.get(), [&s] { s->cancelWait(); });
        once->deleteLater();
    });
    EXPECT_EQ(s->readKeyCode(), std::nullopt);
    EXPECT_FALSE(s->readingKey());
}

TEST_F(DevtuneKeysTest, DeviceCommands)
{
    WorkstationStub stub(keyInstallation());
    auto s = connected(stub);
    QSignalSpy changed(s.get(), &TDevtuneSession::deviceChanged);
    s->queryTypeVersion(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(s->devices().FindDevice(1)->Text(), "Адрес : 1 Тип: СК-10");
    EXPECT_EQ(s->devices().FindDevice(1)->Device()->Version, 210);
    EXPECT_EQ(s->keys().FindDevice(1)->Text(), "Адрес : 1 Тип: СК-10");

    // The newest record of device 5 is a reset: another is dropped; after
    // programming it goes in. (The workstation's journal event comes before
    // the answer that ends the wait.)
    const std::size_t before = s->journal().Count();
    s->resetDevice(5);
    EXPECT_EQ(s->journal().Count(), before);
    stub.raise(storedEvent("Программирование", 5, "Ключ 1.Владелец=Орлов"));
    s->resetDevice(5);
    EXPECT_EQ(s->journal().Count(), before + 2);
    EXPECT_TRUE(s->journal().Last()->IsReset());

    s->changeAddress(5, 9);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(s->devices().FindDevice(5), nullptr);
    EXPECT_EQ(s->devices().FindDevice(9)->Text(), "Адрес : 9 Тип: КДА-2");
    EXPECT_EQ(s->keys().FindDevice(9)->Text(), "Адрес : 9 Тип: КДА-2");
    // Later commands use the new address: the device's keys moved with it.
    ASSERT_TRUE(s->loadKeys(9));
    EXPECT_EQ(childTexts(*s->keys().FindDevice(9)), (QStringList{"Ключ 1", "Ключ 3"}));

    // Clearing the events empties the journal.
    stub.raise("<БД операция=\"очистка_событий\"/>");
    ASSERT_TRUE(waitFor([&] { return s->journal().Count() == 0; }));
}
