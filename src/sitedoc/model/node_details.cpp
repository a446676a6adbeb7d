/*
 * Maps a node of the object tree to the plan, zone, loop, device, reader or link it stands for,
 * and maps a hit on the plan view back to a tree node. ResolveNode turns the node's kind and its
 * position among its parent's children into a NodeTarget. NodeProperties and PlanShowFor then read
 * only that target and the PlanModel, checking each index against the model's lists first, so a
 * stale target gives empty rows or no selection. The NodeFor*Hit functions use the same child
 * order under a plan node that ResolveNode assumes: link list, device list, outside loops, then
 * zones.
 */
#include "sitedoc/model/node_details.h"

namespace sardon::sitedoc {

namespace {

using namespace nodekind;

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Negative indices fail before the size comparison, so -1, the unset value of every NodeTarget
// field, is never in range.
template<typename List>
bool inRange(const List &list, int index)
{
    return index >= 0 && index < int(list.size());
}

// Callers check inRange first; the cast only turns the int index into the container's index type.
template<typename List>
const auto &at(const List &list, int index)
{
    return list[static_cast<std::size_t>(index)];
}

// Children of a plan node before its outside loops: the link list and the device list.
constexpr int kPlanListNodes = 2;

// Null when the target's plan is unset or past the model's plan list; every lookup below starts
// from this.
const TMapRec *planOf(const NodeTarget &t, const PlanModel &model)
{
    return inRange(model.plans, t.plan) ? &at(model.plans, t.plan) : nullptr;
}

// An outside loop's zone is the first zone holding a loop with the same device address and loop
// number; " - " when no zone holds one.
QString zoneOfPlanLoop(const TMapRec &plan, const TMonShleifs &loop)
{
    for (const TMonObject &zone : plan.zones)
        for (const TMonShleifs &l : zone.loops)
            if (l.address == loop.address && l.loop == loop.loop)
                return QString::number(zone.number);
    return QStringLiteral(" - ");
}

PropertyRows planLoopRows(const TMonShleifs &loop, const QString &zone)
{
    return {{QStringLiteral("Адрес прибора"), QString::number(loop.address)},
            {QStringLiteral("Номер шлейфа"), QString::number(loop.loop)},
            {QStringLiteral("Номер раздела"), zone},
            {QStringLiteral("Описание"), q(loop.text)}};
}

// Console loops keep address and loop number as text, so they are passed through as they are,
// unlike the numbers formatted in planLoopRows.
PropertyRows consoleLoopRows(const TPultShleifs &loop, const QString &zone)
{
    return {{QStringLiteral("Адрес прибора"), q(loop.address)},
            {QStringLiteral("Номер шлейфа"), q(loop.loop)},
            {QStringLiteral("Номер раздела"), zone},
            {QStringLiteral("Описание"), q(loop.name)}};
}

constexpr TColor kYellow = rgbColor(255, 255, 0);
constexpr TColor kGreen = rgbColor(0, 255, 0);

} // namespace

// The node's position gives the model index. A plan's children are the link list and device list
// at 0 and 1, then the outside loops, then the zones, so with three outside loops the child at
// position 6 is zone 6 - 2 - 3 = 1. Fields a kind does not use stay -1.
NodeTarget ResolveNode(const TObjectNode &node, const PlanModel &model)
{
    NodeTarget t;
    t.kind = NodeKind(node);
    const TObjectNode *parent = node.parentNode();
    const int index = node.indexInParent();
    switch (t.kind) {
    case kPlan:
        t.plan = index;
        break;
    case kLinkList:
    case kDeviceList:
        t.plan = parent->indexInParent();
        break;
    case kPlanOutsideLoop:
        t.plan = parent->indexInParent();
        t.loop = index - kPlanListNodes;
        break;
    case kPlanZone:
        t.plan = parent->indexInParent();
        // The zone index needs the plan's outside-loop count, so when the plan index is out of
        // range the zone stays -1.
        if (const TMapRec *plan = planOf(t, model))
            t.zone = index - kPlanListNodes - int(plan->outsideLoops.size());
        break;
    case kPlanZoneLoop:
        // A zone loop's parent is its zone node, so its plan is two levels up.
        t.plan = parent->parentNode()->indexInParent();
        if (const TMapRec *plan = planOf(t, model))
            t.zone = parent->indexInParent() - kPlanListNodes - int(plan->outsideLoops.size());
        t.loop = index;
        break;
    case kPlanDevice:
        t.plan = parent->parentNode()->indexInParent();
        t.device = index;
        break;
    case kLink:
        t.plan = parent->parentNode()->indexInParent();
        t.link = index;
        break;
    case kReader:
        // A reader sits under a device node, under the device list, under the plan: the plan is
        // three levels up.
        t.plan = parent->parentNode()->parentNode()->indexInParent();
        t.device = parent->indexInParent();
        t.reader = index;
        break;
    case kConsoleZone:
        t.zone = index;
        break;
    case kConsoleZoneLoop:
        t.zone = parent->indexInParent();
        t.loop = index;
        break;
    case kConsoleDevice:
        // Console devices are taken from the node's data value rather than from its position.
        t.device = node.data();
        break;
    case kConsoleDeviceLoop:
        t.device = parent->data();
        t.loop = index;
        break;
    default:
        break;
    }
    return t;
}

// Rows are label and value pairs; an index out of range, or a kind without rows, falls through to
// an empty list.
PropertyRows NodeProperties(const NodeTarget &t, const PlanModel &model)
{
    const TMapRec *plan = planOf(t, model);
    switch (t.kind) {
    case kPlan:
        if (plan)
            return {{QStringLiteral("Название"), q(plan->name)}, {QStringLiteral("Описание"), q(plan->description)}};
        break;
    case kPlanZone:
        if (plan && inRange(plan->zones, t.zone)) {
            const TMonObject &zone = at(plan->zones, t.zone);
            return {{QStringLiteral("Номер раздела"), QString::number(zone.number)},
                    {QStringLiteral("Описание"), q(zone.name)}};
        }
        break;
    case kPlanZoneLoop:
        if (plan && inRange(plan->zones, t.zone) && inRange(at(plan->zones, t.zone).loops, t.loop)) {
            const TMonObject &zone = at(plan->zones, t.zone);
            return planLoopRows(at(zone.loops, t.loop), QString::number(zone.number));
        }
        break;
    case kPlanOutsideLoop:
        if (plan && inRange(plan->outsideLoops, t.loop)) {
            const TMonShleifs &loop = at(plan->outsideLoops, t.loop);
            // The outside list holds no zone, so the zone column comes from searching the plan's
            // zones for the same loop.
            return planLoopRows(loop, zoneOfPlanLoop(*plan, loop));
        }
        break;
    case kPlanDevice:
        if (plan && inRange(plan->devices, t.device)) {
            const TMonRSDevices &device = at(plan->devices, t.device);
            // Additional devices show type, version and text instead of an address.
            if (device.isAdditional())
                return {{QStringLiteral("Тип"), q(device.typeName)},
                        {QStringLiteral("Версия"), q(device.version)},
                        {QStringLiteral("Дополнительно"), q(device.text)}};
            return {{QStringLiteral("Адрес прибора"), QString::number(device.address)},
                    {QStringLiteral("Тип"), q(device.typeName)}};
        }
        break;
    case kReader:
        // Reader slots are 0-based in the target and shown 1-based.
        if (plan && inRange(plan->devices, t.device))
            return {{QStringLiteral("Адрес прибора"), QString::number(at(plan->devices, t.device).address)},
                    {QStringLiteral("Считыватель"), QString::number(t.reader + 1)}};
        break;
    case kLink:
        if (plan && inRange(plan->linkTargets, t.link)) {
            const int target = at(plan->linkTargets, t.link);
            // A link target outside the plan list shows an empty name.
            return {{QStringLiteral("Ссылка на"), inRange(model.plans, target) ? q(at(model.plans, target).name) : QString()}};
        }
        break;
    case kConsoleZone:
        if (inRange(model.pultZones, t.zone)) {
            const TPultObject &zone = at(model.pultZones, t.zone);
            return {{QStringLiteral("Номер раздела"), q(zone.number)}, {QStringLiteral("Описание"), q(zone.name)}};
        }
        break;
    case kConsoleZoneLoop:
        if (inRange(model.pultZones, t.zone) && inRange(at(model.pultZones, t.zone).loops, t.loop)) {
            const TPultObject &zone = at(model.pultZones, t.zone);
            return consoleLoopRows(at(zone.loops, t.loop), q(zone.number));
        }
        break;
    case kConsoleDevice:
        if (inRange(model.pultDevices, t.device)) {
            const TPultRSDevices &device = at(model.pultDevices, t.device);
            return {{QStringLiteral("Адрес прибора"), q(device.address)}, {QStringLiteral("Тип"), q(device.type)}};
        }
        break;
    case kConsoleDeviceLoop:
        if (inRange(model.pultDevices, t.device) && inRange(at(model.pultDevices, t.device).loops, t.loop)) {
            const TPultShleifs &loop = at(at(model.pultDevices, t.device).loops, t.loop);
            // A console device's loop takes its zone from the loop's own field.
            return consoleLoopRows(loop, q(loop.zone));
        }
        break;
    default:
        break;
    }
    return {};
}

PlanShow LoopSelection(const TMapRec &plan, int planIndex, int zone, int loop, int outsidePosition)
{
    PlanShow show;
    // The plan is set before any check, so a loop with no marked placement still yields the plan,
    // with object None and index -1.
    show.plan = planIndex;
    // A placement counts only if it is in loopPlaces and has marks; the -1 of an unknown loop is
    // never marked.
    const auto marked = [&plan](int place) { return inRange(plan.loopPlaces, place) && at(plan.loopPlaces, place).hasMarks(); };
    const TMonShleifs *self = nullptr;
    int own = -1;
    if (zone >= 0) {
        own = ZoneLoopIndex(plan, zone, loop);
        if (inRange(plan.zones, zone) && inRange(at(plan.zones, zone).loops, loop))
            self = &at(at(plan.zones, zone).loops, loop);
    } else {
        own = OutsideLoopIndex(plan, outsidePosition);
        if (inRange(plan.outsideLoops, outsidePosition))
            self = &at(plan.outsideLoops, outsidePosition);
    }
    // The loop's own marked placement wins and gets the first colour pair; only when it is
    // unmarked is the same loop looked up in the other list.
    if (marked(own)) {
        show.object = PlanShow::Loop;
        show.index = own;
        show.normal = rgbColor(255, 237, 0);
        show.hover = kGreen;
        return show;
    }
    if (!self)
        return show;
    // The match is by device address and loop number. The first match in list order is taken, and
    // later matches are not tried even if that one is unmarked.
    int other = -1;
    if (zone >= 0) {
        for (int j = 0; j < int(plan.outsideLoops.size()) && other < 0; ++j)
            if (at(plan.outsideLoops, j).address == self->address && at(plan.outsideLoops, j).loop == self->loop)
                other = OutsideLoopIndex(plan, j);
    } else {
        for (int z = 0; z < int(plan.zones.size()) && other < 0; ++z)
            for (int l = 0; l < int(at(plan.zones, z).loops.size()) && other < 0; ++l)
                if (at(at(plan.zones, z).loops, l).address == self->address && at(at(plan.zones, z).loops, l).loop == self->loop)
                    other = ZoneLoopIndex(plan, z, l);
    }
    // A placement found in the other list gets a different normal colour but the same green hover.
    if (marked(other)) {
        show.object = PlanShow::Loop;
        show.index = other;
        show.normal = rgbColor(40, 0, 240);
        show.hover = kGreen;
    }
    return show;
}

// Without a plan in range the result keeps plan -1. Plan and list nodes give the plan with nothing
// selected, and any kind not listed is reset to plan -1.
PlanShow PlanShowFor(const NodeTarget &t, const PlanModel &model)
{
    PlanShow show;
    const TMapRec *plan = planOf(t, model);
    if (!plan)
        return show;
    show.plan = t.plan;
    switch (t.kind) {
    case kPlanZone:
        // A zone is selected only when its outline exists; zoneOutlines is read with the same
        // index as zones.
        if (inRange(plan->zoneOutlines, t.zone) && at(plan->zoneOutlines, t.zone).hasOutline()) {
            show.object = PlanShow::Zone;
            show.index = t.zone;
            show.normal = kYellow;
            show.hover = kGreen;
        }
        break;
    case kPlanZoneLoop:
        return LoopSelection(*plan, t.plan, t.zone, t.loop, -1);
    case kPlanOutsideLoop:
        return LoopSelection(*plan, t.plan, -1, -1, t.loop);
    case kPlanDevice:
    case kReader:
        if (inRange(plan->devices, t.device)) {
            const TMonRSDevices &device = at(plan->devices, t.device);
            int place = device.placementIndex;
            // A reader is shown at its own placement. A reader slot past the device's readers
            // gives -1, which fails the range check below.
            if (t.kind == kReader)
                place = inRange(device.readers, t.reader) ? at(device.readers, t.reader).placementIndex : -1;
            if (inRange(plan->devicePlaces, place)) {
                show.object = PlanShow::Device;
                show.index = place;
                show.normal = kYellow;
                show.hover = kYellow;
            }
        }
        break;
    case kLink:
        if (inRange(plan->links, t.link)) {
            const LabelObjRec &link = at(plan->links, t.link);
            // A link is selected only if it has something to draw: rectangles, items or a polygon.
            if (!link.rects.empty() || !link.items.empty() || !link.polygon.empty()) {
                show.object = PlanShow::Link;
                show.index = t.link;
                show.normal = rgbColor(128, 0, 0);
                show.hover = rgbColor(128, 0, 0);
            }
        }
        break;
    case kPlan:
    case kLinkList:
    case kDeviceList:
        break;
    default:
        show.plan = -1;
        break;
    }
    return show;
}

const TObjectNode *NodeForZoneHit(const TObjectNode &planNode, const TMapRec &plan, int zone)
{
    if (!inRange(plan.zones, zone))
        return nullptr;
    // Inverse of ResolveNode's zone mapping: zone 1 on a plan with three outside loops is child 1
    // + 2 + 3 = 6 of the plan node.
    return planNode.node(zone + kPlanListNodes + int(plan.outsideLoops.size()));
}

// Loop placements number the zone loops first, zone by zone, then the outside loops. With zones of
// 2 and 3 loops and a zone-loop count of 5, place 3 passes zone 0 (first becomes 2) and lands on
// loop 3 - 2 = 1 of zone 1.
const TObjectNode *NodeForLoopHit(const TObjectNode &planNode, const TMapRec &plan, int loopPlace)
{
    const int zoneLoops = plan.zoneLoopCount();
    if (loopPlace < 0)
        return nullptr;
    // Places at or past the zone-loop count are outside loops, found after the two list nodes.
    if (loopPlace >= zoneLoops)
        return inRange(plan.outsideLoops, loopPlace - zoneLoops) ? planNode.node(kPlanListNodes + loopPlace - zoneLoops)
                                                                 : nullptr;
    int first = 0;
    for (int z = 0; z < int(plan.zones.size()); ++z) {
        const int count = int(at(plan.zones, z).loops.size());
        if (loopPlace < first + count) {
            const TObjectNode *zoneNode = NodeForZoneHit(planNode, plan, z);
            return zoneNode ? zoneNode->node(loopPlace - first) : nullptr;
        }
        first += count;
    }
    return nullptr;
}

const TObjectNode *NodeForDeviceHit(const TObjectNode &planNode, const TMapRec &plan, int placement)
{
    // The device list is the plan node's child 1. Devices are searched in order and the first
    // device or reader with the placement wins; a device whose tree node is missing ends the
    // search with null.
    const TObjectNode *list = planNode.node(1);
    if (!list || placement < 0)
        return nullptr;
    for (int d = 0; d < int(plan.devices.size()); ++d) {
        const TMonRSDevices &device = at(plan.devices, d);
        const TObjectNode *deviceNode = list->node(d);
        if (!deviceNode)
            return nullptr;
        if (device.placementIndex == placement)
            return deviceNode;
        for (int r = 0; r < int(device.readers.size()); ++r)
            if (at(device.readers, r).placementIndex == placement && deviceNode->node(r))
                return deviceNode->node(r);
    }
    return nullptr;
}

const TObjectNode *NodeForLinkHit(const TObjectNode &planNode, int link)
{
    // The link list is child 0, and the link index is used directly as the child position under
    // it.
    const TObjectNode *list = planNode.node(0);
    return list ? list->node(link) : nullptr;
}

} // namespace sardon::sitedoc
