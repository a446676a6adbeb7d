// The positional start-up arguments: minimised start, data file, and the
// embedded graph with its defaults; wrong arguments never stop the start.

#include "common/core/date_time_value.h"
#include "sensorlog/core/startup_arguments.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace sardon;
using namespace sardon::sensorlog;

namespace {
// Gives the day number of a local date and time, the way the expected values are built, so results
// compare with exact equality.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return datetime::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}
// The moment passed to the parser. An embedded graph given only a begin is expected to end here.
const double kNow = at(2026, 12, 13, 10, 30);

// Builds an embedded graph for an address and loop, with every other field left at its default, as
// expected when later arguments are absent or wrong.
TEmbeddedGraph graph(int address, int loop)
{
    TEmbeddedGraph g;
    g.address = std::uint8_t(address);
    g.loop = std::uint8_t(loop);
    return g;
}

struct Case
{
    const char *name;
    QStringList arguments;
    TStartupArguments expected;
};

TStartupArguments minimised()
{
    TStartupArguments s;
    s.minimised = true;
    return s;
}
TStartupArguments file(const char *path)
{
    TStartupArguments s;
    s.dataFile = QString::fromUtf8(path);
    return s;
}
TStartupArguments embedded(TEmbeddedGraph g)
{
    TStartupArguments s;
    s.embedded = g;
    return s;
}

// The arguments are positional, in this order: address, loop, source, file or server, begin date,
// begin time, end date, end time, period, graph type, left, top, height and histogram width.
std::vector<Case> cases()
{
    std::vector<Case> c;
    c.push_back({"none", {}, {}});
    for (const char *form : {"/m", "/M", "\\m", "m", "M"})
        c.push_back({"minimised", {QString::fromLatin1(form)}, minimised()});
    // A minimise flag in a later position still wins, and the data file before it is expected to
    // be dropped.
    c.push_back({"minimisedLater", {QStringLiteral("data.acp"), QStringLiteral("/m")}, minimised()});
    c.push_back({"dataFile", {QStringLiteral("/var/lib/лог.acp")}, file("/var/lib/лог.acp")});
    c.push_back({"fiveTwo", {QStringLiteral("5"), QStringLiteral("2")}, embedded(graph(5, 2))});
    {
        TEmbeddedGraph g = graph(7, 1);
        g.source = 0;
        g.fileOrServer = QStringLiteral("/tmp/a.acp");
        g.begin = at(2026, 12, 1, 8);
        g.end = at(2026, 12, 2, 9, 15, 30);
        g.periodIndex = 0;
        g.graphType = 0;
        g.left = 10;
        g.top = 20;
        g.height = 300;
        g.histogramWidth = 4;
        // Two-digit and four-digit years are accepted in the same call. With both bounds given,
        // the period argument "3" is still expected to yield period index 0.
        c.push_back({"allFourteen",
                     {"7", "1", "0", "/tmp/a.acp", "01.12.2026", "08:00:00", "02.12.26", "09:15:30", "3", "0", "10",
                      "20", "300", "4"},
                     embedded(g)});
    }
    {
        TEmbeddedGraph g = graph(7, 1);
        g.begin = at(2026, 12, 13, 9);
        g.end = kNow;
        g.periodIndex = 0;
        // When the end date and time are missing, the end is expected to be kNow. A time without
        // seconds, "09:00", is accepted.
        c.push_back({"beginOnly", {"7", "1", "1", "127.0.0.1", "13.12.2026", "09:00"}, embedded(g)});
    }
    {
        // Wrong values take their defaults one by one.
        // A left without a top is no place: the window is centred.
        const TEmbeddedGraph g = graph(7, 1);
        c.push_back({"wrongValues",
                     {"7", "1", "x", "", "31.02.2026", "", "tomorrow", "", "11", "2", "10", "top", "99", "-1"},
                     embedded(g)});
    }
    // With no valid loop, or with an address of 256, no graph is embedded and the result equals
    // the default.
    c.push_back({"wrongLoop", {QStringLiteral("5"), QStringLiteral("loop")}, {}});
    c.push_back({"noLoop", {QStringLiteral("5")}, {}});
    c.push_back({"addressTooBig", {QStringLiteral("256"), QStringLiteral("1")}, {}});
    return c;
}
} // namespace

class StartupArguments : public testing::TestWithParam<Case>
{
};

TEST_P(StartupArguments, Parse)
{
    EXPECT_EQ(parseStartupArguments(GetParam().arguments, kNow), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StartupArguments, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case> &info) {
                             // The index is appended because names repeat (five rows are
                             // "minimised"), and generated test names must be unique.
                             return std::string(info.param.name) + "_" + std::to_string(info.index);
                         });

TEST(StartupDates, TwoAndFourDigitYearsAndBadTimes)
{
    EXPECT_EQ(parseDateAndTime(QStringLiteral("05.01.27"), QStringLiteral("23:59:59")), at(2027, 1, 5, 23, 59, 59));
    EXPECT_EQ(parseDateAndTime(QStringLiteral("05.01.1999"), QStringLiteral("25:00")), at(1999, 1, 5))
        << "a wrong time is midnight";
    // 29 February 2025 does not exist and the ISO layout is not read, so both give no value,
    // unlike a wrong time, which falls back to midnight.
    EXPECT_FALSE(parseDateAndTime(QStringLiteral("29.02.2025"), QStringLiteral("10:00")));
    EXPECT_FALSE(parseDateAndTime(QStringLiteral("2025-02-01"), QString()));
}
