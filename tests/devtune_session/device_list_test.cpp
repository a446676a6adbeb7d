/*
 * Checks how ParseDeviceList and Refusal read workstation XML. In the first table, each answer is
 * parsed with TSimpleXMLParser and the devices under the given base path are flattened to "address
 * type version" strings, so one comparison covers each case. Devices may sit directly under the
 * list element or one level deeper. In the second table, raw result texts go to Refusal, and only
 * a result with a description different from the first two cases' yields a refusal text.
 */
#include "devtune/core/devtune_commands.h"
#include "common/xml/USimpleXMLParser.h"

#include <gtest/gtest.h>

using namespace sardon;

using sardon::devtune::commands::ParseDeviceList;

TEST(DeviceList, BothAnswerShapesAndBadEntries)
{
    struct Case
    {
        const char *answer;
        const char *base;
        // The version is compared as the integer the parser derives from its text: "2.5" gives
        // 250, "1.05" gives 105 and "1.10" gives 110.
        std::vector<std::string> expected;   // "address type version"
    };
    // The third case has one rejection per entry: address 0, address "x", address 300 and a
    // missing address each drop their device. Device 7 is kept despite the unreadable version
    // "zz", which becomes 0. An empty list yields no devices at all.
    const Case cases[] = {
        {"<Ответ><Приборы><Прибор адрес=\"1\" тип=\"R7700\" версия=\"2.5\"/>"
         "<Прибор адрес=\"12\" тип=\"СК-20\" версия=\"1.05\"/></Приборы></Ответ>",
         "/Приборы", {"1 R7700 250", "12 СК-20 105"}},
        {"<Ответ><Приборы><Пульт><Прибор адрес=\"3\" тип=\"КДА-2\" версия=\"1.10\"/></Пульт></Приборы></Ответ>",
         "/Приборы/Пульт", {"3 КДА-2 110"}},
        {"<Ответ><Приборы><Прибор адрес=\"0\" тип=\"A\"/><Прибор адрес=\"x\" тип=\"B\"/>"
         "<Прибор адрес=\"300\" тип=\"C\"/><Прибор тип=\"D\"/><Прибор адрес=\"7\" тип=\"E\" версия=\"zz\"/></Приборы></Ответ>",
         "/Приборы", {"7 E 0"}},
        {"<Ответ><Приборы/></Ответ>", "/Приборы", {}},
    };
    for (const auto &c : cases) {
        TSimpleXMLParser xml;
        ASSERT_TRUE(xml.Parse(std::string(c.answer))) << c.answer;
        std::vector<std::string> got;
        for (const auto &d : ParseDeviceList(xml, c.base))
            got.push_back(std::to_string(d->Address) + " " + d->TypeName + " " + std::to_string(d->Version));
        EXPECT_EQ(got, c.expected) << c.answer;
    }
}

TEST(DeviceCommandResult, OnlyAWordedRefusalMeansNoAnswerWillCome)
{
    struct Case { const char *result; std::optional<std::string> refusal; };
    const Case cases[] = {
        {"<Результат описание=\"Команда выполнена\"/>", std::nullopt},
        {"<Результат описание=\"Команда выполнена\"><Прибор адрес=\"1\"/></Результат>", std::nullopt},
        {"<Результат описание=\"Сервер занят\"/>", "Сервер занят"},
        {"<Результат описание=\"Неверный формат запроса\"/>", "Неверный формат запроса"},
        // nothing readable: the workstation is trusted to answer later
        {"", std::nullopt},
        {"<Результат", std::nullopt},
        {"<Результат/>", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sardon::devtune::commands::Refusal(c.result), c.refusal) << c.result;
}
