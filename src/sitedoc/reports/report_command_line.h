#pragma once
// Reports without a window: `sitedoc --report all|plans|logical|physical|plan:N
// [--report …] [--base DIR] [--format html|xlsx|txt] [--output DIR]` loads the
// graphic base (and the console data when the caller can get them), writes
// the reports and ends with a status a script can test.

#include "sitedoc/model/plan_model.h"
#include "sitedoc/reports/report_run.h"

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>

#include <functional>

namespace sardon::sitedoc::reports {

// Exit statuses of a report run from the command line.
enum ReportExit {
    kReportsWritten = 0,
    kSomeReportFailed = 1,
    kReportUsageError = 2,
    kBaseNotLoaded = 3,
    kPasswordRefused = 4,       // a program password is set and the one given was wrong
    kPasswordNotGiven = 5,      // a program password is set and standard input gave none
};

// What the program's settings and folders give when the options do not.
struct ReportCommandDefaults
{
    QString baseFolder;             // graphic base folder, with a trailing separator
    ReportSettings settings;        // sections, JPEG, report root, symbol sheet
    // Gives the loaded model what the settings hold for it (the plan and row
    // colours), the same way the window's model gets them.
    std::function<void(PlanModel &)> prepareModel;
};

void addReportOptions(QCommandLineParser &parser);
bool reportRequested(const QCommandLineParser &parser);

// Fills the console part of the model when the workstation is reachable;
// returns false when it is not (the reports then use the graphic base alone).
using ConsoleLoader = std::function<bool(PlanModel &)>;

// Runs the reports the options name. Prints "Отчет:" + file per report on
// `out` and every error on `err`.
int runReportCommandLine(const QCommandLineParser &parser, const ReportCommandDefaults &defaults, QTextStream &out,
                         QTextStream &err, const ConsoleLoader &loadConsole = {});

} // namespace sardon::sitedoc::reports
