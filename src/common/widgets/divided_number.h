#pragma once
// Fixed-point texts of the divisor spin edit: an unsigned 32-bit value shown
// as value / divisor with a chosen decimal separator. Exact decimal arithmetic,
// so that 2,27 with divisor 10 is 23 and never 22.999...

#include <QString>
#include <QtGlobal>

#include <optional>

namespace sardon::widgets {

// The number in text times divisor, rounded to the nearest integer with ties
// to even. Both separator and "." are taken as the decimal point, with an
// optional leading sign and surrounding blanks. Results outside 0..4294967295
// saturate at the nearer end. nullopt when the text is not a number.
std::optional<quint32> parseDivided(const QString &text, quint32 divisor, QChar separator);

// value / divisor as a decimal text without trailing zeros ("1,5", "12").
// Divisors that are not powers of ten get as many decimals as it takes for
// parseDivided to give the value back, at least up to 15 significant digits.
QString formatDivided(quint32 value, quint32 divisor, QChar separator);

} // namespace sardon::widgets
