/*
 * Drives TYSGrid, a string grid that asks its owner for each heading and cell text through
 * callbacks. The tests use real key, mouse and wheel events in a shown 300 x 220 window.
 * Row-change notifications are posted rather than emitted inside the input event, so each test
 * flushes posted events before counting OnChangeRow. settle() resets rows, scrolling and selection
 * and drains pending events so that each case starts from a known state. Geometry checks assume a
 * 20-pixel heading and 20-pixel rows, so row r starts at y = 20 + r × 20 in the viewport.
 */
#include "common/widgets/UYSGrid.h"
#include "common/widgets/grid_column_stretch.h"

#include "qt_printers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace sardon;

namespace {

// A 300 x 220 grid without border: a heading and exactly ten data rows.
class YSGrid : public testing::Test
{
protected:
    void SetUp() override
    {
        grid = std::make_unique<TYSGrid>();
        grid->SetBorderStyle(TAbstractStringGrid::bsNone);
        grid->SetColCount(3);
        // Headings are built from the column index; the colour is left as it is.
        grid->OnGetColumnName = [](int col, QColor &, QString &data) { data = QStringLiteral("Кол %1").arg(col); };
        // Every cell request is counted so that painting can be checked. cellText, when set,
        // replaces the default "row:col" text.
        grid->OnGetCellData = [this](int row, int col, QColor &, QString &data) {
            ++cellCalls;
            data = cellText ? cellText(row, col) : QStringLiteral("%1:%2").arg(row).arg(col);
        };
        grid->resize(300, 220);
        grid->show();
        grid->activateWindow();
        // The window must be exposed before painting and mouse geometry mean anything. Focus then
        // makes the grid the target of key events.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        grid->setFocus();
    }

    // Selection and notifications settled: nothing posted is pending.
    void settle(int rows, int selected)
    {
        // Wheel-selected mode is switched off first, because in that mode a row count change moves
        // the selection to the last row (see RowCountRules). The count then goes to 0 and back,
        // dropping the previous case's selection.
        grid->SetWheelSelected(false);
        grid->SetRowCount(0);
        grid->SetRowCount(rows);
        grid->verticalScrollBar()->setValue(0);
        if (selected >= 0)
            grid->SelectRow(selected);
        // SelectRow's notification is posted; flushing it here keeps it out of the spy each case
        // creates afterwards.
        QCoreApplication::sendPostedEvents(grid.get());
    }

    QWidget *view() const { return grid->viewport(); }
    // CellRect is in viewport coordinates, which is also where the tests send mouse events.
    QPoint cellCentre(int row, int col) const { return grid->CellRect(row, col).center(); }

    std::unique_ptr<TYSGrid> grid;
    std::function<QString(int, int)> cellText;
    int cellCalls = 0;
};

TEST_F(YSGrid, KeyboardMovesSelectionAndPostsOneNotificationPerMove)
{
    struct Case {
        int start;
        Qt::Key key;
        int expected;
        int notifications;
        int topRow;
    };
    // Ten rows are visible. PageDown from 0 lands on 10 and moves the top row to 1, so row 10 is
    // the bottom visible row. From 95, PageDown stops at the last row 99 with top row 90. A key
    // that cannot move the selection posts nothing.
    const Case cases[] = {
        {0, Qt::Key_Down, 1, 1, 0},
        {5, Qt::Key_Up, 4, 1, 0},
        {0, Qt::Key_Up, 0, 0, 0},
        {9, Qt::Key_Down, 10, 1, 1},       // the view follows the selection
        {0, Qt::Key_PageDown, 10, 1, 1},
        {95, Qt::Key_PageDown, 99, 1, 90},
        {99, Qt::Key_PageDown, 99, 0, 90}, // on the last row: nothing at all
        {99, Qt::Key_Down, 99, 0, 90},
        {50, Qt::Key_PageUp, 40, 1, 40},
        {3, Qt::Key_PageUp, 0, 1, 0},
        {50, Qt::Key_Home, 0, 1, 0},
        {0, Qt::Key_End, 99, 1, 90},
        {99, Qt::Key_End, 99, 0, 90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << c.key);
        settle(100, c.start);
        QSignalSpy changed(grid.get(), &TAbstractStringGrid::OnChangeRow);
        QTest::keyClick(grid.get(), c.key);
        // A count of zero before the flush shows the notification is queued, not emitted while the
        // key event is handled.
        EXPECT_EQ(changed.count(), 0) << "delivered inside the key event";
        QCoreApplication::sendPostedEvents(grid.get());
        EXPECT_EQ(grid->SelectedRow(), c.expected);
        EXPECT_EQ(changed.count(), c.notifications);
        EXPECT_EQ(grid->TopRow(), c.topRow);
    }
}

TEST_F(YSGrid, OwnerSeesTheNewRowAfterTheInputEvent)
{
    settle(100, 3);
    // -2 is a marker distinct from every row and from -1. The slot reads SelectedRow when it runs,
    // so a 4 shows the selection had already changed.
    int seen = -2;
    QObject::connect(grid.get(), &TAbstractStringGrid::OnChangeRow, grid.get(), [&] { seen = grid->SelectedRow(); });
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(seen, -2);
    // qWaitFor spins the event loop until the posted notification is delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen != -2; }));
    EXPECT_EQ(seen, 4);
}

TEST_F(YSGrid, EnterAndDoubleClickChooseTheRow)
{
    settle(100, 7);
    QSignalSpy chosen(grid.get(), &TAbstractStringGrid::OnChoiseRow);
    QSignalSpy changed(grid.get(), &TAbstractStringGrid::OnChangeRow);
    // Return chooses the selected row without any row change.
    QTest::keyClick(grid.get(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(grid.get());
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(changed.count(), 0);

    // Double-clicking row 2 both selects it and chooses it.
    QTest::mouseDClick(view(), Qt::LeftButton, {}, cellCentre(2, 1));
    QCoreApplication::sendPostedEvents(grid.get());
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(grid->SelectedRow(), 2);

    // y = 10 lies inside the 20-pixel heading, where a double click chooses nothing.
    QTest::mouseDClick(view(), Qt::LeftButton, {}, QPoint(50, 10)); // on the heading
    EXPECT_EQ(chosen.count(), 2);
}

TEST_F(YSGrid, ClickSelectsAndNotifiesEvenTheSameRow)
{
    struct Case {
        QPoint at;
        int expected;
        int notifications;
    };
    settle(5, 1);
    // y = 20 + 3 × 20 + 5 = 85 falls in row 3, and clicking it again notifies again. x = 250 is
    // right of the three 60-pixel columns but still in row 0. y = 160 is row 7 of only 5 rows, and
    // y = 5 is the heading; both keep the selection at 0 and notify nothing.
    const Case cases[] = {
        {QPoint(30, 20 + 3 * 20 + 5), 3, 1},
        {QPoint(30, 20 + 3 * 20 + 5), 3, 1},   // again: notified again
        {QPoint(250, 20 + 0 * 20 + 19), 0, 1}, // right of the columns is still the row
        {QPoint(30, 20 + 7 * 20), 0, 0},       // below the last row
        {QPoint(30, 5), 0, 0},                 // heading
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        QSignalSpy changed(grid.get(), &TAbstractStringGrid::OnChangeRow);
        QTest::mouseClick(view(), Qt::LeftButton, {}, c.at);
        QCoreApplication::sendPostedEvents(grid.get());
        EXPECT_EQ(grid->SelectedRow(), c.expected);
        EXPECT_EQ(changed.count(), c.notifications);
    }
}

TEST_F(YSGrid, ClickTakesTheFocus)
{
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    settle(5, 0);
    // Focus is cleared first so that the mouse press alone must give it back.
    grid->clearFocus();
    ASSERT_FALSE(grid->hasFocus());
    QTest::mouseClick(view(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(YSGrid, WheelMovesTheSelectionOneRowPerNotch)
{
    struct Case {
        int start;
        int angle;
        int expected;
        int notifications;
    };
    // A positive angle moves the selection up: 360 is three notches, from 5 to 2, posting one
    // notification per row. Moving past row 0 or row 99 is stopped and posts nothing, and half a
    // notch is ignored.
    const Case cases[] = {
        {5, -120, 6, 1},
        {5, 120, 4, 1},
        {5, 360, 2, 3},
        {0, 120, 0, 0},
        {99, -240, 99, 0},
        {5, -60, 5, 0}, // half a notch
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.angle);
        settle(100, c.start);
        QSignalSpy changed(grid.get(), &TAbstractStringGrid::OnChangeRow);
        const QPointF at(cellCentre(0, 0));
        QWheelEvent wheel(at, view()->mapToGlobal(at), QPoint(), QPoint(0, c.angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &wheel);
        QCoreApplication::sendPostedEvents(grid.get());
        EXPECT_EQ(grid->SelectedRow(), c.expected);
        EXPECT_EQ(changed.count(), c.notifications);
    }
}

TEST_F(YSGrid, RowCountRules)
{
    struct Case {
        bool wheelSelected;
        int rows, selected, top;
        int newCount;
        int expectedSelected, expectedTop;
        int notifications;
    };
    // Shrinking keeps the selection if it is still a row. Otherwise it becomes the new last row,
    // scrolled to the bottom visible line: 40 rows give selected 39 and top 30. Growing from no
    // rows selects the last one, and wheel-selected mode selects the last row on every change.
    // Zero rows give -1, and a negative count is ignored.
    const Case cases[] = {
        {false, 100, 50, 45, 200, 50, 45, 0},
        {false, 100, 50, 45, 40, 39, 30, 1},   // selection past the end: the last row
        {false, 0, -1, 0, 5, 4, 0, 1},         // nothing selected: the last row
        {true, 100, 50, 45, 100, 99, 90, 1},   // every change follows the last row
        {true, 100, 50, 45, 150, 149, 140, 1},
        {false, 100, 50, 45, 0, -1, 0, 1},
        {true, 100, 50, 45, 0, -1, 0, 1},
        {false, 100, 85, 80, 90, 85, 80, 0},
        {false, 100, 85, 80, 50, 49, 40, 1},   // below the first visible row: scrolled up
        {false, 100, 50, 45, -3, 50, 45, 0},   // negative: ignored
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " -> " << c.newCount << " wheel " << c.wheelSelected);
        settle(c.rows, c.selected);
        // settle leaves the view at the top, so the requested top row is set through the scroll
        // bar and checked before the count changes.
        if (c.top != grid->TopRow()) {
            grid->verticalScrollBar()->setValue(c.top);
            ASSERT_EQ(grid->TopRow(), c.top);
        }
        grid->SetWheelSelected(c.wheelSelected);
        QSignalSpy changed(grid.get(), &TAbstractStringGrid::OnChangeRow);
        grid->SetRowCount(c.newCount);
        // The selection change is posted, so nothing arrives during SetRowCount itself.
        EXPECT_EQ(changed.count(), 0);
        QCoreApplication::sendPostedEvents(grid.get());
        EXPECT_EQ(grid->RowCount(), c.newCount < 0 ? c.rows : c.newCount);
        EXPECT_EQ(grid->SelectedRow(), c.expectedSelected);
        EXPECT_EQ(grid->TopRow(), c.expectedTop);
        EXPECT_EQ(changed.count(), c.notifications);
    }
}

TEST_F(YSGrid, SelectRowOutsideTheRowsIsIgnored)
{
    settle(10, 4);
    QSignalSpy changed(grid.get(), &TAbstractStringGrid::OnChangeRow);
    // -1, the row count itself and far past it are all outside rows 0..9.
    for (int row : {-1, 10, 1000})
        grid->SelectRow(row);
    QCoreApplication::sendPostedEvents(grid.get());
    EXPECT_EQ(grid->SelectedRow(), 4);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(YSGrid, ColumnCountAndWidths)
{
    // New columns are 60 pixels wide. Widths of columns that don't exist read as 0, and setting
    // them does nothing. Growing the count keeps existing widths, and a column removed and added
    // again starts at 60 again. A negative count is ignored.
    EXPECT_EQ(grid->ColWidth(0), 60);
    grid->SetColWidth(1, 90);
    grid->SetColWidth(3, 500);  // no such column
    grid->SetColWidth(-1, 500);
    EXPECT_EQ(grid->ColWidth(1), 90);
    EXPECT_EQ(grid->ColWidth(3), 0);
    EXPECT_EQ(grid->ColWidth(-1), 0);
    grid->SetColCount(5);
    EXPECT_EQ(grid->ColWidth(1), 90);
    EXPECT_EQ(grid->ColWidth(4), 60);
    grid->SetColCount(1);
    grid->SetColCount(-2);
    EXPECT_EQ(grid->ColCount(), 1);
    grid->SetColCount(2);
    EXPECT_EQ(grid->ColWidth(1), 60);
}

TEST_F(YSGrid, RowAt)
{
    // Row 25 is selected in 30 rows, so the view scrolls to make it the bottom of ten visible
    // rows, which makes top row 16.
    settle(30, 25); // scrolled: rows 16..25 visible
    ASSERT_EQ(grid->TopRow(), 16);
    struct Case {
        int x, y, expected;
    };
    // w is the viewport width, so x = w is just past the right edge and belongs to no row.
    const int w = view()->width(); // narrower than the grid: the scroll bar shows
    // Row 16 covers y 20 to 39 and row 17 starts at 40. y = 219 is the last pixel line, in row 25,
    // and y = 220 is below the view.
    const Case cases[] = {
        {10, 5, -1},    // heading
        {10, 20, 16},
        {10, 39, 16},
        {10, 40, 17},
        {w - 1, 219, 25},
        {w, 100, -1},
        {-1, 100, -1},
        {10, 220, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(grid->RowAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    // With 3 rows, y = 81 lies in row 2 (60 to 79 plus heading 20), and y = 81 + 20 is past the
    // last row.
    settle(3, 0);
    EXPECT_EQ(grid->RowAt(10, 20 + 2 * 20 + 1), 2);
    EXPECT_EQ(grid->RowAt(10, 20 + 3 * 20 + 1), -1); // below the last row
}

TEST_F(YSGrid, TextWiderThanTheCellIsCutWithEllipsis)
{
    const QString text = QStringLiteral("Датчик температуры");
    const int width = QFontMetrics(grid->font()).horizontalAdvance(text);
    cellText = [&](int, int) { return text; };
    settle(1, 0);
    struct Case {
        int colWidth;
        bool whole;
    };
    // The text starts 5 pixels into the cell.
    const Case cases[] = {{width + 5, true}, {width + 4, false}, {width + 40, true}, {20, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colWidth);
        grid->SetColWidth(0, c.colWidth);
        const QString shown = grid->CellDisplayText(0, 0);
        if (c.whole) {
            EXPECT_EQ(shown, text);
        } else {
            EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
            EXPECT_TRUE(text.startsWith(shown.chopped(3)));
            EXPECT_LE(QFontMetrics(grid->font()).horizontalAdvance(shown), c.colWidth - 5);
        }
    }
}

TEST_F(YSGrid, CutToWidthKeepsTheLongestFittingStart)
{
    const QFontMetrics fm(grid->font());
    const QString text = QStringLiteral("abcdefghij");
    const int dots = fm.horizontalAdvance(QStringLiteral("..."));
    EXPECT_EQ(sardon::widgets::cutToWidth(fm, text, fm.horizontalAdvance(text)), text);
    // Below the width of "..." the result is empty, exactly that width gives "..." alone, and the
    // width of "abc..." keeps "abc".
    EXPECT_EQ(sardon::widgets::cutToWidth(fm, text, dots - 1), QString());
    EXPECT_EQ(sardon::widgets::cutToWidth(fm, text, dots), QStringLiteral("..."));
    const int abcWidth = fm.horizontalAdvance(QStringLiteral("abc..."));
    EXPECT_EQ(sardon::widgets::cutToWidth(fm, text, abcWidth), QStringLiteral("abc..."));
    EXPECT_EQ(sardon::widgets::cutToWidth(fm, QString(), 0), QString());
}

TEST_F(YSGrid, RowHeightFollowsTheFont)
{
    // The test expects the row height to follow the font: 20 with the default font and 27 with a
    // 16-pixel font.
    EXPECT_EQ(grid->RowHeight(), 20);
    QFont f = grid->font();
    f.setPixelSize(16);
    grid->setFont(f);
    EXPECT_EQ(grid->RowHeight(), 27);
}

// A two-line heading is two rows high: rows, clicks and cells start below it.
TEST_F(YSGrid, TwoHeadingLinesMoveTheRowsDownAndWrapBetweenWords)
{
    settle(5, -1);
    grid->SetHeadingLines(2);
    // Two heading lines make the heading 40 pixels high, so row 0 starts at y = 40 and row 1 at y
    // = 60.
    ASSERT_EQ(grid->HeadingHeight(), 40);
    EXPECT_EQ(grid->RowAt(5, 39), -1);
    EXPECT_EQ(grid->RowAt(5, 40), 0);
    EXPECT_EQ(grid->RowAt(5, 60), 1);
    EXPECT_EQ(grid->CellRect(1, 0).top(), 60);
    const QFontMetrics fm(grid->font());
    const QString caption = QStringLiteral("Фиксируемое изменение");
    // The narrower of the two words' lines, plus the heading's margins.
    const int wider = std::max(fm.horizontalAdvance(QStringLiteral("Фиксируемое")),
                               fm.horizontalAdvance(QStringLiteral("изменение")));
    // HeadingFitWidth adds 8 pixels of margin to the text width. With two lines, a two-word
    // caption needs only its wider word's width. With one line it needs the whole caption's width.
    EXPECT_EQ(grid->HeadingFitWidth(caption), wider + 8);
    // One word cannot wrap.
    EXPECT_EQ(grid->HeadingFitWidth(QStringLiteral("Прибор")), fm.horizontalAdvance(QStringLiteral("Прибор")) + 8);
    grid->SetHeadingLines(1);
    EXPECT_EQ(grid->HeadingFitWidth(caption), fm.horizontalAdvance(caption) + 8);
    EXPECT_EQ(grid->RowAt(5, 20), 0);
}

TEST_F(YSGrid, DraggingAHeadingBorderResizesWithinLimits)
{
    // Columns 0..2 at 0-60, 60-120, 120-180.
    struct Case {
        int pressX;   // near a border
        int moveX;
        int col;
        int expectedWidth;
    };
    // The borders sit at 60, 120 and 180, and a press a few pixels to either side grabs the
    // border. Widths stop at 5 pixels and at the next column's right edge: 60 → 170 gives 120. The
    // last column stops at the window's right edge.
    const Case cases[] = {
        {60, 100, 0, 100},
        {57, 100, 0, 100},   // grabbed 3 pixels left of the border
        {62, 2, 0, 5},       // no narrower than 5 pixels
        {60, 170, 0, 120},   // no further than the next column's right edge
        {120, 130, 1, 70},
        {180, 400, 2, 179},  // last column: up to the window's right edge
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressX << " -> " << c.moveX);
        // Each case resets all three widths to 60, so the borders are back at 60, 120 and 180.
        for (int col = 0; col < 3; ++col)
            grid->SetColWidth(col, 60);
        QTest::mousePress(view(), Qt::LeftButton, {}, QPoint(c.pressX, 10));
        QTest::mouseMove(view(), QPoint(c.moveX, 10));
        QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(c.moveX, 10));
        EXPECT_EQ(grid->ColWidth(c.col), c.expectedWidth);
        // After release no heading stays pressed.
        EXPECT_EQ(grid->PressedHeading(), -1);
    }
}

TEST_F(YSGrid, ClickOnAHeadingPressesIt)
{
    // x = 90 is mid column 1, away from any border, so the press marks heading 1 pressed without
    // resizing it.
    QTest::mousePress(view(), Qt::LeftButton, {}, QPoint(90, 10));
    EXPECT_EQ(grid->PressedHeading(), 1);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(90, 10));
    EXPECT_EQ(grid->PressedHeading(), -1);
    EXPECT_EQ(grid->ColWidth(1), 60);
}

TEST_F(YSGrid, PaintingAsksOnlyForVisibleCells)
{
    // A million rows with row 500000 selected: painting may ask only for visible cells, at most
    // ten whole rows plus one partly shown row, times three columns.
    settle(1000000, 500000);
    cellCalls = 0;
    // grab() paints the widget at once into a pixmap, so cellCalls counts exactly one paint.
    grid->grab();
    EXPECT_GT(cellCalls, 0);
    EXPECT_LE(cellCalls, 11 * 3);
}

TEST_F(YSGrid, SelectionFrameIsDrawnInFrameColor)
{
    grid->SetFrameColor(QColor(200, 0, 0));
    settle(5, 2);
    const QImage image = grid->viewport()->grab().toImage();
    // Row 2 starts at y = 60. Its top, bottom and left edges (1 pixel in) must have the frame
    // colour, and row 1 must not.
    const int top = 20 + 2 * 20;
    EXPECT_EQ(image.pixelColor(30, top + 1), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(30, top + 18), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(1, top + 10), QColor(200, 0, 0));
    EXPECT_NE(image.pixelColor(30, 20 + 20 + 1), QColor(200, 0, 0)); // an unselected row
}

TEST_F(YSGrid, HotHintShowsTheWholeTextOfACellThatDoesNotFit)
{
    const QString longText = QStringLiteral("Очень длинное название шлейфа");
    // Only row 0's text is wider than the 60-pixel columns; rows 1 and 2 show "1", which fits.
    cellText = [&](int row, int) { return row == 0 ? longText : QStringLiteral("1"); };
    settle(3, 0);
    grid->SetHotHint(true);
    const QFontMetrics fm(grid->font());

    QTest::mouseMove(view(), cellCentre(0, 1));
    TGridHintWindow *hint = grid->HintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Text(), longText);
    const QRect cell = grid->CellRect(0, 1);
    // The hint sits at the cell's left edge, 2 pixels below its top, in global coordinates. It is
    // the text advance + 9 wide and the row height − 7 = 13 high.
    EXPECT_EQ(hint->geometry(),
              QRect(view()->mapToGlobal(QPoint(cell.left(), cell.top() + 2)),
                    QSize(fm.horizontalAdvance(longText) + 9, 20 - 7)));

    // Moving to a fitting cell hides the hint, another cut cell shows it again, and the heading
    // hides it.
    QTest::mouseMove(view(), cellCentre(1, 1)); // a text that fits
    EXPECT_FALSE(hint->isVisible());
    QTest::mouseMove(view(), cellCentre(0, 2));
    EXPECT_TRUE(hint->isVisible());
    QTest::mouseMove(view(), QPoint(30, 10));   // the heading
    EXPECT_FALSE(hint->isVisible());

    // With hot hints off, the hint stays hidden even over a cut cell.
    grid->SetHotHint(false);
    QTest::mouseMove(view(), cellCentre(0, 1));
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(YSGrid, HotHintNeedsAColumnWiderThan12Pixels)
{
    cellText = [](int, int) { return QStringLiteral("Очень длинное название"); };
    settle(3, 0);
    grid->SetHotHint(true);
    // At width 12 no hint is shown, or none has been made yet; at 13 the same cut text gets one. x
    // = 6 and x = 7 lie inside column 0.
    grid->SetColWidth(0, 12);
    QTest::mouseMove(view(), QPoint(6, 30));
    EXPECT_TRUE(grid->HintWindow() == nullptr || !grid->HintWindow()->isVisible());
    grid->SetColWidth(0, 13);
    QTest::mouseMove(view(), QPoint(7, 30));
    ASSERT_NE(grid->HintWindow(), nullptr);
    EXPECT_TRUE(grid->HintWindow()->isVisible());
}

} // namespace

TEST_F(YSGrid, AStretchedColumnTakesTheRoomTheOthersLeaveButNeverLessThanItHad)
{
    grid->SetColWidth(0, 50);
    grid->SetColWidth(1, 100);
    grid->SetColWidth(2, 40);
    // Once attached to column 1, that column takes the viewport width minus the other two columns'
    // 90 pixels, so the last column ends at the viewport edge.
    new TGridColumnStretch(grid.get(), 1);
    const int room = view()->width() - 50 - 40;
    EXPECT_EQ(grid->ColWidth(1), room);
    EXPECT_EQ(grid->CellRect(0, 2).right() + 1, view()->width());   // the last column ends at the edge

    grid->resize(600, 220);
    // The stretch reacts to the resize after posted events are delivered, so they are flushed
    // before reading the width.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(grid->ColWidth(1), view()->width() - 90);
    // At 120 pixels the room left is at most 30, under the column's own 100 pixels, so the column
    // keeps 100.
    grid->resize(120, 220);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(grid->ColWidth(1), 100);
}
