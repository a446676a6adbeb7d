#include "sitedoc/model/device_loop_gatherer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sardon::sitedoc;

namespace {

TMonShleifs loop(std::int32_t address, std::int32_t number, std::string text = {})
{
    return {address, number, std::move(text), 0};
}

TMonRSDevices device(std::int32_t address)
{
    TMonRSDevices d;
    d.address = address;
    return d;
}

// "address/loop:text" of each gathered loop, in order.
std::vector<std::string> gathered(const TMonRSDevices &d)
{
    std::vector<std::string> out;
    for (const TMonShleifs &l : d.loops)
        out.push_back(std::to_string(l.address) + "/" + std::to_string(l.loop) + ":" + l.text);
    return out;
}

using Loops = std::vector<std::string>;

// Two zones and outside loops holding loops of addresses 3 and 7, loop 3/2
// shown three times, with devices in an order that is not the address order.
TMapRec sharedAddressPlan()
{
    TMapRec plan;
    TMonObject hall;
    hall.loops = {loop(7, 1, "hall"), loop(3, 2, "first"), loop(3, 1, "")};
    TMonObject stairs;
    stairs.loops = {loop(3, 2, "second"), loop(9, 1, "nobody's")};
    plan.zones = {hall, stairs};
    plan.outsideLoops = {loop(3, 5, "yard"), loop(3, 2, "third"), loop(7, 1, "again")};
    plan.devices = {device(7), device(3), device(kAdditionalDeviceAddress), device(3), device(12)};
    return plan;
}

TEST(DeviceLoopGatherer, EachDeviceGetsItsAddressLoopsOncePerNumberInPlanOrder)
{
    TMapRec plan = sharedAddressPlan();
    plan.devices[4].loops = {loop(12, 4, "stale")};   // a list from an earlier gathering goes
    DeviceLoopGatherer().gather(plan);
    // The first showing of a number counts: zones in order, then outside loops.
    EXPECT_EQ(gathered(plan.devices[0]), (Loops{"7/1:hall"}));
    EXPECT_EQ(gathered(plan.devices[1]), (Loops{"3/2:first", "3/1:", "3/5:yard"}));
    EXPECT_EQ(gathered(plan.devices[3]), gathered(plan.devices[1]));   // two devices share an address
    EXPECT_TRUE(plan.devices[2].loops.empty());                        // additional: no line
    EXPECT_TRUE(plan.devices[4].loops.empty());                        // no loop with its address
}

TEST(DeviceLoopGatherer, OneGathererServesManyPlansAlone)
{
    // What one plan held does not hide the same loops on the next, and a
    // larger plan after a small one finds all of its loops.
    DeviceLoopGatherer gatherer;
    TMapRec first = sharedAddressPlan();
    gatherer.gather(first);
    TMapRec second = sharedAddressPlan();
    gatherer.gather(second);
    EXPECT_EQ(gathered(second.devices[1]), (Loops{"3/2:first", "3/1:", "3/5:yard"}));

    TMapRec large;
    large.devices = {device(1), device(-1)};
    TMonObject zone;
    for (int n = 1; n <= 500; ++n) {
        zone.loops.push_back(loop(1, n));
        zone.loops.push_back(loop(-1, -n));
        zone.loops.push_back(loop(1, n));   // each number twice
    }
    large.zones = {zone};
    gatherer.gather(large);
    ASSERT_EQ(large.devices[0].loops.size(), 500u);
    ASSERT_EQ(large.devices[1].loops.size(), 500u);
    EXPECT_EQ(large.devices[0].loops[499].loop, 500);
    EXPECT_EQ(large.devices[1].loops[499].loop, -500);

    TMapRec empty;
    empty.devices = {device(1)};
    gatherer.gather(empty);
    EXPECT_TRUE(empty.devices[0].loops.empty());
}

} // namespace
