#pragma once
// The positional start-up arguments of sensorlog: "/m" starts minimised, a
// first argument that is a number shows one sensor's graph for another
// program (the embedded graph), any other first argument is a data file.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace sardon::sensorlog {

// The embedded graph of one sensor. Every field but the address and the
// loop has a default that a missing or wrong argument leaves in place.
struct TEmbeddedGraph
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    int source = 1;                                   // 0 file, 1 remote server
    QString fileOrServer = QStringLiteral("127.0.0.1");
    std::optional<double> begin;                      // date-time values
    std::optional<double> end;
    int periodIndex = 5;                              // the last hour
    int graphType = 1;                                // averaged
    std::optional<int> left;                          // both or none: centred on the screen
    std::optional<int> top;
    int height = 740;
    int histogramWidth = 0;                           // above 0: histogram bars of this width

    static constexpr int kMinHeight = 100;
    static constexpr int kServerPort = 3000;

    friend bool operator==(const TEmbeddedGraph &, const TEmbeddedGraph &) = default;
};

struct TStartupArguments
{
    bool minimised = false;
    std::optional<TEmbeddedGraph> embedded;
    QString dataFile;                                 // empty: the file of the settings

    friend bool operator==(const TStartupArguments &, const TStartupArguments &) = default;
};

// now gives the end of an embedded period whose begin alone was given.
TStartupArguments parseStartupArguments(const QStringList &arguments, double now);

// A date ("dd.MM.yyyy" or "dd.MM.yy", two-digit years in 2000..2099) and a
// time ("hh:mm:ss" or "hh:mm") as a date-time value; nothing when the date
// is not one. A time that is not one is midnight.
std::optional<double> parseDateAndTime(const QString &date, const QString &time);

} // namespace sardon::sensorlog
