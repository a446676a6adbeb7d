/*
 * Builds the text of plan, object-on-plan, logical and physical structure reports and writes them
 * as HTML or plain text files in CP1251. Each report starts the elements with its header, collects
 * caption, image line, table rows and table end in m_body, then finish writes the file and m_body
 * is cleared. Rows take their colour from the model's report palette, indexed by RowKind, just
 * before each row is added. Plan reports walk one plan's zones, loops, devices and links; the
 * structure reports walk the console lists and look up which plans show each zone or device loop.
 */
#include "sitedoc/reports/report_builder.h"

#include "sitedoc/reports/report_files.h"

#include "common/core/text_codec.h"

#include <algorithm>
#include <charconv>

namespace sardon::sitedoc::reports {

// The column headers are row texts built once; the same text goes to begin and to headerRow.
const std::string ReportBuilder::kPlanHeader = rowText({"Название элемента", "Индекс", "Наименование", "Пояснение"});
const std::string ReportBuilder::kObjectHeader = rowText({"Название элемента", "Адрес", "Наименование", "Пояснение"});
const std::string ReportBuilder::kLogicalHeader = rowText({"Раздел", "Шлейф", "Прибор", "На плане", "Пояснение"});
const std::string ReportBuilder::kPhysicalHeader = rowText({"Прибор", "Шлейф", "Адрес", "На плане", "Пояснение"});
const std::string ReportBuilder::kLogicalTitle = "Отчет по логической структуре пульта";
const std::string ReportBuilder::kPhysicalTitle = "Отчет по физической структуре";

namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

// A checked element pointer: null for a negative or past-end index, so callers use it both as a
// lookup and as an existence test; the 64-bit index takes int and int64 indexes alike.
template<typename T>
const T *at(const std::vector<T> &list, std::int64_t index)
{
    return index >= 0 && index < static_cast<std::int64_t>(list.size()) ? &list[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

std::string loopAddress(const TMonShleifs &loop)
{
    // Address 12, loop 3 gives "[12/3]".
    return "[" + number(loop.address) + "/" + number(loop.loop) + "]";
}

} // namespace

std::int32_t consoleNumber(const std::string &text)
{
    std::int32_t value = -1;
    const char *end = text.data() + text.size();
    // The whole text must be a decimal int32: "12" gives 12, while "12a", " 12", "" and an
    // out-of-range number give -1.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return -1;
    return value;
}

std::string loopExplanation(const ShlRec &place)
{
    std::string comment = place.extText;
    // Line breaks become separators so the explanation stays on one row: "a\r\nb" becomes "a; b".
    for (char &c : comment) {
        if (c == '\r')
            c = ';';
        else if (c == '\n')
            c = ' ';
    }
    // A loop with marks gets the same on-plan words the zone and device rows use, ahead of its
    // comment.
    return place.hasMarks() ? "на плане " + comment : comment;
}

ReportBuilder::ReportBuilder(const PlanModel &model, ReportElements &elements) : m_model(model), m_e(elements) {}

bool ReportBuilder::validPlan(int plan) const { return at(m_model.plans, plan) != nullptr; }

void ReportBuilder::row(RowKind kind, const std::string &text)
{
    // The row colour is set before each row is formatted, with RowKind as the index into the
    // report palette.
    m_e.setRowColor(m_model.reportRowColors.color(static_cast<int>(kind)));
    m_body += m_e.dataRow(text);
}

void ReportBuilder::uncolouredRow(const std::string &text)
{
    // -1 in place of a palette colour, for rows that take no row colour.
    m_e.setRowColor(-1);
    m_body += m_e.dataRow(text);
}

std::string ReportBuilder::startBody(const std::string &header, const std::string &caption)
{
    // begin comes before the caption is formatted; the caption is returned to start m_body.
    m_e.begin(header);
    return m_e.caption(m_e.text(caption));
}

void ReportBuilder::finish(const QString &file, const std::string &pageTitle)
{
    std::string out;
    switch (m_e.mode()) {
    // Sheet mode writes no file; callers still clear m_body afterwards.
    case OutputKind::Sheet: return;
    case OutputKind::Html: out = ReportElements::page(m_e.text(pageTitle), m_body); break;
    case OutputKind::Text: out = m_body; break;
    }
    // Every file ends with CRLF and is converted to CP1251 as a whole before writing.
    out += "\r\n";
    writeReportFile(file, QByteArray::fromStdString(sardon::text::toCp1251(out)));
}

void ReportBuilder::zoneRows(const TMapRec &plan, int zone, bool withLoops)
{
    // The zone index must be valid in plan.zones; only the outline and the loop places are looked
    // up with checks.
    const TMonObject &z = plan.zones[static_cast<std::size_t>(zone)];
    const RazdRec *outline = at(plan.zoneOutlines, zone);
    // The outline list is separate from the zone list, so a zone without an outline record gets
    // the empty-cell text.
    const std::string onPlan = outline && outline->hasOutline() ? std::string("на плане") : m_e.state().EmptyCellText;
    row(RowKind::Zone, rowText({"Раздел", number(z.number), m_e.textOrEmpty(z.name), onPlan}));
    if (!withLoops)
        return;
    for (std::size_t k = 0; k < z.loops.size(); ++k) {
        const TMonShleifs &loop = z.loops[k];
        // A loop whose place is missing still gets a row, with an empty explanation.
        const ShlRec *place = at(plan.loopPlaces, ZoneLoopIndex(plan, zone, static_cast<int>(k)));
        const std::string explanation = place ? loopExplanation(*place) : std::string();
        row(RowKind::ZoneLoop,
            rowText({"ШС", loopAddress(loop), m_e.textOrEmpty(loop.text), m_e.textOrEmpty(explanation)}));
    }
}

void ReportBuilder::deviceRows(const TMapRec &plan, int device)
{
    const TMonRSDevices &d = plan.devices[static_cast<std::size_t>(device)];
    const std::string &empty = m_e.state().EmptyCellText;
    // An additional device gets a single row with an empty address cell, its type, optional
    // version and text, and no reader rows.
    if (d.isAdditional()) {
        std::string head = "Прибор доп.";
        if (!d.version.empty())
            head += ", вер.:" + m_e.text(d.version);
        row(RowKind::Device, rowText({head, empty, m_e.textOrEmpty(d.typeName), m_e.textOrEmpty(d.text)}));
        return;
    }
    const bool placed = at(plan.devicePlaces, d.placementIndex) != nullptr;
    row(RowKind::Device, rowText({"Прибор", number(d.address), m_e.textOrEmpty(d.typeName),
                                  placed ? std::string("на плане") : empty}));
    for (std::size_t r = 0; r < d.readers.size(); ++r) {
        // Readers are numbered from 1; each is marked as placed only when its placement index is
        // inside devicePlaces.
        const bool readerPlaced = at(plan.devicePlaces, d.readers[r].placementIndex) != nullptr;
        row(RowKind::Reader,
            rowText({"Считыватель ", number(static_cast<std::int64_t>(r) + 1), empty,
                     readerPlaced ? std::string("на плане") : empty}));
    }
}

void ReportBuilder::planSections(int planIndex)
{
    const TMapRec &plan = m_model.plans[static_cast<std::size_t>(planIndex)];
    const ReportState &s = m_e.state();
    // Row order: plan, each zone with its loops when the Loops section is on, outside loops,
    // devices, links.
    row(RowKind::Plan, rowText({"План помещения", number(plan.planNumber), m_e.textOrEmpty(plan.name),
                                m_e.textOrEmpty(plan.description)}));
    if (s.has(ReportSection::Zones))
        for (std::size_t z = 0; z < plan.zones.size(); ++z)
            zoneRows(plan, static_cast<int>(z), s.has(ReportSection::Loops));
    if (s.has(ReportSection::Loops))
        for (const TMonShleifs &loop : plan.outsideLoops)
            row(RowKind::OutsideLoop, rowText({"ШС c.", loopAddress(loop), m_e.textOrEmpty(loop.text),
                                               "не входит в раздел"}));
    if (s.has(ReportSection::Devices))
        for (std::size_t d = 0; d < plan.devices.size(); ++d)
            deviceRows(plan, static_cast<int>(d));
    if (s.has(ReportSection::Links)) {
        // Every link row shares one colour, so it is set once and rows are added without row().
        m_e.setRowColor(m_model.reportRowColors.color(static_cast<int>(RowKind::Link)));
        for (std::size_t j = 0; j < plan.linkTargets.size(); ++j) {
            const TMapRec *target = at(m_model.plans, plan.linkTargets[j]);
            // A link whose target index names no plan gets an empty plan name.
            const std::string name = target ? m_e.text(target->name) : std::string();
            m_body += m_e.dataRow(rowText({"Ссылка", number(static_cast<std::int64_t>(j) + 1),
                                           s.EmptyCellText, "На план:" + name}));
        }
    }
}

void ReportBuilder::planReport(const QString &file, const std::string &caption, const std::string &pageTitle,
                               int first, int last, bool write, bool withCaption, const QString &folder,
                               std::string &accumulated, const std::string &imageName)
{
    m_e.begin(kPlanHeader);
    // Without a caption the body continues the accumulated text of earlier calls, so several plans
    // can share one page; Sheet mode starts empty instead.
    if (withCaption)
        m_body = m_e.caption(m_e.text(caption));
    else
        m_body = m_e.mode() == OutputKind::Sheet ? std::string() : accumulated;
    m_body += m_e.imageLine(imageName, folder + QString::fromStdString(imageName));
    // Table header and end are written only when ReportSections is above zero.
    const bool table = m_e.state().ReportSections > 0;
    if (table)
        m_body += m_e.headerRow(kPlanHeader);
    // The range is clamped to the plan list: -5..99 over 4 plans reads plans 0 to 3, and with no
    // plans last is -1 and nothing is read.
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(m_model.plans.size()) - 1);
    for (int p = first; p <= last; ++p)
        planSections(p);
    if (table)
        m_body += m_e.tableEnd();
    if (write)
        finish(file, pageTitle);
    // The body is handed back whether or not it was written, for the next call to continue.
    accumulated = std::move(m_body);
    m_body.clear();
}

void ReportBuilder::objectOnPlanReport(const QString &file, const std::string &caption, const std::string &pageTitle,
                                       int plan, const QString &folder, const std::string &imageName,
                                       const std::function<void(const TMapRec &)> &rows)
{
    m_body = startBody(kObjectHeader, caption);
    m_body += m_e.imageLine(imageName, folder + QString::fromStdString(imageName));
    const bool table = m_e.state().ReportSections > 0;
    if (table)
        m_body += m_e.headerRow(kObjectHeader);
    // An invalid plan index leaves the report without object rows.
    if (validPlan(plan))
        rows(m_model.plans[static_cast<std::size_t>(plan)]);
    if (table)
        m_body += m_e.tableEnd();
    finish(file, pageTitle);
    m_body.clear();
}

void ReportBuilder::zoneOnPlanReport(const QString &file, const std::string &caption, const std::string &pageTitle,
                                     int plan, int zone, const QString &folder, const std::string &imageName)
{
    objectOnPlanReport(file, caption, pageTitle, plan, folder, imageName, [&](const TMapRec &p) {
        // Zone rows appear only with the Zones section on and a zone index inside the plan's zone
        // list.
        if (m_e.state().has(ReportSection::Zones) && at(p.zones, zone))
            zoneRows(p, zone, m_e.state().has(ReportSection::Loops));
    });
}

void ReportBuilder::deviceOnPlanReport(const QString &file, const std::string &caption, const std::string &pageTitle,
                                       int plan, int device, const QString &folder, const std::string &imageName)
{
    // The device is written whatever the devices section says.
    objectOnPlanReport(file, caption, pageTitle, plan, folder, imageName, [&](const TMapRec &p) {
        if (at(p.devices, device))
            deviceRows(p, device);
    });
}

std::string ReportBuilder::consoleNote()
{
    // The note appears when any console device has kConsoleModel as its type.
    const bool console = std::any_of(m_model.pultDevices.begin(), m_model.pultDevices.end(),
                                     [](const TPultRSDevices &d) { return d.type == kConsoleModel; });
    return console ? m_e.note(std::string("Приборы подключены к пульту ") + kConsoleModel) : std::string();
}

std::string ReportBuilder::plansOfZone(const std::string &zoneNumber) const
{
    // A number that does not parse becomes -1, so only zones numbered -1 match it.
    const std::int32_t wanted = consoleNumber(zoneNumber);
    std::string plans;
    for (const TMapRec &plan : m_model.plans) {
        const bool has = std::any_of(plan.zones.begin(), plan.zones.end(),
                                     [&](const TMonObject &z) { return z.number == wanted; });
        // Each matching plan adds its bracketed name, giving "[A][B]" for two plans.
        if (has)
            plans += "[" + m_e.text(plan.name) + "]";
    }
    return plans;
}

std::string ReportBuilder::plansOfDeviceLoop(const std::string &address, const std::string &loop) const
{
    const std::int32_t wantedAddress = consoleNumber(address);
    const std::int32_t wantedLoop = consoleNumber(loop);
    std::string plans;
    for (const TMapRec &plan : m_model.plans) {
        const bool has = std::any_of(plan.devices.begin(), plan.devices.end(), [&](const TMonRSDevices &d) {
            // A plan matches when one device has the address and one of that device's loops has
            // the loop number.
            return d.address == wantedAddress
                && std::any_of(d.loops.begin(), d.loops.end(),
                               [&](const TMonShleifs &l) { return l.loop == wantedLoop; });
        });
        if (has)
            plans += "[" + m_e.text(plan.name) + "]";
    }
    return plans;
}

const TPultRSDevices *ReportBuilder::consoleDevice(const std::string &address) const
{
    // Addresses are compared as text here, unlike the numeric match of plansOfDeviceLoop: "07"
    // does not find "7".
    for (const TPultRSDevices &d : m_model.pultDevices)
        if (d.address == address)
            return &d;
    return nullptr;
}

void ReportBuilder::logicalStructureReport(const QString &file, const std::string &caption, int first, int last)
{
    m_body = startBody(kLogicalHeader, caption);
    m_body += consoleNote();
    m_body += m_e.headerRow(kLogicalHeader);
    const std::string &empty = m_e.state().EmptyCellText;
    first = std::max(first, 0);
    // Clamped like planReport's range, over the console zones.
    last = std::min(last, static_cast<int>(m_model.pultZones.size()) - 1);
    for (int i = first; i <= last; ++i) {
        const TPultObject &zone = m_model.pultZones[static_cast<std::size_t>(i)];
        const std::string plans = plansOfZone(zone.number);
        row(RowKind::Zone, rowText({"[" + m_e.text(zone.number) + "] " + m_e.text(zone.name), empty, empty,
                                    plans.empty() ? empty : plans, empty}));
        for (const TPultShleifs &loop : zone.loops) {
            // Loop text is the name followed by "[address/loop]", as in "Hall [12/3]".
            const std::string loopText = loop.name + " [" + loop.address + "/" + loop.loop + "]";
            const TPultRSDevices *device = consoleDevice(loop.address);
            // The device cell shows the bracketed address and, when a console device has that
            // exact address text, its type.
            const std::string deviceText =
                "[" + m_e.text(loop.address) + "]" + (device ? m_e.textOrEmpty(device->type) : empty);
            const std::string loopPlans = plansOfDeviceLoop(loop.address, loop.loop);
            row(RowKind::ZoneLoop, rowText({" - ", m_e.textOrEmpty(loopText), deviceText,
                                            loopPlans.empty() ? empty : loopPlans, empty}));
        }
    }
    m_body += m_e.tableEnd();
    finish(file, kLogicalTitle);
    m_body.clear();
}

const TDeviceHoz *ReportBuilder::keyData(int deviceIndex) const
{
    // The first key entry with this device index wins; the index is the device's position in
    // pultDevices.
    for (const TDeviceHoz &entry : m_model.deviceHoz)
        if (entry.deviceIndex == deviceIndex)
            return &entry;
    return nullptr;
}

void ReportBuilder::keyRows(int deviceIndex)
{
    const TDeviceHoz *entry = keyData(deviceIndex);
    // A negative firstKey means the device has no keys, and no key header row is written.
    if (!entry || entry->firstKey < 0)
        return;
    const std::string &empty = m_e.state().EmptyCellText;
    uncolouredRow(rowText({"Ключи прибора", empty, empty, empty, empty}));
    // Keys firstKey..lastKey inclusive, with holder and key read at the same index; the loop stops
    // at the first index missing from either list, and a lastKey below firstKey leaves only the
    // header row.
    for (std::int64_t k = entry->firstKey; k <= entry->lastKey; ++k) {
        const THozOrgan *holder = at(m_model.hozOrgans, k);
        const THozKey *key = at(m_model.hozKeys, k);
        if (!holder || !key)
            break;
        uncolouredRow(rowText({"Ключ:[" + m_e.text(holder->name) + "]:N[" + m_e.text(holder->number) + "]", empty,
                               m_e.textOrEmpty(key->code), empty, empty}));
    }
}

void ReportBuilder::physicalStructureReport(const QString &file, const std::string &caption, int first, int last)
{
    m_body = startBody(kPhysicalHeader, caption);
    m_body += consoleNote();
    m_body += m_e.headerRow(kPhysicalHeader);
    const std::string &empty = m_e.state().EmptyCellText;
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(m_model.pultDevices.size()) - 1);
    for (int i = first; i <= last; ++i) {
        const TPultRSDevices &device = m_model.pultDevices[static_cast<std::size_t>(i)];
        // The console address is text; it is parsed to compare with the numeric addresses of plan
        // devices.
        const std::int32_t address = consoleNumber(device.address);
        std::string firstPlan;
        // Only the first plan showing a device with that address is named.
        for (const TMapRec &plan : m_model.plans) {
            if (std::any_of(plan.devices.begin(), plan.devices.end(),
                            [&](const TMonRSDevices &d) { return d.address == address; })) {
                firstPlan = plan.name;
                break;
            }
        }
        row(RowKind::Device, rowText({m_e.text(device.type + " " + device.texts[0]), empty, m_e.text(device.address),
                                      m_e.textOrEmpty(firstPlan), m_e.textOrEmpty(device.texts[1])}));
        for (const TPultShleifs &loop : device.loops) {
            // An empty zone or "-" marks a loop outside zones, coloured and explained as such.
            const bool inZone = !loop.zone.empty() && loop.zone != "-";
            m_e.setRowColor(m_model.reportRowColors.color(static_cast<int>(inZone ? RowKind::ZoneLoop
                                                                                  : RowKind::OutsideLoop)));
            const std::string plans = plansOfDeviceLoop(device.address, loop.loop);
            m_body += m_e.dataRow(rowText({" - ", m_e.textOrEmpty(loop.name), m_e.text(device.address + "/" + loop.loop),
                                           plans.empty() ? empty : plans,
                                           inZone ? "Раздел:[" + m_e.text(loop.zone) + "]" : empty}));
        }
        // Key rows follow each device's loops when the Keys section is on, looked up by the
        // device's index in the console list.
        if (m_e.state().has(ReportSection::Keys))
            keyRows(i);
    }
    m_body += m_e.tableEnd();
    finish(file, kPhysicalTitle);
    m_body.clear();
}

} // namespace sardon::sitedoc::reports
