/*
 * Turns command-line arguments into TStartupArguments. A minimise flag anywhere wins outright. A
 * first argument that is not a number is taken as a data file. Two leading numbers of 0..255
 * (address and loop) open an embedded graph, and parseEmbedded reads its remaining positions. Any
 * missing or out-of-range value there keeps the TEmbeddedGraph default. parseDateAndTime is also
 * used by the settings checks.
 */
#include "sensorlog/core/startup_arguments.h"

#include "common/core/date_time_value.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace sardon::sensorlog {

namespace {

bool isMinimiseFlag(const QString &argument)
{
    // The match ignores case, so "/M" and a bare "M" both count.
    for (const char *form : {"/m", "\\m", "m"}) {
        if (argument.compare(QLatin1String(form), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<int> number(const QStringList &arguments, int position)
{
    bool ok = false;
    // The position here is 0-based; value() gives an empty string past the end, which toInt
    // refuses.
    const int value = arguments.value(position).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A number within [low, high] at the 1-based position, else the fallback.
int numberIn(const QStringList &arguments, int position, int low, int high, int fallback)
{
    // Callers give 1-based positions, so 1 is subtracted here.
    const std::optional<int> value = number(arguments, position - 1);
    return value && *value >= low && *value <= high ? *value : fallback;
}

std::optional<std::uint8_t> byteAt(const QStringList &arguments, int position)
{
    const std::optional<int> value = number(arguments, position - 1);
    if (!value || *value < 0 || *value > 255)
        return std::nullopt;
    return std::uint8_t(*value);
}

// Argument positions, 1-based: 3 source, 4 file or server, 5-6 begin date and time, 7-8 end date
// and time, 9 period index, 10 graph type, 11-12 left and top, 13 height, 14 histogram width.
TEmbeddedGraph parseEmbedded(const QStringList &a, std::uint8_t address, std::uint8_t loop, double now)
{
    TEmbeddedGraph g;
    g.address = address;
    g.loop = loop;
    g.source = numberIn(a, 3, 0, 1, g.source);
    if (!a.value(3).trimmed().isEmpty())
        g.fileOrServer = a.value(3).trimmed();
    g.begin = parseDateAndTime(a.value(4), a.value(5));
    g.end = parseDateAndTime(a.value(6), a.value(7));
    g.periodIndex = numberIn(a, 9, 0, 10, g.periodIndex);
    g.graphType = numberIn(a, 10, 0, 1, g.graphType);
    const std::optional<int> left = number(a, 10);
    const std::optional<int> top = number(a, 11);
    // The position is used only when both are given; one alone leaves neither set.
    if (left && top) {
        g.left = left;
        g.top = top;
    }
    g.height = numberIn(a, 13, TEmbeddedGraph::kMinHeight, 100000, g.height);
    g.histogramWidth = numberIn(a, 14, 0, 1000, g.histogramWidth);
    if (g.begin || g.end) {
        // Given bounds make it the given period; the missing one is filled
        // so that the period is still one hour or runs up to now.
        g.periodIndex = 0;
        if (!g.end)
            g.end = std::max(now, *g.begin);
        if (!g.begin)
            g.begin = *g.end - 1.0 / 24;
    }
    return g;
}

} // namespace

std::optional<double> parseDateAndTime(const QString &dateText, const QString &timeText)
{
    static const QRegularExpression dateForm(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    static const QRegularExpression timeForm(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch d = dateForm.match(dateText.trimmed());
    if (!d.hasMatch())
        return std::nullopt;
    int year = d.captured(3).toInt();
    // A two-digit year gets 2000 added, so 99 means 2099.
    if (d.capturedLength(3) == 2)
        year += 2000;
    const QDate date(year, d.captured(2).toInt(), d.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    // The time is optional and lenient: a missing, unmatched or invalid time such as 25:00 gives
    // midnight instead of failing. Seconds may be left out.
    const QRegularExpressionMatch t = timeForm.match(timeText.trimmed());
    if (t.hasMatch()) {
        const QTime given(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt());
        if (given.isValid())
            time = given;
    }
    return datetime::fromQDateTime(QDateTime(date, time));
}

TStartupArguments parseStartupArguments(const QStringList &arguments, double now)
{
    TStartupArguments start;
    // A minimise flag in any position makes every other argument ignored.
    if (std::any_of(arguments.begin(), arguments.end(), isMinimiseFlag)) {
        start.minimised = true;
        return start;
    }
    if (arguments.isEmpty())
        return start;
    // A non-numeric first argument is taken as the data file, and the rest are ignored.
    if (!number(arguments, 0)) {
        start.dataFile = arguments.first();
        return start;
    }
    const std::optional<std::uint8_t> address = byteAt(arguments, 1);
    const std::optional<std::uint8_t> loop = byteAt(arguments, 2);
    if (!address || !loop)
        return start; // an embedded graph needs both; the program starts as usual
    start.embedded = parseEmbedded(arguments, *address, *loop, now);
    return start;
}

} // namespace sardon::sensorlog
