#pragma once
// The five report operations: they read the facility model and produce the
// element sequence of a plan, zone-on-plan, device-on-plan, logical structure
// or physical structure report through the element writers. In HTML and text
// mode the call that ends a report writes its file (HTML wrapped into a page,
// Windows-1251, followed by CR LF); in spreadsheet mode the cells are the output.

#include "sitedoc/model/plan_model.h"
#include "sitedoc/reports/report_elements.h"

#include <QString>

#include <functional>
#include <string>

namespace sardon::sitedoc::reports {

inline constexpr const char *kConsoleModel = "R7700";

class ReportBuilder
{
public:
    ReportBuilder(const PlanModel &model, ReportElements &elements);

    // Plans first..last (clamped to the plan list). With withCaption off in HTML
    // or text mode, continues `accumulated`; without write, leaves the body in
    // `accumulated` for the next call.
    void planReport(const QString &file, const std::string &caption, const std::string &pageTitle, int first,
                    int last, bool write, bool withCaption, const QString &folder, std::string &accumulated,
                    const std::string &imageName);
    void zoneOnPlanReport(const QString &file, const std::string &caption, const std::string &pageTitle, int plan,
                          int zone, const QString &folder, const std::string &imageName);
    void deviceOnPlanReport(const QString &file, const std::string &caption, const std::string &pageTitle, int plan,
                            int device, const QString &folder, const std::string &imageName);
    void logicalStructureReport(const QString &file, const std::string &caption, int first, int last);
    void physicalStructureReport(const QString &file, const std::string &caption, int first, int last);

    static const std::string kPlanHeader;
    static const std::string kObjectHeader;
    static const std::string kLogicalHeader;
    static const std::string kPhysicalHeader;
    static const std::string kLogicalTitle;
    static const std::string kPhysicalTitle;

    // "[plan name]" for every plan that has a zone with this number; empty when none.
    std::string plansOfZone(const std::string &zoneNumber) const;
    // "[plan name]" for every plan with a device of this address whose loop list holds the loop.
    std::string plansOfDeviceLoop(const std::string &address, const std::string &loop) const;

private:
    void objectOnPlanReport(const QString &file, const std::string &caption, const std::string &pageTitle, int plan,
                            const QString &folder, const std::string &imageName,
                            const std::function<void(const TMapRec &)> &rows);
    void row(RowKind kind, const std::string &text);
    void uncolouredRow(const std::string &text);
    std::string startBody(const std::string &header, const std::string &caption);
    void planSections(int planIndex);
    void zoneRows(const TMapRec &plan, int zone, bool withLoops);
    void deviceRows(const TMapRec &plan, int device);
    std::string consoleNote();
    void finish(const QString &file, const std::string &pageTitle);
    const TPultRSDevices *consoleDevice(const std::string &address) const;
    const TDeviceHoz *keyData(int deviceIndex) const;
    void keyRows(int deviceIndex);
    bool validPlan(int plan) const;

    const PlanModel &m_model;
    ReportElements &m_e;
    std::string m_body;
};

// A console number or address as an integer; -1 when the text is not a number.
std::int32_t consoleNumber(const std::string &text);
// A loop placement's comment as one cell: CR as ";", LF as a blank, "на плане "
// before it when the placement is drawn.
std::string loopExplanation(const ShlRec &place);

} // namespace sardon::sitedoc::reports
