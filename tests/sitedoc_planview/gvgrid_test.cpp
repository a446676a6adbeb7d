/*
 * Tests TGVGrid, a property grid with a title row above fixed-height rows. The tests cover
 * defaults and width limits, the editor kind derived from row text, and selection through keys,
 * clicks and the wheel. They also check title-edge dragging, the empty and too-short states, and
 * rendered colours. The fixture sizes the grid so exactly five rows fit under a 24 pixel title,
 * and it records every OnCellClick call for checking.
 */
#include "sitedoc/widgets/GVGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace sardon::sitedoc;

namespace {

class PropertyGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 24 for the title, five 24 pixel rows and 10 spare pixels, less than a sixth row.
        grid.resize(300, 24 + 5 * 24 + 10);   // five whole rows
        grid.SetColCount(2);
        grid.SetTitleHeight(24);
        grid.SetRowHeight(24);
        grid.SetTitles(QStringLiteral("Свойство"), QStringLiteral("Значение"));
        // The callback gets row and column by reference; the fixture only records their values.
        grid.OnCellClick = [this](int &row, int &col) { clicks.push_back({row, col}); };
    }
    void fill(int rows)
    {
        grid.ClearRows();
        for (int i = 0; i < rows; ++i)
            grid.AddRow(QStringLiteral("Название %1").arg(i), QString::number(i), QStringLiteral("A"),
                        QStringLiteral("E"));
        // fill clears and rebuilds the rows, then sets the shown count and refreshes, which
        // selects as ShownRowsSelectTheFirstVisibleRow checks.
        grid.SetShownRows(rows);
        grid.Refresh();
    }
    void wheel(int delta)
    {
        // The vertical angle delta is the last component, and a negative value turns the wheel
        // down.
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&grid, &event);
    }
    QImage render()
    {
        QImage image(grid.size(), QImage::Format_RGB32);
        grid.render(&image);
        return image;
    }

    TGVGrid grid;
    std::vector<std::pair<int, int>> clicks;
};

TEST_F(PropertyGrid, DefaultsAndNarrowWidths)
{
    TGVGrid fresh;
    EXPECT_EQ(fresh.ColCount(), 0);
    EXPECT_EQ(fresh.TitleHeight(), 20);
    EXPECT_EQ(fresh.RowHeight(), 20);
    EXPECT_EQ(fresh.FontSize(), 9);
    EXPECT_EQ(fresh.SelectedRow(), -1);
    // The default width is 60. A width of 4 is ignored while 5 is accepted, and a column count of
    // 40 is cut to kMaxColumns.
    EXPECT_EQ(fresh.ColumnWidth(0), 60);
    fresh.SetColumnWidth(0, 4);
    EXPECT_EQ(fresh.ColumnWidth(0), 60);
    fresh.SetColumnWidth(0, 5);
    EXPECT_EQ(fresh.ColumnWidth(0), 5);
    fresh.SetColCount(40);
    EXPECT_EQ(fresh.ColCount(), TGVGrid::kMaxColumns);
}

TEST_F(PropertyGrid, EditorKindFollowsTheEditorText)
{
    // "E" and "Edit" give kind 1, "2" and "B" give 2, and both the empty text and lower-case "e"
    // give 0.
    const struct { const char *text; int kind; } cases[] = {{"E", 1}, {"Edit", 1}, {"2", 2}, {"B", 2}, {"", 0}, {"e", 0}};
    grid.ClearRows();
    for (const auto &c : cases)
        grid.AddRow(QStringLiteral("n"), QStringLiteral("v"), QStringLiteral("A"), QString::fromLatin1(c.text));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(grid.Rows()[i].editorKind, cases[i].kind) << cases[i].text;
}

TEST_F(PropertyGrid, ShownRowsSelectTheFirstVisibleRow)
{
    fill(3);
    EXPECT_EQ(grid.SelectedRow(), 0);
    EXPECT_EQ(grid.FirstVisibleRow(), 0);
    fill(8);
    // Worked: with eight rows and five visible, keeping row 7 in view puts the first visible row
    // at 7 - 5 + 1 = 3, and the selection goes there.
    EXPECT_EQ(grid.FirstVisibleRow(), 3);   // row 7 visible in a window of five
    EXPECT_EQ(grid.SelectedRow(), 3);
}

TEST_F(PropertyGrid, KeysMoveTheSelectionWithinTheRows)
{
    fill(8);
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.SelectedRow(), 0);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.SelectedRow(), 0);
    QTest::keyClick(&grid, Qt::Key_PageDown);
    // PageDown moves five rows from 0 to 5, and the window then starts at 5 - 5 + 1 = 1 to keep it
    // in view.
    EXPECT_EQ(grid.SelectedRow(), 5);
    EXPECT_EQ(grid.FirstVisibleRow(), 1);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.SelectedRow(), 7);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.SelectedRow(), 7);
    QTest::keyClick(&grid, Qt::Key_PageUp);
    // PageUp from row 7 moves five rows back to 2.
    EXPECT_EQ(grid.SelectedRow(), 2);
    QSignalSpy enter(&grid, &TGVGrid::OnEnterClick);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
}

TEST_F(PropertyGrid, ClicksSelectRowsAndReportThem)
{
    fill(3);
    // y = 53 lies in the second row band (48 to 72), so row 1 is selected; the callback receives 2
    // and 3 for this click.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(100, 24 + 24 + 5));
    EXPECT_EQ(grid.SelectedRow(), 1);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(2, 3));
    // y = 125 falls in the fifth row band, past the three rows, so neither the selection nor the
    // callback reacts.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(100, 24 + 4 * 24 + 5));   // below the last row
    EXPECT_EQ(grid.SelectedRow(), 1);
    EXPECT_EQ(clicks.size(), 1u);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(100, 10));                // the second title
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1], std::make_pair(0, 1));
}

TEST_F(PropertyGrid, DraggingATitleEdgeResizesTheColumn)
{
    fill(2);
    // The edge of column 0 is at kCellsLeft plus its width, and the press lands two pixels right
    // of it inside the title.
    const int edge = TGVGrid::kCellsLeft + grid.ColumnWidth(0);
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(edge + 2, 10));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(150, 10));
    // Releasing at x = 150 makes the new width the distance from kCellsLeft, and a drag reports no
    // cell click.
    EXPECT_EQ(grid.ColumnWidth(0), 150 - TGVGrid::kCellsLeft);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(PropertyGrid, WheelMovesTheSelectionOneRow)
{
    fill(4);
    // One notch down moves the selection from 0 to 1 and reports 2 and 4. Of the two notches up,
    // the first returns to 0 and the second finds no row above.
    wheel(-120);
    EXPECT_EQ(grid.SelectedRow(), 1);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(2, 4));
    wheel(120);
    wheel(120);
    EXPECT_EQ(grid.SelectedRow(), 0);
    EXPECT_EQ(clicks.size(), 2u);   // the second turn moved nothing
}

TEST_F(PropertyGrid, WithoutRowsNothingReactsAndTheBodyIsBackground)
{
    // With no rows the selection stays -1, and clicks, keys and the wheel are all ignored. The
    // body renders white under the grey title.
    fill(0);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::keyClick(&grid, Qt::Key_Down);
    wheel(-120);
    EXPECT_EQ(grid.SelectedRow(), -1);
    EXPECT_TRUE(clicks.empty());
    const QImage image = render();
    EXPECT_EQ(image.pixel(100, 60) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(100, 5) & 0xFFFFFF, QColor(192, 192, 192).rgb() & 0xFFFFFF);
}

TEST_F(PropertyGrid, ClientShorterThanTheTitleShowsNoRows)
{
    fill(3);
    // At 20 pixels the client is shorter than the 24 pixel title, so no row is visible and the
    // pixel at y = 19 still belongs to the grey title.
    grid.resize(300, 20);
    EXPECT_EQ(grid.VisibleRows(), 0);
    const QImage image = render();
    EXPECT_EQ(image.pixel(4, 19) & 0xFFFFFF, QColor(192, 192, 192).rgb() & 0xFFFFFF);
}

TEST_F(PropertyGrid, SelectedRowCarriesTheArrowAndCellsTheirColours)
{
    // The name cell below takes the first colour given here, while the value cell stays white.
    grid.SetColors(QColor(192, 192, 192), QColor(128, 128, 128), QColor(255, 255, 0));
    fill(2);
    const QImage image = render();
    // Counts pure black pixels in the indicator column over one 24 pixel row starting at top.
    auto blackInIndicator = [&](int top) {
        int n = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = 0; x < TGVGrid::kIndicatorWidth; ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
        return n;
    };
    // Row 0 starts at y = 24, just below the title, and row 1 at 48.
    EXPECT_GT(blackInIndicator(24), 5);     // the arrow of row 0
    EXPECT_EQ(blackInIndicator(48), 0);     // none on row 1
    EXPECT_EQ(image.pixel(60, 48 + 2) & 0xFFFFFF, QColor(192, 192, 192).rgb() & 0xFFFFFF);   // name cell
    EXPECT_EQ(image.pixel(290, 48 + 2) & 0xFFFFFF, 0xFFFFFFu);                               // value cell
}

} // namespace
