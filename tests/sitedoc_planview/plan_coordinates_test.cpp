/*
 * Tests plan-coordinate helpers: scaleValue applies a numeric scale code to a plan value,
 * PlanTransform maps plan points to view pixels and back, and layoutScrollBars sizes both scroll
 * bars for a client and picture size. Each helper returns std::nullopt when the code is unknown or
 * a result would leave the 32-bit range. Only the shown bars move the view, and layoutScrollBars
 * takes the previous layout so that positions can carry over.
 */
#include "sitedoc/planview/plan_coordinates.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sardon::sitedoc::planview;

namespace {

// One row of the scale table; name becomes the generated test name, and an empty scaled means the
// value must be refused.
struct ScaleCase
{
    const char *name;
    int code;
    std::int64_t value;
    std::optional<std::int32_t> scaled;
};

class ScaleCodes : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleCodes, MapsPlanValues)
{
    const ScaleCase &c = GetParam();
    EXPECT_EQ(scaleValue(c.value, c.code), c.scaled);
}

// Worked cases: code 2 gives 123 x 2 = 246, code 102 halves 123 to 61, and code 104 turns -7 into
// -1, so division drops the fraction toward zero; 8 x 300000000 passes INT32_MAX and is refused,
// while 2 x 1073741823 = 2147483646 still fits.
INSTANTIATE_TEST_SUITE_P(Table, ScaleCodes, ::testing::Values(
    ScaleCase{"actual", 1, 123, 123},
    ScaleCase{"times2", 2, 123, 246},
    ScaleCase{"times8", 8, -5, -40},
    ScaleCase{"half", 102, 123, 61},
    ScaleCase{"quarterNegative", 104, -7, -1},
    ScaleCase{"eighth", 108, 800, 100},
    ScaleCase{"unknownCode", 3, 10, std::nullopt},
    ScaleCase{"overflow", 8, 300000000, std::nullopt},
    ScaleCase{"largestFits", 2, 1073741823, 2147483646}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlanTransform, PixelsEqualPlanUnitsWithoutScrolling)
{
    PlanTransform t;
    EXPECT_EQ(t.toView(17, 33), QPoint(17, 33));
    // Positions of hidden bars do not scroll.
    t.hPosition = 3;
    t.vPosition = 4;
    EXPECT_EQ(t.toView(17, 33), QPoint(17, 33));
    EXPECT_EQ(t.toPlan(QPoint(17, 33)), QPoint(17, 33));
}

TEST(PlanTransform, ShownBarsScrollInTheirSteps)
{
    PlanTransform t;
    t.hPosition = 3;
    t.vPosition = 4;
    t.hBarShown = true;
    // Horizontal position 3 moves x by 120, that is 40 pixels per step.
    EXPECT_EQ(t.toView(200, 100), QPoint(200 - 120, 100));
    t.vBarShown = true;
    // Vertical position 4 moves y by 80 (100 to 20), that is 20 pixels per step.
    EXPECT_EQ(t.toView(200, 100), QPoint(80, 20));
    EXPECT_EQ(t.toPlan(QPoint(80, 20)), QPoint(200, 100));
}

TEST(PlanTransform, OverflowIsRefused)
{
    PlanTransform t;
    t.hPosition = 10;
    t.hBarShown = true;
    // INT32_MIN minus 10 steps of 40 would underflow, so no point comes back.
    EXPECT_EQ(t.toView(std::numeric_limits<std::int32_t>::min(), 0), std::nullopt);
    t.scaleCode = 2;
    // Scale code 2 doubles INT32_MAX before any scrolling, so the rectangle form is refused as
    // well.
    EXPECT_EQ(t.toView(0, std::numeric_limits<std::int32_t>::max()), std::nullopt);
    EXPECT_EQ(t.rectToView(0, 0, std::numeric_limits<std::int32_t>::max(), 1), std::nullopt);
}

struct LayoutCase
{
    const char *name;
    QSize client;
    QSize picture;
    bool hShown;
    int hMax;
    bool vShown;
    int vMax;
    QSize visible;
};

class ScrollSizing : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ScrollSizing, SizesBothBarsInTwoPasses)
{
    const LayoutCase &c = GetParam();
    const ScrollLayout layout = layoutScrollBars(c.client, c.picture, ScrollLayout{});
    EXPECT_EQ(layout.horizontal.shown, c.hShown);
    EXPECT_EQ(layout.horizontal.maximum, c.hMax);
    EXPECT_EQ(layout.vertical.shown, c.vShown);
    EXPECT_EQ(layout.vertical.maximum, c.vMax);
    EXPECT_EQ(layout.visible, c.visible);
    EXPECT_EQ(layout.horizontal.position, 0);
    EXPECT_EQ(layout.vertical.position, 0);
}

// The client loses 18 pixels per shown bar (658 to 640, 498 to 480), and a hidden bar reports
// maximum 1. The maxima agree with the overflow divided by the step, rounded up: (1000 - 640) / 40
// = 9, (700 - 480) / 20 = 11, and in wideOnly (1000 - 658) / 40 = 8.55 gives 9.
INSTANTIATE_TEST_SUITE_P(Table, ScrollSizing, ::testing::Values(
    LayoutCase{"smallPicture", {658, 498}, {400, 300}, false, 1, false, 1, {658, 498}},
    LayoutCase{"wideAndTall", {658, 498}, {1000, 700}, true, 9, true, 11, {640, 480}},
    LayoutCase{"wideOnly", {658, 498}, {1000, 300}, true, 9, false, 1, {658, 480}},
    // Showing the horizontal bar takes 18 pixels of height, so a picture that
    // fits the full height needs the vertical bar in the second pass.
    LayoutCase{"secondPassNeedsVertical", {658, 498}, {1000, 490}, true, 9, true, 1, {640, 480}},
    LayoutCase{"exactFit", {658, 498}, {658, 498}, false, 1, false, 1, {658, 498}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScrollSizing, ShownBarKeepsItsPositionUnlessBeyondTheMaximum)
{
    ScrollLayout previous = layoutScrollBars({658, 498}, {1000, 700}, ScrollLayout{});
    previous.horizontal.position = 5;
    previous.vertical.position = 12;
    // A taller client: the vertical maximum shrinks below the old position.
    const ScrollLayout next = layoutScrollBars({658, 600}, {1000, 700}, previous);
    EXPECT_EQ(next.horizontal.position, 5);
    EXPECT_EQ(next.vertical.maximum, 6);
    EXPECT_EQ(next.vertical.position, 6);
}

} // namespace
