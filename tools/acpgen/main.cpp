// acpgen: writes a realistic .acp data file for benchmarks, tests and the demo.

#include "sensorlog/core/acp_generator.h"
#include "common/core/date_time_value.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("acpgen"));

    sardon::sensorlog::AcpGeneratorOptions o;
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Writes a realistic .acp data file: sensors sorted by device address and loop, each with its\n"
        "settings, loop type and samples wandering around a level typical of its loop type, with\n"
        "pauses where the sensor was stopped. The same options give the same file."));
    p.addHelpOption();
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
    p.process(app);

    const QString output = p.value("output");
    if (output.isEmpty())
        usageError(QStringLiteral("no output file given (-o FILE); see --help"));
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
        const double step = o.spanDays > 0 && o.samplesPerSensor > 0 ? o.spanDays / double(o.samplesPerSensor)
                                                                     : o.intervalSeconds / 86400.0;
        const double pauses = o.stateChanges / 2;
        o.start = sardon::datetime::now() - (double(o.samplesPerSensor) + 10 * pauses) * step;
    }

    QString error;
    if (!sardon::sensorlog::writeGeneratedAcpFile(output, o, &error)) {
        std::fprintf(stderr, "acpgen: %s: %s\n", qPrintable(output), qPrintable(error));
        return 1;
    }
    return 0;
}
