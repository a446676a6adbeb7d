/*
 * Drives the TGAbdPlan widget with a small fixture plan, set up in the order the main window uses.
 * The tests cover the default size, scroll bar ranges, hit tests behind the click signals,
 * middle-button panning, hover repainting, selection with scrolling, clearing, and a failed
 * surface allocation. They also cover painting plan objects onto another canvas. From the numbers
 * tested, one horizontal bar step is 40 pixels and one vertical step is 20.
 */
#include "plan_fixture.h"

#include "common/core/error.h"
#include "sitedoc/widgets/GAbdPlan.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::planview;

namespace {

class PlanView : public ::testing::Test
{
protected:
    // The sheet files are written into the temporary directory, and their result goes to
    // SetGIzvStr before any plan is shown.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        view.SetGIzvStr(testdata::writeSheets(dir.path()));
        plan = testdata::smallPlan();
    }
    // The main window's order: lists, picture, colours, repaint.
    void show(const PlanPicture &picture)
    {
        view.SetCurrentPlan(0);
        view.SetZones(plan.zoneOutlines, plan.points);
        view.SetLoops(plan.loopPlaces, plan.marks);
        view.SetDevicePlacements(plan.devicePlaces);
        view.SetLinks(plan.links);
        view.ShowBitmapPicture(picture);
        // Three zone, loop and device colour slots and two link slots are filled;
        // ColourSettersCheckTheIndex checks these bounds.
        for (int i = 0; i < 3; ++i)
            view.SetZoneColors(i, QColor(105, 146, 255), QColor(20, 98, 255));
        for (int i = 0; i < 3; ++i)
            view.SetLoopColors(i, QColor(0, 255, 0), QColor(255, 237, 0));
        for (int i = 0; i < 3; ++i)
            view.SetDeviceColors(i, Qt::white, QColor(255, 255, 0));
        for (int i = 0; i < 2; ++i)
            view.SetLinkColors(i, Qt::red, Qt::magenta);
        view.Repaint(true, true, true, true);
    }
    // Sends a move with no button held; hover uses it, and so does panning once the middle button
    // is already down.
    void move(QPoint p)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(view.mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }

    // dir is declared before view, so the view is destroyed before the directory is removed.
    QTemporaryDir dir;
    TGAbdPlan view;
    TMapRec plan;
};

TEST_F(PlanView, StartsEmptyAtItsDefaultSize)
{
    // Before any plan is shown, no plan is current, both bars are hidden, and the horizontal
    // maximum is 10.
    EXPECT_EQ(view.size(), QSize(658, 498));
    EXPECT_EQ(view.CurrentPlan(), -1);
    EXPECT_TRUE(view.ColourMode());
    EXPECT_EQ(view.PanButton(), Qt::MiddleButton);
    EXPECT_TRUE(view.horizontalBar()->isHidden());
    EXPECT_TRUE(view.verticalBar()->isHidden());
    EXPECT_EQ(view.horizontalBar()->maximum(), 10);
}

TEST_F(PlanView, SmallPictureShowsNoBars)
{
    show(plan.picture);
    EXPECT_FALSE(view.scrollLayout().horizontal.shown);
    EXPECT_FALSE(view.scrollLayout().vertical.shown);
    // With no bars the whole widget area stays visible and the picture is not offset.
    EXPECT_EQ(view.visibleSize(), QSize(658, 498));
    EXPECT_EQ(view.transform().xOffset(), 0);
}

TEST_F(PlanView, WidePictureSizesBothBars)
{
    plan.picture = testdata::whitePicture(1000, 700);
    show(plan.picture);
    // Worked: bars take 18 pixels each way, so 658 x 498 shrinks to 640 x 480. The horizontal
    // maximum is (1000 - 640) / 40 = 9 and the vertical one (700 - 480) / 20 = 11.
    EXPECT_EQ(view.horizontalBar()->maximum(), 9);
    EXPECT_EQ(view.verticalBar()->maximum(), 11);
    EXPECT_EQ(view.visibleSize(), QSize(640, 480));
    EXPECT_EQ(view.surface().size(), QSize(640, 480));
}

TEST_F(PlanView, ColourSettersCheckTheIndex)
{
    show(plan.picture);
    // The zone, loop and link setters throw sardon::Error outside their slots, while the device
    // setter accepts index 99.
    EXPECT_THROW(view.SetZoneColors(3, Qt::red, Qt::red), sardon::Error);
    EXPECT_THROW(view.SetLoopColors(-1, Qt::red, Qt::red), sardon::Error);
    EXPECT_THROW(view.SetLinkColors(2, Qt::red, Qt::red), sardon::Error);
    EXPECT_NO_THROW(view.SetDeviceColors(99, Qt::red, Qt::red));
}

TEST_F(PlanView, ClickOnEmptyAreaRaisesOnlyTheNullClick)
{
    show(plan.picture);
    QSignalSpy objects(&view, &TGAbdPlan::OnImageMouseClk);
    QSignalSpy links(&view, &TGAbdPlan::OnGetLRect);
    QSignalSpy nothing(&view, &TGAbdPlan::OnImageNullClk);
    // Point 390,100 hits nothing in the fixture, so only the null click is raised, carrying the
    // click position in arguments 1 and 2.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(390, 100));
    EXPECT_EQ(objects.count(), 0);
    EXPECT_EQ(links.count(), 0);
    ASSERT_EQ(nothing.count(), 1);
    EXPECT_EQ(nothing[0][1].toInt(), 390);
    EXPECT_EQ(nothing[0][2].toInt(), 100);
}

TEST_F(PlanView, ClickReportsZoneLoopAndDeviceWithTheModifierSum)
{
    show(plan.picture);
    QSignalSpy objects(&view, &TGAbdPlan::OnImageMouseClk);
    // At 55,55 zone 0 and loop 0 overlap with no device or link, and argument 7 sums the modifier
    // constants.
    QTest::mouseClick(&view, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(55, 55));
    ASSERT_EQ(objects.count(), 1);
    const QList<QVariant> &a = objects[0];
    EXPECT_EQ(a[0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(a[1].toInt(), 0);   // zone
    EXPECT_EQ(a[2].toInt(), 0);   // loop
    EXPECT_EQ(a[3].toInt(), -1);  // device
    EXPECT_EQ(a[4].toInt(), -1);  // link
    EXPECT_EQ(a[7].toInt(), TGAbdPlan::kCtrl + TGAbdPlan::kShift);
}

TEST_F(PlanView, ClickOnALinkReportsItsLabelPosition)
{
    show(plan.picture);
    QSignalSpy links(&view, &TGAbdPlan::OnGetLRect);
    // The link signal carries 360,250 in arguments 4 and 5 rather than the clicked point.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(370, 260));
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links[0][1].toInt(), 0);
    EXPECT_EQ(links[0][4].toInt(), 360);
    EXPECT_EQ(links[0][5].toInt(), 250);
}

TEST_F(PlanView, MiddleDragPansWithoutClickEvents)
{
    plan.picture = testdata::whitePicture(2000, 1500);
    show(plan.picture);
    QSignalSpy objects(&view, &TGAbdPlan::OnImageMouseClk);
    QSignalSpy nothing(&view, &TGAbdPlan::OnImageNullClk);
    // Worked: a move of 90,45 gives whole steps 90 / 40 = 2 and 45 / 20 = 2, so both bars reach 2
    // and the x offset becomes 2 * 40 = 80. The next move of 10,5 stays under one step.
    QTest::mousePress(&view, Qt::MiddleButton, {}, QPoint(100, 100));
    EXPECT_TRUE(view.isPanning());
    move(QPoint(190, 145));
    EXPECT_EQ(view.horizontalBar()->value(), 2);
    EXPECT_EQ(view.verticalBar()->value(), 2);
    move(QPoint(200, 150));   // less than a step from the new origin
    EXPECT_EQ(view.horizontalBar()->value(), 2);
    QTest::mouseRelease(&view, Qt::MiddleButton, {}, QPoint(200, 150));
    EXPECT_FALSE(view.isPanning());
    EXPECT_EQ(objects.count(), 0);
    EXPECT_EQ(nothing.count(), 0);
    EXPECT_EQ(view.transform().xOffset(), 80);
}

TEST_F(PlanView, MovingAScrollBarRaisesTheScrollNotice)
{
    plan.picture = testdata::whitePicture(2000, 1500);
    show(plan.picture);
    QSignalSpy nothing(&view, &TGAbdPlan::OnImageNullClk);
    // Moving the vertical bar to 3 raises a null click with the middle button, kScrollNotice in
    // place of x, and -60, which is -3 * 20, as the offset.
    view.verticalBar()->setValue(3);
    ASSERT_EQ(nothing.count(), 1);
    EXPECT_EQ(nothing[0][0].value<Qt::MouseButton>(), Qt::MiddleButton);
    EXPECT_EQ(nothing[0][1].toInt(), TGAbdPlan::kScrollNotice);
    EXPECT_EQ(nothing[0][2].toInt(), -60);
}

TEST_F(PlanView, HoverReportsChangesOnlyAndRepaintsTheObject)
{
    show(plan.picture);
    QSignalSpy moves(&view, &TGAbdPlan::OnPlanMouseMove);
    // Keeps the unhovered pixel of zone 0 to check later that leaving restores it.
    const QRgb before = view.surface().pixel(30, 30);
    move(QPoint(30, 30));
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves[0][2].toInt(), 0);
    // The hovered zone is redrawn in the hover colour given to SetZoneColors; the mask drops the
    // alpha byte.
    EXPECT_EQ(view.surface().pixel(30, 30) & 0xFFFFFF, QColor(20, 98, 255).rgb() & 0xFFFFFF);
    EXPECT_NE(view.surface().pixel(30, 30), before);
    move(QPoint(32, 31));     // the same zone
    EXPECT_EQ(moves.count(), 1);
    move(QPoint(390, 100));   // nothing
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves[1][2].toInt(), -1);
    // Leaving every object restores zone 0 to its normal drawing.
    EXPECT_EQ(view.surface().pixel(30, 30), before);
}

TEST_F(PlanView, SelectingAVisibleZoneKeepsTheBars)
{
    plan.picture = testdata::whitePicture(2000, 1500);
    show(plan.picture);
    // Zone 0 already lies in the first window, so the bars stay at 0 while the zone takes the
    // selection fill.
    EXPECT_TRUE(view.SelectZone(0, Qt::yellow, Qt::green));
    EXPECT_EQ(view.horizontalBar()->value(), 0);
    EXPECT_EQ(view.verticalBar()->value(), 0);
    EXPECT_EQ(view.surface().pixel(30, 30) & 0xFFFFFF, QColor(Qt::yellow).rgb() & 0xFFFFFF);
}

TEST_F(PlanView, SelectingAFarDeviceScrollsToIt)
{
    plan.picture = testdata::whitePicture(2000, 1500);
    // Adds a device at 1500,1000, far outside the first 640 x 480 window; it is selected below as
    // index 3.
    plan.devicePlaces.push_back(DevicePlace{20, 0, 1500, 1000, 0, 100, 20, 20, 0});
    show(plan.picture);
    EXPECT_TRUE(view.SelectDevice(3, Qt::yellow, Qt::yellow));
    // The expected bar values are the place divided by the 40 and 20 pixel steps, capped at each
    // maximum.
    EXPECT_EQ(view.horizontalBar()->value(), std::min(1500 / 40, view.horizontalBar()->maximum()));
    EXPECT_EQ(view.verticalBar()->value(), std::min(1000 / 20, view.verticalBar()->maximum()));
    EXPECT_FALSE(view.SelectDevice(99, Qt::yellow, Qt::yellow));
    EXPECT_FALSE(view.SelectLoop(2, Qt::yellow, Qt::green));      // no marks
    // ScrollHome brings the bars back to 0.
    view.ScrollHome();
    EXPECT_EQ(view.horizontalBar()->value(), 0);
}

TEST_F(PlanView, ClearForgetsThePlan)
{
    plan.picture = testdata::whitePicture(2000, 1500);
    show(plan.picture);
    view.Clear();
    EXPECT_TRUE(view.horizontalBar()->isHidden());
    EXPECT_EQ(view.scene().count(ObjectKind::Zone), 0);
    EXPECT_EQ(view.objectsAt(QPoint(30, 30)).zone, -1);
}

TEST_F(PlanView, SurfaceThatCannotBeMadeIsReportedAndTheOldOneKept)
{
    show(plan.picture);
    QSignalSpy failed(&view, &TGAbdPlan::OnSurfaceError);
    // A 40000 pixel wide surface cannot be made, so the error signal fires once and the old 658 x
    // 498 surface is kept. A normal resize afterwards makes a new 700 x 500 surface.
    QResizeEvent huge(QSize(40000, 400), view.size());
    view.resize(40000, 400);
    QApplication::sendEvent(&view, &huge);   // a hidden widget gets its resize only when shown
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), TGAbdPlan::surfaceErrorText());
    EXPECT_EQ(view.surface().size(), QSize(658, 498));
    QResizeEvent back(QSize(700, 500), QSize(40000, 400));
    view.resize(700, 500);
    QApplication::sendEvent(&view, &back);
    EXPECT_EQ(view.surface().size(), QSize(700, 500));
}

TEST_F(PlanView, PaintObjectsToDrawsLoopsAndDevicesOntoAnotherCanvas)
{
    show(plan.picture);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Only routes and marks are drawn, in black; zones and the picture are left out, so zone
    // pixels stay white.
    view.PaintObjectsTo(p);
    p.end();
    EXPECT_EQ(image.pixel(200, 250) & 0xFFFFFF, 0u);                 // routes in black
    EXPECT_EQ(image.pixel(49, 49) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(60, 55) & 0xFFFFFF, 0u);                   // the marks' frames
    EXPECT_EQ(image.pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);            // no zones
}

} // namespace
