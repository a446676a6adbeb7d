/*
 * Derives positions in a plan's list of loop placements from its zones and outside loops, and
 * empties a model's plans and workstation lists.
 */
#include "sitedoc/model/plan_model.h"

#include <QSvgRenderer>

namespace sardon::sitedoc {

int TMapRec::zoneLoopCount() const
{
    int n = 0;
    for (const TMonObject &zone : zones)
        n += static_cast<int>(zone.loops.size());
    return n;
}

int ZoneLoopIndex(const TMapRec &plan, int zone, int loop)
{
    if (zone < 0 || zone >= static_cast<int>(plan.zones.size()) || loop < 0)
        return -1;
    // Sums the loop counts of the earlier zones: with zones of 2 and 3 loops, zone 1 loop 0 gives
    // 2.
    int index = 0;
    for (int z = 0; z < zone; ++z)
        index += static_cast<int>(plan.zones[static_cast<std::size_t>(z)].loops.size());
    return index + loop;
}

int OutsideLoopIndex(const TMapRec &plan, int position)
{
    // Outside loops follow every zone loop: with 5 zone loops, position 1 gives 6.
    return position < 0 ? -1 : plan.zoneLoopCount() + position;
}

void ReleaseModel(PlanModel &model)
{
    // Swapping with empty containers frees everything at once; nothing inside
    // can fail part-way, so no item is left behind.
    std::vector<TMapRec>().swap(model.plans);
    model.indexHeader.fill(0);
    std::vector<TPultObject>().swap(model.pultZones);
    std::vector<TPultRSDevices>().swap(model.pultDevices);
    std::vector<TDeviceHoz>().swap(model.deviceHoz);
    std::vector<THozOrgan>().swap(model.hozOrgans);
    std::vector<THozKey>().swap(model.hozKeys);
}

} // namespace sardon::sitedoc
