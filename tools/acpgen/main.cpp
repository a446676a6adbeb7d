// acpgen: writes a realistic .acp data file for benchmarks, tests and the demo.

#include "common/core/error.h"
#include "common/core/program_identity.h"
#include "common/core/standard_options.h"
#include "sensorlog/core/acp_generator.h"
#include "common/core/date_time_value.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

// Wrong command-line input always ends with exit status 2.
[[noreturn]] void usageError(const QString &text)
{
    std::fprintf(stderr, "acpgen: %s\n", qPrintable(text));
    std::exit(2);
}

template <typename T>
T number(const QCommandLineParser &p, const QString &name, T fallback)
{
    if (!p.isSet(name))
        return fallback;
    bool ok = false;
    const QString text = p.value(name);
    T v;
    if constexpr (std::is_floating_point_v<T>)
        v = static_cast<T>(text.toDouble(&ok));
    else
        v = static_cast<T>(text.toLongLong(&ok, 0));
    if (!ok)
        usageError(QStringLiteral("--%1: not a number: %2").arg(name, text));
    return v;
}

// Written only by the signal handler; volatile sig_atomic_t is the type a handler may set.
volatile std::sig_atomic_t stopAsked = 0;

void onStopSignal(int) { stopAsked = 1; }

// A progress line on standard error for runs longer than a second, renewed
// at most once a second.
class ProgressLine
{
public:
    // Nothing is drawn in the first second, then at most once a second. Percent is capped at 100
    // and shows 100 when total is zero; sizes are shown in units of 10^6 bytes.
    void show(std::int64_t done, std::int64_t total)
    {
        const auto now = Clock::now();
        if (now - m_start < std::chrono::seconds(1) || now - m_last < std::chrono::seconds(1))
            return;
        m_last = now;
        m_shown = true;
        const double percent = total > 0 ? std::min(100.0, 100.0 * double(done) / double(total)) : 100.0;
        std::fprintf(stderr, "\racpgen: %5.1f%% (%.0f of %.0f MB)", percent, double(done) / 1e6, double(total) / 1e6);
        std::fflush(stderr);
    }
    // Ends the line with a newline only if something was drawn, so a following message starts on
    // its own line.
    void end()
    {
        if (m_shown)
            std::fputc('\n', stderr);
        m_shown = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start = Clock::now();
    // Starting m_last at m_start means the first line can appear one second after construction.
    Clock::time_point m_last = m_start;
    bool m_shown = false;
};

} // namespace

int main(int argc, char **argv)
{
    sardon::setProgramIdentity(QStringLiteral("acpgen"));

    sardon::sensorlog::AcpGeneratorOptions o;
    QCommandLineParser p;
    sardon::describeProgram(p, QStringLiteral(
        "Writes a realistic .acp data file: sensors sorted by device address and loop, each with its\n"
        "settings, loop type and samples wandering around a level typical of its loop type, with\n"
        "pauses where the sensor was stopped. The same options give the same file."),
        QStringLiteral("nothing but the output file's folder."),
        QStringLiteral("Exit status: 0 written, 1 failed, 2 wrong command line."));
    sardon::StandardOptions standard(p);
    p.addOptions({
        {{"o", "output"}, "File to write (required).", "file"},
        {"sensors", QStringLiteral("Number of sensors, 1..16129 (default %1).").arg(o.sensors), "n"},
        {"samples", QStringLiteral("Samples per sensor (default %1).").arg(o.samplesPerSensor), "n"},
        {"interval", QStringLiteral("Seconds between samples (default %1).").arg(o.intervalSeconds), "s"},
        {"span", "Spread the samples over this many days instead (overrides --interval).", "days"},
        {"state-changes", QStringLiteral("Settings records per sensor after the first, alternating stopped and "
                                         "working (default %1).").arg(o.stateChanges), "n"},
        {"loop-types", "Write a loop type record per sensor: yes or no (default yes).", "yes|no"},
        {"start", "Date-time of the first record, dd.MM.yyyy hh:mm:ss (default 01.03.2025 00:00:00).", "time"},
        {"ending-now", "Start so that the last samples fall at the current time."},
        {"seed", QStringLiteral("Seed of the readings (default %1).").arg(o.seed), "n"},
    });
    if (const std::optional<int> status = standard.parse(argc, argv))
        return *status;
    QCoreApplication app(argc, argv);

    const QString output = p.value("output");
    if (output.isEmpty())
        usageError(QStringLiteral("no output file given (-o FILE); see --help"));
    // Each option falls back to the value already in o, which is also what the help text shows.
    o.sensors = number(p, "sensors", o.sensors);
    o.samplesPerSensor = number(p, "samples", o.samplesPerSensor);
    o.intervalSeconds = number(p, "interval", o.intervalSeconds);
    o.spanDays = number(p, "span", o.spanDays);
    o.stateChanges = number(p, "state-changes", o.stateChanges);
    o.seed = number(p, "seed", o.seed);
    if (p.isSet("loop-types")) {
        const QString v = p.value("loop-types");
        if (v != "yes" && v != "no")
            usageError(QStringLiteral("--loop-types: yes or no, not %1").arg(v));
        o.loopTypes = v == "yes";
    }
    if (p.isSet("start")) {
        const QDateTime start = QDateTime::fromString(p.value("start"), sardon::datetime::kDefaultFormat);
        if (!start.isValid())
            usageError(QStringLiteral("--start: not a date-time: %1").arg(p.value("start")));
        o.start = sardon::datetime::fromQDateTime(start);
    }
    if (p.isSet("ending-now")) {
        // Step between samples, in the same units as datetime::now() (the interval is divided by
        // 86400). Example: 1000 samples, interval 60 and 4 state changes give 2 pauses, so start =
        // now − (1000 + 20) × 60/86400, that is 17 hours earlier.
        const double step = o.spanDays > 0 && o.samplesPerSensor > 0 ? o.spanDays / double(o.samplesPerSensor)
                                                                     : o.intervalSeconds / 86400.0;
        const double pauses = o.stateChanges / 2;
        o.start = sardon::datetime::now() - (double(o.samplesPerSensor) + 10 * pauses) * step;
    }

    // Ctrl+C or a termination stops the write at the next chunk; the target
    // is then left as it was and nothing stays beside it.
    std::signal(SIGINT, onStopSignal);
    // Both signals only set stopAsked; the write itself checks it through the callback below.
    std::signal(SIGTERM, onStopSignal);
    ProgressLine progress;
    try {
        // The callback reports progress and returns false once a stop has been asked.
        sardon::sensorlog::writeGeneratedAcpFile(output, o, [&progress](std::int64_t done, std::int64_t total) {
            progress.show(done, total);
            return stopAsked == 0;
        });
    } catch (const sardon::Error &e) {
        // Closes the progress line before the error, so the message is not appended to it.
        progress.end();
        std::fprintf(stderr, "acpgen: %s\n", qPrintable(e.message()));
        // A failed write after a stop request exits with 130; any other failure exits with 1.
        return stopAsked ? 130 : 1;
    }
    progress.end();
    return 0;
}
