/*
 * Connects the main window's report requests to the report builder. reportSettingsFor() turns the
 * stored settings, the folders and the window's current choices into builder settings. A
 * ReportWiring, owned by the window, builds a fresh ReportRunner from these for each request, runs
 * one target or all of them, and passes the outcomes through afterReports() to set the status line
 * and open HTML pages. reportCommandDefaults() gives the command-line report path the same
 * settings and model colours.
 */
#include "sitedoc/ui/report_wiring.h"

#include "common/core/error.h"
#include "sitedoc/model/node_details.h"
#include "sitedoc/session/sitedoc_folders.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/unReportPlan.h"

#include <QCursor>
#include <QGuiApplication>

namespace sardon::sitedoc {

namespace rs = reports::ReportSection;

std::uint8_t reportSectionsFromMenu(std::uint32_t menuBits)
{
    struct Pair { std::uint32_t menu; std::uint8_t report; };
    static constexpr Pair kPairs[] = {
        {reportbits::kDevices, rs::Devices}, {reportbits::kLinks, rs::Links},
        {reportbits::kZones, rs::Zones},     {reportbits::kLoops, rs::Loops},
        {reportbits::kPlanImages, rs::Images}, {reportbits::kDeviceKeys, rs::Keys},
    };
    std::uint8_t sections = 0;
    // Menu bits with no pair, such as 0x08 and everything above 0x40, are dropped: kAll gives all
    // six sections, and 0x06 gives Devices and Zones.
    for (const Pair &p : kPairs)
        if (menuBits & p.menu)
            sections |= p.report;
    return sections;
}

reports::ReportSettings reportSettingsFor(const SitedocSettings &settings, const SitedocFolders &folders,
                                          int outputMode, std::uint32_t menuSections)
{
    reports::ReportSettings r;
    // Mode 1 is a spreadsheet, 2 is text, and any other value is HTML.
    r.mode = outputMode == 1 ? reports::OutputKind::Sheet
           : outputMode == 2 ? reports::OutputKind::Text
                             : reports::OutputKind::Html;
    r.sections = reportSectionsFromMenu(menuSections);
    r.jpeg = JpegQuality::isOn(settings.jpeg);
    // The quality is clamped to 1..99: a stored 100 (on, quality 100) gives 99.
    r.jpegQuality = qBound(1, JpegQuality::quality(settings.jpeg), 99);
    r.reportRoot = folders.report;
    // folders.data is joined without a separator, so it must already end with one.
    r.symbolSheetPath = folders.data + QStringLiteral("sensors.bmp");
    return r;
}

reports::ReportCommandDefaults reportCommandDefaults(const SitedocSettings &settings, const SitedocFolders &folders)
{
    reports::ReportCommandDefaults defaults;
    // The program's base folder is used in network mode or when no path is set; otherwise the
    // settings' path is used, given a trailing separator.
    defaults.baseFolder = settings.networkMode() || settings.basePath.isEmpty()
                              ? folders.base
                              : withTrailingSeparator(settings.basePath);
    defaults.settings = reportSettingsFor(settings, folders, 0, settings.reportSections);
    // The lambda captures a copy of the settings, so it stays valid after the caller's settings
    // are gone.
    defaults.prepareModel = [colours = settings](PlanModel &model) { colours.applyColoursTo(model); };
    return defaults;
}

ReportsDone afterReports(reports::OutputKind mode, const std::vector<reports::ReportOutcome> &outcomes)
{
    ReportsDone done;
    QStringList errors;
    for (const reports::ReportOutcome &outcome : outcomes) {
        if (!outcome.result) {
            errors << outcome.error;
            continue;
        }
        // Each success overwrites the status, so the last successful report's text remains, and
        // any error then replaces it entirely. For outcomes ok, failed "E", ok, the status is "E"
        // and two HTML files open.
        done.status = outcome.result->status;
        // Spreadsheets and text files are only saved; a page is shown.
        if (mode == reports::OutputKind::Html)
            done.toOpen << outcome.result->file;
    }
    if (!errors.isEmpty())
        done.status = errors.join(QLatin1Char(' '));
    return done;
}

namespace {

// The target of a tree node, with the plan, zone or device index the builder wants.
std::optional<reports::ReportTarget> targetOf(const TObjectNode &node, const PlanModel &model)
{
    const NodeTarget t = ResolveNode(node, model);
    const bool deviceKind = t.kind == nodekind::kPlanDevice || t.kind == nodekind::kConsoleDevice;
    // Device nodes pass their device index; all other nodes pass the zone index.
    return reports::reportTargetForNode(t.kind, t.plan, deviceKind ? t.device : t.zone);
}

class ReportWiring : public QObject
{
public:
    ReportWiring(TfrmReportPlans &window, TSitedocSession &session)
        : QObject(&window), m_window(window), m_session(session)
    {
        connect(&window, &TfrmReportPlans::reportRequested, this, [this](const TObjectNode *node) { one(node); });
        connect(&window, &TfrmReportPlans::allReportsRequested, this, [this] { all(); });
    }

private:
    reports::ReportRunner runner() const
    {
        // A fresh runner for each request picks up the window's output mode and sections as they
        // are at that moment.
        return reports::ReportRunner(m_session.model(),
                                     reportSettingsFor(m_session.settings(), m_session.folders(),
                                                       m_window.OutputMode(), m_window.ReportSections()));
    }

    void finished(reports::OutputKind mode, const std::vector<reports::ReportOutcome> &outcomes)
    {
        const ReportsDone done = afterReports(mode, outcomes);
        if (!done.status.isEmpty())
            m_window.ShowStatus(done.status);
        for (const QString &file : done.toOpen)
            reports::openReport(file);
    }

    void one(const TObjectNode *node)
    {
        const std::optional<reports::ReportTarget> target = node ? targetOf(*node, m_session.model()) : std::nullopt;
        if (!target)
            return;     // nodes without a report of their own
        // The wait cursor is set only once there is a target to report.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            reports::ReportRunner r = runner();
            const reports::ReportResult result = r.run(*target);
            finished(r.settings().mode, {reports::ReportOutcome{target->kind, result, {}}});
        } catch (const sardon::Error &e) {
            m_window.ShowStatus(e.message());
        }
        QGuiApplication::restoreOverrideCursor();
    }

    void all()
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            reports::ReportRunner r = runner();
            finished(r.settings().mode, r.runAll());
        } catch (const sardon::Error &e) {
            m_window.ShowStatus(e.message());
        }
        QGuiApplication::restoreOverrideCursor();
    }

    TfrmReportPlans &m_window;
    TSitedocSession &m_session;
};

} // namespace

void connectReports(TfrmReportPlans &window, TSitedocSession &session)
{
    new ReportWiring(window, session);
}

} // namespace sardon::sitedoc
