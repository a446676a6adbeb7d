/*
 * Turns a period index and a supplied now into a begin..end range, and into the status bar's
 * Russian texts. An index out of range is read as the default (today) by validIndex in every entry
 * point. The calendar periods run from a local midnight to now, and the last-N periods count back
 * whole days from now. TPeriodApplier keeps the two sliding periods between calls so that they
 * advance in whole pixel steps.
 */
#include "sensorlog/core/acp_periods.h"

#include "common/core/date_time_value.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace sardon::sensorlog {
namespace {

constexpr double kHour = 1.0 / 24.0;

struct PeriodTexts {
    const char *choice;
    const char *status;
};

// Indexed by TPeriodIndex, so the order must follow the enum. The kPeriodFromDate status text
// stops before the date that periodStatusText appends.
constexpr std::array<PeriodTexts, kPeriodCount> kTexts{{
    {"за заданный период", "данные за выбранный период "},
    {"за текущий день", "данные за текущий день"},
    {"за текущую неделю", "данные за текущую неделю"},
    {"за текущий месяц", "данные за текущий месяц"},
    {"за текущий год", "данные за текущий год"},
    {"за последний час", "данные за последний час"},
    {"за последние сутки", "данные за последние сутки"},
    {"за последнюю неделю", "данные за последнюю неделю"},
    {"за последний месяц", "данные за последние 30 дней"},
    {"за последний год", "данные за последний год"},
    {"от заданной даты", "данные с "},
}};

constexpr std::array<const char *, 12> kMonths{"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                             "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
constexpr std::array<const char *, 7> kWeekdays{"понедельник", "вторник", "среда",      "четверг",
                                                "пятница",     "суббота", "воскресенье"};

int validIndex(int index) { return isPeriodIndex(index) ? index : kDefaultPeriodIndex; }

// Midnight of a date, as a value; the calendar is asked so that dates before
// the epoch (whose fraction counts forward) come out right too.
double startOfDay(const QDate &date)
{
    return datetime::fromQDateTime(QDateTime(date, QTime(0, 0), Qt::LocalTime));
}

// Only the two sliding indexes reach this: last hour spans 1/24 day, last day spans 1.
double slidingSpan(int index) { return index == kPeriodLastHour ? kHour : 1.0; }

} // namespace

bool isPeriodIndex(int index) { return index >= 0 && index < kPeriodCount; }

bool isSlidingPeriod(int index) { return index == kPeriodLastHour || index == kPeriodLastDay; }

QString periodChoiceText(int index) { return QString::fromUtf8(kTexts[validIndex(index)].choice); }

QString periodStatusText(int index, double givenBegin)
{
    const int i = validIndex(index);
    QString text = QString::fromUtf8(kTexts[i].status);
    if (i == kPeriodFromDate)
        text += datetime::format(givenBegin);
    return text;
}

QString statusDateText(double now)
{
    const QDateTime dt = datetime::toQDateTime(now);
    if (!dt.isValid())
        return {};
    const QDate d = dt.date();
    // month() is 1..12 and dayOfWeek() is 1 (Monday) to 7, hence the minus one into the tables.
    return QString::number(d.day()) + QLatin1Char(' ') + QString::fromUtf8(kMonths[d.month() - 1])
           + QStringLiteral(", ") + QString::fromUtf8(kWeekdays[d.dayOfWeek() - 1]);
}

QString statusTimeText(double now) { return datetime::format(now, QStringLiteral("hh:mm:ss")); }

bool periodRefreshDue(long long tick, bool updateCheck, int intervalSeconds, int periodIndex)
{
    if (!updateCheck || validIndex(periodIndex) == kPeriodGiven || tick <= 0)
        return false;
    // Example: an interval of 10 refreshes on ticks 10, 20 and 30; an interval of 0 or less
    // becomes 1, which refreshes on every tick.
    const int interval = std::clamp(intervalSeconds, 1, kMaxUpdateSeconds);
    return tick % interval == 0;
}

TPeriod periodFor(int index, double now, const TPeriod &given)
{
    const QDateTime nowDt = datetime::toQDateTime(now);
    // A now that gives no valid date falls back to 30.12.1899, day 0 of the values.
    const QDate today = nowDt.isValid() ? nowDt.date() : QDate(1899, 12, 30);
    switch (validIndex(index)) {
    case kPeriodGiven:
        return given;
    case kPeriodToday:
        return {startOfDay(today), now};
    case kPeriodThisWeek:
        // dayOfWeek runs from 1 (Monday) to 7, so a Wednesday goes back two days to Monday.
        return {startOfDay(today.addDays(1 - today.dayOfWeek())), now};
    case kPeriodThisMonth:
        return {startOfDay(QDate(today.year(), today.month(), 1)), now};
    case kPeriodThisYear:
        return {startOfDay(QDate(today.year(), 1, 1)), now};
    case kPeriodLastHour:
        return {now - kHour, now};
    case kPeriodLastDay:
        return {now - 1.0, now};
    case kPeriodLastWeek:
        return {now - 7.0, now};
    case kPeriodLast30Days:
        return {now - 30.0, now};
    case kPeriodLastYear:
        return {now - 365.0, now};
    case kPeriodFromDate:
    default:
        return {given.begin, now};
    }
}

TPeriod TPeriodApplier::apply(int index, double now, const TPeriod &given, int graphWidth)
{
    index = validIndex(index);
    if (!isSlidingPeriod(index)) {
        // Recording the index means a later return to a sliding period restarts its window.
        m_lastIndex = index;
        m_current = periodFor(index, now, given);
        return m_current;
    }
    // One pixel's worth of time; a graph too narrow to have columns moves by
    // its whole span.
    const double span = slidingSpan(index);
    // Example: last hour on a 780-pixel graph gives a step of (1/24) / 720 day, 5 seconds. At 61
    // pixels or fewer the divisor is 1 and the step is the whole span.
    const double step = span / std::max(1, graphWidth - 60);
    // With the same sliding period and the same step, the window moves forward by whole steps
    // until its end reaches now. For example, now 12 s past the end with a 5 s step moves 3 steps,
    // 15 s. A now at or before the end leaves the window as it is. A change of index or width, a
    // reset, or a non-finite now restarts the window at now - span.
    if (m_lastIndex == index && step == m_lastStep && std::isfinite(now)) {
        if (now > m_current.end) {
            const double steps = std::ceil((now - m_current.end) / step);
            m_current.begin += steps * step;
            m_current.end += steps * step;
        }
    } else {
        m_current = {now - span, now};
    }
    m_lastIndex = index;
    m_lastStep = step;
    return m_current;
}

} // namespace sardon::sensorlog
