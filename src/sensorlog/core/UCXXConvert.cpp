/*
 * Decodes a device's raw value block into either an ADC byte (AdcFromRaw) or a typed physical
 * value (ValueFromRaw), chosen by the family and subtype taken from the loop's type code. Both
 * decoders read the block through readBlock and branch on its format byte; format 4 then branches
 * again by family and subtype. Where a combination is not handled, AdcFromRaw throws EConvertError
 * with a location text, while ValueFromRaw returns an empty variant. Knots builds a 256-entry
 * interpolated table on its first call. ConversionSetFor hands out pointers to static sets whose
 * function pointers turn ADC bytes into graph positions, axis values and texts.
 */
#include "sensorlog/core/UCXXConvert.h"

#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

namespace sardon::sensorlog {
namespace {

// Both bounds are inclusive.
struct Range {
    int lo, hi;
};

// True when v lies inside any of the ranges; an empty list gives false.
bool within(int v, std::initializer_list<Range> ranges)
{
    for (const Range &r : ranges)
        if (v >= r.lo && v <= r.hi)
            return true;
    return false;
}

// Subtypes of addressable devices whose format-4 answer carries the reading in
// the first value byte.
bool firstByteSubtype(int st)
{
    return within(st, {{1, 2}, {4, 9}, {20, 23}, {50, 53}, {60, 64}, {67, 67}, {70, 72}, {90, 93},
                       {95, 95}, {110, 113}, {116, 116}, {175, 175}, {181, 181}});
}

bool temperatureF2Subtype(int st) { return st == 40 || st == 41 || st == 45 || st == 47; }

bool format3Subtype(int st) { return within(st, {{3, 3}, {80, 83}, {85, 86}}); }

// Subtypes each other device family answers for in format 4; nothing when the
// family is not one of them.
std::optional<Range> format4Subtypes(int family)
{
    // Families outside this switch give nullopt, which makes AdcFromRaw's format-4 path return 0
    // instead of throwing.
    switch (family) {
    case 57: return Range{1, 40};
    case 58:
    case 67:
    case 82: return Range{0, 20};
    case 60: return Range{0, 4};
    case 70: return Range{0, 8};
    case 72: return Range{0, 2};
    case 80: return Range{1, 10};
    case kFamilyPowerSupply: return Range{1, 5};
    default: return std::nullopt;
    }
}

// Holds the format byte and the first two value bytes; byte 1, the count, is never read. The zero
// defaults are what a short block yields.
struct Block {
    int format = 0;
    int b0 = 0;
    int b1 = 0;
    // Little-endian 16-bit word, e.g. b0 = 0x10 and b1 = 0x02 give 16 + 512 = 528.
    int word() const { return b0 + 256 * b1; }
};

// Each index is checked against the size, so an empty block yields format 0, which AdcFromRaw
// rejects by throwing and ValueFromRaw answers with an empty value.
Block readBlock(std::span<const std::uint8_t> block)
{
    Block b;
    if (block.size() > 0)
        b.format = block[0];
    if (block.size() > 2)
        b.b0 = block[2];
    if (block.size() > 3)
        b.b1 = block[3];
    return b;
}

// Marked noreturn so that switch cases ending in this call need neither a return nor a break.
[[noreturn]] void unsupported(const char *where)
{
    throw EConvertError(QLatin1String(where), QStringLiteral("Unsupported format type"));
}

// Format-4 subtype 165: a signed 16-bit reading in 1/256 degrees, whose
// negative values the device offsets by 2.
std::uint8_t adcOf165(int w)
{
    // Example: w = 0xFF00 becomes -256 as int16, shifts to -1, and +2 gives 1; w = 0x1A00 simply
    // gives 26.
    if (w >= 32768)
        return static_cast<std::uint8_t>((static_cast<std::int16_t>(w) >> 8) + 2);
    return static_cast<std::uint8_t>(w >> 8);
}

TRawValue powerSupplyValue(int subtype, int b)
{
    switch (subtype) {
    case 1:
    case 3: return b * 0.0699;
    case 2: return b * 0.0196;
    case 4: return std::int32_t(b);
    // Example: b = 139 gives 0 / 120 + 150 = 150.0, and b = 0 gives about 265.83.
    case 5: return (13900.0 - 100.0 * b) / 120.0 + 150.0;
    default: return {};
    }
}

// k / b + offset, empty for b = 0.
TRawValue reciprocal(double k, int b, double offset)
{
    if (b == 0)
        return {};
    // Example: k = 408000, b = 200 and offset -1000 give 2040 - 1000 = 1040.
    return k / b + offset;
}

TRawValue format4Value(int family, int st, const Block &blk)
{
    // b is a single value byte, so it stays in 0..255, which also keeps the Knots index in range.
    const int b = blk.b0;
    switch (family) {
    case kFamilyAddressable:
        if (firstByteSubtype(st))
            return std::int32_t(b);
        if (st == 150 || st == 151)
            return static_cast<double>(Knots()[static_cast<std::size_t>(b)]);
        if (st == 160)
            return std::int32_t(blk.b1);
        if (st == 165) {
            const int w = blk.word();
            // Example: w = 6400 gives 25.0, and w = 65280 gives (65280 - 65534) / 256, about
            // -0.99.
            return w >= 32768 ? (w - 65534) / 256.0 : w / 256.0;
        }
        return {};
    case 57:
        if (st >= 1 && st <= 20)
            return reciprocal(408000, b, -1000);
        if (st >= 21 && st <= 40)
            return reciprocal(472626, b, -991);
        return {};
    case 58:
    case 82:
        if (st == 0)
            return b / 7.7;
        if (st >= 1 && st <= 20)
            return reciprocal(270000, b, -1000);
        return {};
    case 60:
        if (st == 0)
            return b * 30.4 / 256 + 0.57;
        if (st >= 1 && st <= 4)
            return reciprocal(275500, b, -970);
        return {};
    case 67:
        if (st == 0)
            return b / 7.7;
        if (st >= 1 && st <= 20)
            return reciprocal(265254, b, -980);
        return {};
    case 70:
        if (st >= 1 && st <= 3)
            return reciprocal(280800, b, -1000);
        // Example: b = 100 gives 100 / 73400, about 0.00136.
        if (st >= 4 && st <= 6)
            return b / (126400.0 - 530.0 * b);
        return {};
    case 72:
        if (st == 0)
            return b * 17.75 / 256 + 1;
        if (st >= 1 && st <= 2)
            return reciprocal(1363000, b, -3000);
        return {};
    case 80:
        if (st >= 1 && st <= 10)
            return reciprocal(281000, b, -1000);
        return {};
    case kFamilyPowerSupply:
        return powerSupplyValue(st, b);
    default:
        return {};
    }
}

} // namespace

std::uint8_t AdcFromRaw(std::uint16_t typeCode, std::span<const std::uint8_t> block)
{
    const Block b = readBlock(block);
    const int family = loopFamily(typeCode);
    const int st = loopSubtype(typeCode);
    // Cases 1 to 3 either return a byte or throw; only format 4 can return 0 without throwing.
    switch (b.format) {
    case 1:
        if (family == kFamilyPowerSupply)
            return static_cast<std::uint8_t>(b.b0);
        unsupported("C87F1ToByte");
    case 2:
        if (family == kFamilyAddressable && temperatureF2Subtype(st))
            return static_cast<std::uint8_t>(b.b0);
        unsupported("C87F2ToByte");
    case 3:
        // This family check comes first, so for other families the subtype is never looked at.
        if (family != kFamilyAddressable)
            unsupported("C87F3ToBytee");
        if (format3Subtype(st))
            return static_cast<std::uint8_t>(b.b1);
        unsupported("C87F3ToByte");
    case 4:
        if (family == kFamilyAddressable) {
            if (firstByteSubtype(st) || st == 150 || st == 151)
                return static_cast<std::uint8_t>(b.b0);
            // The temperature subtypes and 160 take the second value byte, which matches what
            // ValueFromRaw reads for 160.
            if (temperatureF2Subtype(st) || st == 160)
                return static_cast<std::uint8_t>(b.b1);
            if (st == 165)
                return adcOf165(b.word());
            unsupported("C87F4ToByte");
        }
        if (const auto range = format4Subtypes(family)) {
            if (st >= range->lo && st <= range->hi)
                return static_cast<std::uint8_t>(b.b0);
            unsupported("C87F4ToByte");
        }
        // Reached only by families that format4Subtypes does not list.
        return 0;
    default:
        unsupported("C87ToByte");
    }
}

TRawValue ValueFromRaw(std::uint16_t typeCode, std::span<const std::uint8_t> block)
{
    const Block b = readBlock(block);
    const int family = loopFamily(typeCode);
    const int st = loopSubtype(typeCode);
    switch (b.format) {
    case 1:
        // Uses the same scaling as format 4 for power-supply subtypes.
        return family == kFamilyPowerSupply ? powerSupplyValue(st, b.b0) : TRawValue{};
    case 2:
        if (family == kFamilyAddressable && temperatureF2Subtype(st))
            return std::int32_t(b.b0 < 128 ? b.b0 : b.b0 - 254);
        return {};
    case 3:
        if (family == kFamilyAddressable && format3Subtype(st))
            return std::int32_t(b.b1);
        return {};
    case 4:
        return format4Value(family, st, b);
    default:
        return {};
    }
}

// The table is built once, inside a function-local static initialiser, by linear interpolation
// between 42 knots. Example: j = 12 falls in the segment from 10 to 14 with slope (3197 - 1100) /
// 4 = 524.25, so t[12] = 1100 + 2 * 524.25 = 2148.5.
const std::array<float, 256> &Knots()
{
    static const std::array<float, 256> table = [] {
        static constexpr int x[] = {0,  5,  10, 14, 15, 16, 19, 20,  21,  25,  30,  33,  35,  38,
                                    40, 50, 60, 65, 70, 80, 81, 84,  90,  95,  100, 105, 110, 114,
                                    115, 120, 121, 125, 130, 135, 140, 142, 147, 150, 160, 170, 180, 190};
        static constexpr float y[] = {0,      1070,   1100,   3197,   3440,   3806,   4489,   4560,   4700,
                                      5850,   6340,   8200,   8660,   10000,  10320,  13510,  18000,  20000,
                                      21860,  27210,  28200,  30000,  33400,  36700,  41000,  45700,  49300,
                                      54100,  55700,  61000,  61900,  67000,  75700,  83200,  94200,  100000,
                                      111460, 119000, 159000, 218000, 350000, 680000};
        static_assert(std::size(x) == 42 && std::size(y) == 42);
        std::array<float, 256> t{};
        // last = 40 is the start of the final segment, 180..190.
        constexpr std::size_t last = std::size(x) - 2;
        for (std::size_t i = 0; i <= last; ++i) {
            const float slope = (y[i + 1] - y[i]) / static_cast<float>(x[i + 1] - x[i]);
            // The final segment is carried on to index 255 with slope 33000, so t[255] = 350000 +
            // 75 * 33000 = 2825000. Each segment also writes its right end, which the next segment
            // writes again from its own start.
            const int to = i == last ? 255 : x[i + 1];
            for (int j = x[i]; j <= to; ++j)
                t[static_cast<std::size_t>(j)] = y[i] + static_cast<float>(j - x[i]) * slope;
        }
        return t;
    }();
    return table;
}

// ------------------------------------------------------ display conversion

namespace {

// Fixed-point text with `digits` decimals of a value first rounded to
// `precision` significant digits; scientific when the integer part alone has
// more digits than that.
QString formatFixed(double v, int digits, int precision)
{
    const double a = std::fabs(v);
    // Example: v = 1234.5 has floor(log10) = 3, so it has 4 integer digits; with precision 3 the
    // result is scientific, "1.23E+03".
    const int intDigits = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    if (intDigits > precision)
        return QString::number(v, 'E', precision - 1);
    // The 'g' pass rounds to significant digits, and the 'f' pass then fixes the decimals: 12.3456
    // with precision 4 and digits 2 gives "12.35".
    const double rounded = QString::number(v, 'g', precision).toDouble();
    return QString::number(rounded, 'f', digits);
}

std::uint8_t identity(std::uint8_t v) { return v; }

double mainsVoltage(std::uint8_t adc) { return (13900.0 - 100.0 * adc) / 120.0 + 150.0; }

// toScale adds 128 with wraparound, so a two's-complement reading becomes a position: ADC 0xF6
// (-10) maps to 118, and scaleValue brings that back to -10.
const TConversionSet kTemperature = {
    [](std::uint8_t a) -> std::uint8_t { return a < 128 ? a + 128 : a - 128; },
    identity,
    [](std::uint8_t s) { return s - 128.0; },
    [] { return QStringLiteral("C°"); },
    [](std::uint8_t s) { return s - 128.0; },
    [](std::uint8_t p, double v) {
        // For kWidestSample the text is the widest one this set can produce, not a formatted
        // value.
        return p == kWidestSample ? QStringLiteral("-000") : QString::number(std::lround(v));
    },
    [](std::uint8_t a) { return QString::number(static_cast<std::int8_t>(a)); },
};

// The ADC value is clamped to 100 percent and doubled, so a position counts half percents: ADC 255
// gives 200, which shows as 100.
const TConversionSet kHumidity = {
    [](std::uint8_t a) -> std::uint8_t { return 2 * std::min<int>(a, 100); },
    identity,
    [](std::uint8_t s) { return s / 2.0; },
    [] { return QStringLiteral("%"); },
    [](std::uint8_t s) { return s / 2.0; },
    [](std::uint8_t p, double v) { return p == kWidestSample ? QStringLiteral("000") : formatFixed(v, p, p + 4); },
    [](std::uint8_t a) { return QString::number(a); },
};

const TConversionSet kVoltage = {
    identity,
    identity,
    [](std::uint8_t s) { return s * 0.0699; },
    [] { return QStringLiteral("B"); },
    [](std::uint8_t s) { return s * 0.0699; },
    [](std::uint8_t p, double v) {
        // Precision p gives p + 2 decimals, rounded to p + 4 significant digits first.
        return p == kWidestSample ? QStringLiteral("88.88") : formatFixed(v, p + 2, p + 4);
    },
    [](std::uint8_t a) { return QString::number(a * 0.0699, 'f', 2); },
};

const TConversionSet kCurrent = {
    identity,
    identity,
    [](std::uint8_t s) { return s * 0.0196; },
    [] { return QStringLiteral("A"); },
    [](std::uint8_t s) { return s * 0.0196; },
    [](std::uint8_t p, double v) {
        return p == kWidestSample ? QStringLiteral("8.88") : formatFixed(v, p + 2, p + 4);
    },
    [](std::uint8_t a) { return QString::number(a * 0.0196, 'f', 2); },
};

// Positions are volts. ADC 0..12 stand for 256..266 V, past the top of the
// position byte; they are held at 255 so that the graph saturates at its top
// instead of wrapping to the bottom. The table and tooltips keep the exact
// value through formatAdc.
const TConversionSet kMainsVoltage = {
    [](std::uint8_t a) -> std::uint8_t {
        // From ADC 140 upward mainsVoltage would fall below 150, and such readings go to position
        // 0; formatAdc shows "0" for the same range. Example: ADC 20 gives 249.17 and so position
        // 249.
        if (a > 139)
            return 0;
        return static_cast<std::uint8_t>(std::min<long>(std::lround(mainsVoltage(a)), 255));
    },
    identity,
    [](std::uint8_t s) { return double(s); },
    [] { return QStringLiteral("B"); },
    [](std::uint8_t s) { return double(s); },
    [](std::uint8_t p, double v) { return p == kWidestSample ? QStringLiteral("888") : formatFixed(v, 0, 15); },
    [](std::uint8_t a) { return a >= 140 ? QStringLiteral("0") : QString::number(mainsVoltage(a), 'f', 2); },
};

} // namespace

// Addressable subtypes 40..49 and 165 give the temperature set, and 160 gives humidity.
// Power-supply subtypes 1 and 3 give voltage, 2 gives current and 5 gives mains voltage.
// Power-supply subtype 4, like anything else, gives nullptr.
const TConversionSet *ConversionSetFor(std::uint16_t typeCode)
{
    const int family = loopFamily(typeCode);
    const int st = loopSubtype(typeCode);
    if (family == kFamilyAddressable) {
        if ((st >= 40 && st <= 49) || st == 165)
            return &kTemperature;
        if (st == 160)
            return &kHumidity;
        return nullptr;
    }
    if (family == kFamilyPowerSupply) {
        switch (st) {
        case 1:
        case 3: return &kVoltage;
        case 2: return &kCurrent;
        case 5: return &kMainsVoltage;
        default: return nullptr;
        }
    }
    return nullptr;
}

} // namespace sardon::sensorlog
