// The change journal: the reset rule, the filters and their change column,
// rows by a moving cursor, and the three device commands' answers.

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/device_commands.h"
#include "devtune/core/prog_journal.h"

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::devtune;

namespace {

// Every record gets the same date and time. The address is narrowed to the byte the record holds.
TProgEventRecord record(int address, const std::string &change, const std::string &name = "Программирование")
{
    TProgEventRecord r;
    r.Date = "01.02.2025";
    r.Time = "10:00:00";
    r.Name = name;
    r.Change = change;
    r.Address = static_cast<std::uint8_t>(address);
    return r;
}

TProgEventRecord reset(int address) { return record(address, {}, "Сброс прибора"); }

// Assumes Row(r) is not null for each r below RowCount.
std::vector<std::string> column(TJournalView &view, int col)
{
    std::vector<std::string> out;
    for (int r = 0; r < view.RowCount(); ++r)
        out.push_back(view.CellText(*view.Row(r), col));
    return out;
}

} // namespace

TEST(Journal, ResetRule)
{
    TProgJournal journal;
    // A reset is recorded only when the newest record of its address is programming. Those
    // accepted here are programming 4, programming 7, reset 4 and reset 7, so Count is 4.
    EXPECT_EQ(journal.Record(reset(4)), nullptr);                      // nothing programmed before
    EXPECT_NE(journal.Record(record(4, "Общие.Звук=Да")), nullptr);
    EXPECT_NE(journal.Record(record(7, "Выходы.Выход 1.Режим=Мигание")), nullptr);
    EXPECT_NE(journal.Record(reset(4)), nullptr);                      // newest of 4 is programming
    EXPECT_EQ(journal.Record(reset(4)), nullptr);                      // second in a row
    EXPECT_NE(journal.Record(reset(7)), nullptr);
    EXPECT_EQ(journal.Count(), 4u);
    journal.Clear();
    EXPECT_EQ(journal.Count(), 0u);
    EXPECT_EQ(journal.First(), nullptr);
    EXPECT_EQ(journal.Record(reset(7)), nullptr);                      // the cleared records are gone
}

TEST(Journal, ReadsEvents)
{
    TSimpleXMLParser xml;
    ASSERT_TRUE(xml.Parse("<Событие><Дата>12.03.2024</Дата><Время>09:15:02</Время><Название>Программирование</Название>"
                          "<Источник>Шлейфы.Шлейф 1.Тип=Пожарный &amp; дымовой</Источник><Данные><Прибор адрес=\"2\"/>"
                          "</Данные></Событие>"));
    const auto r = ReadProgEvent(xml);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Date, "12.03.2024");
    EXPECT_EQ(r->Time, "09:15:02");
    // Decoded, as the tree's node texts are.
    EXPECT_EQ(r->Change, "Шлейфы.Шлейф 1.Тип=Пожарный & дымовой");
    EXPECT_EQ(r->Address, 2);
    // Missing parts read as empty or 0; an address a byte cannot hold as 0;
    // no name, no record.
    for (const char *text : {"<Событие><Название>Сброс прибора</Название><Источник>x</Источник></Событие>",
                             "<Событие><Название>Программирование</Название><Данные><Прибор адрес=\"300\"/></Данные></Событие>",
                             "<Событие><Название>Программирование</Название><Данные><Прибор адрес=\"x\"/></Данные></Событие>"}) {
        ASSERT_TRUE(xml.Parse(text));
        const auto partial = ReadProgEvent(xml);
        ASSERT_TRUE(partial) << text;
        EXPECT_EQ(partial->Address, 0) << text;
        EXPECT_EQ(partial->Change, "") << text;
    }
    ASSERT_TRUE(xml.Parse("<Событие><Дата>1</Дата></Событие>"));
    EXPECT_FALSE(ReadProgEvent(xml));
}

TEST(Journal, FiltersAndChangeColumn)
{
    TProgJournal journal;
    // Tests whether a path filter matches whole names only: "Шлейф 1" must not match "Шлейф 10".
    journal.Record(record(2, "Шлейфы.Шлейф 1.Тип=Пожарный"));
    journal.Record(record(2, "Шлейфы.Шлейф 10.Тип=Охранный"));
    journal.Record(record(2, "Шлейфы.Шлейф 1=7"));
    // Accepted, because the newest record of device 2 is programming.
    journal.Record(reset(2));
    journal.Record(record(5, "Добавлен ключ 12"));
    journal.Record(record(5, "Удаление всех ключей из прибора (3)"));
    journal.Record(record(2, "Общие.Звук=Да"));

    TJournalView view(journal);
    struct Case { const char *name; int address; const char *path; std::vector<std::string> changes; };
    // Column 2 shows a change with the filter path and its following separator cut off.
    // "Шлейфы.Шлейф 1=7" under "Шлейфы.Шлейф 1" leaves "7". A reset row shows its event name, and
    // the delete-all text loses its " (3)" count. Only the "root" and "device" cases show the
    // reset row.
    const Case cases[] = {
        {"root", 0, "", {"Шлейфы.Шлейф 1.Тип=Пожарный", "Шлейфы.Шлейф 10.Тип=Охранный", "Шлейфы.Шлейф 1=7",
                         "Сброс прибора", "Добавлен ключ 12", "Удаление всех ключей из прибора", "Общие.Звук=Да"}},
        {"device", 2, "", {"Шлейфы.Шлейф 1.Тип=Пожарный", "Шлейфы.Шлейф 10.Тип=Охранный", "Шлейфы.Шлейф 1=7",
                           "Сброс прибора", "Общие.Звук=Да"}},
        {"numbered group", 2, "Шлейфы.Шлейф 1", {"Тип=Пожарный", "7"}},
        {"group", 2, "Шлейфы", {"Шлейф 1.Тип=Пожарный", "Шлейф 10.Тип=Охранный", "Шлейф 1=7"}},
        {"keys", 5, "", {"Добавлен ключ 12", "Удаление всех ключей из прибора"}},
        {"nothing", 9, "", {}},
    };
    for (const Case &c : cases) {
        view.SetFilter(c.address, c.path);
        EXPECT_EQ(column(view, 2), c.changes) << c.name;
    }
    view.SetFilter(0, {});
    // Column 3 is the device address, and column 0 the date.
    EXPECT_EQ(column(view, 3), (std::vector<std::string>{"2", "2", "2", "2", "5", "5", "2"}));
    EXPECT_EQ(view.CellText(*view.Row(0), 0), "01.02.2025");
    EXPECT_EQ(view.Row(-1), nullptr);
    EXPECT_EQ(view.Row(7), nullptr);
}

TEST(Journal, AppendedRowsAndClearing)
{
    TProgJournal journal;
    TJournalView device(journal), group(journal);
    device.SetFilter(2, {});
    group.SetFilter(2, "Общие");
    EXPECT_EQ(device.Row(0), nullptr);
    // Appended says whether the new record passes the view's filter, and adds it as a row when it
    // does.
    EXPECT_TRUE(device.Appended(*journal.Record(record(2, "Общие.Звук=Да"))));
    EXPECT_TRUE(group.Appended(*journal.Last()));
    EXPECT_TRUE(device.Appended(*journal.Record(record(2, "Шлейфы.Шлейф 1.Тип=Охранный"))));
    // The loop change is outside the "Общие" group, so the group view refuses it.
    EXPECT_FALSE(group.Appended(*journal.Last()));
    EXPECT_EQ(device.RowCount(), 2);
    EXPECT_EQ(group.RowCount(), 1);
    EXPECT_EQ(device.CellText(*device.Row(1), 2), "Шлейфы.Шлейф 1.Тип=Охранный");

    journal.Clear();
    device.Reset();
    EXPECT_EQ(device.RowCount(), 0);
    // A view not reset after the clearing shows nothing rather than freed records.
    EXPECT_EQ(group.Row(0), nullptr);
    EXPECT_FALSE(group.Appended(*journal.Record(record(2, "Общие.Звук=Нет"))));
}

// Steps counts cursor moves. Odd indices belong to device 3, so row r holds record 2r+1; for
// example row 2000 is record 4001.
TEST(Journal, NeighbouringRowsCostOneStepEach)
{
    TProgJournal journal;
    for (int i = 0; i < 10000; ++i)
        journal.Record(record(i % 2 ? 3 : 2, "Общие.Номер=" + std::to_string(i)));
    TJournalView view(journal);
    view.SetFilter(3, {});
    ASSERT_EQ(view.RowCount(), 5000);
    for (int r = 2000; r < 2100; ++r)
        ASSERT_EQ(view.CellText(*view.Row(r), 2), "Общие.Номер=" + std::to_string(2 * r + 1));
    const long long afterForward = view.Steps();
    for (int r = 2099; r >= 2000; --r)
        view.Row(r);
    // The cursor stays at row 2099 after the forward walk, so each of the 99 moves back to 2000
    // costs one step.
    EXPECT_EQ(view.Steps() - afterForward, 99);
    // The last row is reached from the nearer end.
    const long long before = view.Steps();
    // From the cursor at row 2000, the end is far nearer than the start.
    view.Row(4999);
    EXPECT_LT(view.Steps() - before, 10);
}

TEST(DeviceCommands, TextsAndAnswers)
{
    // The address-change command name has spaces inside its tags, but the answer it is matched to
    // below has none.
    EXPECT_EQ(commands::TypeVersionQuery(5), "<Команда><Название>Запрос подключенных приборов</Название><Данные>"
                                             "<Прибор адрес=\"5\"/></Данные></Команда>");
    EXPECT_EQ(commands::ResetCommand(5),
              "<Команда><Название>Сброс прибора</Название><Данные><Прибор адрес=\"5\"/></Данные></Команда>");
    EXPECT_EQ(commands::ChangeAddressCommand(3, 5),
              "<Команда><Название> Изменение сетевого адреса прибора </Название><Данные><Прибор адрес=\"3\">"
              "<Адрес адрес=\"5\"/></Прибор></Данные></Команда>");

    TDevTree tree;
    TDevNode *three = tree.AddDevice(std::make_unique<TDevice>(3, 105, "СК-20"), icons::kOtherDevice);
    tree.AddDevice(std::make_unique<TDevice>(7, 105, "СК-20"), icons::kOtherDevice);
    TSimpleXMLParser xml;

    ASSERT_TRUE(xml.Parse("<Ответ><Название>Запрос подключенных приборов</Название><Данные><Прибор адрес=\"3\"/></Данные>"
                          "<Результат описание=\"Команда выполнена\"><Прибор адрес=\"3\" тип=\"СК-10\" версия=\"2.10\"/>"
                          "</Результат></Ответ>"));
    EXPECT_TRUE(IsSingleDeviceAnswer(xml));
    // The answer's version "2.10" becomes 210, and the node text takes the answered type.
    EXPECT_EQ(ApplyTypeVersionAnswer(tree, xml), three);
    EXPECT_EQ(three->Device()->Version, 210);
    EXPECT_EQ(three->Text(), "Адрес : 3 Тип: СК-10");

    const auto change = [&](const std::string &target, const std::string &outcome) {
        EXPECT_TRUE(xml.Parse("<Ответ><Название>Изменение сетевого адреса прибора</Название><Данные><Прибор адрес=\"3\">"
                              "<Адрес адрес=\"" + target + "\"/></Прибор></Данные><Результат описание=\"" + outcome
                              + "\"/></Ответ>"));
        return ApplyChangeAddressAnswer(tree, xml);
    };
    // These answers change nothing: a failure outcome, an address another device holds, a
    // non-number, and an address past a byte.
    EXPECT_EQ(change("5", "Прибор не отвечает").DeviceNode, nullptr);
    EXPECT_EQ(change("7", "Команда выполнена").DeviceNode, nullptr);   // taken by another device
    EXPECT_EQ(change("x", "Команда выполнена").DeviceNode, nullptr);
    EXPECT_EQ(change("300", "Команда выполнена").DeviceNode, nullptr);
    const TAddressChange moved = change("5", "Команда выполнена");
    EXPECT_EQ(moved.DeviceNode, three);
    EXPECT_EQ(moved.OldAddress, 3);
    EXPECT_EQ(three->Device()->Address, 5);
    EXPECT_EQ(three->Text(), "Адрес : 5 Тип: СК-10");
    EXPECT_EQ(tree.FindDevice(5), three);
}
