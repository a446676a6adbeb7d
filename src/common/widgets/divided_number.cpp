/*
 * Converts between decimal texts and unsigned 32-bit values scaled by a divisor, using 128-bit
 * integers and no floating point. Parsing keeps the integer and fraction digits as separate
 * integers, scales both by the divisor and rounds the remainder. Formatting writes the quotient,
 * then the remainder either as padded digits or by long division.
 */
#include "common/widgets/divided_number.h"

#include <limits>

namespace sardon::widgets {

namespace {

using u128 = unsigned __int128;

constexpr u128 kMax32 = std::numeric_limits<quint32>::max();
// Beyond this the integer part saturates anyway; keeps the products in range.
constexpr u128 kIntegerCap = u128(1) << 40;
// Fraction digits kept exactly; later ones only decide ties.
constexpr int kFractionDigits = 18;

u128 pow10(int n)
{
    u128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// d must be non-zero, or the loop never ends; formatDivided maps a divisor of 0 to 1 before
// calling this.
bool isPowerOfTen(quint32 d, int *exponent)
{
    int e = 0;
    while (d % 10 == 0) {
        d /= 10;
        ++e;
    }
    *exponent = e;
    return d == 1;
}

} // namespace

std::optional<quint32> parseDivided(const QString &text, quint32 divisor, QChar separator)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    u128 integer = 0;
    u128 fraction = 0;
    int fractionDigits = 0;
    bool sticky = false; // a non-zero digit beyond the kept fraction digits
    bool anyDigit = false;
    bool inFraction = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == separator || c == u'.') {
            if (inFraction)
                return std::nullopt;
            inFraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        const int digit = c.unicode() - u'0';
        if (!inFraction) {
            integer = integer * 10 + digit;
            if (integer > kIntegerCap)
                integer = kIntegerCap;
        } else if (fractionDigits < kFractionDigits) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (digit != 0) {
            sticky = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    const u128 d = divisor == 0 ? 1 : divisor;
    const u128 scale = pow10(fractionDigits);
    const u128 scaled = fraction * d;
    // Example: "2,27" with divisor 10 gives integer 2, fraction 27, scale 100 and scaled 270, so
    // total is 20 + 2 = 22 and twiceRest is 140; 140 > 100 rounds it up to 23.
    u128 total = integer * d + scaled / scale;
    const u128 twiceRest = (scaled % scale) * 2;
    // An exact half rounds up when dropped digits were non-zero, because the true rest is then
    // above the half, or when total is odd: "0,25" with divisor 10 stays 2, while "0,35" becomes
    // 4.
    if (twiceRest > scale || (twiceRest == scale && (sticky || total % 2 == 1)))
        ++total;
    // An unsigned value cannot go below zero: negative numbers saturate there.
    if (negative)
        return 0u;
    return quint32(total > kMax32 ? kMax32 : total);
}

QString formatDivided(quint32 value, quint32 divisor, QChar separator)
{
    if (divisor == 0)
        divisor = 1;
    const quint32 whole = value / divisor;
    quint32 rest = value % divisor;
    if (rest == 0)
        return QString::number(whole);

    int exponent = 0;
    QString digits; // fraction digits, then rounded
    QString integerText = QString::number(whole);
    if (isPowerOfTen(divisor, &exponent)) {
        // Divisor 100 and value 5 give whole 0 and rest 5, padded to "05", so the text is "0,05".
        digits = QString::number(rest).rightJustified(exponent, u'0');
    } else {
        int needed = 0; // decimals that make the text read back as the value
        // needed is the least n with 10^n > 2 * divisor: for divisor 3, 10^1 = 10 > 6 gives 1.
        while (pow10(needed) <= u128(divisor) * 2)
            ++needed;
        const int integerDigits = whole == 0 ? 0 : int(integerText.size());
        // At least 15 digits counted together with the integer part: for value 1 and divisor 3
        // this gives fifteen 3s after "0,".
        const int wanted = std::max(needed, 15 - integerDigits);
        quint64 r = rest;
        while (r != 0 && digits.size() < wanted) {
            r *= 10;
            digits.append(QChar(u'0' + int(r / divisor)));
            r %= divisor;
        }
        // r is what remains after the last digit written; when twice r reaches the divisor, the
        // last digit rounds up, so 2 over 3 ends in 7.
        if (r * 2 >= divisor) {
            // Round the last decimal up, carrying into the integer part.
            qsizetype k = digits.size() - 1;
            while (k >= 0 && digits[k] == u'9')
                digits[k--] = u'0';
            if (k >= 0)
                digits[k] = QChar(digits[k].unicode() + 1);
            else
                integerText = QString::number(quint64(whole) + 1);
        }
    }
    // Zeros left by the padding or by a carry are dropped; if no digits remain, only the integer
    // text is returned.
    while (!digits.isEmpty() && digits.back() == u'0')
        digits.chop(1);
    if (digits.isEmpty())
        return integerText;
    return integerText + separator + digits;
}

} // namespace sardon::widgets
