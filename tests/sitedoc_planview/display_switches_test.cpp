/*
 * Tests DisplaySwitches, which holds the on/off switches for mark groups and device kinds,
 * together with the free functions that group mark kinds, filter routes by a group mask, classify
 * device kinds for drawing and pick state colours. Every switch starts on, and each test turns
 * individual switches off and checks which kinds stay visible.
 */
#include "sitedoc/planview/display_switches.h"

#include <gtest/gtest.h>

using namespace sardon::sitedoc::planview;

namespace {

TEST(MarkGroups, KindsFallIntoTheirGroups)
{
    // Kinds from 100 up also fall in groups 1 to 4, as 100, 122, 111 and 127 land in groups 1, 4,
    // 3 and 2. Kinds with no group give 0.
    const struct { int kind; int group; } cases[] = {
        {0, 1}, {5, 1}, {26, 1}, {2, 4}, {25, 4}, {6, 3}, {17, 3}, {18, 2}, {28, 2},
        {29, 5}, {38, 5}, {39, 0}, {99, 0},
        {100, 1}, {122, 4}, {111, 3}, {127, 2},
        // Group 5 is compared on the kind as stored.
        {129, 0}, {138, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DisplaySwitches::markGroup(c.kind), c.group) << "kind " << c.kind;
}

TEST(MarkGroups, GroupSwitchHidesOnlyItsKinds)
{
    DisplaySwitches s;
    // Every group starts switched on.
    EXPECT_TRUE(s.allKinds());
    // The fourth group switch is the first group switch plus 3.
    s.set(kSwitchMarkGroup1 + 3, false);   // group 4
    EXPECT_FALSE(s.allKinds());
    EXPECT_FALSE(s.markKindShown(2));
    EXPECT_FALSE(s.markKindShown(122));
    EXPECT_TRUE(s.markKindShown(3));
    EXPECT_TRUE(s.markKindShown(60));      // in no group: always shown
    s.set(kSwitchMarkGroup1 + 3, true);
    EXPECT_TRUE(s.allKinds());
}

TEST(RouteFilter, MaskBitsNameGroupsOneThreeTwoFourFive)
{
    DisplaySwitches s;
    for (int g = 0; g < kMarkGroups; ++g)
        s.set(kSwitchMarkGroup1 + g, false);
    s.set(kSwitchMarkGroup1 + 2, true);    // only group 3 on
    // A mask of zero or below is shown whatever the switches.
    EXPECT_TRUE(s.routeShown(0));
    EXPECT_TRUE(s.routeShown(-3));
    EXPECT_TRUE(s.routeShown(2));          // bit 2 = group 3
    EXPECT_FALSE(s.routeShown(4));         // bit 4 = group 2
    // Mask 1|8|16 names groups 1, 4 and 5, all off, so the route is hidden. Mask 1|2 below shows
    // because group 3 is on, so one named group that is on is enough.
    EXPECT_FALSE(s.routeShown(1 | 8 | 16));
    EXPECT_TRUE(s.routeShown(1 | 2));
    for (int g = 0; g < kMarkGroups; ++g)
        s.set(kSwitchMarkGroup1 + g, true);
    EXPECT_TRUE(s.routeShown(4));
}

TEST(DeviceKinds, SwitchesHideTheirKindsOnBothSheets)
{
    // Each pair is a switch and a kind it hides once turned off.
    const struct { int type; std::int32_t kind; } hidden[] = {
        {kSwitchAllDevices, 80}, {kSwitchAllDevices, 89}, {kSwitchAllDevices, 203}, {kSwitchAllDevices, 4061},
        {kSwitchAllDevices, 4205}, {kSwitchSecondGroup, 45}, {kSwitchSecondGroup, 106}, {kSwitchSecondGroup, 4011},
        {kSwitchSpecialKinds, 41}, {kSwitchSpecialKinds, 201}, {kSwitchSpecialKinds, 4043}};
    for (const auto &c : hidden) {
        DisplaySwitches s;
        EXPECT_TRUE(deviceShown(s, c.kind)) << c.kind;
        s.set(c.type, false);
        EXPECT_FALSE(deviceShown(s, c.kind)) << c.kind;
    }
    DisplaySwitches s;
    s.set(kSwitchAllDevices, false);
    EXPECT_TRUE(deviceShown(s, 204));      // 204 and 205 only on the large sheet
    // Kind 20 is not affected by the all-devices switch.
    EXPECT_TRUE(deviceShown(s, 20));
}

TEST(DeviceKinds, FrameAndSpecialKindsFollowTheirOwnSwitches)
{
    // Kinds 1000 and 1200 draw as frames. The kinds one past 300 and 4300 are special, while 300,
    // 4300 and 4022 draw as symbols.
    EXPECT_EQ(deviceDrawing(1000), DeviceDrawing::Frame);
    EXPECT_EQ(deviceDrawing(1200), DeviceDrawing::Frame);
    EXPECT_EQ(deviceDrawing(300), DeviceDrawing::Symbol);
    EXPECT_EQ(deviceDrawing(301), DeviceDrawing::Special);
    EXPECT_EQ(deviceDrawing(4300), DeviceDrawing::Symbol);
    EXPECT_EQ(deviceDrawing(4301), DeviceDrawing::Special);
    EXPECT_EQ(deviceDrawing(4022), DeviceDrawing::Symbol);
    // The special code is the kind minus 300 or 4300.
    EXPECT_EQ(specialCode(305), 5);
    EXPECT_EQ(specialCode(4312), 12);
    DisplaySwitches s;
    s.set(kSwitchFrameKindsToo, false);
    EXPECT_FALSE(deviceShown(s, 1200));
    s.set(kSwitchSpecialKinds, false);
    EXPECT_FALSE(deviceShown(s, 350));
}

TEST(StateColours, TablesAndOutOfRangeStates)
{
    // State colours are looked up by state, and states outside the table are clamped: hover 25
    // equals hover 20, and normal -1 equals normal 0.
    EXPECT_EQ(stateNormalColour(0), QColor(211, 254, 255));
    EXPECT_EQ(stateHoverColour(3), QColor(0, 0, 255));
    EXPECT_EQ(stateNormalColour(20), QColor(0, 255, 235));
    EXPECT_EQ(stateHoverColour(25), stateHoverColour(20));
    EXPECT_EQ(stateNormalColour(-1), stateNormalColour(0));
}

} // namespace
