/*
 * Tests the conversion of raw device blocks and loop type codes. AdcFromRaw picks the ADC byte by
 * the block's first byte and the type. When it cannot, it throws EConvertError with "<function>:
 * Unsupported format type". ValueFromRaw gives an empty, integer or real TRawValue. Knots gives a
 * shared table of 256 floats. ConversionSetFor picks a conversion set by type, whose slots map an
 * ADC to scale positions, axis and pointer values and formatted text. Every test is a table of
 * rows that is run whole, with the type printed in hex on a failure.
 */
#include "sensorlog/core/UCXXConvert.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace sardon::sensorlog;

namespace {

// Builds the expected error text, the function name followed by the fixed message, as
// EConvertError::what() reports it.
std::string unsupported(const char *where) { return std::string(where) + ": Unsupported format type"; }

// The ADC byte, or the error text.
std::string adcOrError(std::uint16_t type, const std::vector<std::uint8_t> &block)
{
    // Results and errors become one string, so a single table can mix expected bytes and expected
    // failures.
    try {
        return std::to_string(AdcFromRaw(type, block));
    } catch (const EConvertError &e) {
        return e.what();
    }
}

} // namespace

// Rows cover format bytes 1 to 4 with supported and unsupported subtypes. A format 4 block with an
// unknown family gives "0" rather than an error. So does the one-byte block {4}. Formats 0 and 5
// and an empty block throw from C87ToByte.
TEST(CxxConvert, AdcFromRawByFormatFamilyAndSubtype)
{
    const struct {
        std::uint16_t type;
        std::vector<std::uint8_t> block;
        std::string expected;
    } cases[] = {
        // format 1: the power supply family, any subtype
        {0x5901, {1, 1, 77}, "77"},
        {0x59EE, {1, 1, 78}, "78"},
        {0x0128, {1, 1, 5}, unsupported("C87F1ToByte")},
        // format 2: temperatures of addressable devices
        {0x0128, {2, 1, 200}, "200"},
        {0x012F, {2, 1, 201}, "201"},
        {0x8128, {2, 1, 202}, "202"}, // bit 15 is not part of the family
        {0x012A, {2, 1, 5}, unsupported("C87F2ToByte")},
        {0x5901, {2, 1, 5}, unsupported("C87F2ToByte")},
        // format 3: the second byte
        {0x0103, {3, 2, 9, 44}, "44"},
        {0x0155, {3, 2, 9, 45}, "45"},
        {0x0104, {3, 2, 9, 44}, unsupported("C87F3ToByte")},
        {0x0203, {3, 2, 9, 44}, unsupported("C87F3ToBytee")},
        // format 4, addressable devices
        {0x0101, {4, 2, 17, 99}, "17"},
        {0x01B5, {4, 2, 18, 99}, "18"},
        {0x0196, {4, 2, 19, 99}, "19"},
        {0x0128, {4, 2, 17, 99}, "99"},
        {0x01A0, {4, 2, 1, 60}, "60"},
        {0x01A5, {4, 2, 0x00, 0x19}, "25"},
        {0x01A5, {4, 2, 0xFF, 0xFF}, "1"},
        {0x01A5, {4, 2, 0x00, 0x80}, "130"},
        {0x01A5, {4, 2, 0xFF, 0x7F}, "127"},
        {0x0103, {4, 2, 1, 2}, unsupported("C87F4ToByte")},
        {0x01A1, {4, 2, 1, 2}, unsupported("C87F4ToByte")},
        // format 4, other families: their subtype lists, or 0 for unknown families
        {0x3901, {4, 1, 33}, "33"},
        {0x3928, {4, 1, 34}, "34"},
        {0x3929, {4, 1, 33}, unsupported("C87F4ToByte")},
        {0x3A00, {4, 1, 35}, "35"},
        {0x4314, {4, 1, 36}, "36"},
        {0x5215, {4, 1, 36}, unsupported("C87F4ToByte")},
        {0x3C04, {4, 1, 37}, "37"},
        {0x3C05, {4, 1, 37}, unsupported("C87F4ToByte")},
        {0x4608, {4, 1, 38}, "38"},
        {0x4803, {4, 1, 38}, unsupported("C87F4ToByte")},
        {0x500A, {4, 1, 39}, "39"},
        {0x5000, {4, 1, 39}, unsupported("C87F4ToByte")},
        {0x5905, {4, 1, 40}, "40"},
        {0x5906, {4, 1, 40}, unsupported("C87F4ToByte")},
        {0x0200, {4, 1, 41}, "0"},
        {0xFFFF, {4, 1, 41}, "0"},
        // other formats and short blocks
        {0x0101, {5, 1, 1}, unsupported("C87ToByte")},
        {0x0101, {0, 1, 1}, unsupported("C87ToByte")},
        {0x0101, {}, unsupported("C87ToByte")},
        {0x0101, {4}, "0"},
        {0x0128, {4, 1, 7}, "0"},
    };
    // Each row is checked on its own, so one wrong row does not hide the rest.
    for (const auto &c : cases)
        EXPECT_EQ(adcOrError(c.type, c.block), c.expected) << std::hex << "type 0x" << c.type;
}

TEST(CxxConvert, ValueFromRawGivesEmptyIntegerOrReal)
{
    const TRawValue empty;
    // i and r build the integer and real alternatives of TRawValue, and a default TRawValue is the
    // empty one.
    const auto i = [](int v) { return TRawValue(std::int32_t(v)); };
    const auto r = [](double v) { return TRawValue(v); };
    const struct {
        std::uint16_t type;
        std::vector<std::uint8_t> block;
        TRawValue expected;
    } cases[] = {
        {0x5901, {1, 1, 100}, r(100 * 0.0699)},
        {0x5903, {1, 1, 100}, r(100 * 0.0699)},
        {0x5902, {1, 1, 50}, r(50 * 0.0196)},
        {0x5904, {1, 1, 7}, i(7)},
        {0x5905, {1, 1, 55}, r(220.0)},
        {0x5906, {1, 1, 55}, empty},
        {0x0101, {1, 1, 55}, empty},
        {0x0128, {2, 1, 25}, i(25)},
        {0x0129, {2, 1, 128}, i(-126)},
        {0x012D, {2, 1, 255}, i(1)},
        {0x012A, {2, 1, 25}, empty},
        {0x0103, {3, 2, 1, 44}, i(44)},
        {0x0104, {3, 2, 1, 44}, empty},
        {0x0101, {4, 1, 17}, i(17)},
        {0x01B5, {4, 1, 18}, i(18)},
        {0x0196, {4, 1, 5}, r(1070.0)},
        {0x0197, {4, 1, 255}, r(2825000.0)},
        {0x01A0, {4, 2, 1, 60}, i(60)},
        {0x01A5, {4, 2, 0x00, 0x19}, r(25.0)},
        {0x01A5, {4, 2, 0x80, 0x19}, r(25.5)},
        {0x01A5, {4, 2, 0xFF, 0xFF}, r(1.0 / 256)},
        {0x0128, {4, 2, 1, 2}, empty},
        {0x3901, {4, 1, 100}, r(408000.0 / 100 - 1000)},
        {0x3915, {4, 1, 99}, r(472626.0 / 99 - 991)},
        {0x3901, {4, 1, 0}, empty},
        {0x3A00, {4, 1, 77}, r(77 / 7.7)},
        {0x3A14, {4, 1, 0}, empty},
        {0x3C00, {4, 1, 0}, r(0.57)},
        {0x3C02, {4, 1, 50}, r(275500.0 / 50 - 970)},
        {0x4314, {4, 1, 60}, r(265254.0 / 60 - 980)},
        {0x4602, {4, 1, 100}, r(280800.0 / 100 - 1000)},
        {0x4604, {4, 1, 0}, r(0.0)},
        {0x4606, {4, 1, 100}, r(100 / (126400.0 - 53000.0))},
        {0x4607, {4, 1, 100}, empty},
        {0x4800, {4, 1, 128}, r(128 * 17.75 / 256 + 1)},
        {0x4801, {4, 1, 100}, r(1363000.0 / 100 - 3000)},
        {0x5001, {4, 1, 200}, r(281000.0 / 200 - 1000)},
        {0x5214, {4, 1, 200}, r(270000.0 / 200 - 1000)},
        {0x5905, {4, 1, 55}, r(220.0)},
        {0x0200, {4, 1, 55}, empty},
        {0x0101, {9, 1, 55}, empty},
        {0x0101, {}, empty},
    };
    for (const auto &c : cases) {
        const TRawValue v = ValueFromRaw(c.type, c.block);
        // Comparing the variant index first makes an integer-versus-real mismatch fail plainly.
        // Only then is the value compared.
        ASSERT_EQ(v.index(), c.expected.index()) << std::hex << "type 0x" << c.type;
        // Reals are compared with EXPECT_DOUBLE_EQ because each expected value is computed again
        // by its formula. For example, 0x5901 with ADC 100 expects 100 × 0.0699.
        if (const double *d = std::get_if<double>(&v)) {
            EXPECT_DOUBLE_EQ(*d, std::get<double>(c.expected)) << std::hex << "type 0x" << c.type;
        } else {
            EXPECT_EQ(v, c.expected) << std::hex << "type 0x" << c.type;
        }
    }
}

TEST(CxxConvert, KnotsInterpolateInSinglePrecision)
{
    const std::array<float, 256> &k = Knots();
    // Comparing addresses checks that every call returns the same table object.
    EXPECT_EQ(&k, &Knots()) << "built once";
    const struct {
        int entry;
        float value;
    } cases[] = {
        {0, 0.f},         {3, 642.f},       {5, 1070.f},       {12, 2148.5f},   {14, 3197.f},
        {100, 41000.f},   {142, 100000.f},  {180, 350000.f},   {185, 515000.f}, {190, 680000.f},
        {191, 713000.f},  {255, 2825000.f},
    };
    // Entries are compared as exact floats. Entry 5 (1070) and entry 255 (2825000) are also the
    // values ValueFromRaw gives for 0x0196 with ADC 5 and 0x0197 with ADC 255.
    for (const auto &c : cases)
        EXPECT_EQ(k[static_cast<std::size_t>(c.entry)], c.value) << "entry " << c.entry;
    // Every entry must be at least the one before it, across all 255 neighbouring pairs.
    for (std::size_t j = 1; j < k.size(); ++j)
        EXPECT_GE(k[j], k[j - 1]) << "entry " << j;
}

TEST(CxxConvert, ConversionSetForPicksTheSetByLoopType)
{
    const struct {
        std::uint16_t type;
        QString unit; // empty: no set
    } cases[] = {
        {0x0128, QStringLiteral("C°")}, {0x0131, QStringLiteral("C°")}, {0x01A5, QStringLiteral("C°")},
        {0x0132, {}},                   {0x0127, {}},                   {0x01A0, QStringLiteral("%")},
        {0x5901, QStringLiteral("B")},  {0x5903, QStringLiteral("B")},  {0x5902, QStringLiteral("A")},
        {0x5905, QStringLiteral("B")},  {0x5904, {}},                   {0x0101, {}},
        {0xFFFF, {}},                   {0x0000, {}},                   {0x3901, {}},
    };
    for (const auto &c : cases) {
        const TConversionSet *set = ConversionSetFor(c.type);
        // A null set and an empty expected unit are compared as the same thing: a missing set
        // shows up as an empty unit text.
        EXPECT_EQ(set ? set->unitText() : QString(), c.unit) << std::hex << "type 0x" << c.type;
    }
}

TEST(CxxConvert, ConversionSetSlots)
{
    using Slot = std::function<QString(const TConversionSet &)>;
    // Each helper wraps one member of TConversionSet with its argument in a function. This lets
    // one table exercise toScale, fromScale, scaleValue, pointerValue, formatValue and formatAdc
    // alike.
    const auto toScale = [](int a) -> Slot { return [a](const TConversionSet &s) { return QString::number(s.toScale(std::uint8_t(a))); }; };
    const auto fromScale = [](int p) -> Slot { return [p](const TConversionSet &s) { return QString::number(s.fromScale(std::uint8_t(p))); }; };
    const auto scale = [](int p) -> Slot { return [p](const TConversionSet &s) { return QString::number(s.scaleValue(std::uint8_t(p))); }; };
    const auto pointer = [](int p) -> Slot { return [p](const TConversionSet &s) { return QString::number(s.pointerValue(std::uint8_t(p))); }; };
    const auto value = [](int p, double v) -> Slot { return [p, v](const TConversionSet &s) { return s.formatValue(std::uint8_t(p), v); }; };
    const auto adc = [](int a) -> Slot { return [a](const TConversionSet &s) { return s.formatAdc(std::uint8_t(a)); }; };

    // For temperature, ADC 0 to 127 map to positions 128 to 255 and ADC 128 to 255 map to 0 to
    // 127. Humidity doubles the ADC and holds at 200. Mains rows map 139 to 150 and 13 to 255,
    // hold smaller ADCs at 255, and give 0 above 139.
    const struct {
        const char *name;
        std::uint16_t type;
        Slot slot;
        QString expected;
    } cases[] = {
        {"temperature: ADC 0 is position 128", 0x0128, toScale(0), "128"},
        {"temperature: ADC 127 is the top", 0x0128, toScale(127), "255"},
        {"temperature: ADC 128 is the bottom", 0x0128, toScale(128), "0"},
        {"temperature: ADC 255 (-1) is position 127", 0x01A5, toScale(255), "127"},
        {"temperature: axis", 0x0128, scale(100), "-28"},
        {"temperature: pointer", 0x0128, pointer(130), "2"},
        {"temperature: widest", 0x0128, value(255, 0), "-000"},
        {"temperature: rounded", 0x0128, value(1, -3.6), "-4"},
        {"temperature: signed ADC", 0x0128, adc(255), "-1"},
        {"temperature: positive ADC", 0x0128, adc(25), "25"},
        {"temperature: from scale", 0x0128, fromScale(77), "77"},
        {"humidity: doubled", 0x01A0, toScale(50), "100"},
        {"humidity: 100 is the top", 0x01A0, toScale(100), "200"},
        {"humidity: above 100 held at 200", 0x01A0, toScale(101), "200"},
        {"humidity: 255 held at 200", 0x01A0, toScale(255), "200"},
        {"humidity: axis", 0x01A0, scale(91), "45.5"},
        {"humidity: widest", 0x01A0, value(255, 0), "000"},
        {"humidity: decimals", 0x01A0, value(1, 45.26), "45.3"},
        {"humidity: ADC", 0x01A0, adc(45), "45"},
        {"voltage: position is the ADC", 0x5901, toScale(193), "193"},
        {"voltage: axis", 0x5903, scale(100), "6.99"},
        {"voltage: widest", 0x5901, value(255, 0), "88.88"},
        {"voltage: two more decimals", 0x5901, value(0, 13.4907), "13.49"},
        {"voltage: ADC", 0x5901, adc(193), "13.49"},
        {"current: axis", 0x5902, scale(50), "0.98"},
        {"current: widest", 0x5902, value(255, 0), "8.88"},
        {"current: ADC", 0x5902, adc(50), "0.98"},
        {"mains: no mains above 139", 0x5905, toScale(140), "0"},
        {"mains: 139 is 150 V", 0x5905, toScale(139), "150"},
        {"mains: 55 is 220 V", 0x5905, toScale(55), "220"},
        {"mains: halves round away from zero", 0x5905, toScale(136), "153"},
        {"mains: 13 is 255 V", 0x5905, toScale(13), "255"},
        {"mains: 12 (256 V) held at the top", 0x5905, toScale(12), "255"},
        {"mains: 0 (266 V) held at the top", 0x5905, toScale(0), "255"},
        {"mains: axis in volts", 0x5905, scale(220), "220"},
        {"mains: widest", 0x5905, value(255, 0), "888"},
        {"mains: no decimals", 0x5905, value(2, 220.4), "220"},
        {"mains: ADC 140 shows 0", 0x5905, adc(140), "0"},
        {"mains: ADC 139", 0x5905, adc(139), "150.00"},
        {"mains: ADC 0 keeps its exact value", 0x5905, adc(0), "265.83"},
    };
    for (const auto &c : cases) {
        const TConversionSet *set = ConversionSetFor(c.type);
        // ASSERT_TRUE ends the test at the first row whose type has no set, before the slot could
        // be called on nothing.
        ASSERT_TRUE(set) << c.name;
        EXPECT_EQ(c.slot(*set), c.expected) << c.name;
    }
}
