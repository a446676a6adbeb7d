/*
 * Converts between raw device integers and decimal text without floating point. FormatScaled
 * divides using 64-bit magnitudes and 128-bit intermediate products. It emits fraction digits
 * until the remainder is zero or 15 significant digits exist, then rounds. ParseScaled collects a
 * digit mantissa and a power-of-ten exponent, multiplies by the divisor, then applies the exponent
 * while checking the int64 range. ParseInteger and IntegerOr read plain 32-bit numbers, and every
 * parser trims blanks first.
 */
#include "devtune/core/decimal_text.h"

#include <algorithm>
#include <limits>

namespace sardon::devtune {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Adds one unit in the last place of a string of decimal digits; returns
// false when it overflows into a new leading digit.
bool incrementDigits(std::string &digits)
{
    // Works from the last digit: "129" becomes "130". "99" becomes "00" and returns false, so the
    // caller carries into the next string.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    return false;
}

constexpr int kSignificantDigits = 15;
// Keeps mantissa * divisor inside 128 bits. Longer mantissas are rejected
// rather than silently rounded.
constexpr int kMaxMantissaDigits = 27;

} // namespace

std::string FormatScaled(std::int64_t raw, std::int64_t divisor)
{
    // The sign comes from the operands' signs, and a zero raw is never negative. The check further
    // down also omits '-' when the text would be just "0".
    const bool negative = (raw < 0) != (divisor < 0) && raw != 0;
    // |INT64_MIN| does not fit; configuration values are 32-bit, so work in
    // unsigned 64 bits where both magnitudes always fit.
    const auto magnitude = [](std::int64_t v) {
        return v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    const std::uint64_t a = magnitude(raw);
    const std::uint64_t d = magnitude(divisor);
    std::string whole = std::to_string(a / d);
    std::uint64_t rem = a % d;

    std::string fraction;
    // Zeros right after the point do not count as significant: 1/1000 gives whole "0" and fraction
    // "001", one significant digit.
    int significant = whole == "0" ? 0 : static_cast<int>(whole.size());
    while (rem != 0 && significant < kSignificantDigits) {
        // d <= 2^63, so rem * 10 could overflow for huge divisors; split it.
        const unsigned __int128 r10 = static_cast<unsigned __int128>(rem) * 10;
        // Long division, for example raw 7 and divisor 4: whole "1" with rem 3, then 30/4 gives 7
        // rem 2, then 20/4 gives 5 rem 0, so the result is "1.75".
        const int digit = static_cast<int>(r10 / d);
        rem = static_cast<std::uint64_t>(r10 % d);
        fraction += static_cast<char>('0' + digit);
        if (significant > 0 || digit != 0)
            ++significant;
    }
    if (rem != 0) {
        // Round half away from zero on the first dropped digit.
        const unsigned __int128 r10 = static_cast<unsigned __int128>(rem) * 10;
        // For raw 2 and divisor 3, fifteen 6s are produced with rem 2. Then 20/3 = 6 >= 5, so the
        // fraction rounds up to end in 7. A fraction of all nines carries into whole, and a whole
        // of "9" becomes "10".
        if (r10 / d >= 5 && !incrementDigits(fraction) && !incrementDigits(whole))
            whole.insert(whole.begin(), '1');
    }
    // Rounding can leave trailing zeros, for example "...19" becoming "...20".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    std::string out;
    if (negative && (whole != "0" || !fraction.empty()))
        out += '-';
    out += whole;
    if (!fraction.empty())
        out += '.' + fraction;
    return out;
}

std::optional<std::int64_t> ParseScaled(std::string_view text, int divisor)
{
    text = trimmed(text);
    std::size_t p = 0;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';

    std::string mantissa; // significant digits, leading zeros dropped
    int exponent = 0;     // value = mantissa * 10^exponent
    bool anyDigit = false;
    for (; p < text.size() && isDigit(text[p]); ++p) {
        anyDigit = true;
        // Leading zeros are dropped from the mantissa but still count as digits, so "000" and
        // "0.5" are accepted.
        if (!mantissa.empty() || text[p] != '0')
            mantissa += text[p];
    }
    if (p < text.size() && text[p] == '.') {
        for (++p; p < text.size() && isDigit(text[p]); ++p) {
            anyDigit = true;
            if (!mantissa.empty() || text[p] != '0')
                mantissa += text[p];
            // Every fraction digit lowers the exponent, dropped zeros included: "0.05" gives
            // mantissa "5" and exponent -2.
            --exponent;
        }
    }
    // Rejects "", "-", "." and "e5" before any exponent is read.
    if (!anyDigit)
        return std::nullopt;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
            expNegative = text[p++] == '-';
        if (p >= text.size() || !isDigit(text[p]))
            return std::nullopt;
        long e = 0;
        for (; p < text.size() && isDigit(text[p]); ++p)
            e = std::min<long>(e * 10 + (text[p] - '0'), 100000);
        exponent += static_cast<int>(expNegative ? -e : e);
    }
    if (p != text.size())
        return std::nullopt;
    // All-zero digits give 0 whatever the sign or exponent.
    if (mantissa.empty())
        return 0;
    // Trailing zeros of the mantissa only move the exponent.
    while (mantissa.size() > 1 && mantissa.back() == '0') {
        mantissa.pop_back();
        ++exponent;
    }
    if (static_cast<int>(mantissa.size()) > kMaxMantissaDigits)
        return std::nullopt;

    __int128 value = 0;
    for (char c : mantissa)
        value = value * 10 + (c - '0');
    value *= divisor; // below 10^27 * 2^31, far inside 128 bits
    constexpr __int128 kLimit = static_cast<__int128>(std::numeric_limits<std::int64_t>::max());
    // Worked example: "2.3" with divisor 100 gives mantissa 23 and exponent -1. 23 * 100 = 2300,
    // and one division by 10 gives 230. Positive exponents check the limit after every step, so
    // value never grows far past 64 bits.
    if (exponent > 0) {
        for (int i = 0; i < exponent; ++i) {
            value *= 10;
            if (value > kLimit || value < -kLimit)
                return std::nullopt;
        }
    } else {
        // The loop stops early once value reaches zero, so large negative exponents cost nothing.
        for (int i = 0; i < -exponent && value != 0; ++i)
            value /= 10; // __int128 division truncates toward zero
    }
    if (negative)
        value = -value;
    if (value > kLimit || value < -kLimit)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::optional<int> ParseInteger(std::string_view text)
{
    text = trimmed(text);
    std::size_t p = 0;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    if (p >= text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; p < text.size(); ++p) {
        if (!isDigit(text[p]))
            return std::nullopt;
        value = value * 10 + (text[p] - '0');
        // Allows a magnitude one past INT_MAX so that "-2147483648" parses. The positive case is
        // then rejected by the range check below.
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

int IntegerOr(std::string_view text, int fallback)
{
    return ParseInteger(text).value_or(fallback);
}

} // namespace sardon::devtune
