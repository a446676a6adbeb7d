/*
 * Builds command texts from nodes of the fixture device's tree and checks them whole. ReadCommand
 * lists the parameter names under the selected node, with flags that can also reach nested groups.
 * WriteValueCommand and WriteDefaultCommand turn a shown node and row into one parameter with a
 * value, translating set texts into device values. Any value or name containing a double quote
 * yields no command. Building a write command never changes the local value.
 */
#include "devtune/core/config_commands.h"
#include "devtune/core/device_description.h"
#include "fixtures.h"

#include <gtest/gtest.h>

using namespace sardon;

using namespace sardon::devtune;
using sardon::devtune::testing::DeviceFixture;

using ConfigCommands = DeviceFixture;

namespace {

// Wraps a fragment in a command for the fixture device at address 5, as every command here
// expects.
std::string command(const std::string &name, const std::string &fragment)
{
    return "<Команда><Название>" + name + "</Название><Данные><Прибор адрес=\"5\">" + fragment
           + "</Прибор></Данные></Команда>";
}

// The progressive-read command title.
const std::string kRead = "Чтение параметра конфигурации прибора (прогрессивное)";
const std::string kWrite = "Запись параметра конфигурации прибора";

} // namespace

TEST_F(ConfigCommands, ReadCommands)
{
    // `selected` is the tree path of the node passed to ReadCommand, where "" is the device
    // itself. `fragment` is what must appear inside the device element.
    struct Case { const char *selected; std::uint32_t flags; std::string fragment; };
    // Whole device: an empty fragment, with or without the flag. A group without the flag lists
    // only its direct parameters, so a group holding only subgroups comes out empty. With
    // ReadOnAllLevels, nested groups such as the relay, the numbered outputs and the zones are
    // listed too.
    const Case cases[] = {
        {"", 0, ""},
        {"", ReadOnAllLevels, ""},
        {"Имя прибора", 0, "<Параметр название=\"Имя_прибора\"/>"},
        {"Шлейф 3/Реле/Включено", 0, "<Шлейф номер=\"3\"><Реле><Параметр название=\"Включено\"/></Реле></Шлейф>"},
        {"Шлейф 2", 0, "<Шлейф номер=\"2\"><Параметр название=\"Режим_шлейфа\"/>"
                       "<Параметр название=\"Задержка_входа\"/></Шлейф>"},
        {"Шлейф 2", ReadOnAllLevels,
         "<Шлейф номер=\"2\"><Параметр название=\"Режим_шлейфа\"/><Параметр название=\"Задержка_входа\"/>"
         "<Реле><Параметр название=\"Включено\"/></Реле></Шлейф>"},
        {"Выходы", 0, "<Выходы></Выходы>"},
        {"Выходы", ReadOnAllLevels,
         "<Выходы><Выход_1><Параметр название=\"A\"/><Параметр название=\"B\"/></Выход_1>"
         "<Выход_2><Параметр название=\"A\"/><Параметр название=\"B\"/></Выход_2>"
         "<Выход_3><Параметр название=\"A\"/></Выход_3></Выходы>"},
        {"Зоны", ReadOnAllLevels,
         "<Зоны><Зона номер=\"1\"><Параметр название=\"Тип_зоны\"/></Зона>"
         "<Зона номер=\"2\"><Параметр название=\"Тип_зоны\"/></Зона>"
         "<Зона номер=\"3\"><Параметр название=\"Тип_зоны\"/></Зона></Зоны>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadCommand(Node(c.selected), c.flags), command(kRead, c.fragment)) << c.selected << " " << c.flags;
    // The tree root is no device, so no command can be built for it.
    EXPECT_EQ(ReadCommand(tree.Root(), 0), std::nullopt);
}

TEST_F(ConfigCommands, WriteValueCommands)
{
    // `shown` is the node the inspector shows and `row` the row edited in it. Set rows are sent as
    // device values, for example the sound's on/off texts as 1 and 0.
    struct Case { const char *shown; const char *row; const char *value; std::string fragment; };
    // Numbered groups in write commands carry a space before ">", unlike in read commands. The
    // full command text is compared, so that space is part of what is checked.
    const Case cases[] = {
        // the inspector shows the parameter itself: its row name does not matter
        {"Общие настройки/Звук", "Звук", "Нет",
         "<Общие_настройки><Параметр название=\"Звук\" значение=\"0\"/></Общие_настройки>"},
        {"Общие настройки/Звук", "Звук", "Да",
         "<Общие_настройки><Параметр название=\"Звук\" значение=\"1\"/></Общие_настройки>"},
        // a group row, named with spaces
        {"Шлейф 2", "Задержка входа", "3.5",
         "<Шлейф номер=\"2\" ><Параметр название=\"Задержка_входа\" значение=\"3.5\"/></Шлейф>"},
        {"Шлейф 4/Реле", "Включено", "Нет",
         "<Шлейф номер=\"4\" ><Реле><Параметр название=\"Включено\" значение=\"0\"/></Реле></Шлейф>"},
        {"", "Имя прибора", "Склад", "<Параметр название=\"Имя_прибора\" значение=\"Склад\"/>"},
        // the one-column transposed view: a row per numbered subgroup
        {"Зоны", "Зона 3", "Вкл",
         "<Зоны><Зона номер=\"3\" ><Параметр название=\"Тип_зоны\" значение=\"Вкл\"/></Зона></Зоны>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WriteValueCommand(Node(c.shown), c.row, c.value), command(kWrite, c.fragment)) << c.shown << " " << c.row;

    // No command for an unknown row, a row not under the zones, a zone beyond the three that
    // exist, or a name in its XML underscore form.
    for (const char *row : {"Нет такой", "Звук", "Зона 4", "Общие_настройки"})
        EXPECT_EQ(WriteValueCommand(Node("Зоны"), row, "1"), std::nullopt) << row;
}

TEST(UnsafeAttributeChar, FindsWhatWouldEndTheAttribute)
{
    // Only a double quote can end a double-quoted attribute. Entities, '<', '>' and '&' are left
    // for the receiver, so they are not reported.
    struct Case { const char *value; std::optional<char> unsafe; };
    const Case cases[] = {
        {"", std::nullopt},
        {"Склад 2 'восток'", std::nullopt},
        {"Склад \"Восток\"", '"'},
        {"&amp;\"", '"'},
        // carried verbatim inside the quotes and kept undecoded by the peer
        {"a<b", std::nullopt},
        {"a/b>c", std::nullopt},
        {"Тепло & свет", std::nullopt},
        {"a&quot;b&amp;c&lt;&gt;&apos;&slash;", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sardon::devtune::UnsafeAttributeChar(c.value), c.unsafe) << c.value;
}

TEST_F(ConfigCommands, UnsafeValuesMakeNoCommand)
{
    // Text, set and range rows alike: nothing is built that the operator's
    // text could restructure.
    for (const char *value : {"Склад\" значение=\"1", "x\"/><Параметр название=\"Звук", "\""}) {
        // The same refusal holds for a text row, a set row and a range row.
        EXPECT_EQ(WriteValueCommand(*device, "Имя прибора", value), std::nullopt) << value;
        EXPECT_EQ(WriteValueCommand(Node("Шлейф 2"), "Режим шлейфа", value), std::nullopt) << value;
        EXPECT_EQ(WriteValueCommand(Node("Шлейф 2"), "Задержка входа", value), std::nullopt) << value;
    }
    // Inside the quotes everything else is an ordinary byte and goes as is.
    EXPECT_EQ(WriteValueCommand(*device, "Имя прибора", "a & <b>"),
              command(kWrite, "<Параметр название=\"Имя_прибора\" значение=\"a & <b>\"/>"));
    // A text that already is in the workstation's own entity form goes as is.
    EXPECT_EQ(WriteValueCommand(*device, "Имя прибора", "Склад &quot;В&quot;"),
              command(kWrite, "<Параметр название=\"Имя_прибора\" значение=\"Склад &quot;В&quot;\"/>"));
}

// A description may quote attributes with single quotes, so a parameter name or default can hold a
// raw double quote. Such a parameter stays in the tree but never goes into a command.
TEST(ConfigCommandsFromHostileDescription, NamesThatWouldBreakACommandMakeNoCommand)
{
    // Single quotes let a description carry a raw '"' in a parameter name or
    // default; such a parameter can be shown but never put into a command.
    TDevTree tree;
    TDevNode *device = tree.AddDevice(std::make_unique<TDevice>(5, 105, "R7700-Ш"), icons::kOtherDevice);
    TSimpleXMLParser parser;
    ASSERT_TRUE(parser.Parse(sardon::devtune::testing::DescriptionAnswer(
        "<Тип тип=\"текст\" название=\"Имя\" максимум=\"16\"/>"
        "<Параметр название='Имя\"x' тип=\"Имя\"/>"
        "<Параметр название=\"Метка\" тип=\"Имя\" значение='a\"b'/>")));
    LoadDescription(*device, parser);
    // Both parameters are loaded, the one with the quote in its name included.
    ASSERT_EQ(device->Children().size(), 2u);
    EXPECT_EQ(ReadCommand(*device->Children()[0], 0), std::nullopt);
    EXPECT_NE(ReadCommand(*device->Children()[1], 0), std::nullopt);
    // The second parameter's name is clean but its default holds a quote, so a default write is
    // refused while an explicit value still goes.
    EXPECT_EQ(WriteDefaultCommand(*device->Children()[1], ""), std::nullopt);
    EXPECT_NE(WriteValueCommand(*device->Children()[1], "", "ab"), std::nullopt);
}

TEST_F(ConfigCommands, WriteDefaultCommands)
{
    // An empty row means the shown node is the parameter itself. Each fragment carries the
    // description's default, converted where the parameter is a set; for example, the relay's
    // default comes out as 1.
    struct Case { const char *shown; const char *row; std::string fragment; };
    const Case cases[] = {
        {"Шлейф 1/Задержка входа", "", "<Шлейф номер=\"1\" ><Параметр название=\"Задержка_входа\" значение=\"2.5\"/></Шлейф>"},
        {"Общие настройки", "Звук", "<Общие_настройки><Параметр название=\"Звук\" значение=\"0\"/></Общие_настройки>"},
        {"Общие настройки", "Таймаут", "<Общие_настройки><Параметр название=\"Таймаут\" значение=\"0\"/></Общие_настройки>"},
        {"Шлейф 1/Реле", "Включено", "<Шлейф номер=\"1\" ><Реле><Параметр название=\"Включено\" значение=\"1\"/></Реле></Шлейф>"},
        // a description default of "1" is on, as the device would read it
        {"Выходы/Выход 1", "A", "<Выходы><Выход_1><Параметр название=\"A\" значение=\"1\"/></Выход_1></Выходы>"},
        {"Зоны", "Зона 2", "<Зоны><Зона номер=\"2\" ><Параметр название=\"Тип_зоны\" значение=\"Выкл\"/></Зона></Зоны>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WriteDefaultCommand(Node(c.shown), c.row), command(kWrite, c.fragment)) << c.shown << " " << c.row;
}

// Building commands only produces text: the locally shown value stays as set until an answer from
// the device is applied.
TEST_F(ConfigCommands, WritingLeavesTheLocalValueAlone)
{
    TParam &sound = Param("Общие настройки/Звук");
    sound.SetText("Да");
    ASSERT_TRUE(WriteValueCommand(Node("Общие настройки"), "Звук", "Нет"));
    ASSERT_TRUE(WriteDefaultCommand(Node("Общие настройки"), "Звук"));
    EXPECT_EQ(sound.GetText(), "Да");
}
