// The graph's geometry, its series requests and every mouse action, driven by
// synthesized events against a fixed clock.

#include "sensorlog/widgets/UAcpGraphic.h"

#include "common/core/date_time_value.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::graph;

namespace {

// ---------------------------------------------------------------- geometry

struct YCase {
    // One row of the table: the value, the visible range from min to max, and the pixel row
    // yOfValue is expected to return.
    const char *name;
    int value, min, max, y;
};
class ValueMapping : public ::testing::TestWithParam<YCase> {};
// The rows put 0 at 280 and 255 at 25 over the range 0..255, so each unit is one pixel there.
// Values outside the range land exactly one pixel beyond the edge, at 281 below or 24 above.
// Zoomed 75 in 50..100 is halfway, 280 - 127.5 = 152.5, which is expected as 152.
TEST_P(ValueMapping, YOfValueClipsOnePixelOutside)
{
    const YCase &c = GetParam();
    EXPECT_EQ(yOfValue(c.value, c.min, c.max), c.y);
}
INSTANTIATE_TEST_SUITE_P(Table, ValueMapping,
                         ::testing::Values(YCase{"Bottom", 0, 0, 255, 280}, YCase{"Top", 255, 0, 255, 25},
                                           YCase{"Middle", 128, 0, 255, 152}, YCase{"Zoomed", 75, 50, 100, 152},
                                           YCase{"BelowRange", 40, 50, 100, 281},
                                           YCase{"AboveRange", 101, 50, 100, 24},
                                           YCase{"EmptyRange", 10, 7, 7, 270}, YCase{"EmptyRangeHigh", 300, 7, 7, 24}),
                         [](const auto &info) { return std::string(info.param.name); });

// valueAtY undoes yOfValue on the same rows. timeOfColumn maps a pixel linearly from the plot's
// left edge. For example, column 70 with the plot at 45 and 100 wide is 25/100 of the way from
// 10.0 to 11.0, which gives 10.25.
TEST(GraphGeometry, ValueUnderThePointerAndColumnTimes)
{
    EXPECT_EQ(valueAtY(280, 0, 255), 0);
    EXPECT_EQ(valueAtY(25, 0, 255), 255);
    EXPECT_EQ(valueAtY(152, 50, 100), 75);
    EXPECT_EQ(valueAtY(270, 7, 7), 10);
    EXPECT_DOUBLE_EQ(timeOfColumn(45, 45, 100, 10.0, 11.0), 10.0);
    EXPECT_DOUBLE_EQ(timeOfColumn(145, 45, 100, 10.0, 11.0), 11.0);
    EXPECT_DOUBLE_EQ(timeOfColumn(70, 45, 100, 10.0, 11.0), 10.25);
    EXPECT_DOUBLE_EQ(timeOfColumn(70, 45, 0, 10.0, 11.0), 10.0) << "a plot without columns";
    // Each expected step is a tenth of the span rounded up: 25.5 gives 26, 0.4 gives 1 and 1.5
    // gives 2.
    EXPECT_EQ(autoGridStep(0, 255), 26);
    EXPECT_EQ(autoGridStep(100, 104), 1);
    EXPECT_EQ(autoGridStep(0, 15), 2);
}

// ----------------------------------------------------------------- widget

double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Builds a date in the value the widget uses, from local time. Whole days differ by 1.0, and
    // the tests use 1.0/86400 as one second.
    return datetime::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime));
}

// The fixture is a 700-pixel-wide graph whose clock reads the mutable now. Its period is the day
// from day to day + 1, and its data runs from ten days earlier up to now.
class Graph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g.resize(700, kHeight);
        g.setClock([this] { return now; });
        // Each series request is counted in fetches, and lastSize records the length of the first
        // series. Every point is filled as present, with values cycling 100..119. That is why
        // automatic scaling later expects exactly 100..119.
        QObject::connect(&g, &TAcpGraphic::OnGetSeries, [this](TSeries *series) {
            ++fetches;
            lastSize = series->empty() ? 0 : static_cast<int>(series->front().points.size());
            for (TSerie &s : *series)
                for (std::size_t i = 0; i < s.points.size(); ++i)
                    s.points[i] = {1, static_cast<std::uint8_t>(100 + (i % 20)), 0};
        });
        // SetPeriod takes the end first and the begin second.
        g.SetPeriod(day + 1, day);
        g.setFirstTime(day - 10);
        g.setLastTime(now);
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        // This paint makes the first series request, which AsksForOneSeriesPerColumn checks
        // through fetches and lastSize.
        g.repaint();
    }
    // Turns a fraction of the plot's width into a widget x, counted from LeftZeroPos.
    int column(double fraction) const { return g.LeftZeroPos() + static_cast<int>(std::lround(fraction * g.plotWidth())); }
    // A press, a single move and a release, so a drag reports one period change.
    void drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        QTest::mousePress(&g, button, {}, from);
        QTest::mouseMove(&g, to);
        QTest::mouseRelease(&g, button, {}, to);
    }

    const double day = at(2026, 12, 7);
    // Not const, so a test can move the clock before the next paint or drag.
    double now = at(2026, 12, 14, 12);
    TAcpGraphic g;
    int fetches = 0;
    int lastSize = -1;
};

TEST_F(Graph, AsksForOneSeriesPerColumnAndTitlesTheSensor)
{
    EXPECT_EQ(g.height(), kHeight);
    EXPECT_GE(fetches, 1);
    EXPECT_EQ(lastSize, g.plotWidth());
    // The plot takes the widget's width minus the left margin and 30 pixels on the right.
    EXPECT_EQ(g.plotWidth(), 700 - g.LeftZeroPos() - 30);

    g.setCountSeries(3);
    EXPECT_EQ(g.series().size(), 3u);
    EXPECT_EQ(g.series()[2].points.size(), static_cast<std::size_t>(g.plotWidth()));

    g.SetSensor(12, 3);
    EXPECT_EQ(g.title(), QStringLiteral("Адрес: 12, шлейф: 3"));
    // Address 0 gives an empty title.
    g.SetSensor(0, 3);
    EXPECT_TRUE(g.title().isEmpty());
}

TEST_F(Graph, LeftDragZoomsIntoTheColumnsBetween)
{
    QSignalSpy chosen(&g, &TAcpGraphic::periodChosen);
    const int x1 = column(0.25), x2 = column(0.5);
    // The drag goes right to left, yet the begin still comes from the left column x1, so the two
    // ends are ordered. With a one-day period, each column is 1/plotWidth of a day after day.
    drag(Qt::LeftButton, {x2, 100}, {x1, 150});
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 0);
    EXPECT_DOUBLE_EQ(g.PeriodBegin(), day + double(x1 - g.LeftZeroPos()) / g.plotWidth());
    EXPECT_DOUBLE_EQ(g.PeriodEnd(), day + double(x2 - g.LeftZeroPos()) / g.plotWidth());
    EXPECT_EQ(g.periodType(), 0);
}

TEST_F(Graph, LeftDragUpToNowBecomesFromGivenDate)
{
    // The drag ends at 0.9 of the plot, past now. The end is clamped to now, and the period type
    // becomes 10, with 10 also sent in periodChosen.
    now = day + 0.5; // the plot's right half lies in the future
    QSignalSpy chosen(&g, &TAcpGraphic::periodChosen);
    drag(Qt::LeftButton, {column(0.25), 100}, {column(0.9), 100});
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 10);
    EXPECT_DOUBLE_EQ(g.PeriodEnd(), now);
}

TEST_F(Graph, LeftDragWithinOneSecondOrOnAnEmptyPeriodChangesNothing)
{
    QSignalSpy chosen(&g, &TAcpGraphic::periodChosen);
    const double b = day + 0.25;
    // 80% of a quarter second is 0.2 s, under one second, so the drag is ignored. So is any drag
    // on a period of zero length, and a drag that stays in one column.
    g.SetPeriod(b + 1.0 / 86400 / 4, b); // a quarter second over the whole plot
    g.repaint();
    drag(Qt::LeftButton, {column(0.1), 100}, {column(0.9), 100});
    g.SetPeriod(b, b);
    g.repaint();
    drag(Qt::LeftButton, {column(0.1), 100}, {column(0.9), 100});
    drag(Qt::LeftButton, {column(0.3), 100}, {column(0.3), 200}); // same column
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_DOUBLE_EQ(g.PeriodBegin(), b);
}

TEST_F(Graph, RightDragZoomsOutButNotPastNowOrZero)
{
    QSignalSpy chosen(&g, &TAcpGraphic::periodChosen);
    // Twice as wide: the day's half between the columns becomes the whole plot's half.
    const int x1 = column(0.25), x2 = column(0.75);
    drag(Qt::RightButton, {x1, 100}, {x2, 100});
    ASSERT_EQ(chosen.count(), 1);
    // s is the new days per pixel: the whole current day spread over the dragged columns. Here x2
    // - x1 is half the plot, so s = 2/plotWidth. The begin then moves back by 2/plotWidth ×
    // plotWidth/4 = half a day, and the end, past the right edge at 700 - 30, moves forward by the
    // same half day.
    const double s = 1.0 / (x2 - x1);
    EXPECT_DOUBLE_EQ(g.PeriodBegin(), day - s * (x1 - g.LeftZeroPos()));
    EXPECT_DOUBLE_EQ(g.PeriodEnd(), day + 1 + s * (700 - 30 - x2));
    EXPECT_EQ(chosen[0][0].toInt(), 0);

    // With the period from 1 to 3 and a drag over a tenth of the plot, the new width of about 20
    // days would reach below 0 and past now. Both ends clamp, to 0 and now, and the type becomes
    // 10.
    g.SetPeriod(3, 1); // early January 1900
    now = 3.5;
    g.repaint();
    drag(Qt::RightButton, {column(0.45), 100}, {column(0.55), 100});
    EXPECT_DOUBLE_EQ(g.PeriodBegin(), 0.0);
    EXPECT_DOUBLE_EQ(g.PeriodEnd(), now);
    EXPECT_EQ(chosen.last()[0].toInt(), 10);
}

TEST_F(Graph, PointerReadoutShowsValueAndTimeInsideThePlot)
{
    const int x = column(0.5);
    QTest::mouseMove(&g, {x, yOfValue(200, 0, 255)});
    EXPECT_EQ(g.titleLine(),
              QStringLiteral("Значение: 200 Время: ") + datetime::format(day + double(x - g.LeftZeroPos()) / g.plotWidth()));
    // Row 300 is below the plot's bottom row of 280, so the readout falls back to the title.
    QTest::mouseMove(&g, {x, 300});
    EXPECT_EQ(g.titleLine(), g.title());
}

TEST_F(Graph, ThumbPansWithinTheDataAndEdgesMoveOneBound)
{
    QSignalSpy chosen(&g, &TAcpGraphic::periodChosen);
    const QRect thumb = g.hitAreas().hThumb;
    ASSERT_TRUE(thumb.isValid());
    const QPoint c = thumb.center();
    // Far left: stops at the first data.
    drag(Qt::LeftButton, c, c - QPoint(600, 0));
    EXPECT_DOUBLE_EQ(g.PeriodBegin(), g.FirstTime());
    EXPECT_NEAR(g.PeriodEnd() - g.PeriodBegin(), 1.0, 1e-9);
    EXPECT_EQ(chosen.last()[0].toInt(), 0);
    // Far right: stops at now and follows it.
    g.repaint();
    const QPoint c2 = g.hitAreas().hThumb.center();
    // Reaching now on the right turns the period into type 10.
    drag(Qt::LeftButton, c2, c2 + QPoint(600, 0));
    EXPECT_DOUBLE_EQ(g.PeriodEnd(), now);
    EXPECT_EQ(chosen.last()[0].toInt(), 10);

    // The left edge moves only the begin, keeping "from a date".
    g.repaint();
    const double end = g.PeriodEnd();
    const QRect left = g.hitAreas().hLeftEdge;
    ASSERT_TRUE(left.isValid());
    // Pulling the left edge 20 pixels outward widens the period beyond one day and leaves the end
    // at now.
    drag(Qt::LeftButton, left.center(), left.center() - QPoint(20, 0));
    EXPECT_DOUBLE_EQ(g.PeriodEnd(), end);
    EXPECT_LT(g.PeriodBegin(), end - 1.0);
    EXPECT_EQ(chosen.last()[0].toInt(), 10);

    // The right edge pulled back from now makes a given period.
    g.repaint();
    const QRect right = g.hitAreas().hRightEdge;
    ASSERT_TRUE(right.isValid());
    const double begin = g.PeriodBegin();
    // Moving the right edge inward puts the end before now, so the type drops back to 0.
    drag(Qt::LeftButton, right.center(), right.center() - QPoint(10, 0));
    EXPECT_DOUBLE_EQ(g.PeriodBegin(), begin);
    EXPECT_LT(g.PeriodEnd(), now);
    EXPECT_EQ(chosen.last()[0].toInt(), 0);
}

TEST_F(Graph, CursorsShowWhatADragWouldMove)
{
    const TGraphHitAreas &hits = g.hitAreas();
    const std::pair<QPoint, Qt::CursorShape> cases[] = {
        {hits.hThumb.center(), Qt::SizeAllCursor},   {hits.hLeftEdge.center(), Qt::SizeHorCursor},
        {hits.hRightEdge.center(), Qt::SizeHorCursor}, {hits.vThumb.center(), Qt::SizeAllCursor},
        {hits.vTop.center(), Qt::SizeVerCursor},     {hits.vBottom.center(), Qt::SizeVerCursor},
        {QPoint(column(0.5), 100), Qt::ArrowCursor},
    };
    for (const auto &[point, shape] : cases) {
        QTest::mouseMove(&g, point);
        EXPECT_EQ(g.cursor().shape(), shape) << point.x() << "," << point.y();
    }
    // Press and release on the thumb with no movement in between.
    QTest::mouseMove(&g, hits.hThumb.center());
    QTest::mousePress(&g, Qt::LeftButton, {}, hits.hThumb.center());
    QTest::mouseRelease(&g, Qt::LeftButton, {}, hits.hThumb.center());
    EXPECT_EQ(g.cursor().shape(), Qt::ArrowCursor) << "releasing resets the cursor";
}

TEST_F(Graph, HeldArrowMovesThePeriodOnEveryTick)
{
    const QRect arrow = g.hitAreas().rightArrow;
    ASSERT_TRUE(arrow.isValid());
    QTest::mousePress(&g, Qt::LeftButton, {}, arrow.center());
    EXPECT_EQ(g.heldArrow(), 1);
    // One tick moves the period by the data's extent, now - (day - 10) = 17.5 days, divided by 640
    // pixels. The test expects that step.
    const double step = (g.LastTime() - g.FirstTime()) / (700 - 60);
    g.scrollTick();
    g.scrollTick();
    EXPECT_NEAR(g.PeriodBegin(), day + 2 * step, 1e-9);
    EXPECT_EQ(g.periodType(), 0);
    QTest::mouseRelease(&g, Qt::LeftButton, {}, arrow.center());
    g.scrollTick();
    // After release the held arrow stops, and a further tick leaves the begin where it was.
    EXPECT_NEAR(g.PeriodBegin(), day + 2 * step, 1e-9);
}

TEST_F(Graph, VerticalThumbAndHandlesMoveTheRange)
{
    g.setSCALE_Y(true);
    // SCALE_Y is switched on around setVisibleRange and off again before the drags.
    g.setVisibleRange(50, 150);
    g.setSCALE_Y(false);
    g.repaint();
    const QRect thumb = g.hitAreas().vThumb;
    ASSERT_TRUE(thumb.isValid());
    // Dragging up 30 pixels raises both bounds by 30 and keeps the width at 100.
    drag(Qt::LeftButton, thumb.center(), thumb.center() - QPoint(0, 30));
    EXPECT_EQ(g.visibleMin(), 80);
    EXPECT_EQ(g.visibleMax(), 180);
    g.repaint();
    const QRect thumb2 = g.hitAreas().vThumb;
    // The thumb stops with the maximum at 255, and the width of 100 puts the minimum at 155.
    drag(Qt::LeftButton, thumb2.center(), thumb2.center() - QPoint(0, 200)); // stops at 255
    EXPECT_EQ(g.visibleMax(), 255);
    EXPECT_EQ(g.visibleMin(), 155);

    g.setSCALE_Y(true);
    g.repaint();
    g.setSCALE_Y(false);
    g.setVisibleRange(155, 255);
    g.repaint();
    const QRect top = g.hitAreas().vTop;
    // The top handle stops at 156, one above the minimum of 155, so the range never becomes empty.
    drag(Qt::LeftButton, top.center(), top.center() + QPoint(0, 250)); // not below the minimum
    EXPECT_EQ(g.visibleMax(), 156);
    EXPECT_FALSE(g.SCALE_Y());
}

TEST_F(Graph, AutomaticScalingFollowsTheValuesOrShowsAll)
{
    g.setSCALE_Y(true);
    g.repaint();
    // The fixture's values cycle through 100..119, so automatic scaling fits exactly that span.
    EXPECT_EQ(g.visibleMin(), 100);
    EXPECT_EQ(g.visibleMax(), 119);

    QObject::disconnect(&g, &TAcpGraphic::OnGetSeries, nullptr, nullptr);
    QObject::connect(&g, &TAcpGraphic::OnGetSeries, [](TSeries *series) {
        for (TSerie &s : *series)
            for (TSeriePoint &p : s.points)
                p = {1, 42, 0};
    });
    // When every value is 42, automatic scaling shows the full 0..255 rather than an empty span.
    g.Refresh();
    g.repaint();
    EXPECT_EQ(g.visibleMin(), 0);
    EXPECT_EQ(g.visibleMax(), 255);
}

TEST_F(Graph, SynchronisationReportsEachNewBeginOnce)
{
    QSignalSpy begins(&g, &TAcpGraphic::OnGetNewBeginDateTime);
    // Without synchronisation, no begin is reported.
    g.SetPeriod(day + 2, day + 1);
    EXPECT_EQ(begins.count(), 0);
    g.setSynchronize(true);
    g.SetPeriod(day + 3, day + 2);
    // This second period keeps the begin of day + 2, so no second report is sent.
    g.SetPeriod(day + 4, day + 2);
    ASSERT_EQ(begins.count(), 1);
    EXPECT_DOUBLE_EQ(begins[0][0].toDouble(), day + 2);
}

TEST_F(Graph, ZeroWidthAndBadPeriodsPaintWithoutSeries)
{
    fetches = 0;
    // At width zero there are no columns: painting, hovering and dragging all run without
    // requesting a series.
    g.resize(0, kHeight);
    g.repaint();
    QTest::mouseMove(&g, {0, 100});
    drag(Qt::LeftButton, {0, 100}, {5, 100});
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(g.series().front().points.empty());

    g.resize(700, kHeight);
    // A NaN begin, then a begin five days after the end. Each is painted and dragged, and the test
    // passes when nothing crashes.
    g.SetPeriod(std::nan(""), day);
    g.repaint();
    g.SetPeriod(day, day + 5);
    g.repaint();
    drag(Qt::LeftButton, {column(0.2), 100}, {column(0.6), 100});
    SUCCEED();
}

// What the series look like on screen: gaps break lines, clipped runs are not
// drawn along the clip edge, histogram bars reach down to the bottom.
class GraphPixels : public ::testing::Test
{
protected:
    // A white background and white grid, no grid lines and no scrollbars, so any red pixel comes
    // from the series. The visible range is 0..100.
    void SetUp() override
    {
        g.resize(400, kHeight);
        g.setBGColor(Qt::white);
        g.setSetkaColor(Qt::white);
        g.setGridMode(kGridNone);
        g.setVScroll(false);
        g.setHScroll(false);
        g.setVisibleRange(0, 100);
        // Only the first series is filled, in red. Columns 10..19 hold 50, 40..49 hold 200 (above
        // the range), and 60..69 alternate 80 and 20. Every other column is left as the request
        // supplied it and reads as a gap.
        QObject::connect(&g, &TAcpGraphic::OnGetSeries, [](TSeries *series) {
            TSerie &s = series->front();
            s.color = 0xFFFF0000u;
            for (int x = 0; x < static_cast<int>(s.points.size()); ++x) {
                if (x >= 10 && x < 20)
                    s.points[x] = {1, 50, 0};
                else if (x >= 40 && x < 50)
                    s.points[x] = {1, 200, 0}; // above the visible range
                else if (x >= 60 && x < 70)
                    s.points[x] = {1, static_cast<std::uint8_t>(x % 2 ? 20 : 80), 0};
            }
        });
    }
    bool red(int column, int y)
    {
        // Columns are counted from the plot's left edge.
        return image.pixelColor(g.LeftZeroPos() + column, y) == QColor(Qt::red);
    }
    TAcpGraphic g;
    QImage image;
};

TEST_F(GraphPixels, LinesBreakAtGapsAndNeverRunAlongTheClipEdge)
{
    image = g.grab().toImage();
    const int y50 = yOfValue(50, 0, 100);
    EXPECT_TRUE(red(15, y50));
    EXPECT_FALSE(red(25, y50)) << "no line across the gap";
    EXPECT_FALSE(red(45, kClipAbove)) << "a clipped run is not drawn along the edge";
    // Column 61 holds 20 between neighbours at 80. The segments joining them cross the row of 50.
    EXPECT_TRUE(red(61, yOfValue(50, 0, 100))) << "neighbours joined";
    EXPECT_FALSE(red(15, kClipBelow));
}

TEST_F(GraphPixels, HistogramBarsReachTheBottomFromTheSecondPointOfARun)
{
    g.setHistogram(true);
    image = g.grab().toImage();
    EXPECT_TRUE(red(15, yOfValue(50, 0, 100)));
    EXPECT_TRUE(red(15, kClipBelow));
    // Column 25 lies in the gap, so it has no bar.
    EXPECT_FALSE(red(10, kClipBelow)) << "the first point of a run has no bar";
    EXPECT_FALSE(red(25, kClipBelow));
}

} // namespace
