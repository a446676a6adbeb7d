/*
 * Turns the --report, --base, --format and --output options into report runs without a window.
 * runReportCommandLine checks every option first, then loads the graphic base into a fresh
 * PlanModel, lets the caller's prepareModel and optional console loader fill it, and hands each
 * request to one ReportRunner built from the merged settings. Each request yields one or more
 * outcomes; results print on `out`, errors on `err`. The returned status is 0 unless an option is
 * bad (2), the base cannot be loaded (3) or any single report fails (1).
 */
#include "sitedoc/reports/report_command_line.h"

#include "common/core/error.h"
#include "sitedoc/model/graphic_base_loader.h"

#include <QDir>
#include <QFileInfo>

namespace sardon::sitedoc::reports {

namespace {

// Option names shared by addReportOptions and every parser lookup below, so registering and
// reading an option use the same text.
const QString kReport = QStringLiteral("report");
const QString kBase = QStringLiteral("base");
const QString kFormat = QStringLiteral("format");
const QString kOutput = QStringLiteral("output");

// All expands to runner.runAll(); Target carries one ReportTarget passed to runner.run.
struct Request
{
    enum Kind { All, Target } kind = Target;
    ReportTarget target;
};

// One --report value; nullopt when it names no report.
std::optional<Request> parseReport(const QString &value)
{
    // Matching is exact and case-sensitive. "plan:N" is 1-based and stores index N-1 with no zone,
    // so "plan:3" becomes plan index 2; "plan:0", "plan:", "plan:x" and "Plans" all give nullopt.
    if (value == QLatin1String("all"))
        return Request{Request::All, {}};
    if (value == QLatin1String("plans"))
        return Request{Request::Target, {ReportTargetKind::AllPlans, -1, -1}};
    if (value == QLatin1String("logical"))
        return Request{Request::Target, {ReportTargetKind::ConsoleZones, -1, -1}};
    if (value == QLatin1String("physical"))
        return Request{Request::Target, {ReportTargetKind::ConsoleDevices, -1, -1}};
    if (value.startsWith(QLatin1String("plan:"))) {
        bool ok = false;
        const int number = value.mid(5).toInt(&ok);
        if (ok && number >= 1)
            return Request{Request::Target, {ReportTargetKind::Plan, number - 1, -1}};
    }
    return std::nullopt;
}

// Any other spelling, upper case included, gives nullopt, which the caller reports as a usage
// error.
std::optional<OutputKind> parseFormat(const QString &value)
{
    if (value == QLatin1String("html"))
        return OutputKind::Html;
    if (value == QLatin1String("xlsx"))
        return OutputKind::Sheet;
    if (value == QLatin1String("txt"))
        return OutputKind::Text;
    return std::nullopt;
}

} // namespace

void addReportOptions(QCommandLineParser &parser)
{
    parser.addOption({kReport,
                      QStringLiteral("Write a report without opening the window and exit: all, plans, logical, "
                                     "physical or plan:N (the N-th plan of the base). May be given more than once. "
                                     "Exit status 0 when every report was written, 1 when one failed, 2 for bad "
                                     "options, 3 when the graphic base cannot be read. The console's zones and devices come from the "
                                     "workstation when it answers. When a program password is set it is asked "
                                     "on a terminal (not echoed) or read as the first line of standard input; "
                                     "exit status 4 for a wrong one, 5 when standard input gives none."),
                      QStringLiteral("kind")});
    parser.addOption({kBase, QStringLiteral("Graphic base folder for --report (default: the configured one)."),
                      QStringLiteral("dir")});
    parser.addOption({kFormat, QStringLiteral("Report format for --report: html (default), xlsx or txt."),
                      QStringLiteral("format")});
    parser.addOption({kOutput,
                      QStringLiteral("Folder the --report files go to (default: REPORT/A<ddmmyyyy> in the "
                                     "program's folder)."),
                      QStringLiteral("dir")});
}

bool reportRequested(const QCommandLineParser &parser)
{
    return parser.isSet(kReport);
}

// Every --report value is parsed before the base is touched, so one bad value returns status 2
// without loading anything and without running the valid requests.
int runReportCommandLine(const QCommandLineParser &parser, const ReportCommandDefaults &defaults, QTextStream &out,
                         QTextStream &err, const ConsoleLoader &loadConsole)
{
    std::vector<Request> requests;
    for (const QString &value : parser.values(kReport)) {
        const std::optional<Request> request = parseReport(value);
        if (!request) {
            err << "sitedoc: unknown report '" << value << "' (all, plans, logical, physical or plan:N)\n";
            return kReportUsageError;
        }
        requests.push_back(*request);
    }
    // Options override a copy of the defaults; defaults.settings itself stays unchanged.
    ReportSettings settings = defaults.settings;
    if (parser.isSet(kFormat)) {
        const std::optional<OutputKind> mode = parseFormat(parser.value(kFormat));
        if (!mode) {
            err << "sitedoc: unknown format '" << parser.value(kFormat) << "' (html, xlsx or txt)\n";
            return kReportUsageError;
        }
        settings.mode = *mode;
    }
    if (parser.isSet(kOutput))
        settings.outputFolder = parser.value(kOutput);

    // A trailing '/' is added so the file name joins inside the folder: "/data/gb" becomes
    // "/data/gb/ghbase.dat".
    QString base = parser.isSet(kBase) ? parser.value(kBase) : defaults.baseFolder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The existence check gives a plain message before the loader runs; a sardon::Error from
    // either loading step ends the run with the same status 3.
    if (!QFileInfo::exists(base + QStringLiteral("ghbase.dat"))) {
        err << "sitedoc: no graphic base in " << QDir::toNativeSeparators(base) << " (ghbase.dat is missing)\n";
        return kBaseNotLoaded;
    }
    PlanModel model;
    try {
        GraphicBaseLoader::LoadGraphicBaseIndex(model, base, true);
        GraphicBaseLoader::LoadPlanData(model, base);
    } catch (const sardon::Error &e) {
        err << "sitedoc: " << e.message() << "\n";
        return kBaseNotLoaded;
    }
    if (defaults.prepareModel)
        defaults.prepareModel(model);
    // Missing console data is only a warning: the reports still run, with console reports holding
    // no zones or devices.
    if (!loadConsole)
        err << "sitedoc: reports from the graphic base alone; console reports hold no zones or devices\n";
    else if (!loadConsole(model))
        err << "sitedoc: the workstation is not reachable; console reports hold no zones or devices\n";

    ReportRunner runner(model, settings);
    int status = kReportsWritten;
    // One outcome: a result prints its status line on `out`, a missing one prints the error on
    // `err` and marks the run failed, and later reports still run.
    auto report = [&](const std::optional<ReportResult> &result, const QString &error) {
        if (result) {
            out << result->status << "\n";
        } else {
            err << "sitedoc: " << error << "\n";
            status = kSomeReportFailed;
        }
    };
    for (const Request &request : requests) {
        // A sardon::Error thrown by one request is caught here, so the requests after it still
        // run.
        try {
            if (request.kind == Request::All) {
                for (const ReportOutcome &outcome : runner.runAll())
                    report(outcome.result, outcome.error);
            } else {
                report(runner.run(request.target), QString());
            }
        } catch (const sardon::Error &e) {
            report(std::nullopt, e.message());
        }
    }
    out.flush();
    err.flush();
    return status;
}

} // namespace sardon::sitedoc::reports
