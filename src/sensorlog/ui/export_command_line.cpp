/*
 * Runs one report export without a window. runCommandLineExport checks every argument first, then
 * loadCommandLineData fills a fresh session from an .acp file or from the ADC service, then the
 * sensor is looked up and either a graph picture or a report is written. Each step returns a
 * TExportExit status and prints its reason through complain, so the first failure ends the run
 * with its own code. Loading from the service runs a local event loop until a complete load, a
 * refusal or the timeout. The option objects built by addExportOptions are the keys for every
 * later parser lookup, so the same TExportOptions must reach both entry functions.
 */
#include "sensorlog/ui/export_command_line.h"

#include "common/core/date_time_value.h"
#include "common/core/error.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/reports/export_values.h"
#include "sensorlog/reports/report_export.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/graph_picture.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace sardon::sensorlog {
namespace {

// The text goes through the local 8-bit encoding so the console shows it in its own code page, and
// every message gets the same prefix and a newline.
void complain(const QString &text) { std::fprintf(stderr, "sensorlog: %s\n", text.toLocal8Bit().constData()); }

std::optional<double> parseTime(const QString &text)
{
    // The forms are tried in this order and the first that parses wins, so a time without seconds
    // fails the first form and matches the second, and a bare date falls through to the third.
    static const char *const forms[] = {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy",
                                        "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm",
                                        "yyyy-MM-dd"};
    for (const char *form : forms) {
        // Trimming keeps spaces left by a shell or a script from making every form fail.
        const QDateTime t = QDateTime::fromString(text.trimmed(), QString::fromLatin1(form));
        if (t.isValid())
            return datetime::fromQDateTime(t);
    }
    // Anything no form accepts ends here, including the empty string an absent --from or --to
    // yields.
    return std::nullopt;
}

std::optional<std::pair<int, int>> parsePair(const QString &text, QChar separator, int firstMax, int secondMax)
{
    // The last separator splits the text, so "12:3" gives 12 and 3.
    const int at = text.lastIndexOf(separator);
    // Rejects text without the separator (-1) and text that starts with it (0), such as ":5",
    // whose first part would be empty.
    if (at <= 0)
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    const int a = text.left(at).toInt(&ok1);
    const int b = text.mid(at + 1).toInt(&ok2);
    // Both parts must be whole numbers within 0..max. With both maxima at 255, "256:1" and "-1:2"
    // are refused, and so is "1:2:3" because "1:2" is not a number.
    if (!ok1 || !ok2 || a < 0 || a > firstMax || b < 0 || b > secondMax)
        return std::nullopt;
    return std::make_pair(a, b);
}

// Matches exactly and case-sensitively, so "ADC" or an empty value yields nothing and the caller
// reports it.
std::optional<int> parseValues(const QString &text)
{
    if (text == QLatin1String("adc"))
        return reports::kValuesAdc;
    if (text == QLatin1String("converted"))
        return reports::kValuesConverted;
    if (text == QLatin1String("both"))
        return reports::kValuesBoth;
    return std::nullopt;
}

// Waits for the ADC service to send everything it holds: a load cut by a lost
// connection is waited out while the client reconnects and loads again.
// kExportWritten when complete, otherwise the status to exit with (and a message).
int loadFromService(TSensorlogSession &session, int timeoutSeconds)
{
    // The loop is the context object of every connection below. When it is destroyed at return,
    // the lambdas, which capture these locals by reference, are disconnected with it.
    QEventLoop loop;
    QString problem;
    int status = kExportWritten;
    // Records that a load was cut. This only changes the outcome if the timer later fires.
    bool interrupted = false;
    QTimer timer;
    // There is one deadline for the whole wait. The timer is not restarted after a cut load, so
    // reconnecting and reloading must all fit into timeoutSeconds.
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // A cut load that no complete load followed yields status 7. A wait that saw no load close
        // at all yields status 3.
        if (interrupted) {
            problem = QStringLiteral("the connection to the ADC service was lost during the load and no complete "
                                     "load followed within %1 s; the data are incomplete, nothing was written")
                          .arg(timeoutSeconds);
            status = kExportDataIncomplete;
        } else {
            problem = QStringLiteral("the ADC service did not send its data within %1 s").arg(timeoutSeconds);
            status = kExportNoData;
        }
        loop.quit();
    });
    QObject::connect(&session, &TSensorlogSession::loadingClosed, &loop, [&] {
        // Only a completed load ends the wait. A closed but incomplete load leaves the loop
        // running for the reload.
        if (session.loadProgress().complete())
            loop.quit();
        else
            interrupted = true; // the client reconnects by itself and the service sends again
    });
    // A service that keeps no values is final, so the wait stops at once with status 3.
    QObject::connect(&session, &TSensorlogSession::noStorageFile, &loop, [&] {
        problem = QStringLiteral("the ADC service keeps no values");
        status = kExportNoData;
        loop.quit();
    });
    QObject::connect(&session, &TSensorlogSession::passwordWanted, &loop, [&] {
        // The prompt is cancelled because there is no window to ask in. The message printed
        // depends on whether a remembered password had been given to the session.
        session.cancelPassword();
        problem = session.hasPassword()
                      ? QStringLiteral("the ADC service refused the remembered password; connect from the window and "
                                       "let it remember the right one")
                      : QStringLiteral("the ADC service asks for a password; connect from the window once and let it "
                                       "remember the password");
        status = kExportNoData;
        loop.quit();
    });
    // The timer starts before the source is opened, so connecting counts against the timeout. The
    // largest allowed value, 86400 s, gives 86 400 000 ms, which still fits in an int.
    timer.start(timeoutSeconds * 1000);
    session.OpenDataSource();
    // Blocks here until one of the lambdas calls quit; the session's signals are handled inside
    // this loop.
    loop.exec();
    // Every failure path sets problem, so an empty problem means a complete load.
    if (!problem.isEmpty()) {
        complain(problem);
        return status;
    }
    session.drainReceived();
    return kExportWritten;
}

} // namespace

// Exposes the internal parser so other callers read times with the same forms as --from and --to.
std::optional<double> parseCommandLineTime(const QString &text) { return parseTime(text); }

// Exposes the internal printer, so messages from other callers carry the same prefix.
void complainOnCommandLine(const QString &text) { complain(text); }

TExportOptions addExportOptions(QCommandLineParser &parser)
{
    // Only --timeout has a default ("60"), so its value is never empty. Every other option yields
    // an empty string when absent, and the checks that follow reject that.
    TExportOptions o{
        QCommandLineOption(QStringLiteral("export"),
                           QStringLiteral("Write a report without a window and exit: html, txt, xml, xlsx, xlsx-zone, "
                                          "xlsx-zone-daily, pdf, png or bmp. Exit status: 0 written, 2 wrong "
                                          "arguments, 3 data not readable, 4 no such sensor, 5 output not written, "
                                          "6 written but incomplete, 7 the ADC service's data stayed incomplete."),
                           QStringLiteral("FORMAT")),
        QCommandLineOption(QStringLiteral("sensor"), QStringLiteral("The sensor of the report (--export)."),
                           QStringLiteral("ADDRESS:LOOP")),
        QCommandLineOption(QStringLiteral("from"),
                           QStringLiteral("Start of the period (--export), \"dd.MM.yyyy hh:mm:ss\" or ISO."),
                           QStringLiteral("TIME")),
        QCommandLineOption(QStringLiteral("to"), QStringLiteral("End of the period (--export), not included."),
                           QStringLiteral("TIME")),
        QCommandLineOption(QStringLiteral("data"),
                           QStringLiteral("Read the .acp data file (--export; default: the configured source)."),
                           QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("server"), QStringLiteral("Read from the ADC service (--export)."),
                           QStringLiteral("HOST:PORT")),
        QCommandLineOption(QStringLiteral("output"), QStringLiteral("The file to write (--export)."),
                           QStringLiteral("PATH")),
        QCommandLineOption(QStringLiteral("values"),
                           QStringLiteral("adc, converted or both (--export; default: the stored choice, else both)."),
                           QStringLiteral("WHICH")),
        QCommandLineOption(QStringLiteral("timeout"),
                           QStringLiteral("Seconds to wait for the ADC service (--export --server)."),
                           QStringLiteral("SECONDS"), QStringLiteral("60")),
    };
    // The returned copies are what later parser lookups match against, so callers must keep using
    // this struct.
    parser.addOptions({o.format, o.sensor, o.from, o.to, o.data, o.server, o.output, o.values, o.timeout});
    return o;
}

bool exportRequested(const QCommandLineParser &parser, const TExportOptions &options)
{
    // Only the presence of --export decides the mode; the other export options are ignored without
    // it.
    return parser.isSet(options.format);
}

int loadCommandLineData(const QCommandLineParser &parser, const TExportOptions &o, const TSensorlogSettings &settings,
                        const TRememberedPassword &rememberedPassword, TSensorlogSession &session)
{
    // Giving both is a usage error (status 2), not a choice between them.
    if (parser.isSet(o.data) && parser.isSet(o.server)) {
        complain(QStringLiteral("--data and --server exclude each other"));
        return kExportBadArguments;
    }
    bool timeoutOk = false;
    // Checked even for a file export, because the default makes the value always present. Zero,
    // negative, non-numeric or more than 86400 all fail.
    const int timeout = parser.value(o.timeout).toInt(&timeoutOk);
    if (!timeoutOk || timeout < 1 || timeout > 86400) {
        complain(QStringLiteral("--timeout wants 1..86400 seconds"));
        return kExportBadArguments;
    }

    // A copy, so the caller's settings stay untouched. Only the source fields are overridden;
    // everything else comes from the configuration.
    TSensorlogSettings source = settings;
    if (parser.isSet(o.data)) {
        source.source = kSourceFile;
        source.acpFile = parser.value(o.data);
    } else if (parser.isSet(o.server)) {
        const QString server = parser.value(o.server);
        // The last colon separates the port, so "host:8080" gives host "host" and port 8080.
        // ":8080" leaves colon at 0, so no port is parsed and the check fails. "host:" and ports
        // outside 1..65535 fail the same check.
        const int colon = server.lastIndexOf(u':');
        bool portOk = false;
        const int port = colon > 0 ? server.mid(colon + 1).toInt(&portOk) : 0;
        const QString host = server.left(colon);
        if (!portOk || port < 1 || port > 65535 || host.isEmpty()) {
            complain(QStringLiteral("--server wants HOST:PORT"));
            return kExportBadArguments;
        }
        source.source = kSourceRemote;
        source.ipAddress = host;
        source.port = port;
    }

    // The session gets the settings before loading, whichever source is used.
    session.setSettings(source);
    if (source.source == kSourceFile) {
        // Reading must not create a missing file, as opening it in the window would.
        if (!QFileInfo(source.acpFile).isFile()) {
            complain(QStringLiteral("no data file %1").arg(source.acpFile));
            return kExportNoData;
        }
        try {
            // A read error maps to status 3, the same as a missing file.
            LoadAcpFile(session.mutableStore(), source.acpFile);
        } catch (const Error &e) {
            complain(e.message());
            return kExportNoData;
        }
    } else if (source.source == kSourceRemote) {
        // The callback may be empty (its default) and is called only here, for a remote source. An
        // empty result sends no password.
        if (rememberedPassword) {
            if (const std::optional<QString> password = rememberedPassword())
                session.setRememberedPassword(*password);
        }
        // Its failure status, 3 or 7, is passed through unchanged.
        if (const int status = loadFromService(session, timeout); status != kExportWritten)
            return status;
    } else {
        // Reached when the configured source is neither file nor remote and no option overrides
        // it.
        complain(QStringLiteral("no data source is configured; give --data or --server"));
        return kExportBadArguments;
    }

    // Here the status means only that the data are loaded; the caller goes on to export.
    return kExportWritten;
}

int runCommandLineExport(const QCommandLineParser &parser, const TExportOptions &o, const TSensorlogSettings &settings,
                         int storedValueType, const TRememberedPassword &rememberedPassword)
{
    using namespace reports;
    // All arguments are checked before any data are opened, so a typo never waits on the service.
    // The first bad argument decides the message; every one of them gives status 2.
    const auto format = exportFormatFromName(parser.value(o.format));
    if (!format) {
        complain(QStringLiteral("unknown export format \"%1\"").arg(parser.value(o.format)));
        return kExportBadArguments;
    }
    // Both parts are limited to 255, which makes the std::uint8_t casts below lossless.
    const auto sensor = parsePair(parser.value(o.sensor), u':', 255, 255);
    if (!sensor) {
        complain(QStringLiteral("--sensor wants ADDRESS:LOOP, each 0..255"));
        return kExportBadArguments;
    }
    const auto from = parseTime(parser.value(o.from));
    const auto to = parseTime(parser.value(o.to));
    // The period must not be empty: --from equal to --to is refused, since the end is not
    // included.
    if (!from || !to || !(*from < *to)) {
        complain(QStringLiteral("--from and --to want a date and time each, --from before --to"));
        return kExportBadArguments;
    }
    const QString output = parser.value(o.output);
    if (output.isEmpty()) {
        complain(QStringLiteral("--output wants the file to write"));
        return kExportBadArguments;
    }
    std::optional<int> chosen;
    if (parser.isSet(o.values)) {
        chosen = parseValues(parser.value(o.values));
        if (!chosen) {
            complain(QStringLiteral("--values wants adc, converted or both"));
            return kExportBadArguments;
        }
    }
    // A fresh session for each run, filled only by loadCommandLineData.
    TSensorlogSession session;
    if (const int status = loadCommandLineData(parser, o, settings, rememberedPassword, session);
        status != kExportWritten)
        return status;

    TSensorRecords &store = session.mutableStore();
    TSensorRecord *record = store.find(std::uint8_t(sensor->first), std::uint8_t(sensor->second));
    // Status 4 means the data loaded but hold no record for this address and loop.
    if (!record) {
        complain(QStringLiteral("sensor %1:%2 is not in the data").arg(sensor->first).arg(sensor->second));
        return kExportNoSensor;
    }

    TReportRequest request;
    request.subject = subjectOf(*record);
    request.begin = *from;
    request.end = *to;
    request.now = datetime::now();
    // Without --values, the stored choice decides, weighed against whether the sensor has a
    // conversion. An out-of-range stored value prints a warning but the export goes on, and a
    // decision to ask becomes both because nobody is there to answer.
    if (!chosen) {
        const TExportValuesDecision d = decideExportValues(record->conversion != nullptr, storedValueType);
        if (d.rangeError)
            complain(exportValuesRangeErrorText());
        chosen = d.ask ? kValuesBoth : d.valueType;
    }
    request.valueType = effectiveValueType(request.subject, *chosen);

    try {
        // Picture formats bypass the report writer and draw the graph straight from the store; the
        // request's valueType and the session lists are not used for them.
        if (isPicture(*format)) {
            saveGraphPicture(renderGraphPicture(store, record->address, record->loop, *from, *to), output);
            return kExportWritten;
        }
        const TExportResult result = writeReport(*format, store, &session.lists(), request, output);
        // A warning means the file was written but not everything fitted, so the exit status is 6
        // rather than 0.
        if (!result.warning.isEmpty()) {
            complain(result.warning);
            return kExportIncomplete;
        }
    } catch (const Error &e) {
        complain(e.message());
        return kExportNotWritten;
    }
    return kExportWritten;
}

} // namespace sardon::sensorlog
