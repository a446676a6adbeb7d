/*
 * Tests PlanHitIndex against the hand-made plan and against random plans. The fixture points a
 * PlanScene at the plan's lists, builds the index once, and asks which zone, loop, device and link
 * lie under a point, or which objects of one kind fall inside a rectangle. The tests cover
 * overlaps, edges, visibility switches, routes, records that point past their lists, and
 * coordinates near the int32 limits. A brute-force scan checks the index's answers.
 */
#include "plan_fixture.h"

#include "sitedoc/planview/plan_hit_index.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::planview;

namespace {

class PlanHit : public ::testing::Test
{
protected:
    // The scene holds pointers into plan, so a test that changes the lists must set them on the
    // scene again and rebuild the index before it queries.
    void SetUp() override
    {
        plan = testdata::smallPlan();
        scene.setZones(&plan.zoneOutlines, &plan.points);
        scene.setLoops(&plan.loopPlaces, &plan.marks);
        scene.setDevicePlacements(&plan.devicePlaces);
        scene.setLinks(&plan.links);
        index.build(scene);
    }
    HoveredObjects at(int x, int y) const { return index.objectsAt(scene, QPoint(x, y)); }

    TMapRec plan;
    PlanScene scene;
    PlanHitIndex index;
};

struct HitCase
{
    const char *name;
    QPoint point;
    // Indices are in the order zone, loop, device, link, and -1 means nothing of that kind is
    // under the point.
    HoveredObjects expected;
};

class PlanHitTable : public PlanHit, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PlanHitTable, FindsTheObjectsUnderAPoint)
{
    const HitCase &c = GetParam();
    const HoveredObjects got = at(c.point.x(), c.point.y());
    EXPECT_EQ(got.zone, c.expected.zone);
    EXPECT_EQ(got.loop, c.expected.loop);
    EXPECT_EQ(got.device, c.expected.device);
    EXPECT_EQ(got.link, c.expected.link);
}

// Marks of kind below 100 cover 10 pixels and the others 15, with the far edge included: the mark
// at (50,50) is still hit at (60,59), and kind 105 at (200,200) at (214,214). A route on y 250 is
// hit up to 4 pixels away, and where zones overlap the later zone wins.
INSTANTIATE_TEST_SUITE_P(Table, PlanHitTable, ::testing::Values(
    HitCase{"empty", {390, 100}, {-1, -1, -1, -1}},
    HitCase{"polygonZone", {30, 30}, {0, -1, -1, -1}},
    HitCase{"overlapLastZoneWins", {70, 70}, {2, -1, -1, -1}},
    HitCase{"outsideTriangle", {150, 150}, {-1, -1, 0, -1}},
    HitCase{"rectangleZoneEdge", {240, 60}, {1, -1, -1, -1}},
    HitCase{"betweenRectangles", {245, 40}, {-1, -1, -1, -1}},
    HitCase{"markInsideZone", {55, 55}, {0, 0, -1, -1}},
    HitCase{"markFarEdge", {60, 59}, {0, 0, -1, -1}},
    HitCase{"largeMark", {214, 214}, {-1, 1, -1, -1}},
    HitCase{"routeWithin4", {200, 254}, {-1, 1, -1, -1}},
    HitCase{"routeBeyond4", {200, 255}, {-1, -1, -1, -1}},
    HitCase{"loopWithoutMarksNotHit", {200, 1}, {-1, -1, -1, -1}},
    HitCase{"deviceEdge", {170, 170}, {-1, -1, 0, -1}},
    HitCase{"frameKind", {40, 235}, {-1, -1, 2, -1}},
    HitCase{"linkRectangle", {370, 260}, {-1, -1, -1, 0}},
    HitCase{"linkSegmentBox", {50, 290}, {-1, -1, -1, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlanHit, HiddenKindsAreNotHit)
{
    // Group 4 holds kind 2 at (300,200) but not kind 105 at (200,200), so only the first probe
    // loses its loop.
    scene.switches.set(kSwitchMarkGroup1 + 3, false);   // group 4: kind 2
    EXPECT_EQ(at(305, 205).loop, -1);
    EXPECT_EQ(at(205, 205).loop, 1);
    // Device 1 (kind 80) disappears while device 0 (kind 20) stays.
    scene.switches.set(kSwitchAllDevices, false);
    EXPECT_EQ(at(355, 155).device, -1);
    EXPECT_EQ(at(155, 155).device, 0);
    scene.switches.set(kSwitchZones, false);
    EXPECT_EQ(at(30, 30).zone, -1);
}

TEST_F(PlanHit, AHiddenDeviceOverThePointEndsTheSearch)
{
    // A shown device lies under the hidden one, later in the list.
    plan.devicePlaces.push_back(DevicePlace{20, 0, 345, 145, 0, 100, 30, 30, 0});
    scene.setDevicePlacements(&plan.devicePlaces);
    index.build(scene);
    // Device 1 comes first in the list and is shown, so it wins over the new device 3.
    EXPECT_EQ(at(355, 155).device, 1);
    scene.switches.set(kSwitchAllDevices, false);
    // Once device 1 is hidden, the search stops at it instead of falling through to device 3
    // below.
    EXPECT_EQ(at(355, 155).device, -1);
    // Device 1 spans 350 to 370, so (372,172) lies only inside device 3, at 345 plus 30.
    EXPECT_EQ(at(372, 172).device, 3);   // only the later one covers this point
}

TEST_F(PlanHit, RoutesAreHitOnlyWhileDrawn)
{
    scene.options.routes = false;
    // With routes off, a point 2 pixels from the route at y 250 hits nothing.
    EXPECT_EQ(at(200, 252).loop, -1);
    scene.options.routes = true;
    // The loop's group mask is used only when its group switch is off.
    plan.loopPlaces[1].extValue1 = 4;                     // group 2
    scene.switches.set(kSwitchMarkGroup1 + 1, false);
    EXPECT_EQ(at(200, 252).loop, -1);
}

TEST_F(PlanHit, RecordsPointingOutsideTheListsAreSkipped)
{
    // Mark indices count from 1, so 7 to 9 name no existing mark among three.
    plan.loopPlaces[0].firstMark = 7;         // wholly beyond the marks
    plan.loopPlaces[0].lastMark = 9;
    plan.loopPlaces[1].lastMark = 50;         // partly beyond
    plan.zoneOutlines[1].lastPoint = 400;
    scene.setZones(&plan.zoneOutlines, &plan.points);
    scene.setLoops(&plan.loopPlaces, &plan.marks);
    index.build(scene);
    EXPECT_EQ(at(55, 55).loop, -1);
    // Marks 2 and 3 of the range 2 to 50 exist and are still hit.
    EXPECT_EQ(at(205, 205).loop, 1);          // the marks that exist still count
    EXPECT_EQ(at(210, 30).zone, 1);
}

TEST_F(PlanHit, ObjectsInAnAreaComeOnceInListOrder)
{
    // Each zone is listed once, even though zone 1 is made of three rectangles.
    EXPECT_EQ(index.objectsIn(scene, ObjectKind::Zone, QRect(0, 0, 400, 300)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(index.objectsIn(scene, ObjectKind::Loop, QRect(205, 205, 5, 5)), (std::vector<int>{1}));
    EXPECT_TRUE(index.objectsIn(scene, ObjectKind::Device, QRect(380, 10, 5, 5)).empty());
}

// The index answers as looking at every piece would, over random plans.
TEST(PlanHitIndexRandom, AgreesWithAFullScan)
{
    // The fixed seed makes each run probe the same points.
    QRandomGenerator rng(42);
    TMapRec plan;
    for (int i = 0; i < 400; ++i)
        plan.marks.push_back({static_cast<std::uint8_t>(rng.bounded(140)), rng.bounded(-50, 3000), rng.bounded(-50, 2000)});
    for (int l = 0; l < 100; ++l) {
        ShlRec loop;
        // Each loop owns four marks counted from 1, so mark m belongs to loop m / 4.
        loop.firstMark = l * 4 + 1;
        loop.lastMark = l * 4 + 4;
        plan.loopPlaces.push_back(loop);
    }
    for (int d = 0; d < 150; ++d)
        plan.devicePlaces.push_back(DevicePlace{rng.bounded(2) ? 20 : 1000, 0, rng.bounded(3000), rng.bounded(2000),
                                                0, 100, rng.bounded(5, 60), rng.bounded(5, 60), 0});
    // One very large device spans the whole plan.
    plan.devicePlaces.push_back(DevicePlace{20, 0, -10, -10, 0, 100, 4000, 3000, 0});
    PlanScene scene;
    scene.setLoops(&plan.loopPlaces, &plan.marks);
    scene.setDevicePlacements(&plan.devicePlaces);
    PlanHitIndex index;
    index.build(scene);
    for (int probe = 0; probe < 3000; ++probe) {
        const QPoint p(rng.bounded(-60, 3100), rng.bounded(-60, 2100));
        int loop = -1;
        // The scan stops at the first mark in list order, and the index must give the same first
        // hit.
        for (std::size_t m = 0; m < plan.marks.size() && loop < 0; ++m) {
            const DetectorMark &mark = plan.marks[m];
            const int side = mark.kind < 100 ? 10 : 15;
            if (p.x() >= mark.x && p.x() <= mark.x + side && p.y() >= mark.y && p.y() <= mark.y + side)
                loop = static_cast<int>(m / 4);
        }
        int device = -1;
        // The last device covers almost the whole plan, so an earlier small device must win
        // wherever both cover the probe.
        for (std::size_t d = 0; d < plan.devicePlaces.size() && device < 0; ++d)
            if (devicePlaceRect(plan.devicePlaces[d]).contains(p))
                device = static_cast<int>(d);
        ASSERT_EQ(index.loopAt(scene, p), loop) << p.x() << "," << p.y();
        ASSERT_EQ(index.deviceAt(scene, p), device) << p.x() << "," << p.y();
    }
}

TEST(PlanHitIndexRandom, HugeCoordinatesDoNotBlowTheGridUp)
{
    TMapRec plan;
    // Marks sit at both ends of the int32 range, and the device's x plus its width passes
    // INT32_MAX, so building the grid must stay bounded and the probe must still find the third
    // mark at (10,10).
    plan.marks = {{1, -2147483647, -2147483647}, {1, 2147483600, 2147483600}, {1, 10, 10}};
    ShlRec loop;
    loop.firstMark = 1;
    loop.lastMark = 3;
    plan.loopPlaces = {loop};
    plan.devicePlaces = {DevicePlace{20, 0, 2147483640, 5, 0, 100, 2147483647, 20, 0}};
    PlanScene scene;
    scene.setLoops(&plan.loopPlaces, &plan.marks);
    scene.setDevicePlacements(&plan.devicePlaces);
    PlanHitIndex index;
    index.build(scene);
    EXPECT_EQ(index.loopAt(scene, QPoint(12, 12)), 0);
    EXPECT_EQ(index.deviceAt(scene, QPoint(12, 12)), -1);
}

} // namespace
