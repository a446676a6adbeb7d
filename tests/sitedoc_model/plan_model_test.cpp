/*
 * Tests the plan model helpers by building small values in place and checking results. The helpers
 * covered are flat loop indexing across zones, the plan and report-row colour tables with their
 * bounds, state-name lookup, model release, and the device-type image and reader-slot tables.
 */
#include "sitedoc/model/device_types.h"
#include "sitedoc/model/plan_model.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace sardon::sitedoc;

namespace {

// Builds a plan whose zones hold the given numbers of default loops, plus a number of loops
// outside any zone; only the sizes matter to the index functions.
TMapRec planWithZoneLoops(std::initializer_list<int> loopsPerZone, int outside)
{
    TMapRec plan;
    for (int n : loopsPerZone) {
        TMonObject zone;
        zone.loops.resize(static_cast<std::size_t>(n));
        plan.zones.push_back(zone);
    }
    plan.outsideLoops.resize(static_cast<std::size_t>(outside));
    return plan;
}

TEST(PlanModel, ZoneLoopIndex)
{
    const TMapRec plan = planWithZoneLoops({3, 0, 2}, 2);
    struct Case { int zone; int loop; int index; };
    // Worked case: with zones of 3, 0 and 2 loops, zone 2 loop 0 gets index 3 because zone 0
    // contributes three and zone 1 none. A negative zone or loop, or zone 3 past the last zone,
    // gives -1.
    const Case cases[] = {{0, 0, 0}, {0, 2, 2}, {2, 0, 3}, {2, 1, 4}, {-1, 0, -1}, {3, 0, -1}, {0, -1, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoneLoopIndex(plan, c.zone, c.loop), c.index) << c.zone << "/" << c.loop;
    // Loops outside zones follow all zone loops.
    EXPECT_EQ(OutsideLoopIndex(planWithZoneLoops({5}, 2), 1), 6);
    // With no zones at all the outside loops start at 0; above, five zone loops put outside loop 1
    // at 5 + 1 = 6.
    EXPECT_EQ(OutsideLoopIndex(planWithZoneLoops({}, 1), 0), 0);
}

TEST(PlanModel, PlanColorsDefaultsAndBounds)
{
    PlanColors colors;
    const TColor defaults[] = {rgbColor(105, 146, 255), rgbColor(0, 255, 0), rgbColor(0, 255, 253),
                               rgbColor(255, 0, 0), rgbColor(255, 255, 255), rgbColor(0, 0, 141)};
    // Indices 0 through kHighIndex, six in all, each start at the matching entry of the defaults
    // array.
    for (int i = 0; i <= PlanColors::kHighIndex; ++i)
        EXPECT_EQ(colors.color(i), defaults[i]) << i;
    colors.setColor(3, rgbColor(1, 2, 3));
    EXPECT_EQ(toQColor(colors.color(3)), QColor(1, 2, 3));
    // reset brings index 3 back to its default red.
    colors.reset();
    EXPECT_EQ(colors.color(3), rgbColor(255, 0, 0));
    EXPECT_EQ(PlanColors::kHighIndex, 5);
    // One below zero and one past kHighIndex both throw std::out_of_range.
    for (int bad : {-1, 6})
        EXPECT_THROW(colors.color(bad), std::out_of_range) << bad;
}

TEST(PlanModel, ReportRowColorsReadMinusOneWhileOff)
{
    ReportRowColors rows;
    for (int i = 0; i <= ReportRowColors::kHighIndex; ++i) {
        // While a row is switched off, color reads -1 even though storedColor keeps white.
        EXPECT_EQ(rows.color(i), -1) << i;
        EXPECT_EQ(rows.storedColor(i), rgbColor(255, 255, 255)) << i;
    }
    // Setting a colour with the flag false stores it but leaves the row off, so it still reads -1.
    rows.setColor(3, rgbColor(0, 0, 255), false);
    EXPECT_EQ(rows.color(3), -1);
    rows.setColor(3, 0x7F0000FF, true);   // high byte is not part of the colour
    EXPECT_EQ(rows.color(3), 0x0000FF);
    rows.reset();
    EXPECT_EQ(rows.color(3), -1);
    EXPECT_EQ(ReportRowColors::kHighIndex, 6);
    EXPECT_THROW(rows.color(7), std::out_of_range);
    EXPECT_THROW(rows.setColor(-1, 0, true), std::out_of_range);
}

TEST(PlanModel, StateLookup)
{
    StateTable states;
    // Before setNames the table is empty, so every lookup falls back to code 0 and the fallback
    // name.
    EXPECT_EQ(states.StateLookup("Норма").code, 0);
    EXPECT_EQ(states.StateLookup("Норма").name, "неизвестное");
    states.setNames({"Норма", "Тревога", "Норма"});
    // Codes count from 1 in list order, so the second name gets code 2.
    EXPECT_EQ(states.StateLookup("Тревога").code, 2);
    EXPECT_EQ(states.StateLookup("Норма").code, 1);       // the first equal entry
    EXPECT_EQ(states.StateLookup("норма").code, 0);       // exact comparison
}

TEST(PlanModel, ReleaseModelEmptiesBothHalves)
{
    PlanModel model;
    model.plans.resize(2);
    model.plans[0].zones.resize(4);
    model.indexHeader[28] = 2;
    model.pultZones.resize(3);
    model.pultDevices.resize(1);
    model.deviceHoz.resize(1);
    model.hozOrgans.resize(2);
    model.hozKeys.resize(2);
    model.planColors.setColor(0, 1);
    // ReleaseModel empties the plan list and every console list and zeroes the index header, while
    // the colour settings are left as they were.
    ReleaseModel(model);
    EXPECT_TRUE(model.plans.empty());
    EXPECT_EQ(model.indexHeader[28], 0);
    EXPECT_TRUE(model.pultZones.empty());
    EXPECT_TRUE(model.pultDevices.empty());
    EXPECT_TRUE(model.deviceHoz.empty());
    EXPECT_TRUE(model.hozOrgans.empty());
    EXPECT_TRUE(model.hozKeys.empty());
    EXPECT_EQ(model.planColors.color(0), 1);   // settings are not model data
}

TEST(DeviceTypes, ImageIndexByPosition)
{
    for (std::size_t i = 0; i < kDeviceTypes.size(); ++i) {
        const int p = static_cast<int>(i) + 1;
        // Worked mapping for 1-based position p: p = 1 gives 13 and p = 12 gives 2, counting down;
        // p = 13 gives 21, p = 14 gives 1, and later positions give 0.
        const int expected = p <= 12 ? 14 - p : p == 13 ? 21 : p == 14 ? 1 : 0;
        EXPECT_EQ(DeviceTypeImage(kDeviceTypes[i].name), expected) << kDeviceTypes[i].name;
    }
    // An unknown name, the empty name and a known name with a trailing space all give 22, so the
    // match is exact.
    EXPECT_EQ(DeviceTypeImage("неизвестный"), 22);
    EXPECT_EQ(DeviceTypeImage(""), 22);
    EXPECT_EQ(DeviceTypeImage(std::string(kDeviceTypes[0].name) + " "), 22);
}

TEST(DeviceTypes, ReaderSlots)
{
    int withReaders = 0, withTwo = 0;
    for (const DeviceTypeInfo &t : kDeviceTypes) {
        // Each comparison adds 1 when true and 0 when false.
        withReaders += t.readerSlots > 0;
        withTwo += t.readerSlots == 2;
        EXPECT_EQ(DeviceTypeReaderSlots(t.name), t.readerSlots);
    }
    // One console type and five device types, one of them with two readers.
    EXPECT_EQ(withReaders, 5);
    EXPECT_EQ(withTwo, 1);
    // The console type name has one reader slot; a name not in the table has none.
    EXPECT_EQ(DeviceTypeReaderSlots(kConsoleTypeName), 1);
    EXPECT_EQ(DeviceTypeReaderSlots("Другой"), 0);
}

} // namespace
