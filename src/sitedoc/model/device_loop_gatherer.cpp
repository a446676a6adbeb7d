#include "sitedoc/model/device_loop_gatherer.h"

#include <algorithm>
#include <optional>

namespace sardon::sitedoc {

void DeviceLoopGatherer::prepareKeys(std::size_t expected)
{
    // The slots are not cleared for each plan: a slot counts only when the
    // plan number in it is the current one.
    if (++m_plan == 0) {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_plan = 1;
    }
    std::size_t size = 16;
    while (size < 2 * expected)
        size *= 2;
    if (size > m_slots.size()) {
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
    }
}

bool DeviceLoopGatherer::firstOf(std::int32_t address, std::int32_t loop)
{
    const std::uint64_t key = (std::uint64_t(std::uint32_t(address)) << 32) | std::uint32_t(loop);
    std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    for (;; i = (i + 1) & m_mask) {
        Slot &slot = m_slots[i];
        if (slot.plan != m_plan) {
            slot = {key, m_plan};
            return true;
        }
        if (slot.key == key)
            return false;
    }
}

void DeviceLoopGatherer::gather(TMapRec &plan)
{
    // The devices with a line address, by address and then in plan order;
    // each loop finds its devices by a binary search, in one pass over the
    // plan's loops: a plan holds hundreds of devices and thousands of loops.
    m_byAddress.clear();
    for (std::size_t i = 0; i < plan.devices.size(); ++i) {
        TMonRSDevices &device = plan.devices[i];
        device.loops.clear();
        if (!device.isAdditional())
            m_byAddress.emplace_back(device.address, i);
    }
    if (m_byAddress.empty())
        return;
    std::sort(m_byAddress.begin(), m_byAddress.end());

    std::size_t loopCount = plan.outsideLoops.size();
    for (const TMonObject &zone : plan.zones)
        loopCount += zone.loops.size();
    prepareKeys(loopCount);
    m_taken.clear();
    m_counts.assign(plan.devices.size(), 0);
    // The devices of the last address looked up: the loops of a zone mostly
    // follow one another on one device.
    std::optional<std::int32_t> lastAddress;
    std::size_t first = 0, end = 0;
    auto take = [&](const TMonShleifs &loop) {
        if (loop.address != lastAddress) {
            lastAddress = loop.address;
            const auto from = std::lower_bound(m_byAddress.begin(), m_byAddress.end(), loop.address,
                                               [](const auto &entry, std::int32_t a) { return entry.first < a; });
            auto to = from;
            while (to != m_byAddress.end() && to->first == loop.address)
                ++to;
            first = std::size_t(from - m_byAddress.begin());
            end = std::size_t(to - m_byAddress.begin());
        }
        if (first == end || !firstOf(loop.address, loop.loop))
            return;
        for (std::size_t d = first; d < end; ++d)
            ++m_counts[m_byAddress[d].second];
        m_taken.push_back({&loop, first, end});
    };
    for (const TMonObject &zone : plan.zones)
        std::for_each(zone.loops.begin(), zone.loops.end(), take);
    std::for_each(plan.outsideLoops.begin(), plan.outsideLoops.end(), take);

    // Each device's list is sized once, then filled in the loops' order.
    for (std::size_t i = 0; i < plan.devices.size(); ++i)
        if (m_counts[i] > 0)
            plan.devices[i].loops.reserve(m_counts[i]);
    for (const Taken &t : m_taken)
        for (std::size_t d = t.firstDevice; d < t.endDevice; ++d)
            plan.devices[m_byAddress[d].second].loops.push_back(*t.loop);
}

} // namespace sardon::sitedoc
