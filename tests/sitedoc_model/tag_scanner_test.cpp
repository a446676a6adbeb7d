/*
 * Tests a plain text scanner for the tagged answers of a console. findElement locates an opening
 * tag by exact name and returns its start, the position after it, and the raw attribute text.
 * elementContent and attributeValue read from that result, and resuming from `after` walks through
 * repeated elements. The Parse and Add functions use the scanner to fill or replace the PlanModel
 * lists of zones, devices, loops and key holders. Each test feeds literal answers and checks the
 * resulting fields.
 */
#include "sitedoc/model/tag_scanner.h"

#include <gtest/gtest.h>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::TagScanner;

namespace {

TEST(TagScanner, FindElementMatchesWholeNamesOnly)
{
    // Each case gives the text, the element name, whether it should be found, and the attribute
    // text expected back.
    struct Case { const char *text; const char *name; bool found; const char *attributes; };
    const Case cases[] = {
        {R"(<Раздел номер="1">)", "Раздел", true, R"(номер="1")"},
        {R"(<Разделы><Раздел номер="2"/>)", "Раздел", true, R"(номер="2"/)"},
        {R"(<Разделы номер="1">)", "Раздел", false, ""},
        {R"(</Раздел><Раздел>)", "Раздел", true, ""},
        {R"(<раздел номер="1">)", "Раздел", false, ""},
        {R"(<Раздел/>)", "Раздел", false, ""},   // the name runs up to " " or ">"
        {R"(<Раздел номер="1")", "Раздел", false, ""},
        {"", "Раздел", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const FoundElement e = findElement(c.text, c.name);
        EXPECT_EQ(e.found(), c.found);
        EXPECT_EQ(e.attributes, c.attributes);
    }
    // Two elements of the same name in a row check resuming a search from a position.
    const std::string text = R"(<a><Раздел x="1"><Раздел x="2">)";
    const FoundElement first = findElement(text, "Раздел");
    // start is the index of the opening bracket; "<a>" takes the first three characters, so the
    // match starts at 3.
    EXPECT_EQ(first.start, 3u);
    // Passing first.after skips the first element, so the one with x="2" is found.
    const FoundElement second = findElement(text, "Раздел", first.after);
    EXPECT_EQ(attributeValue(second.attributes, "x"), "2");
    // Searching past the last match reports not found.
    EXPECT_FALSE(findElement(text, "Раздел", second.after).found());
}

TEST(TagScanner, ContentKeepsOtherClosingTagsWithoutTheirBracket)
{
    struct Case { const char *text; const char *content; };
    // Content runs from the end of the opening tag to the first closing tag with exactly this
    // name. Other closing tags inside keep their text but lose their leading bracket. A
    // self-closing element has empty content, and with no closing tag the rest of the text is
    // returned.
    const Case cases[] = {
        {R"(<Прибор адрес="1"><Шлейф номер="1"></Шлейф>текст</Прибор>хвост)", R"(<Шлейф номер="1">/Шлейф>текст)"},
        {R"(<Прибор адрес="1"/>после</Прибор>)", ""},
        {R"(<Прибор адрес="1">без конца)", "без конца"},
        {R"(<Прибор адрес="1">а</Приборы>б</Прибор>)", "а/Приборы>б"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const FoundElement e = findElement(c.text, "Прибор");
        ASSERT_TRUE(e.found());
        EXPECT_EQ(elementContent(c.text, "Прибор", e), c.content);
    }
}

TEST(TagScanner, AttributeValues)
{
    struct Case { const char *attributes; const char *name; const char *value; };
    // Names match whole, so "сномер" does not satisfy "номер". A value must be quoted and closed
    // or the result is empty, and entity text is returned as written.
    const Case cases[] = {
        {R"(номер="12" название="Холл")", "название", "Холл"},
        {R"(номер="12" название="Холл")", "номер", "12"},
        {R"(сномер="5" номер="6")", "номер", "6"},
        {R"(номер="")", "номер", ""},
        {R"(название="a&slash;b")", "название", "a&slash;b"},   // kept undecoded
        {R"(номер=12)", "номер", ""},
        {R"(номер="12)", "номер", ""},
        {"", "номер", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(attributeValue(c.attributes, c.name), c.value) << c.attributes;
}

TEST(TagScanner, ConsoleZonesAndDevices)
{
    PlanModel model;
    model.pultZones.resize(5);
    // The answer mixes a full zone, an empty "Разделы" element that must not count as a zone, a
    // zone without a number and one with only a number.
    ParseConsoleZones(model, R"(<Ответ><Раздел номер="1" название="Холл" состояние="Норма"/>)"
                             R"(<Разделы/><Раздел название="Без номера"/><Раздел номер="3"/></Ответ>)");
    // The five preset entries are replaced, not appended to.
    ASSERT_EQ(model.pultZones.size(), 3u);
    EXPECT_EQ(model.pultZones[0].number, "1");
    EXPECT_EQ(model.pultZones[0].name, "Холл");
    EXPECT_EQ(model.pultZones[0].state, 0);
    // A missing attribute is stored as "-".
    EXPECT_EQ(model.pultZones[1].number, "-");
    EXPECT_EQ(model.pultZones[2].name, "-");

    const char *devices = R"(<Ответ><Прибор адрес="5" тип="R7711"/><Прибор тип="R7710"/><Пульт номер="1"/></Ответ>)";
    ParseConsoleDevices(model, devices);
    // The device list is replaced by the two devices. AddConsoleEntry then appends the console
    // element as a third entry with address "0" and type "R7700", and texts 2 to 4 come out as 0,
    // 1 and 0 for this answer.
    AddConsoleEntry(model, devices);
    ASSERT_EQ(model.pultDevices.size(), 3u);
    EXPECT_EQ(model.pultDevices[1].address, "-");
    const TPultRSDevices &console = model.pultDevices[2];
    EXPECT_EQ(console.address, "0");
    EXPECT_EQ(console.type, "R7700");
    EXPECT_EQ(console.texts[2], "0");
    EXPECT_EQ(console.texts[3], "1");
    EXPECT_EQ(console.texts[4], "0");
    // An answer without a console element appends nothing, while ParseConsoleDevices with no
    // devices empties the list.
    AddConsoleEntry(model, "<Ответ/>");
    EXPECT_EQ(model.pultDevices.size(), 3u);
    ParseConsoleDevices(model, "<Ответ/>");
    EXPECT_TRUE(model.pultDevices.empty());
}

TEST(TagScanner, ZoneLoops)
{
    PlanModel model;
    model.pultZones.resize(1);
    model.pultZones[0].loops.resize(4);
    ParseZoneLoops(model, 0, "<Ответ/>");
    EXPECT_EQ(model.pultZones[0].loops.size(), 4u);   // unchanged without the zone element
    // The device without an address and its loop 9 do not appear in the result. The remaining
    // loops take the address of their enclosing device, and a loop without a name gets an empty
    // name.
    ParseZoneLoops(model, 0, R"(<Раздел номер="1"><Прибор адрес="5"><Шлейф номер="1" название="Окна"/>)"
                             R"(<Шлейф номер="2"/></Прибор><Прибор><Шлейф номер="9"/></Прибор>)"
                             R"(<Прибор адрес="6"><Шлейф номер="3" название="Двери"/></Прибор></Раздел>)");
    const auto &loops = model.pultZones[0].loops;
    ASSERT_EQ(loops.size(), 3u);
    EXPECT_EQ(loops[0].address, "5");
    EXPECT_EQ(loops[0].name, "Окна");
    EXPECT_EQ(loops[1].loop, "2");
    EXPECT_EQ(loops[1].name, "");
    EXPECT_EQ(loops[2].address, "6");
    EXPECT_EQ(loops[2].loop, "3");
    ParseZoneLoops(model, 4, R"(<Раздел/>)");   // index outside the list: nothing happens
}

TEST(TagScanner, DeviceLoops)
{
    PlanModel model;
    model.pultDevices.resize(1);
    // Each loop takes the device address, and a loop without a zone attribute gets "-".
    ParseDeviceLoops(model, 0, R"(<Прибор адрес="7" тип="R7711" состояние="x"><Шлейф номер="1" раздел="3" название="А"/>)"
                               R"(<Шлейф номер="2"/></Прибор>)");
    const auto &loops = model.pultDevices[0].loops;
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].address, "7");
    EXPECT_EQ(loops[0].zone, "3");
    EXPECT_EQ(loops[1].zone, "-");
    // An answer without the device element leaves the earlier loops as they were.
    ParseDeviceLoops(model, 0, "<Ответ/>");
    EXPECT_EQ(model.pultDevices[0].loops.size(), 2u);
}

TEST(TagScanner, DeviceKeys)
{
    PlanModel model;
    // The flag and texts of deviceHoz[1] are copied into each key-holder entry added for that
    // device.
    model.deviceHoz.resize(2);
    model.deviceHoz[1].flag = 3;
    model.deviceHoz[1].texts[0] = "адрес 9";
    model.hozKeys.resize(2);    // keys of an earlier device
    model.hozOrgans.resize(2);
    // Only the two "Пароль" elements inside "Хозорганы" count; the one after it is ignored. They
    // are appended after the two existing keys, so they land at indices 2 and 3.
    ParseDeviceKeys(model, 1, R"(<Прибор адрес="9"/><Хозорганы><Пароль номер="1" хозорган="Иванов" код="00A1"/>)"
                              R"(<Пароль номер="2" хозорган="Петров"/></Хозорганы><Пароль номер="3"/>)");
    const TDeviceHoz &entry = model.deviceHoz[1];
    // firstKey and lastKey are indices into hozKeys and hozOrgans, both inclusive.
    EXPECT_EQ(entry.firstKey, 2);
    EXPECT_EQ(entry.lastKey, 3);
    ASSERT_EQ(model.hozKeys.size(), 4u);
    ASSERT_EQ(model.hozOrgans.size(), 4u);
    EXPECT_EQ(model.hozKeys[2].code, "00A1");
    EXPECT_EQ(model.hozKeys[3].code, "");
    EXPECT_EQ(model.hozOrgans[3].name, "Петров");
    EXPECT_EQ(model.hozOrgans[2].number, "1");
    EXPECT_EQ(model.hozOrgans[2].flag, 3);
    EXPECT_EQ(model.hozOrgans[2].texts[0], "адрес 9");
    // A second answer extends the last key and keeps the first.
    ParseDeviceKeys(model, 1, R"(<Прибор адрес="9"/><Хозорганы><Пароль номер="4"/></Хозорганы>)");
    // The second answer appended its key at index 4, so only lastKey moved.
    EXPECT_EQ(entry.firstKey, 2);
    EXPECT_EQ(entry.lastKey, 4);
    // No device element: nothing is added.
    ParseDeviceKeys(model, 0, R"(<Хозорганы><Пароль номер="4"/></Хозорганы>)");
    // The size stays at 5 from the earlier answers.
    EXPECT_EQ(model.hozKeys.size(), 5u);
    // A negative firstKey marks a device with no keys recorded.
    EXPECT_LT(model.deviceHoz[0].firstKey, 0);
}

} // namespace
