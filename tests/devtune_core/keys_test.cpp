// Device keys without a workstation: number lists and capacity, the key tree
// built from the two load answers, journal-driven key changes, what the
// keys page shows and the key commands.

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/device_keys.h"
#include "devtune/core/key_numbers.h"
#include "devtune/core/node_document.h"

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::devtune;

namespace {

// Two formats: numbers 1-5 and 7 (six keys) with three parameters, and 10-20 (eleven keys) with a
// PIN. Capacity is therefore 17.
const std::string kFormats =
    "<Тип тип=\"набор\" название=\"Доступ_ключа\"><Значение номер=\"0\">Запрещен</Значение>"
    "<Значение номер=\"1\">Разрешен</Значение></Тип>"
    "<Формат номера=\"1-5,7\"><Параметр название=\"Код_ключа\" тип=\"Код_ключа\" значение=\"0000\"/>"
    "<Параметр название=\"Доступ\" тип=\"Доступ_ключа\" значение=\"Разрешен\"/>"
    "<Параметр название=\"Антипассбэк\" тип=\"бит\" значение=\"0\"/></Формат>"
    "<Формат номера=\"10-20\"><Параметр название=\"Пин_код\" тип=\"Пин_код\" значение=\"1234\"/></Формат>";

// Wraps a result in an answer for the given device whose description reports success.
std::string answer(const std::string &name, int address, const std::string &result)
{
    return "<Ответ><Название>" + name + "</Название><Данные><Прибор адрес=\"" + std::to_string(address)
           + "\"/></Данные><Результат описание=\"Команда выполнена\">" + result + "</Результат></Ответ>";
}

std::string key(int number, const std::string &params)
{
    return "<Ключ номер=\"" + std::to_string(number) + "\">" + params + "</Ключ>";
}

using Texts = std::vector<std::string>;

Texts texts(const TDevNode &node)
{
    Texts out;
    for (const auto &child : node.Children())
        out.push_back(child->Text());
    return out;
}

class Keys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = keys.AddDevice(std::make_unique<TDevice>(5, 120, "КДА-2"), icons::kOtherDevice);
    }

    void loadFormat(const std::string &formats = kFormats)
    {
        ASSERT_TRUE(xml.Parse(answer("Получить формат ключа для прибора", 5, formats)));
        ASSERT_EQ(LoadKeyFormatAnswer(keys, xml), device);
    }
    void loadKeys(const std::string &listed)
    {
        ASSERT_TRUE(xml.Parse(answer("Считать ключи из прибора", 5, listed)));
        ASSERT_EQ(LoadKeysAnswer(keys, xml, &refused), device);
    }
    // On a miss, records a failure and returns the device node so the caller still holds a valid
    // reference.
    TDevNode &keyNode(int number)
    {
        for (const auto &child : device->Children())
            if (KeyNumberOf(*child) == number)
                return *child;
        ADD_FAILURE() << "no key " << number;
        return *device;
    }

    TDevTree keys;
    TDevNode *device = nullptr;
    TSimpleXMLParser xml;
    std::vector<TApplyError> refused;
};

} // namespace

TEST(KeyNumbers, MatchAndCount)
{
    struct Case { const char *list; long long number; bool matches; long long count; };
    // Spaces around numbers and dashes are ignored, and empty items are skipped. A reversed or
    // malformed range counts nothing. A number beyond 64 bits makes the whole list count 0 and
    // match nothing. Overlapping ranges count twice: "1-100,1-100" gives 200.
    const Case cases[] = {
        {"1-5,7", 7, true, 6},
        {"1-5,7", 6, false, 6},
        {"1-5,7", 5, true, 6},
        {"", 1, false, 0},
        {"3", 3, true, 1},
        {" 2 - 4 , 9", 4, true, 4},
        {"a-b,x", 0, false, 0},
        {"5-1", 3, false, 0},
        {"-5", 0, false, 0},
        {"0-999999999999999999", 123456789012, true, kMaxKeyCapacity},
        {"1-9999999999999999999999", 2, false, 0},
        {"1-100,1-100", 50, true, 200},
        {",,,7,", 7, true, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KeyNumberListMatches(c.list, c.number), c.matches) << c.list << " / " << c.number;
        EXPECT_EQ(KeyNumberListCount(c.list), c.count) << c.list;
    }
    // Many huge ranges saturate rather than overflow.
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "0-999999999999999999,";
    EXPECT_EQ(KeyNumberListCount(many), kMaxKeyCapacity);
}

TEST_F(Keys, FormatGivesCapacityAndKeysLoadInOrder)
{
    loadFormat();
    EXPECT_TRUE(device->Device()->KeyFormatLoaded);
    EXPECT_EQ(device->Device()->KeyCapacity, 6 + 11);
    // Keys are listed out of order on purpose, and key 99 is covered by neither format.
    loadKeys(key(3, "<Параметр название=\"Код_ключа\" значение=\"ABCD\"/><Параметр название=\"Доступ\" значение=\"Запрещен\"/>")
             + key(1, "<Параметр название=\"Антипассбэк\" значение=\"1\"/>")
             + key(15, "<Параметр название=\"Пин_код\" значение=\"4711\"/>")
             + key(99, "<Параметр название=\"Код_ключа\" значение=\"FFFF\"/>"));
    // Children are sorted by key number, whatever the answer's order.
    EXPECT_EQ(texts(*device), (Texts{"Ключ 1", "Ключ 3", "Ключ 15", "Ключ 99"}));
    EXPECT_TRUE(device->Device()->KeysLoaded);
    EXPECT_EQ(device->Device()->KeysRead, 4);
    // Only the listed parameters become children: key 3 has no Антипассбэк row. Underscores in
    // names show as spaces. Key 1's bit value "1" shows as "Да".
    EXPECT_EQ(texts(keyNode(3)), (Texts{"Код ключа", "Доступ"}));
    EXPECT_EQ(keyNode(3).Item(0)->Param()->GetText(), "ABCD");
    EXPECT_EQ(keyNode(3).Item(1)->Param()->GetText(), "Запрещен");
    EXPECT_EQ(keyNode(1).Item(0)->Param()->GetText(), "Да");
    // No format covers 99: its parameters have no type and are not made.
    EXPECT_EQ(keyNode(99).Count(), 0);
    EXPECT_TRUE(refused.empty());
}

TEST_F(Keys, ErrorAnswerLeavesNoKeysButLoaded)
{
    loadFormat();
    // An error answer clears keys loaded earlier, and still marks the keys as loaded.
    loadKeys(key(1, ""));
    ASSERT_TRUE(xml.Parse("<Ответ><Название>Считать ключи из прибора</Название><Данные><Прибор адрес=\"5\"/></Данные>"
                          "<Ошибка описание=\"Нет связи с прибором\"/></Ответ>"));
    EXPECT_EQ(LoadKeysAnswer(keys, xml), device);
    EXPECT_EQ(device->Count(), 0);
    EXPECT_TRUE(device->Device()->KeysLoaded);
}

TEST_F(Keys, MalformedAnswersChangeNothingOrSkipTheBadParts)
{
    loadFormat();
    // Another device, no device, neither result nor error.
    for (const std::string &text : {answer("Считать ключи из прибора", 6, key(1, "")),
                                   std::string("<Ответ><Результат>") + key(1, "") + "</Результат></Ответ>",
                                   std::string("<Ответ><Данные><Прибор адрес=\"5\"/></Данные></Ответ>")}) {
        ASSERT_TRUE(xml.Parse(text));
        EXPECT_EQ(LoadKeysAnswer(keys, xml), nullptr) << text;
    }
    EXPECT_FALSE(device->Device()->KeysLoaded);
    // A number that is not one, a duplicate, a value the set refuses.
    loadKeys(key(2, "") + "<Ключ номер=\"два\"/>" + key(2, "<Параметр название=\"Доступ\" значение=\"Иногда\"/>")
             + key(4, "<Параметр название=\"Доступ\" значение=\"Иногда\"/>"));
    EXPECT_EQ(texts(*device), (Texts{"Ключ 2", "Ключ 4"}));
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[1].Path, "Ключ 4.Доступ");
}

TEST_F(Keys, JournalChanges)
{
    loadFormat();
    loadKeys(key(10, "<Параметр название=\"Пин_код\" значение=\"1111\"/>") + key(15, ""));
    // Added between 10 and 15, with its format's defaults.
    TKeyChange change = ApplyKeyChange(keys, 5, "Добавлен ключ 12");
    EXPECT_TRUE(change.Structure);
    EXPECT_EQ(texts(*device), (Texts{"Ключ 10", "Ключ 12", "Ключ 15"}));
    EXPECT_EQ(keyNode(12).Item(0)->Param()->GetText(), "1234");
    EXPECT_EQ(device->Device()->KeysRead, 3);
    // The same key again is not doubled.
    ApplyKeyChange(keys, 5, "Добавлен ключ 12");
    EXPECT_EQ(device->Count(), 3);

    // A journal path uses spaces where the described name Пин_код has an underscore. The walked
    // path has three nodes, with the key in the middle.
    change = ApplyKeyChange(keys, 5, "Ключ 10.Пин код=9876");
    EXPECT_EQ(keyNode(10).Item(0)->Param()->GetText(), "9876");
    EXPECT_FALSE(change.Structure);
    ASSERT_EQ(change.Walked.size(), 3u);
    EXPECT_EQ(change.Walked[1], &keyNode(10));

    // Paths that lead nowhere, texts without a number, another device.
    for (const char *nowhere : {"Ключ 11.Пин код=1", "Ключ 10.Код=1", "Ключ 10", "Добавлен ключ", "Добавлен ключ x"})
        EXPECT_FALSE(ApplyKeyChange(keys, 5, nowhere).Structure) << nowhere;
    EXPECT_TRUE(ApplyKeyChange(keys, 6, "Добавлен ключ 1").Walked.empty());
    EXPECT_EQ(device->Count(), 3);

    // The trailing count in parentheses is accepted. Deleting all keys also resets KeysRead to 0.
    ApplyKeyChange(keys, 5, "Удаление всех ключей из прибора (3)");
    EXPECT_EQ(device->Count(), 0);
    EXPECT_EQ(device->Device()->KeysRead, 0);
}

TEST_F(Keys, ChangesWaitUntilKeysAreLoaded)
{
    loadFormat();
    EXPECT_TRUE(ApplyKeyChange(keys, 5, "Добавлен ключ 3").Walked.empty());
    // Until the keys answer arrives, the device holds one child with an empty text, and changes
    // are ignored.
    EXPECT_EQ(texts(*device), Texts{""});   // still the placeholder
}

TEST_F(Keys, PagesAndTheirCommands)
{
    // This single format gives a capacity of 6.
    loadFormat("<Формат номера=\"1-5,7\"><Параметр название=\"Код_ключа\" тип=\"Код_ключа\" значение=\"0000\"/>"
               "<Параметр название=\"Антипассбэк\" тип=\"бит\" значение=\"0\"/></Формат>");
    std::string five;
    for (int k = 1; k <= 5; ++k)
        five += key(k, "<Параметр название=\"Антипассбэк\" значение=\"0\"/><Параметр название=\"Код_ключа\" значение=\"AB\"/>");
    loadKeys(five);

    struct Case { const char *name; const TDevNode *node; bool add, def, del, code, commands; int rows; };
    const TDevNode &k1 = keyNode(1);
    // Only the device page enables commands. Default and read-code are off on the device page, and
    // read-code is on only for a key and its code parameter. The root and a null node disable
    // everything and show no rows.
    const Case cases[] = {
        {"root", &keys.Root(), false, false, false, false, false, 0},
        {"none", nullptr, false, false, false, false, false, 0},
        {"device", device, true, false, true, false, true, 3},
        {"key", &k1, true, true, true, true, false, 2},
        {"bit", k1.Item(0), true, true, true, false, false, 1},
        {"code", k1.Item(1), true, true, true, true, false, 1},
    };
    for (const Case &c : cases) {
        const TKeyView view = KeyNodeDocument(c.node);
        EXPECT_EQ(view.AddEnabled, c.add) << c.name;
        EXPECT_EQ(view.DefaultEnabled, c.def) << c.name;
        EXPECT_EQ(view.DeleteEnabled, c.del) << c.name;
        EXPECT_EQ(view.ReadCodeEnabled, c.code) << c.name;
        EXPECT_EQ(view.CommandsEnabled, c.commands) << c.name;
        ASSERT_TRUE(xml.Parse(view.Document)) << c.name;
        EXPECT_EQ(xml.Count("/Параметр"), c.rows) << c.name;
    }
    // Names as described, underscores kept.
    EXPECT_NE(KeyNodeDocument(&k1).Document.find("название=\"Код_ключа\""), std::string::npos);
    EXPECT_EQ(FirstKeyCodeRow(k1), 1);
    EXPECT_EQ(KeyParamNode(k1, "Код_ключа"), k1.Item(1));
    EXPECT_EQ(KeyParamNode(k1, "Код ключа"), nullptr);
    EXPECT_EQ(KeyParamAtRow(k1, 1), k1.Item(1));
    EXPECT_EQ(KeyParamAtRow(k1, 2), nullptr);

    // Capacity 6: the sixth key disables adding.
    ApplyKeyChange(keys, 5, "Добавлен ключ 7");
    EXPECT_FALSE(KeyNodeDocument(device).AddEnabled);
}

TEST_F(Keys, Commands)
{
    loadFormat();
    loadKeys(key(3, "<Параметр название=\"Антипассбэк\" значение=\"0\"/><Параметр название=\"Код_ключа\" значение=\"AB\"/>"));
    const TDevNode &k3 = keyNode(3);
    // A bit edited as "Да" is sent as 1, and any other text such as "+" is sent as 0.
    EXPECT_EQ(commands::EditKeyCommand(*k3.Item(0), "Да"),
              "<Команда><Название> Править ключ в приборе </Название><Данные><Прибор адрес=\"5\"><Ключ номер=\"3\">"
              "<Параметр название=\"Антипассбэк\" значение=\"1\"/></Ключ></Прибор></Данные></Команда>");
    EXPECT_NE(commands::EditKeyCommand(*k3.Item(0), "+")->find("значение=\"0\""), std::string::npos);
    // A code with a quote or non-hex letters gives no command. Lower-case hex is sent upper-cased.
    EXPECT_EQ(commands::EditKeyCommand(*k3.Item(1), "A\"B"), std::nullopt);
    EXPECT_EQ(commands::EditKeyCommand(*k3.Item(1), "abcxyz"), std::nullopt) << "not a key code";
    EXPECT_EQ(commands::EditKeyCommand(*k3.Item(1), "0c0d"),
              "<Команда><Название> Править ключ в приборе </Название><Данные><Прибор адрес=\"5\"><Ключ номер=\"3\">"
              "<Параметр название=\"Код_ключа\" значение=\"0C0D\"/></Ключ></Прибор></Данные></Команда>");
    // A key node itself is not a parameter, so editing it gives no command.
    EXPECT_EQ(commands::EditKeyCommand(k3, "1"), std::nullopt);
    EXPECT_EQ(commands::AddKeyCommand(5),
              "<Команда><Название> Добавить ключ в прибор </Название><Данные><Прибор адрес=\"5\"></Прибор></Данные></Команда>");
    EXPECT_EQ(commands::KeyFormatQuery(5), "<Команда><Название> Получить формат ключа для прибора </Название><Данные>"
                                           "<Прибор адрес=\"5\"/></Данные></Команда>");
    // Unlike the other commands, the read-keys query has a space before "/>".
    EXPECT_EQ(commands::ReadKeysQuery(5), "<Команда><Название> Считать ключи из прибора </Название><Данные>"
                                          "<Прибор адрес=\"5\" /></Данные></Команда>");
}
