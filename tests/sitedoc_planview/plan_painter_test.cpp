/*
 * Renders the hand-made plan with PlanPainter and checks exact pixels. The fixture writes two
 * symbol sheets whose pixels encode their sheet and position, loads them, gives each object kind a
 * fixed look, and paints over a gray image. The tests then compare the output with the expected
 * sheet cell or look colour: the picture's background, zones showing through white, symbol cells
 * and tinting, filters, route strokes and damaged input. Further tests paint the same scene onto
 * an ARGB32 surface and compare it with the RGB32 result. Another repaints only single object
 * areas and compares that with a full repaint.
 */
#include "plan_fixture.h"

#include "sitedoc/planview/plan_hit_index.h"
#include "sitedoc/planview/plan_painter.h"
#include "sitedoc/planview/symbol_sheets.h"

#include <gtest/gtest.h>

#include <QSvgRenderer>
#include <QTemporaryDir>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::planview;

namespace {

// Main colour of each kind's look, used in the expected pixels below.
const QColor kZone(105, 146, 255);
const QColor kLoop(0, 255, 0);
const QColor kDevice(255, 255, 255);
const QColor kLink(255, 0, 0);

// The painted colour expected when a symbol pixel is combined with a look colour by XOR; alpha is
// masked off, as rgbAt does for what was painted.
QRgb xorRgb(QRgb a, const QColor &c) { return (a ^ c.rgb()) & 0xFFFFFF; }
QRgb rgbAt(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

class PlanPaint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sheetPath = testdata::writeSheets(dir.path());
        // The sheets exist only inside the temporary directory, so dir must stay alive for the
        // whole test.
        sheets.load(sheetPath);
        plan = testdata::smallPlan();
        setLists();
        setPicture();
    }
    void setLists()
    {
        scene.setZones(&plan.zoneOutlines, &plan.points);
        scene.setLoops(&plan.loopPlaces, &plan.marks);
        scene.setDevicePlacements(&plan.devicePlaces);
        scene.setLinks(&plan.links);
        // Each look is set to a main colour, a second colour and state 0; tests change single
        // entries afterwards.
        for (auto &look : scene.looks(ObjectKind::Zone))
            look = {kZone, QColor(20, 98, 255), 0};
        for (auto &look : scene.looks(ObjectKind::Loop))
            look = {kLoop, QColor(255, 237, 0), 0};
        for (auto &look : scene.looks(ObjectKind::Device))
            look = {kDevice, QColor(255, 255, 0), 0};
        for (auto &look : scene.looks(ObjectKind::Link))
            look = {kLink, QColor(255, 0, 255), 0};
    }
    void setPicture() { picture = preparePictureLayer(plan.picture); }
    QImage paint(QSize size = {400, 300})
    {
        QImage image(size, QImage::Format_RGB32);
        // The gray fill shows where nothing is painted, since the picture, zones and symbols all
        // paint white, black or a look colour.
        image.fill(Qt::gray);
        QPainter p(&image);
        context.picture = &picture;
        context.sheets = &sheets;
        PlanPainter(p, scene, context).paintAll(PaintLayers{});
        return image;
    }
    const QImage &smallSheet() const { return sheets.sheet(false); }

    QTemporaryDir dir;
    QString sheetPath;
    SymbolSheets sheets;
    TMapRec plan;
    PlanScene scene;
    PictureLayer picture;
    PaintContext context;
};

TEST_F(PlanPaint, BeyondTheBitmapComesTheColourOfItsBottomRightPixel)
{
    plan.picture = testdata::whitePicture(400, 300, Qt::black);
    setPicture();
    EXPECT_EQ(picture.background, QColor(Qt::black));
    const QImage image = paint({500, 400});
    // The 500 x 400 view is larger than the 400 x 300 bitmap, so beyond it to the right and below
    // comes its black bottom-right pixel, while inside stays white.
    EXPECT_EQ(rgbAt(image, 450, 100), 0u);
    EXPECT_EQ(rgbAt(image, 100, 350), 0u);
    EXPECT_EQ(rgbAt(image, 390, 100), 0xFFFFFFu);
}

TEST_F(PlanPaint, BeyondAMetafileIsWhite)
{
    plan.picture = PlanPicture{};
    plan.picture.isMetafile = true;
    plan.picture.size = QSize(300, 200);
    plan.picture.metafile = std::make_shared<QSvgRenderer>(QByteArray(
        "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>"
        "<rect x='0' y='0' width='300' height='200' fill='white'/>"
        "<line x1='0' y1='100' x2='300' y2='100' stroke='black' stroke-width='4'/></svg>"));
    setPicture();
    const QImage image = paint({400, 300});
    // A metafile picture has no bottom-right pixel to copy, so the area beyond its 300 x 200 size
    // is white.
    EXPECT_EQ(rgbAt(image, 350, 250), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(image, 250, 100), 0u);             // the drawing's line
    // Zone 0 covers (30,30), and the drawing's white fill there takes the zone colour.
    EXPECT_EQ(rgbAt(image, 30, 30), kZone.rgb() & 0xFFFFFF);   // its white lets the zone show
}

TEST_F(PlanPaint, ZonesShowThroughThePicturesWhiteUnderItsLines)
{
    for (int y = 0; y < 300; ++y)
        plan.picture.bitmap.setPixelColor(70, y, Qt::black);
    setPicture();
    const QImage image = paint();
    EXPECT_EQ(rgbAt(image, 30, 30), kZone.rgb() & 0xFFFFFF);
    // The black column at x 70 lies inside zone 0 yet stays black: the zone colour replaces only
    // the picture's white.
    EXPECT_EQ(rgbAt(image, 70, 30), 0u);
    EXPECT_EQ(rgbAt(image, 130, 30), 0xFFFFFFu);
}

TEST_F(PlanPaint, RectangleModeZoneIsDrawnAsItsRectangles)
{
    const QImage image = paint();
    for (int x : {205, 255, 305})
        EXPECT_EQ(rgbAt(image, x, 40), kZone.rgb() & 0xFFFFFF) << x;
    // x 245 falls between rectangles 240 and 250, so it keeps the picture's white.
    EXPECT_EQ(rgbAt(image, 245, 40), 0xFFFFFFu);
}

TEST_F(PlanPaint, SymbolIsCopiedCellForCellOutsideColourMode)
{
    scene.options.colourMode = false;
    // Outside colour mode, state 20 picks the symbol row; the pixels below must match the sheet
    // exactly, with no tint.
    scene.looks(ObjectKind::Loop)[0].state = 20;     // symbol row 20
    const QImage image = paint();
    // Kind 3 at (50, 50): the small sheet's cell at x = 30, y = 20.
    for (int dy = 0; dy < 10; ++dy)
        for (int dx = 0; dx < 10; ++dx)
            ASSERT_EQ(rgbAt(image, 50 + dx, 50 + dy), smallSheet().pixel(30 + dx, 20 + dy) & 0xFFFFFF)
                << dx << "," << dy;
    // Kind 105 of loop 1 (state 0): the large sheet's cell at x = 75, y = 0.
    EXPECT_EQ(rgbAt(image, 200, 200), sheets.sheet(true).pixel(75, 0) & 0xFFFFFF);
    // Kind 105 on the large sheet starts at x 75, and the 15-pixel cell ends at offset 14.
    EXPECT_EQ(rgbAt(image, 214, 214), sheets.sheet(true).pixel(89, 14) & 0xFFFFFF);
}

TEST_F(PlanPaint, KindOneHundredTakesTheLargeCellAtZero)
{
    plan.marks[1].kind = 100;
    scene.options.colourMode = false;
    const QImage image = paint();
    // Kind 100 starts the large sheet's cells at x 0, so (203,204) maps to (3,4).
    EXPECT_EQ(rgbAt(image, 203, 204), sheets.sheet(true).pixel(3, 4) & 0xFFFFFF);
}

TEST_F(PlanPaint, ColourModeTintsTheSymbolAndFramesIt)
{
    const QImage image = paint();
    // In colour mode the symbol comes from another row of the sheet (y 83 for offset 3 here) and
    // is combined with the loop colour by XOR.
    EXPECT_EQ(rgbAt(image, 52, 53), xorRgb(smallSheet().pixel(32, 83), kLoop));
    EXPECT_EQ(rgbAt(image, 49, 49), 0xFFFFFFu);     // white on the left and top
    EXPECT_EQ(rgbAt(image, 49, 55), 0xFFFFFFu);
    // The frame lies one pixel outside the 10-pixel symbol, white at 49 and black at 60.
    EXPECT_EQ(rgbAt(image, 60, 55), 0u);            // black on the right and bottom
    EXPECT_EQ(rgbAt(image, 55, 60), 0u);
}

TEST_F(PlanPaint, HiddenKindsAreNotDrawn)
{
    scene.switches.set(kSwitchMarkGroup1 + 3, false);   // kind 2 at (300, 200)
    scene.switches.set(kSwitchAllDevices, false);       // kind 80 at (350, 150)
    const QImage image = paint();
    EXPECT_EQ(rgbAt(image, 305, 205), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(image, 360, 160), 0xFFFFFFu);
    // Group 1 stays on, so kind 105 is still drawn while kind 2 is not.
    EXPECT_NE(rgbAt(image, 205, 205), 0xFFFFFFu);       // kind 105 is in group 1
    EXPECT_NE(rgbAt(image, 160, 160), 0xFFFFFFu);
}

TEST_F(PlanPaint, RouteFollowsTheMarkGroupFilter)
{
    EXPECT_EQ(rgbAt(paint(), 200, 250), kLoop.rgb() & 0xFFFFFF);
    plan.loopPlaces[1].extValue1 = 4;                   // group 2 only
    scene.switches.set(kSwitchMarkGroup1 + 1, false);
    // With the mask naming only group 2, switched off, the route is left out.
    EXPECT_EQ(rgbAt(paint(), 200, 250), 0xFFFFFFu);
    plan.loopPlaces[1].extValue1 = 4 | 2;               // group 3 too, which is on
    // Any group in the mask that is still on makes the route drawn again.
    EXPECT_EQ(rgbAt(paint(), 200, 250), kLoop.rgb() & 0xFFFFFF);
}

TEST_F(PlanPaint, LoopWithoutMarksIsNotDrawnEvenWithARoute)
{
    // Loop 2 has a route along y 0 but no marks, so nothing is drawn there.
    EXPECT_EQ(rgbAt(paint(), 200, 0), 0xFFFFFFu);
}

TEST_F(PlanPaint, CompoundStrokeDrawsItsParallelLine)
{
    LoopExtraItem &item = plan.loopPlaces[1].items[0];
    item.head[1] = 11;                                  // solid main, one solid parallel line
    item.points[0] = {0, 10};
    const QImage image = paint();
    EXPECT_EQ(rgbAt(image, 200, 250), kLoop.rgb() & 0xFFFFFF);
    EXPECT_EQ(rgbAt(image, 200, 260), kLoop.rgb() & 0xFFFFFF);
    EXPECT_EQ(rgbAt(image, 200, 255), 0xFFFFFFu);
}

TEST_F(PlanPaint, DeviceSymbolComesFromItsStateRowOutsideColourMode)
{
    scene.options.colourMode = false;
    scene.looks(ObjectKind::Device)[0].state = 2;       // origin Y + height x (state - 1)
    const QImage image = paint();
    const QColor tint = stateNormalColour(2);
    // State 2 selects y = 100 + 20 x (2 - 1) = 120, so view (155,157) maps to sheet (5,127),
    // tinted with the normal colour of state 2.
    EXPECT_EQ(rgbAt(image, 155, 157), xorRgb(smallSheet().pixel(5, 127), tint));
}

TEST_F(PlanPaint, DamagedInputIsDrawnWithoutIt)
{
    plan.devicePlaces[0].originX = 995;                 // the cell leaves the sheet
    plan.marks[0].x = 2147483647;                       // overflows when scrolled
    plan.loopPlaces[1].lastMark = 99;                   // beyond the marks
    plan.zoneOutlines[1].lastPoint = 1000;
    plan.devicePlaces[1].width = -5;
    setLists();
    context.transform.hBarShown = true;
    // Position -1 on the shown bar moves everything 40 pixels right.
    context.transform.hPosition = -1;
    const QImage image = paint();
    // originX 995 plus the 20-pixel width passes the 1000-pixel sheet, so device 0, now at 190, is
    // left out.
    EXPECT_EQ(rgbAt(image, 195, 157), 0xFFFFFFu);       // device 0 (shifted by 40) not drawn
    // Mark 0's x overflows when shifted and loop 1's range passes the marks, but loop 1's real
    // mark still appears at 200 + 40.
    EXPECT_NE(rgbAt(image, 245, 205), 0xFFFFFFu);       // loop 1's marks still are
}

TEST_F(PlanPaint, MissingSheetsDrawNoSymbols)
{
    SymbolSheets none;
    none.load(dir.path() + QStringLiteral("/absent/sensors.bmp"));
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter p(&image);
    context.picture = &picture;
    context.sheets = &none;
    PlanPainter(p, scene, context).paintAll(PaintLayers{});
    p.end();
    // With no sheets loaded, marks are left undrawn while zones are still painted.
    EXPECT_EQ(rgbAt(image, 205, 205), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(image, 30, 30), kZone.rgb() & 0xFFFFFF);
}

// Framed symbols written straight into an RGB32 surface's pixels are the ones
// the painter draws on any other surface, where the surface's edges cut them too.
TEST_F(PlanPaint, FramedSymbolsCutByTheEdgesMatchThePaintersOwn)
{
    // Each mark is cut by one view edge; the rectangles below are their symbols plus the one-pixel
    // frame.
    plan.marks = {{3, -4, 100}, {105, 392, 100}, {2, 200, 295}};   // left, right, bottom edge
    const QRect framed[] = {QRect(-5, 99, 12, 12), QRect(391, 99, 17, 17), QRect(199, 294, 12, 12)};
    const QImage direct = paint();
    QImage other(direct.size(), QImage::Format_ARGB32_Premultiplied);
    other.fill(Qt::gray);
    {
        QPainter p(&other);
        PlanPainter(p, scene, context).paintAll(PaintLayers{});
    }
    for (const QRect &r : framed) {
        const QRect inside = r.intersected(direct.rect());
        ASSERT_FALSE(inside.isEmpty());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ASSERT_EQ(rgbAt(direct, x, y), rgbAt(other, x, y)) << x << "," << y;
    }
    // The mark at x -4 shows from sheet column 30 + 4 = 34 at view x 0.
    EXPECT_EQ(rgbAt(direct, 0, 100), xorRgb(smallSheet().pixel(34, 80), kLoop));   // cut on the left
    // Kind 105 at 392 shows sheet column 75 + 7 = 82 at view x 399.
    EXPECT_EQ(rgbAt(direct, 399, 105), xorRgb(sheets.sheet(true).pixel(82, 125), kLoop));
    // The mark at y 295 has its top frame at 294, which is white.
    EXPECT_EQ(rgbAt(direct, 205, 294), 0xFFFFFFu);                                   // top frame edge
}

// Route strokes written straight into an RGB32 surface are the lines the
// painter draws on any other surface: every direction, every line kind, cut by
// the surface's edges.
TEST_F(PlanPaint, RouteStrokesMatchThePaintersOwnLines)
{
    ShlRec &loop = plan.loopPlaces[1];
    loop.items.clear();
    const QPoint ends[][2] = {{{100, 230}, {300, 230}}, {{300, 240}, {100, 240}}, {{110, 100}, {110, 280}},
                              {{120, 280}, {120, 100}}, {{130, 150}, {180, 190}}, {{-20, 220}, {420, 220}},
                              {{395, 100}, {395, 320}}, {{140, 140}, {140, 140}}};
    for (const auto &e : ends)
        for (int style : {0, 1, 2, 8, 11, 12, 16}) {
            LoopExtraItem item = testdata::stroke({e[0].x(), e[0].y()}, {e[1].x(), e[1].y()});
            item.head[1] = style;
            item.points[0] = {3, 4};
            item.points[1] = {-3, -4};
            item.points[2] = {6, 0};
            loop.items.push_back(item);
        }
    // Captions are suppressed so that only the strokes are compared.
    scene.options.suppressCaptions = true;
    const QImage direct = paint();
    QImage other(direct.size(), QImage::Format_ARGB32_Premultiplied);
    other.fill(Qt::gray);
    {
        QPainter p(&other);
        PlanPainter(p, scene, context).paintAll(PaintLayers{});
    }
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            ASSERT_EQ(rgbAt(direct, x, y), rgbAt(other, x, y)) << x << "," << y;
    EXPECT_EQ(rgbAt(direct, 200, 230), kLoop.rgb() & 0xFFFFFF);
}

// A repaint of one object's area gives the same pixels as a full repaint.
TEST_F(PlanPaint, AreaRepaintMatchesAFullRepaint)
{
    PlanHitIndex index;
    index.build(scene);
    // The first paint marks one object of each kind as hovered, and the hover is then cleared.
    scene.hovered = {0, 1, 0, 0};
    QImage image = paint();
    scene.hovered = {};
    {
        QPainter p(&image);
        PlanPainter painter(p, scene, context);
        // Repainting each object's view bounds must remove every hovered pixel, so the result
        // matches a fresh paint with nothing hovered.
        for (auto [kind, i] : {std::pair{ObjectKind::Zone, 0}, std::pair{ObjectKind::Loop, 1},
                               std::pair{ObjectKind::Device, 0}, std::pair{ObjectKind::Link, 0}})
            painter.paintArea(objectViewBounds(scene, context.transform, kind, i), index, PaintLayers{});
    }
    const QImage full = paint();
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            ASSERT_EQ(rgbAt(image, x, y), rgbAt(full, x, y)) << x << "," << y;
}

TEST(SymbolSheetFiles, LargeSheetNameReplacesTheLastElevenCharacters)
{
    EXPECT_EQ(largeSheetPath(QStringLiteral("/opt/data/sensors.bmp")), QStringLiteral("/opt/data/sens15.bmp"));
    // The replacement works even when the name is shorter than eleven characters, leaving only the
    // large sheet's name.
    EXPECT_EQ(largeSheetPath(QStringLiteral("x.bmp")), QStringLiteral("sens15.bmp"));
}

} // namespace
