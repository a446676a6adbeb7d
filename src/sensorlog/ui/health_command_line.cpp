/*
 * Adds the loop health review's command-line options and runs the review without a window.
 * runCommandLineHealth checks --format, --from, --to and --output first, then reads the optional
 * zone, device and type filters into a THealthRequest, and loads the data only after every
 * argument has passed. An empty review ends with kExportNoSensor and writes nothing, a failed
 * write ends with kExportNotWritten and its message, and success with kExportWritten.
 * addHealthOptions must be called before the parser parses, because runCommandLineHealth looks
 * options up through the very objects it returns.
 */
#include "sensorlog/ui/health_command_line.h"

#include "common/core/date_time_value.h"
#include "common/core/error.h"
#include "sensorlog/core/health_review.h"
#include "sensorlog/core/sensorlog_settings.h"
#include "sensorlog/reports/health_report.h"
#include "sensorlog/session/sensorlog_session.h"

#include <QCommandLineParser>

namespace sardon::sensorlog {
namespace {

// A number 0..max given as decimal or 0x hexadecimal; nothing otherwise.
std::optional<uint> boundedNumber(const QString &text, uint max)
{
    // Text that is not a number, including empty text, leaves ok false.
    bool ok = false;
    // Base 0 lets QString take the base from the prefix after trimming, so " 0x01A5 " reads as
    // 421.
    const uint v = text.trimmed().toUInt(&ok, 0);
    // Too large counts the same as unreadable: "0x100" for --device (max 255) reads as 256 and
    // gives nothing.
    if (!ok || v > max)
        return std::nullopt;
    return v;
}

} // namespace

// The options are returned by value so that the caller can later ask the parser about these same
// objects; --format defaults to "html", so its value is never empty.
THealthOptions addHealthOptions(QCommandLineParser &parser)
{
    THealthOptions o{
        QCommandLineOption(QStringLiteral("health"),
                           QStringLiteral("Write the loop health review of every sensor (or those chosen by --zone, "
                                          "--device, --type) over --from .. --to into --output and exit; the exit "
                                          "status is that of --export.")),
        QCommandLineOption(QStringLiteral("zone"), QStringLiteral("Only the sensors of this zone (--health)."),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("device"), QStringLiteral("Only the loops of this device (--health)."),
                           QStringLiteral("ADDRESS")),
        QCommandLineOption(QStringLiteral("type"),
                           QStringLiteral("Only the loops of this type code, e.g. 0x01A5 (--health)."),
                           QStringLiteral("CODE")),
        QCommandLineOption(QStringLiteral("format"), QStringLiteral("html (default), xlsx or txt (--health)."),
                           QStringLiteral("FORMAT"), QStringLiteral("html")),
    };
    // Registers all five at once; it has to happen before the command line is parsed.
    parser.addOptions({o.health, o.zone, o.device, o.type, o.format});
    return o;
}

bool healthRequested(const QCommandLineParser &parser, const THealthOptions &options)
{
    // Only --health chooses this mode; --zone, --format and the others do nothing on their own.
    return parser.isSet(options.health);
}

int runCommandLineHealth(const QCommandLineParser &parser, const TExportOptions &e, const THealthOptions &o,
                         const TSensorlogSettings &settings, const THealthSettings &healthSettings,
                         const TRememberedPassword &rememberedPassword)
{
    using namespace reports;
    // An unknown name gives nothing; a missing --format falls back to its default "html".
    const auto format = healthFormatFromName(parser.value(o.format));
    if (!format) {
        complainOnCommandLine(QStringLiteral("--format wants html, xlsx or txt"));
        return kExportBadArguments;
    }
    const auto from = parseCommandLineTime(parser.value(e.from));
    const auto to = parseCommandLineTime(parser.value(e.to));
    // The negated "<" also rejects equal times, so --from and --to must differ.
    if (!from || !to || !(*from < *to)) {
        complainOnCommandLine(QStringLiteral("--from and --to want a date and time each, --from before --to"));
        return kExportBadArguments;
    }
    const QString output = parser.value(e.output);
    if (output.isEmpty()) {
        complainOnCommandLine(QStringLiteral("--output wants the file to write"));
        return kExportBadArguments;
    }
    // Filters left unset mean every sensor is reviewed.
    THealthRequest request;
    request.begin = *from;
    request.end = *to;
    request.convert = settings.convert;
    request.settings = healthSettings;
    // Each filter has its bound and its complaint; the loop only looks at the filters that were
    // given.
    const struct {
        const QCommandLineOption &option;
        uint max;
        const char *complaint;
    } filters[] = {{o.zone, 0xFFFF, "--zone wants a zone number 0..65535"},
                   {o.device, 255, "--device wants a device address 0..255"},
                   {o.type, 0xFFFF, "--type wants a loop type code 0..0xFFFF"}};
    for (const auto &f : filters) {
        if (!parser.isSet(f.option))
            continue;
        // Zone and type codes are limited to 0xFFFF and device addresses to 255, so the narrowing
        // casts below never cut a value.
        const auto v = boundedNumber(parser.value(f.option), f.max);
        if (!v) {
            complainOnCommandLine(QString::fromLatin1(f.complaint));
            return kExportBadArguments;
        }
        // The option is identified by its address in o, because the table holds references to
        // those same objects; for example, --device 0x20 sets address 32.
        if (&f.option == &o.zone)
            request.filter.zone = std::uint16_t(*v);
        else if (&f.option == &o.device)
            request.filter.address = std::uint8_t(*v);
        else
            request.filter.typeCode = std::uint16_t(*v);
    }

    TSensorlogSession session;
    // Any status other than kExportWritten from loading is returned as the exit status unchanged.
    if (const int status = loadCommandLineData(parser, e, settings, rememberedPassword, session);
        status != kExportWritten)
        return status;

    // The system clock is passed as "now" for the review.
    const THealthReport report = makeHealthReport(session.mutableStore(), request, datetime::now());
    // An empty review ends the run before any file is written.
    if (report.rows.empty()) {
        complainOnCommandLine(QStringLiteral("no sensor in the data matches the filter"));
        return kExportNoSensor;
    }
    // A write error becomes the message on the command line and the not-written status.
    try {
        writeHealthReport(*format, report, &session.lists(), output);
    } catch (const Error &err) {
        complainOnCommandLine(err.message());
        return kExportNotWritten;
    }
    return kExportWritten;
}

} // namespace sardon::sensorlog
