/*
 * Tests for the parameter types read from a device description and for converting values between
 * operator text, raw values and what is sent to the device. The description reader is checked for
 * defaults and for the kinds it skips. Each parameter class is checked for which texts it takes,
 * refuses or ignores. The shared set type kModes and text type kText are used by several tests,
 * and expectConvertError checks the exact message of a thrown EParamConvertError. The number
 * helpers FormatScaled and ParseScaled are checked at their rounding and truncation edges.
 */
#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/decimal_text.h"
#include "devtune/core/device.h"
#include "devtune/core/device_description.h"
#include "devtune/core/device_params.h"
#include "devtune/core/param_types.h"

#include <gtest/gtest.h>

using namespace sardon;

using namespace sardon::devtune;

namespace {

TTextType kText("Имя", 16);
// A set value's number differs from its position: "Авто" has number -1 and position 2.
TSetType kModes("Режим", {{0, "Выкл"}, {1, "Вкл"}, {-1, "Авто"}});

template <typename F>
void expectConvertError(F &&f, const char *message)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const EParamConvertError &e) {
        EXPECT_STREQ(e.what(), message);
    }
}

} // namespace

TEST(ParamTypes, ReadFromDescriptionWithDefaultsAndSkippedKinds)
{
    TSimpleXMLParser xml;
    // The date type and the Параметр element are not read as types, which leaves six of the eight
    // children. The two Т1 types are both kept.
    ASSERT_TRUE(xml.Parse("<Ответ><Результат>"
                          "<Тип тип=\"текст\" название=\"Т1\"/>"
                          "<Тип тип=\"текст\" название=\"Т2\" максимум=\"много\"/>"
                          "<Тип тип=\"диапазон\" название=\"Д1\"/>"
                          "<Тип тип=\"допкод\" название=\"Д2\" делитель=\"0\" начало=\"-5\" конец=\"5\"/>"
                          "<Тип тип=\"набор\" название=\"Н\"><a номер=\"3\">Один</a><b>Два&slash;три</b>"
                          "<c номер=\"99999\">Много</c></Тип>"
                          "<Тип тип=\"дата\" название=\"Пропуск\"/>"
                          "<Тип тип=\"текст\" название=\"Т1\" максимум=\"5\"/>"
                          "<Параметр название=\"Не тип\" тип=\"бит\"/>"
                          "</Результат></Ответ>"));
    ASSERT_TRUE(xml.Select("/Результат"));
    TParamTypes types;
    ReadParamTypes(xml, xml.Current(), types);

    ASSERT_EQ(types.Count(), 6);
    // A missing or unreadable maximum reads as 0.
    EXPECT_EQ(dynamic_cast<const TTextType &>(*types.Item(0)).MaxLength(), 0);
    EXPECT_EQ(dynamic_cast<const TTextType &>(*types.Item(1)).MaxLength(), 0);
    const auto &d1 = dynamic_cast<const TRangeType &>(*types.Item(2));
    EXPECT_EQ(d1.Divisor(), 1);
    EXPECT_EQ(d1.Start(), 0);
    EXPECT_EQ(d1.End(), 2147483647);
    const auto &d2 = dynamic_cast<const TRangeType &>(*types.Item(3));
    EXPECT_EQ(d2.Divisor(), 1) << "a zero divisor would divide by zero";
    EXPECT_EQ(d2.Start(), -5);
    EXPECT_EQ(d2.End(), 5);
    const auto &set = dynamic_cast<const TSetType &>(*types.Item(4));
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.Values()[0].Number, 3);
    EXPECT_EQ(set.Values()[1].Number, -1);
    EXPECT_EQ(set.Values()[1].Text, "Два/три");
    // A value without a number, or with one beyond 16 bits, gets -1. The &slash; entity decodes to
    // "/".
    EXPECT_EQ(set.Values()[2].Number, -1) << "outside 16 bits";
    // The first type of a name is the one parameters get.
    EXPECT_EQ(types.Find("Т1"), types.Item(0));
    EXPECT_EQ(types.Find("Пропуск"), nullptr);
}

TEST(ParamTypes, SetLookupsAndTheirErrors)
{
    // Text takes a position, not a value number. IndexOf matches exactly, so case and a trailing
    // space matter.
    EXPECT_EQ(kModes.Text(1), "Вкл");
    EXPECT_EQ(kModes.IndexOf("Авто"), 2);
    for (int index : {-1, 3, 100})
        expectConvertError([&] { kModes.Text(index); }, "TSetValues: Выход за границы диапазона");
    for (const char *text : {"вкл", "Вкл ", "", "Нет"})
        expectConvertError([&] { kModes.IndexOf(text); }, "TSetValues: Нет такого значения");
}

TEST(ParamConvert, ScaledNumbersShortestForm)
{
    struct Case { std::int64_t raw; std::int64_t divisor; const char *text; };
    // The result has at most 15 significant digits: 1/3 gives 0.333333333333333, and 2/3 rounds
    // its last digit up. A negative divisor flips the sign, and 9999999999999999/10^16 rounds to
    // 1.
    const Case cases[] = {
        {25, 10, "2.5"},        {100, 10, "10"},       {0, 10, "0"},
        {-5, 10, "-0.5"},       {37, -10, "-3.7"},     {1, 3, "0.333333333333333"},
        {2, 3, "0.666666666666667"}, {2147483647, 1, "2147483647"}, {-2147483647, 1000, "-2147483.647"},
        {1, 100000, "0.00001"}, {7, 4, "1.75"},        {999999999999999, 1000000000000000, "0.999999999999999"},
        {9999999999999999, 10000000000000000, "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatScaled(c.raw, c.divisor), c.text) << c.raw << "/" << c.divisor;
}

TEST(ParamConvert, DecimalTextsScaledAndTruncatedTowardZero)
{
    struct Case { const char *text; int divisor; std::optional<std::int64_t> raw; };
    // The text is multiplied by the divisor and truncated toward zero: 3.75 × 10 = 37.5 gives 37,
    // and -0.05 × 10 = -0.5 gives 0. Exponents and surrounding spaces are accepted, but a comma is
    // not. Overflow gives no value, while a vanishing exponent gives 0.
    const Case cases[] = {
        {"2.5", 10, 25},   {"3.75", 10, 37},  {"-3.75", 10, -37}, {"2.3", 100, 230},
        {"0.29", 100, 29}, {" 12 ", 10, 120}, {".5", 10, 5},      {"5.", 10, 50},
        {"+1e1", 10, 100}, {"15E-1", 10, 15}, {"0", 7, 0},        {"-0.05", 10, 0},
        {"abc", 10, {}},   {"1,5", 10, {}},   {"1.2.3", 10, {}},  {"e5", 10, {}},
        {"-", 10, {}},     {"1e", 10, {}},    {"1e999999", 1, {}}, {"1e-999999", 10, 0},
        {"99999999999999999999", 1, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseScaled(c.text, c.divisor), c.raw) << c.text;
}

TEST(ParamConvert, RangeParameter)
{
    const TRangeType type("Задержка", 10, 0, 100);
    struct Case { const char *input; int raw; bool known; };
    // With divisor 10 and raw range 0 to 100, "12" would be 120 and is refused without throwing.
    const Case cases[] = {
        {"2.5", 25, true},  {"12", 0, false},   {"3.75", 37, true}, {"10", 100, true},
        {"0", 0, true},     {"-0.1", 0, false}, {"abc", 0, false},  {"", 0, false},
    };
    for (const Case &c : cases) {
        TRangeParam param("Т", "", type);
        param.SetText(c.input);
        EXPECT_EQ(param.RawValue(), c.raw) << c.input;
        EXPECT_EQ(param.Known(), c.known) << c.input;
    }
    TRangeParam param("Т", "", type);
    EXPECT_EQ(param.GetText(), "0") << "a range always shows its raw value";
    EXPECT_EQ(param.DefaultText(), "0");
    param.SetText("2.5");
    param.SetText("12"); // refused: raw 120 is past the end
    EXPECT_EQ(param.GetText(), "2.5");
    // The default is the range start divided by the divisor: 6 / 4 = 1.5.
    EXPECT_EQ(TRangeParam("Т", "", TRangeType("С", 4, 6, 9)).DefaultText(), "1.5");
}

TEST(ParamConvert, BitParameter)
{
    struct Case { const char *input; const char *shown; };
    // A fresh parameter shows "" despite its "0" default. An empty input is ignored.
    const Case cases[] = {{"1", "Да"}, {"Да", "Да"}, {"yes", "Да"}, {"0", "Нет"}, {"Нет", "Нет"}, {"", ""}};
    for (const Case &c : cases) {
        TBitParam param("Б", "0");
        param.SetText(c.input);
        EXPECT_EQ(param.GetText(), c.shown) << c.input;
    }
    TBitParam param("Б", "0");
    param.SetText("Да");
    param.SetText(""); // ignored
    EXPECT_EQ(param.GetText(), "Да");
}

TEST(ParamConvert, ByteAndWordParameters)
{
    TByteParam byte("Б", "0");
    TWordParam word("С", "0");
    for (TParam *param : {static_cast<TParam *>(&byte), static_cast<TParam *>(&word)}) {
        EXPECT_EQ(param->GetText(), "");
        param->SetText("");
        EXPECT_FALSE(param->Known());
        param->SetText("12");
        EXPECT_EQ(param->GetText(), "12");
        // Each refused text throws with the text quoted in the message. 99999999999 fails as too
        // large, not as malformed.
        for (const char *bad : {"abc", "1.5", "12a", "99999999999"}) {
            try {
                param->SetText(bad);
                ADD_FAILURE() << bad << " was taken";
            } catch (const EParamConvertError &e) {
                EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
            }
        }
        EXPECT_EQ(param->GetText(), "12") << "a refused text keeps the value";
    }
}

TEST(ParamConvert, SetParameter)
{
    TSetParam param("Р", "", kModes);
    // With an empty default, the default text is the set's first value. Value returns the
    // position, which is 2 for "Авто".
    EXPECT_EQ(param.DefaultText(), "Выкл");
    EXPECT_EQ(param.GetText(), "");
    param.SetText("Авто");
    EXPECT_EQ(param.GetText(), "Авто");
    EXPECT_EQ(param.Value(), 2);
    EXPECT_THROW(param.SetText("авто"), EParamConvertError);
    EXPECT_EQ(param.GetText(), "Авто");
    EXPECT_EQ(TSetParam("Р", "Вкл", kModes).DefaultText(), "Вкл");

    const TSetType empty("Пусто", {});
    // A set with no values cannot make a parameter.
    EXPECT_THROW(TSetParam("Р", "", empty), EParamConvertError);
}

TEST(ParamConvert, TextAndKeyParameters)
{
    TTextParam text("Т", "", kText);
    EXPECT_EQ(text.GetText(), "");
    text.SetText("");
    EXPECT_TRUE(text.Known()) << "an empty text is a value";
    text.SetText("Склад");
    EXPECT_EQ(text.GetText(), "Склад");

    struct Case { const char *input; bool taken; };
    const Case cases[] = {
        {"0123456789ABCDEF", true}, {"", true}, {"abcdef", false}, {"12G4", false}, {"12 4", false}, {"1A", true},
    };
    for (const Case &c : cases) {
        TKeyParam key("К", "");
        key.SetText("FF");
        key.SetText(c.input);
        EXPECT_EQ(key.GetText(), c.taken ? c.input : "FF") << c.input;
    }
}

TEST(ParamConvert, DeviceVersionTexts)
{
    struct Case { const char *text; int version; const char *shown; };
    // The minor part is read as hundredths, so "2.5" gives 250 and digits past two are dropped.
    // "3.00", which would be 300, reads as 0 like the malformed texts. Version 0 shows as "".
    const Case cases[] = {
        {"2.5", 250, "2.50"}, {"1.05", 105, "1.05"}, {"2.55", 255, "2.55"}, {"0.9", 90, "0.90"},
        {"1.055", 105, "1.05"}, {"3.00", 0, ""},    {"2", 0, ""},          {"x.5", 0, ""},
        {"1.x", 0, ""},       {"", 0, ""},           {"1.0a", 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReadVersion(c.text), c.version) << c.text;
        EXPECT_EQ(VersionText(ReadVersion(c.text)), c.shown) << c.text;
    }
}

TEST(ParamConvert, DeviceValueTexts)
{
    TBitParam bit("Б", "0");
    TRangeParam range("Д", "", TRangeType("Т", 10, 0, 100));
    EXPECT_EQ(DeviceValueText(bit, "Да"), "1");
    EXPECT_EQ(DeviceValueText(bit, "Нет"), "0");
    EXPECT_EQ(DeviceValueText(bit, "1"), "0") << "only \"Да\" is on when the operator edits";
    EXPECT_EQ(DeviceValueText(range, "2.5"), "2.5") << "the divided value, not the raw one";
}

// A key code the parameter could not hold must never reach the device: it
// would be stored there and lost on the screen.
TEST(ParamConvert, KeyCodesTheDeviceIsSent)
{
    TKeyParam key("Код_ключа", "");
    TTextParam text("Т", "", kText);
    struct Case { const char *typed; const char *sent; bool refused; };
    const Case cases[] = {
        {"0A1F", "0A1F", false}, {"", "", false}, {"abcdef", "ABCDEF", false}, {"0a1B", "0A1B", false},
        {"abcxyz", "ABCxyz", true}, {"12 4", "12 4", true}, {"G", "G", true}, {"0x1F", "0x1F", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DeviceValueText(key, c.typed), c.sent) << c.typed;
        EXPECT_EQ(ValueRefusal(key, c.typed).empty(), !c.refused) << c.typed;
        // What is sent is what the parameter takes when the device echoes it.
        if (!c.refused) {
            key.SetText(DeviceValueText(key, c.typed));
            EXPECT_EQ(key.GetText(), c.sent) << c.typed;
        }
    }
    EXPECT_EQ(ValueRefusal(text, "abcxyz"), "") << "any text is a text";
    EXPECT_EQ(DeviceValueText(text, "abc"), "abc");
}
