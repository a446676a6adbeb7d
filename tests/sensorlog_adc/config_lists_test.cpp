// The configuration lists, their orders and the loop type texts.

#include "sensorlog/core/config_lists.h"

#include <gtest/gtest.h>

#include <set>

using namespace sardon::sensorlog;

// A fresh list already holds 31 built-in types, none from the server and each with a name; codes
// 3, 80 and 81 are class 1, code 40 class 2 and all others class 0. The two classes are kept
// newest first.
TEST(ConfigLists, StartWithTheBuiltInTypesAndClasses)
{
    TConfigLists lists;
    ASSERT_EQ(lists.types().size(), 31u);
    const std::set<int> codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 21, 30, 31, 40,
                                 50, 51, 60, 61, 63, 70, 71, 80, 81, 90, 91, 110, 112, 120, 130};
    std::set<int> seen;
    for (const TTypeDevice &t : lists.types()) {
        seen.insert(t.typeCode);
        const int expectedClass = (t.typeCode == 3 || t.typeCode == 80 || t.typeCode == 81) ? 1
                                  : t.typeCode == 40                                         ? 2
                                                                                             : 0;
        EXPECT_EQ(t.classKey, expectedClass) << int(t.typeCode);
        EXPECT_FALSE(t.name.isEmpty());
        EXPECT_FALSE(t.fromServer);
    }
    EXPECT_EQ(seen, codes);
    ASSERT_EQ(lists.classes().size(), 2u);
    EXPECT_EQ(lists.classes().front().name, QStringLiteral("Тепловые")); // newest first
    EXPECT_EQ(lists.classes().back().name, QStringLiteral("Дымовые"));
}

// Devices added as 7, 2, 5 come out as 2, 5, 7, and loops 3 then 1 of device 5 come out as 1
// first. A loop of the unlisted device 9 is refused and its zone reads as 0. clear() empties
// devices and zones but keeps the 31 built-in types.
TEST(ConfigLists, DevicesAndLoopsKeepAscendingOrderZonesNewestFirst)
{
    TConfigLists lists;
    lists.addDevice(7, QStringLiteral("Семь"));
    lists.addDevice(2, QStringLiteral("Два"));
    lists.addDevice(5, QStringLiteral("Пять"));
    EXPECT_TRUE(lists.addLoop(5, 3, 1, QStringLiteral("в")));
    EXPECT_TRUE(lists.addLoop(5, 1, 2, QStringLiteral("а")));
    EXPECT_FALSE(lists.addLoop(9, 1, 2, QStringLiteral("нет прибора")));
    lists.addZone(1, QStringLiteral("Первый"));
    lists.addZone(2, QStringLiteral("Второй"));
    ASSERT_EQ(lists.devices().size(), 3u);
    EXPECT_EQ(lists.devices()[0].address, 2);
    EXPECT_EQ(lists.devices()[2].address, 7);
    EXPECT_EQ(lists.findDevice(5)->loops[0].loop, 1);
    EXPECT_EQ(lists.zoneOf(5, 3), 1);
    EXPECT_EQ(lists.zoneOf(9, 1), 0);
    EXPECT_EQ(lists.zones().front().number, 2);

    lists.clear();
    EXPECT_TRUE(lists.devices().empty());
    EXPECT_TRUE(lists.zones().empty());
    EXPECT_EQ(lists.types().size(), 31u);
}

// One loop type case: a name that becomes the test name, the loop type code, whether error texts
// are asked for, and the expected text in UTF-8.
struct TypeText
{
    const char *name;
    std::uint16_t code;
    bool errorText;
    const char *text;
};

class LoopTypeText : public ::testing::TestWithParam<TypeText> {};

TEST_P(LoopTypeText, DescribesTheCode)
{
    TConfigLists lists;
    // Naming type 3 of class 0 is what makes code 0x0103 read back as this name; code 0x01C8,
    // whose low byte is 200, has no name and is described by its number instead.
    lists.setTypeName(0, 3, QStringLiteral("ИДА-1М"));
    EXPECT_EQ(lists.loopTypeText(GetParam().code, GetParam().errorText), QString::fromUtf8(GetParam().text));
}

// The codes below 0x0100 are reported as type detection errors only when errorText is true: code 9
// gives the error text with true and an empty text with false.
INSTANTIATE_TEST_SUITE_P(
    Codes, LoopTypeText,
    ::testing::Values(TypeText{"knownType", 0x0103, true, "ИДА-1М"},
                      TypeText{"unknownType", 0x01C8, true, "Тип устройства: 200"},
                      TypeText{"powerSupply", 0x5902, true, "R7700-TQ5"},
                      TypeText{"otherFamily", 0x3901, true, ""},
                      TypeText{"emptyLoop", 1, true, "Пустой шлейф"},
                      TypeText{"notSupported", 2, true, "Определение типа не поддерживается"},
                      TypeText{"notReady", 4, true, "Устройство не готово"},
                      TypeText{"otherError", 9, true, "Ошибка определения типа. Код ошибки: 9"},
                      TypeText{"errorNotAsked", 9, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Grid and report texts word the same state differently. The report reads only the low 7 bits, so
// 0x83 gives the text of state 3; state 9 has no grid text but has a report text.
TEST(SensorStates, GridAndReportTexts)
{
    EXPECT_EQ(sensorStateGridText(1), QStringLiteral("Изменен"));
    EXPECT_EQ(sensorStateReportText(1), QStringLiteral("Изменён"));
    EXPECT_EQ(sensorStateGridText(7), QStringLiteral("Нет данных"));
    EXPECT_EQ(sensorStateReportText(7), QStringLiteral("Не известно"));
    EXPECT_EQ(sensorStateReportText(0x83), QStringLiteral("Работает")); // low 7 bits
    EXPECT_EQ(sensorStateGridText(9), QString());
    EXPECT_EQ(sensorStateReportText(9), QStringLiteral("Обновите версию программы"));
}
