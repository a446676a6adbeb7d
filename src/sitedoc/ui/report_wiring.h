#pragma once
// The report actions of the main window: the "Отчет" button, "Сформировать
// отчет" and "Вывод всех отчетов" run the report builder with the window's
// choices (output mode, sections) and the session's settings (JPEG, report
// folder), show the result in the status line and open it.

#include "sitedoc/reports/report_run.h"
#include "sitedoc/session/sitedoc_settings.h"

#include <cstdint>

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

// Connects the window's report signals to report runs; the connection lives
// as long as the window.
void connectReports(TfrmReportPlans &window, TSitedocSession &session);

} // namespace sardon::sitedoc
