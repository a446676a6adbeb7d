// The period choices at a fixed "now", and the sliding periods' whole steps.

#include "sensorlog/core/acp_periods.h"

#include "common/core/date_time_value.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sardon;
using namespace sardon::sensorlog;

namespace {

// Turns a local date and time into the double that periods use. One day is 1.0 there, so the last
// hour spans 1/24. Left out, the hour, minute and second default to midnight.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return datetime::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime));
}

// One row of the table. index selects the period choice, now is the fixed clock passed to
// periodFor, and begin is the expected start.
struct PeriodCase {
    const char *name;
    int index;
    double now;
    double begin; // expected; end is now unless index 0
};

class PeriodFor : public ::testing::TestWithParam<PeriodCase> {};

// Every choice is measured against one given period, from 5 Jan 08:00 to 6 Jan 08:00. Index 0
// returns it whole. Index 10 takes only its begin and ends at now, as does every other index,
// including unknown 42, which falls back to today. The week starts on Monday, so Friday 1 Jan 2027
// maps back to 28 Dec 2026.
TEST_P(PeriodFor, BeginsWhereTheChoiceSays)
{
    const PeriodCase &c = GetParam();
    const TPeriod given{at(2026, 1, 5, 8), at(2026, 1, 6, 8)};
    const TPeriod p = periodFor(c.index, c.now, given);
    EXPECT_DOUBLE_EQ(p.begin, c.begin) << datetime::format(p.begin).toStdString();
    EXPECT_DOUBLE_EQ(p.end, c.index == kPeriodGiven ? given.end : c.now);
}

// 14.12.2026 is a Monday.
INSTANTIATE_TEST_SUITE_P(
    FixedNow, PeriodFor,
    ::testing::Values(
        PeriodCase{"Given", 0, at(2026, 12, 16, 12), at(2026, 1, 5, 8)},
        PeriodCase{"TodayMidday", 1, at(2026, 12, 16, 12, 30), at(2026, 12, 16)},
        PeriodCase{"TodayAtMidnight", 1, at(2026, 12, 16), at(2026, 12, 16)},
        PeriodCase{"WeekOnMondayMidnight", 2, at(2026, 12, 14), at(2026, 12, 14)},
        PeriodCase{"WeekOnSundayNight", 2, at(2026, 12, 20, 23, 59, 59), at(2026, 12, 14)},
        PeriodCase{"WeekAcrossNewYear", 2, at(2027, 1, 1, 9), at(2026, 12, 28)},
        PeriodCase{"MonthOnTheFirst", 3, at(2026, 3, 1, 0, 0, 1), at(2026, 3, 1)},
        PeriodCase{"MonthOnTheLast", 3, at(2026, 2, 28, 23), at(2026, 2, 1)},
        PeriodCase{"YearOnNewYearsEve", 4, at(2026, 12, 31, 23, 59), at(2026, 1, 1)},
        PeriodCase{"YearAtNewYear", 4, at(2027, 1, 1), at(2027, 1, 1)},
        PeriodCase{"LastHour", 5, at(2026, 1, 1, 0, 30), at(2025, 12, 31, 23, 30)},
        PeriodCase{"LastDay", 6, at(2026, 3, 1, 6), at(2026, 2, 28, 6)},
        PeriodCase{"LastWeek", 7, at(2026, 1, 3, 6), at(2025, 12, 27, 6)},
        PeriodCase{"Last30Days", 8, at(2026, 3, 1), at(2026, 1, 30)},
        PeriodCase{"LastYearOverLeapDay", 9, at(2025, 3, 1), at(2024, 3, 1)},
        PeriodCase{"FromDate", 10, at(2026, 12, 16, 12), at(2026, 1, 5, 8)},
        PeriodCase{"UnknownIndexIsToday", 42, at(2026, 12, 16, 12), at(2026, 12, 16)}),
    [](const auto &info) { return std::string(info.param.name); });

// The index 10 text embeds the begin as dd.MM.yyyy HH:mm:ss. Index 0's text keeps a trailing
// space. An out-of-range choice (-1) gets the current-day wording.
TEST(PeriodTexts, StatusTextsNameTheChoice)
{
    EXPECT_EQ(periodStatusText(0, 0), QStringLiteral("данные за выбранный период "));
    EXPECT_EQ(periodStatusText(8, 0), QStringLiteral("данные за последние 30 дней"));
    EXPECT_EQ(periodStatusText(10, at(2026, 1, 5, 8, 1, 2)), QStringLiteral("данные с 05.01.2026 08:01:02"));
    EXPECT_EQ(periodChoiceText(2), QStringLiteral("за текущую неделю"));
    EXPECT_EQ(periodChoiceText(-1), QStringLiteral("за текущий день"));
}

// Day without a leading zero, month in the genitive, then the weekday. The time is zero-padded,
// and a NaN date gives an empty string.
TEST(PeriodTexts, StatusBarDateAndTime)
{
    EXPECT_EQ(statusDateText(at(2026, 12, 14, 9, 5, 3)), QStringLiteral("14 декабря, понедельник"));
    EXPECT_EQ(statusDateText(at(2027, 1, 3)), QStringLiteral("3 января, воскресенье"));
    EXPECT_EQ(statusTimeText(at(2026, 12, 14, 9, 5, 3)), QStringLiteral("09:05:03"));
    EXPECT_TRUE(statusDateText(std::nan("")).isEmpty());
}

// A refresh is due when the tick count is a multiple of the interval, refresh is on, and the
// choice is not the given period. An interval of 0 acts as 1. With an interval of 100000, tick
// 86400 is due but 86399 is not, which means the interval is capped at 86400.
TEST(PeriodRefresh, EveryIntervalthTickUnlessOffOrGiven)
{
    EXPECT_TRUE(periodRefreshDue(10, true, 10, kPeriodToday));
    EXPECT_FALSE(periodRefreshDue(11, true, 10, kPeriodToday));
    EXPECT_FALSE(periodRefreshDue(10, false, 10, kPeriodToday));
    EXPECT_FALSE(periodRefreshDue(10, true, 10, kPeriodGiven));
    EXPECT_TRUE(periodRefreshDue(7, true, 0, kPeriodLastHour)) << "intervals below 1 second count as 1";
    EXPECT_FALSE(periodRefreshDue(86399, true, 100000, kPeriodLastHour));
    EXPECT_TRUE(periodRefreshDue(86400, true, 100000, kPeriodLastHour));
}

// A 660-pixel graph has 600 columns: one step of the last hour is 6 seconds.
class SlidingPeriod : public ::testing::Test
{
protected:
    static constexpr int kWidth = 660;
    // One column of the last hour, in day units: 1/24/600 of a day, which is 6 seconds.
    static constexpr double kStep = 1.0 / 24 / 600;
    const double t0 = at(2026, 12, 14, 10);
    // The applier remembers the period, index and width it applied last. Every apply call in a
    // test shares this one applier.
    TPeriodApplier applier;
    TPeriod apply(double now, int index = kPeriodLastHour, int width = kWidth)
    {
        // Sliding choices ignore the given period, so an empty one is passed.
        return applier.apply(index, now, {}, width);
    }
};

TEST_F(SlidingPeriod, StartsAtNowAndStaysWhileNowIsInside)
{
    const TPeriod first = apply(t0);
    EXPECT_DOUBLE_EQ(first.end, t0);
    EXPECT_DOUBLE_EQ(first.begin, t0 - 1.0 / 24);
    // The same now gives back exactly the same period, with no move.
    EXPECT_EQ(apply(t0), first);
}

TEST_F(SlidingPeriod, MovesByWholeStepsToReachNow)
{
    const TPeriod first = apply(t0);
    // Half a step later, both ends move forward by one whole step, not just to now.
    const TPeriod half = apply(t0 + kStep * 0.5);
    EXPECT_NEAR(half.end, first.end + kStep, 1e-12);
    EXPECT_NEAR(half.begin, first.begin + kStep, 1e-12);
    // At the new end exactly: no move.
    EXPECT_EQ(apply(half.end), half);
    // Two and a half steps past the end moves three whole steps, and the length stays one hour.
    const TPeriod far = apply(half.end + kStep * 2.5);
    EXPECT_NEAR(far.end, half.end + 3 * kStep, 1e-12);
    EXPECT_NEAR(far.end - far.begin, 1.0 / 24, 1e-9);
}

TEST_F(SlidingPeriod, StartsAfreshOnANewWidthOrIndex)
{
    apply(t0);
    const double later = t0 + kStep * 0.5;
    // A new width starts afresh, so the end is now itself and not rounded to a step.
    EXPECT_DOUBLE_EQ(apply(later, kPeriodLastHour, kWidth + 1).end, later);
    // Changing the choice to the last day also starts afresh: the begin is exactly one day (1.0)
    // before now.
    EXPECT_DOUBLE_EQ(apply(later + kStep * 0.25, kPeriodLastDay, kWidth + 1).begin, later + kStep * 0.25 - 1);
    // A graph too narrow for columns still gets a period.
    const TPeriod narrow = apply(t0, kPeriodLastHour, 0);
    EXPECT_DOUBLE_EQ(narrow.end, t0);
}

} // namespace
