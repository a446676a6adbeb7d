#pragma once
// Number texts of configuration values: raw device integers shown divided by
// a type's divisor, and the operator's decimal texts turned back into raw
// integers. Everything is exact integer arithmetic so that "2.3" with divisor
// 100 stores 230, not the 229 a binary floating-point product would give.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sardon::devtune {

// raw / divisor in plain decimal notation, shortest form: no trailing zeros,
// no exponent; a fraction that does not terminate is rounded to 15
// significant digits. divisor must not be 0.
std::string FormatScaled(std::int64_t raw, std::int64_t divisor);

// A decimal number text ("12", "-3.75", ".5", "1e2"; blanks around it allowed)
// times divisor, truncated toward zero. Empty when the text is not a number or
// the result does not fit in 64 bits.
std::optional<std::int64_t> ParseScaled(std::string_view text, int divisor);

// Whole decimal number with an optional sign (blanks around it allowed) that
// fits in 32 bits; empty otherwise.
std::optional<int> ParseInteger(std::string_view text);

// Like ParseInteger, but a missing or malformed text reads as fallback.
int IntegerOr(std::string_view text, int fallback);

} // namespace sardon::devtune
