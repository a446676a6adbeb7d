#pragma once
// Gathers on each device of a plan the plan's loops with the device's address.

#include "sitedoc/model/plan_model.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sardon::sitedoc {

// The base keeps a device's loops only as loops of the plan with the device's
// address; gathering them on the device is what lets the console reports say
// on which plans a loop of the console is shown. One gatherer serves every
// plan of a load: its working lists are kept from plan to plan.
class DeviceLoopGatherer
{
public:
    // Replaces the loops of every device of the plan that has a line address
    // with the plan's loops of that address, one per loop number (the first in
    // the order zones, then outside loops); an additional device gets none.
    void gather(TMapRec &plan);

private:
    // False when (address, loop) was seen already in this plan.
    bool firstOf(std::int32_t address, std::int32_t loop);
    void prepareKeys(std::size_t expected);

    struct Taken
    {
        const TMonShleifs *loop;
        std::size_t firstDevice;    // its devices: a range of m_byAddress
        std::size_t endDevice;
    };
    struct Slot
    {
        std::uint64_t key = 0;
        std::uint32_t plan = 0;     // the plan that filled it; 0 never does
    };

    std::vector<std::pair<std::int32_t, std::size_t>> m_byAddress;  // (address, device) sorted
    std::vector<Taken> m_taken;
    std::vector<std::uint32_t> m_counts;                             // loops per device
    std::vector<Slot> m_slots;                                       // open addressing
    std::size_t m_mask = 0;
    std::uint32_t m_plan = 0;
};

} // namespace sardon::sitedoc
