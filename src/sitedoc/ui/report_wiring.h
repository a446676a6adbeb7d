#pragma once
// The report actions of the main window: the "Отчет" button, "Сформировать
// отчет" and "Вывод всех отчетов" run the report builder with the window's
// choices (output mode, sections) and the session's settings (JPEG, report
// folder), show the result in the status line and open the HTML pages.

#include "sitedoc/reports/report_command_line.h"
#include "sitedoc/reports/report_run.h"
#include "sitedoc/session/sitedoc_settings.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace sardon::sitedoc {

struct SitedocFolders;
class TfrmReportPlans;
class TSitedocSession;

// The report menu's section bits (reportbits) in the builder's form.
std::uint8_t reportSectionsFromMenu(std::uint32_t menuBits);

// The builder's settings from the stored settings, the folders and the
// window's choices.
reports::ReportSettings reportSettingsFor(const SitedocSettings &settings, const SitedocFolders &folders,
                                          int outputMode, std::uint32_t menuSections);

// What `sitedoc --report` takes from the stored settings: the base folder,
// the builder's settings (HTML unless the options say otherwise) and the
// model's colours, as the window takes them.
reports::ReportCommandDefaults reportCommandDefaults(const SitedocSettings &settings, const SitedocFolders &folders);

// What follows a run of reports in the window: the status line's text (the
// last report's "Отчет:" text, or the errors) and the pages the shell opens:
// every report written, in HTML mode only.
struct ReportsDone
{
    QString status;
    QStringList toOpen;
};
ReportsDone afterReports(reports::OutputKind mode, const std::vector<reports::ReportOutcome> &outcomes);

// Connects the window's report signals to report runs; the connection lives
// as long as the window.
void connectReports(TfrmReportPlans &window, TSitedocSession &session);

} // namespace sardon::sitedoc
