#pragma once
// ADC values and physical units.
//
// A loop's 16-bit type code says what its readings mean: the family sits in
// bits 8..14, the subtype in the low byte. The ADC service forwards devices'
// raw answers as value blocks (format byte, count byte, value bytes); these
// are decoded here into an ADC byte or a physical value. The display
// conversion sets turn ADC bytes into graph positions, values and texts.

#include "common/core/error.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <variant>

namespace sardon::sensorlog {

inline int loopFamily(std::uint16_t typeCode) { return (typeCode >> 8) & 0x7F; }
inline int loopSubtype(std::uint16_t typeCode) { return typeCode & 0xFF; }

// Device families with their own readings.
enum LoopFamily : int {
    kFamilyAddressable = 1,
    kFamilyPowerSupply = 0x59,
};

// A raw value block that the conversion does not support; message() is the
// text the device drivers have always used, e.g. "C87F3ToByte: Unsupported
// format type".
class EConvertError : public sardon::Error
{
public:
    using sardon::Error::Error;
};

// Empty, an integer or a real.
using TRawValue = std::variant<std::monostate, std::int32_t, double>;

// The block is format, count, value bytes. Value bytes missing from a short
// block read as 0; nothing past its end is read.
std::uint8_t AdcFromRaw(std::uint16_t typeCode, std::span<const std::uint8_t> block);
TRawValue ValueFromRaw(std::uint16_t typeCode, std::span<const std::uint8_t> block);

// Resistance table of the loops of subtypes 150 and 151, single precision.
const std::array<float, 256> &Knots();

// The seven operations of a display conversion, in the order graphs and
// sensors hold them.
struct TConversionSet {
    std::uint8_t (*toScale)(std::uint8_t adc);                 // ADC byte -> graph position
    std::uint8_t (*fromScale)(std::uint8_t position);          // graph position -> ADC byte
    double (*scaleValue)(std::uint8_t position);               // axis labels
    QString (*unitText)();
    double (*pointerValue)(std::uint8_t position);             // pointer tooltip
    QString (*formatValue)(std::uint8_t precision, double v);  // precision 255: widest sample text
    QString (*formatAdc)(std::uint8_t adc);                    // text of an ADC byte's value
};

inline constexpr std::uint8_t kWidestSample = 255;

// The set for a loop type, or nullptr when its values are shown as raw ADC.
const TConversionSet *ConversionSetFor(std::uint16_t typeCode);

} // namespace sardon::sensorlog
