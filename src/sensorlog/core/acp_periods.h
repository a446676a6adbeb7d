#pragma once
// The periods a graph can show: the eleven choices of the period setting, the
// status texts that name them, and the sliding periods that follow the clock.
//
// Times are sardon::datetime values (days since 30.12.1899, local time). "now"
// is always passed in, so that the same call gives the same period in tests.

#include <QString>

namespace sardon::sensorlog {

enum TPeriodIndex : int {
    kPeriodGiven = 0,        // the stored begin .. the stored end
    kPeriodToday = 1,
    kPeriodThisWeek = 2,     // weeks start on Monday
    kPeriodThisMonth = 3,
    kPeriodThisYear = 4,
    kPeriodLastHour = 5,     // sliding
    kPeriodLastDay = 6,      // sliding
    kPeriodLastWeek = 7,
    kPeriodLast30Days = 8,
    kPeriodLastYear = 9,
    kPeriodFromDate = 10,    // the stored begin .. now
};
inline constexpr int kPeriodCount = 11;
inline constexpr int kDefaultPeriodIndex = kPeriodToday;

struct TPeriod {
    double begin = 0;
    double end = 0;
    bool operator==(const TPeriod &) const = default;
};

// Whether the index names a period; other values are treated as the default.
bool isPeriodIndex(int index);
bool isSlidingPeriod(int index);

// The choice as the settings page lists it, and the status bar's text for it.
QString periodChoiceText(int index);
QString periodStatusText(int index, double givenBegin);

// The period of an index at now; given is the stored period (indexes 0 and 10).
TPeriod periodFor(int index, double now, const TPeriod &given);

// The status bar's date ("14 декабря, понедельник") and time ("09:05:03").
QString statusDateText(double now);
QString statusTimeText(double now);

// Re-reading the data: with the option on, every interval-th tick of the
// one-second timer (interval 1..86400 seconds, default 10) re-applies the
// period, unless the period is a given one, which never moves.
inline constexpr int kDefaultUpdateSeconds = 10;
inline constexpr int kMaxUpdateSeconds = 86400;
bool periodRefreshDue(long long tick, bool updateCheck, int intervalSeconds, int periodIndex);

// Keeps the sliding periods moving by whole pixel steps, so that a graph that
// is refreshed every second shifts its columns instead of re-sampling them.
class TPeriodApplier
{
public:
    // The period to show for index at now, on a graph of graphWidth pixels.
    TPeriod apply(int index, double now, const TPeriod &given, int graphWidth);

    // Forget the last application (e.g. after the user zoomed the graph).
    void reset() { m_lastIndex = -1; }

private:
    int m_lastIndex = -1;
    double m_lastStep = 0;
    TPeriod m_current;
};

} // namespace sardon::sensorlog
