/*
 * Tests ApplyProgrammingChange, which takes a change written as a dotted path of node texts
 * followed by "=value" and sets the parameter that path reaches under one device of a TDevTree.
 * Each check builds a fresh tree for device 4 with treeWithDevice4, applies one change, and then
 * reads three things from the returned TProgrammingChange: Param (set only when the value was
 * taken), Walked (the nodes passed, the device included) and Error. valueAt then walks the same
 * node texts by hand, so the tests can see what the tree itself now holds.
 */
#include "devtune/core/programming_change.h"

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/device_description.h"

#include <gtest/gtest.h>

#include <memory>

using namespace sardon;

using namespace sardon::devtune;

namespace {

// Device 4 with "Общие" (a bit, a byte, a set) and "Шлейфы" holding "Шлейф" 1..2.
std::unique_ptr<TDevTree> treeWithDevice4()
{
    auto tree = std::make_unique<TDevTree>();
    TDevNode *device = tree->AddDevice(std::make_unique<TDevice>(4, 105, "СК-20"), 0);
    TSimpleXMLParser xml;
    const bool parsed = xml.Parse(std::string(
        "<Ответ><Данные><Прибор адрес=\"4\"/></Данные><Результат>"
        "<Тип тип=\"набор\" название=\"Вид\"><З>Охранный</З><З>Пожарный</З></Тип>"
        "<Общие><Параметр название=\"Звук\" тип=\"бит\"/><Параметр название=\"Порог_1\" тип=\"байт\"/>"
        "<Параметр название=\"Вид\" тип=\"Вид\"/></Общие>"
        "<Шлейфы><Шлейф количество=\"2\"><Параметр название=\"Тип\" тип=\"Вид\"/></Шлейф></Шлейфы>"
        "</Результат></Ответ>"));
    EXPECT_TRUE(parsed);
    // LoadDescription builds the device's child nodes from the parsed answer. The parameter
    // "Порог_1" is later reached as "Порог 1", so a node's text is its name with the underscore
    // shown as a space.
    LoadDescription(*device, xml);
    return tree;
}

std::string valueAt(TDevTree &tree, std::initializer_list<const char *> path)
{
    const TDevNode *node = tree.FindDevice(4);
    for (const char *text : path) {
        const TDevNode *next = nullptr;
        // There is no break, so when two children share a text, the later one is taken.
        for (const auto &child : node->Children())
            if (child->Text() == text)
                next = child.get();
        if (!next)
            return "<none>";
        node = next;
    }
    return node->Param() ? node->Param()->GetText() : "<not a parameter>";
}

} // namespace

TEST(ProgrammingChange, PathsOfNodeTextsReachTheirParameter)
{
    struct Case
    {
        int address;
        const char *change;
        bool applied;
        // Counted from the device down: "Общие.Звук" passes the device, "Общие" and "Звук", which
        // gives 3.
        int walked; // device included
    };
    // The walked counts show where each walk stops. "Общие=1" reaches a group, so it counts 2.
    // "Шлейф 9" fails after "Шлейфы", also 2. A change with no "=", with an unknown address, or
    // whose first text is not under the device walks nothing (0).
    const Case cases[] = {
        {4, "Общие.Звук=Да", true, 3},
        {4, "Шлейфы.Шлейф 2.Тип=Пожарный", true, 4},
        {4, "Общие.Порог 1=12", true, 3},
        {4, "Общие=1", false, 2},                 // a group, not a parameter
        {4, "Общие.Нет такого=1", false, 2},
        {4, "Шлейфы.Шлейф 9.Тип=Пожарный", false, 2},
        {4, "Общие.Звук", false, 0},              // no value at all
        {5, "Общие.Звук=Да", false, 0},           // no such device
        {4, "Удаление всех ключей из прибора", false, 0},
        {4, "Ключ 3.Код=00FF", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        auto tree = treeWithDevice4();
        const TProgrammingChange result = ApplyProgrammingChange(*tree, c.address, c.change);
        EXPECT_EQ(result.Param != nullptr, c.applied);
        EXPECT_EQ(int(result.Walked.size()), c.walked);
        // No case here fills Error, not even the ones that were not applied; the tests below show
        // that only a value the parameter refuses does.
        EXPECT_TRUE(result.Error.empty());
    }
    // A second tree checks that applied changes land on the instance and the parameter the path
    // names.
    auto tree = treeWithDevice4();
    ApplyProgrammingChange(*tree, 4, "Шлейфы.Шлейф 2.Тип=Пожарный");
    ApplyProgrammingChange(*tree, 4, "Общие.Порог 1=12");
    EXPECT_EQ(valueAt(*tree, {"Шлейфы", "Шлейф 2", "Тип"}), "Пожарный");
    // "Шлейф 1" was never written, so its parameter still holds an empty text.
    EXPECT_EQ(valueAt(*tree, {"Шлейфы", "Шлейф 1", "Тип"}), ""); // the other instance is untouched
    EXPECT_EQ(valueAt(*tree, {"Общие", "Порог 1"}), "12");
}

TEST(ProgrammingChange, DotsAfterTheEqualsSignBelongToTheValue)
{
    auto tree = treeWithDevice4();
    // "Порог 1" refuses "1.5" as a byte; what matters is that the walk
    // stopped at the "=" and handed the whole rest over.
    const TProgrammingChange result = ApplyProgrammingChange(*tree, 4, "Общие.Порог 1=1.5");
    EXPECT_EQ(result.Param, nullptr);
    EXPECT_EQ(result.Walked.size(), 3u);
    // The error quotes the whole refused text, dot included.
    EXPECT_NE(result.Error.find("1.5"), std::string::npos) << result.Error;
}

TEST(ProgrammingChange, ARefusedValueKeepsTheOldOneAndSaysWhy)
{
    auto tree = treeWithDevice4();
    // A valid value is set first, so the refused one has a known value to leave in place.
    ApplyProgrammingChange(*tree, 4, "Общие.Вид=Пожарный");
    const TProgrammingChange result = ApplyProgrammingChange(*tree, 4, "Общие.Вид=Неизвестный");
    EXPECT_EQ(result.Param, nullptr);
    // The message is prefixed by the name of the set-type class that refused the value.
    EXPECT_EQ(result.Error, "TSetValues: Нет такого значения");
    EXPECT_EQ(valueAt(*tree, {"Общие", "Вид"}), "Пожарный");
}
