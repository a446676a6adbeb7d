/*
 * Converts between day-count doubles and local QDateTime values by splitting a value into whole
 * days from the epoch and a time of day in milliseconds; formatting and the part helpers build on
 * these two conversions.
 */
#include "common/core/date_time_value.h"

#include <cmath>

namespace sardon::datetime {
namespace {

constexpr qint64 kMsPerDay = 86'400'000;
// 1 January 0001 and 31 December 9999 as day numbers from the epoch.
constexpr double kMinDays = -693593.0;
constexpr double kMaxDays = 2958466.0;

QDate epoch() { return QDate(1899, 12, 30); }

} // namespace

QDateTime toQDateTime(double value)
{
    if (!std::isfinite(value) || value < kMinDays || value >= kMaxDays)
        return {};
    // Days are cut toward zero and the fraction is taken as a magnitude: -1.25 gives days -1 and
    // 21,600,000 ms, that is 06:00.
    double days = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - days) * kMsPerDay);
    if (ms >= kMsPerDay) {
        // rounding reached the next midnight
        ms -= kMsPerDay;
        // The extra day goes away from zero: 0.9999999999 rounds to a full day and becomes day 1
        // at 00:00.
        days += value < 0 ? -1 : 1;
    }
    const QDate date = epoch().addDays(static_cast<qint64>(days));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::LocalTime);
}

double fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const QDateTime local = dateTime.toLocalTime();
    const double days = static_cast<double>(epoch().daysTo(local.date()));
    const double frac = static_cast<double>(local.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Before the epoch the fraction is subtracted, mirroring toQDateTime: 29 December 1899 06:00
    // gives -1 - 0.25 = -1.25.
    return days >= 0 ? days + frac : days - frac;
}

double now() { return fromQDateTime(QDateTime::currentDateTime()); }

QString format(double value, const QString &form)
{
    const QDateTime dt = toQDateTime(value);
    return dt.isValid() ? dt.toString(form) : QString();
}

double datePart(double value) { return std::trunc(value); }

double timePart(double value) { return std::fabs(value - std::trunc(value)); }

} // namespace sardon::datetime
