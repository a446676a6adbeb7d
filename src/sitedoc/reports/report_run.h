#pragma once
// A report run for one selected object: the report folder, the file and image
// names, the caption and page title of the report kind, the plan images, the
// builder's operation and, in spreadsheet mode, the workbook around it. And
// "all reports": the physical structure, the logical structure and all plans.

#include "sitedoc/model/plan_model.h"
#include "sitedoc/reports/report_elements.h"
#include "sitedoc/reports/report_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace sardon::sitedoc::reports {

enum class ReportTargetKind {
    Plan,           // a plan under the plans branch
    PlanZone,       // a zone of a plan
    PlanDevice,     // a device of a plan
    PlanLinks,      // the link list of a plan
    PlanDevices,    // the device list of a plan
    AllPlans,       // the plans branch
    ConsoleZones,   // the console zones branch
    ConsoleDevices, // the console devices branch
    ConsoleZone,    // one console zone
    ConsoleDevice,  // one console device
};

struct ReportTarget
{
    ReportTargetKind kind = ReportTargetKind::AllPlans;
    int plan = -1;      // plan index, where the kind has one
    int index = -1;     // zone or device index in the plan, or console zone or device index
};

// The report of a tree node of the given kind (node_kind.h codes); none for
// nodes that have no report.
std::optional<ReportTarget> reportTargetForNode(int nodeKind, int plan, int index);

struct ReportSettings
{
    OutputKind mode = OutputKind::Html;
    std::uint8_t sections = ReportSection::All;     // from the report menu
    bool jpeg = false;                              // "Сохранять изображения в JPEG"
    int jpegQuality = 50;                           // 1..99
    // The "REPORT" folder with its trailing separator; the dated folder is made under it.
    QString reportRoot;
    // When set, reports go straight into this folder (made when missing) instead.
    QString outputFolder;
    QString symbolSheetPath;
    ReportClock clock;                              // current local time when empty
};

struct ReportResult
{
    QString file;       // full file name
    QString status;     // "Отчет:" + file
};

// One report of "all reports": its result or its error.
struct ReportOutcome
{
    ReportTargetKind kind;
    std::optional<ReportResult> result;
    QString error;
};

class ReportRunner
{
public:
    ReportRunner(const PlanModel &model, ReportSettings settings);

    ReportState &state() { return m_state; }
    const ReportSettings &settings() const { return m_settings; }
    void setSettings(ReportSettings settings) { m_settings = std::move(settings); }

    // The report folder, made when missing. Throws sardon::Error ("Error 745. …").
    QString makeFolder() const;

    // Writes the report of one target. Throws sardon::Error when the folder,
    // an image or the report file cannot be made; what was written for it is
    // then removed or never renamed into place.
    ReportResult run(const ReportTarget &target);

    // The physical structure, the logical structure and all plans, in this
    // order; an error in one does not stop the next. Throws only when the
    // report folder cannot be made.
    std::vector<ReportOutcome> runAll();

private:
    QDateTime now() const;
    QString extension() const;
    QString imageExtension() const;
    void writeImage(const QString &path, const QImage &image) const;
    ReportResult runIn(const QString &folder, const ReportTarget &target);

    const PlanModel &m_model;
    ReportSettings m_settings;
    ReportState m_state;
};

// Opens a finished HTML report with the desktop's default handler (only logged
// when SARDON_NO_SHELL_OPEN is set).
void openReport(const QString &file);

} // namespace sardon::sitedoc::reports
