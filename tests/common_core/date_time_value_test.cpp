/*
 * Checks the conversion between a day count as a double, counted from 30.12.1899, and its text and
 * QDateTime forms, including rounding and values out of range.
 */
#include "common/core/date_time_value.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sardon::datetime;

TEST(DateTimeValue, KnownValues)
{
    struct Case { double value; const char *text; };
    const Case cases[] = {
        {0.0, "30.12.1899 00:00:00"},
        {1.5, "31.12.1899 12:00:00"},
        {-1.25, "29.12.1899 06:00:00"},
        {45000.0, "15.03.2023 00:00:00"},
        {45000.75, "15.03.2023 18:00:00"},
        {2.0 + 1.0 / 86400.0, "01.01.1900 00:00:01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(DateTimeValue, RoundTripsToTheMillisecond)
{
    const QDateTime dt(QDate(2026, 12, 12), QTime(21, 13, 5, 250), Qt::LocalTime);
    const double v = fromQDateTime(dt);
    EXPECT_EQ(toQDateTime(v), dt);
    const QDateTime before(QDate(1899, 12, 29), QTime(6, 0), Qt::LocalTime);
    EXPECT_DOUBLE_EQ(fromQDateTime(before), -1.25);
}

TEST(DateTimeValue, RoundingUpToMidnightMovesToTheNextDay)
{
    // The fraction rounds to a whole second, which here is midnight and so the next day.
    EXPECT_EQ(format(0.9999999999), QStringLiteral("31.12.1899 00:00:00"));
}

TEST(DateTimeValue, OutOfRangeIsInvalidNotACrash)
{
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        EXPECT_FALSE(toQDateTime(v).isValid());
        EXPECT_TRUE(format(v).isEmpty());
    }
    // An invalid QDateTime maps to 0.0.
    EXPECT_EQ(fromQDateTime(QDateTime()), 0.0);
}
