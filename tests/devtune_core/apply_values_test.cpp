/*
 * Feeds parsed answers and progress events into the value-applying functions against the fixture
 * device at address 5. Each test then checks which parameters got values through the fixture's
 * path lookup, where paths use spaces and the XML uses underscores. Numbered groups are matched by
 * their number attribute. Unknown groups, parameters and out-of-range numbers are skipped without
 * counting. Events naming another device, or carrying no result, change nothing. Values a
 * parameter refuses are collected as errors after every acceptable value is applied, and
 * out-of-bounds numbers are ignored silently.
 */
#include "devtune/core/apply_values.h"
#include "devtune/core/config_commands.h"
#include "fixtures.h"

#include <gtest/gtest.h>

using namespace sardon;

using sardon::devtune::ApplyReadAnswer;
using sardon::devtune::ApplyReadProgress;
using sardon::devtune::ErrorsText;
using sardon::devtune::TApplyResult;
using sardon::devtune::TReadApplied;
using sardon::devtune::testing::DeviceFixture;

// The suite shares the function's name; keep the two apart by qualifying.
class ApplyValues : public DeviceFixture
{
};

namespace {

// A progress event as the device sends it: a percent, the progressive-read title, an empty device
// element with the address, and the values inside Результат.
std::string progress(int address, const std::string &result)
{
    return "<Прогрес выполнено=\"40\"><Название>Чтение параметра конфигурации прибора (прогрессивное)</Название>"
           "<Прибор адрес=\"" + std::to_string(address) + "\"/><Результат>" + result + "</Результат></Прогрес>";
}

// The final answer of the same read. Here the device element sits under Данные and the values
// under Результат.
std::string answer(int address, const std::string &result)
{
    return "<Ответ><Название>Чтение параметра конфигурации прибора (прогрессивное)</Название>"
           "<Данные><Прибор адрес=\"" + std::to_string(address) + "\"></Прибор></Данные><Результат>" + result
           + "</Результат></Ответ>";
}

} // namespace

TEST_F(ApplyValues, ReachesParametersThroughGroupsAndNumberedGroups)
{
    // "/Результат" is the element path under the answer where the values are looked for.
    const TApplyResult result = sardon::devtune::ApplyValues(
        *device,
        Parsed("<Ответ><Результат>"
               "<Параметр название=\"Имя_прибора\" значение=\"Склад\"/>"
               "<Общие_настройки><Параметр название=\"Звук\" значение=\"1\"/>"
               "<Параметр название=\"Таймаут\" значение=\"3.7\"/></Общие_настройки>"
               "<Шлейф номер=\"3\"><Параметр название=\"Режим_шлейфа\" значение=\"Авто\"/>"
               "<Реле><Параметр название=\"Включено\" значение=\"Нет\"/></Реле></Шлейф>"
               "<Шлейф номер=\"9\"><Параметр название=\"Режим_шлейфа\" значение=\"Вкл\"/></Шлейф>"
               "<Шлейф><Параметр название=\"Режим_шлейфа\" значение=\"Вкл\"/></Шлейф>"
               "<Нет_такой_группы><Параметр название=\"Звук\" значение=\"1\"/></Нет_такой_группы>"
               "<Параметр название=\"Нет_такого\" значение=\"1\"/>"
               "</Результат></Ответ>"),
        "/Результат");

    // 5 = the device name, sound and timeout under Общие_настройки, loop 3's mode, and loop 3's
    // relay setting. Loop 9 is beyond the fixture's loops, the unnumbered loop and the unknown
    // group and parameter also match nothing, and none of these is an error.
    EXPECT_EQ(result.Matched, 5);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_EQ(Param("Имя прибора").GetText(), "Склад");
    // The received "1" is shown as the set's text for that value.
    EXPECT_EQ(Param("Общие настройки/Звук").GetText(), "Да");
    EXPECT_EQ(Param("Общие настройки/Таймаут").GetText(), "3.7");
    EXPECT_EQ(Param("Шлейф 3/Режим шлейфа").GetText(), "Авто");
    EXPECT_EQ(Param("Шлейф 3/Реле/Включено").GetText(), "Нет");
    // Only loop 3 was addressed; the other loops and a general setting absent from the answer stay
    // unknown.
    for (const char *untouched : {"Шлейф 1/Режим шлейфа", "Шлейф 2/Режим шлейфа", "Шлейф 4/Режим шлейфа",
                                  "Общие настройки/Яркость"})
        EXPECT_FALSE(Param(untouched).Known()) << untouched;
}

TEST_F(ApplyValues, ProgressEventsChangeOnlyWhatTheyList)
{
    auto first = ApplyReadProgress(tree, Parsed(progress(5,
        "<Общие_настройки><Параметр название=\"Звук\" значение=\"Да\"/>"
        "<Параметр название=\"Яркость\" значение=\"3\"/></Общие_настройки>")));
    // The event is routed by the address in its device element, here the fixture's device.
    EXPECT_EQ(first.DeviceNode, device);
    EXPECT_EQ(first.Result.Matched, 2);

    auto second = ApplyReadProgress(tree, Parsed(progress(5,
        "<Общие_настройки><Параметр название=\"Яркость\" значение=\"9\"/></Общие_настройки>"
        "<Шлейф номер=\"1\"><Параметр название=\"Задержка_входа\" значение=\"1.5\"/></Шлейф>")));
    EXPECT_EQ(second.Result.Matched, 2);
    // A later event that omits a parameter leaves its earlier value in place.
    EXPECT_EQ(Param("Общие настройки/Звук").GetText(), "Да") << "kept from the first event";
    EXPECT_EQ(Param("Общие настройки/Яркость").GetText(), "9");
    EXPECT_EQ(Param("Шлейф 1/Задержка входа").GetText(), "1.5");
    EXPECT_FALSE(Param("Шлейф 2/Задержка входа").Known());

    // The final answer is applied like the events, so values that came only in it arrive too.
    auto final = ApplyReadAnswer(tree, Parsed(answer(5,
        "<Шлейф номер=\"2\"><Параметр название=\"Задержка_входа\" значение=\"0.5\"/></Шлейф>")));
    EXPECT_EQ(final.DeviceNode, device);
    EXPECT_EQ(Param("Шлейф 2/Задержка входа").GetText(), "0.5");
    EXPECT_EQ(Param("Общие настройки/Яркость").GetText(), "9");
}

TEST_F(ApplyValues, EventsOfOtherDevicesOrWithoutResultChangeNothing)
{
    const std::string values = "<Параметр название=\"Имя_прибора\" значение=\"Чужой\"/>";
    struct Case { const char *what; std::string text; bool progressEvent; };
    // Each case would set the device name if it were applied; Matched 0 and the final check prove
    // none was.
    const Case cases[] = {
        {"unknown address", progress(6, values), true},
        {"no device element", "<Прогрес выполнено=\"5\"><Результат>" + values + "</Результат></Прогрес>", true},
        {"answer names another device", answer(7, values), false},
        {"progress shape given as answer", progress(5, values), false},
        {"no result", "<Прогрес выполнено=\"5\"><Прибор адрес=\"5\"/></Прогрес>", true},
    };
    for (const Case &c : cases) {
        TSimpleXMLParser &xml = Parsed(c.text);
        // The progress case built as a progress event but handed to ApplyReadAnswer fails because
        // the answer form expects its device under Данные.
        const TReadApplied applied = c.progressEvent ? ApplyReadProgress(tree, xml) : ApplyReadAnswer(tree, xml);
        EXPECT_EQ(applied.Result.Matched, 0) << c.what;
    }
    EXPECT_FALSE(Param("Имя прибора").Known());
}

TEST_F(ApplyValues, RefusedValuesAreReportedAfterEverythingThatFitsIsApplied)
{
    const TReadApplied applied = ApplyReadAnswer(tree, Parsed(answer(5,
        "<Общие_настройки><Параметр название=\"Звук\" значение=\"Да\"/>"
        "<Параметр название=\"Яркость\" значение=\"много\"/>"
        "<Параметр название=\"Таймаут\" значение=\"50\"/>"   // out of bounds: ignored, not an error
        "<Параметр название=\"Период\" значение=\"300\"/></Общие_настройки>"
        "<Шлейф номер=\"4\"><Параметр название=\"Режим_шлейфа\" значение=\"Иной\"/>"
        "<Параметр название=\"Задержка_входа\" значение=\"9\"/></Шлейф>")));

    // Errors come in the order the values appear in the answer.
    ASSERT_EQ(applied.Result.Errors.size(), 2u);
    EXPECT_EQ(applied.Result.Errors[0].Path, "Общие настройки.Яркость");
    EXPECT_EQ(applied.Result.Errors[0].Value, "много");
    EXPECT_EQ(applied.Result.Errors[1].Path, "Шлейф 4.Режим шлейфа");
    EXPECT_EQ(applied.Result.Errors[1].Message, "TSetValues: Нет такого значения");
    // ErrorsText joins "path: message" lines with newlines, with no trailing newline. The integer
    // error's message quotes the refused value.
    EXPECT_EQ(ErrorsText(applied.Result.Errors),
              "Общие настройки.Яркость: 'много' is not a valid integer value\n"
              "Шлейф 4.Режим шлейфа: TSetValues: Нет такого значения");

    EXPECT_EQ(Param("Общие настройки/Звук").GetText(), "Да");
    // A refused value leaves the parameter unknown rather than partly set.
    EXPECT_FALSE(Param("Общие настройки/Яркость").Known());
    // The out-of-bounds 50 is dropped silently, so the timeout also stays unknown.
    EXPECT_FALSE(Param("Общие настройки/Таймаут").Known());
    EXPECT_EQ(Param("Общие настройки/Период").GetText(), "300");
    EXPECT_EQ(Param("Шлейф 4/Задержка входа").GetText(), "9") << "values after a refused one still arrive";
}
