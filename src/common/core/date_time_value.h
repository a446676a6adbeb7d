#pragma once
// Date-time values as the installation stores and sends them: a double counting
// days since 30 December 1899 00:00 local time, the fraction being the time of
// day. Before the epoch the fraction still counts forward from midnight
// (-1.25 is 29 December 1899 06:00), as the workstation's own tools read it.

#include <QDateTime>
#include <QString>

namespace sardon::datetime {

// Text form used wherever a Part gives no other.
inline const QString kDefaultFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// Local-time QDateTime of a value, to the millisecond; invalid for NaN,
// infinities and values outside years 1..9999.
QDateTime toQDateTime(double value);

// Value of a local date and time; 0 for an invalid QDateTime.
double fromQDateTime(const QDateTime &dateTime);

double now();

// Text of a value in a QDateTime format; empty for an invalid value.
QString format(double value, const QString &form = kDefaultFormat);

// Whole days (the date part) and the time-of-day fraction.
double datePart(double value);
double timePart(double value);

} // namespace sardon::datetime
