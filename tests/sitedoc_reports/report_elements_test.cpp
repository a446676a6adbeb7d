/*
 * Checks the building blocks of every report. Each element case sets the output kind in a fresh
 * ReportState, starts ReportElements with the four-column header and a row colour, and compares
 * one element's string byte for byte. Further tests cover splitting tab-ended fields, the hex text
 * of the row colour, and the spreadsheet path. There a recording SheetTarget captures the cells,
 * pictures and row heights that the elements write, along with the row counter kept in
 * ReportState.
 */
#include "sitedoc/reports/html_escape.h"
#include "sitedoc/reports/report_elements.h"

#include "report_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::reports;

namespace {

struct ElementCase
{
    const char *name;
    OutputKind mode;
    // -1 leaves rows unfilled, as the spreadsheet test shows by its -1 fills.
    TColor colour;
    std::function<std::string(ReportElements &)> write;
    std::string expected;
};

class ElementRendering : public ::testing::TestWithParam<ElementCase>
{
};

// The four column names; text captions and notes are padded to four tab-ended fields to match, so
// a note "Н" becomes "Н" followed by four tabs.
const std::string kHeader = rowText({"Название элемента", "Индекс", "Наименование", "Пояснение"});

TEST_P(ElementRendering, MatchesByteForByte)
{
    const ElementCase &c = GetParam();
    ReportState state;
    state.OutputMode = c.mode;
    ReportElements elements(state, nullptr, testdata::fixedNow);
    // begin comes before setRowColor so the header is in place before any row is written.
    elements.begin(kHeader);
    elements.setRowColor(c.colour);
    EXPECT_EQ(c.write(elements), c.expected);
}

// HTML rows take the set colour on every cell, so rgbColor(0x12, 0xAB, 0x0C) gives
// bgColor=#12AB0C; text rows ignore the colour. An empty cell is &nbsp in HTML and a space in
// text, and image lines carry the fixed clock's time.
const ElementCase kElementCases[] = {
    {"HtmlCaption", OutputKind::Html, -1, [](ReportElements &e) { return e.caption("План"); },
     "<CAPTION><H3 align=CENTER>План</H3></CAPTION>"},
    {"HtmlNote", OutputKind::Html, -1, [](ReportElements &e) { return e.note("Текст"); }, "<P>Текст</P>"},
    {"HtmlImageLine", OutputKind::Html, -1, [](ReportElements &e) { return e.imageLine("0.jpg", {}); },
     "<Table Width=\"100%\" CellPadding=4 CellSpacing=0 Border=0>\r\n<TR><TD><IMG SRC=0.jpg></TD><TD>05.03.2007 "
     "14:07:09</TD></TR></Table>"},
    {"HtmlHeader", OutputKind::Html, -1, [](ReportElements &e) { return e.headerRow("А\tБ\t"); },
     "<Table Width=\"100%\" CellPadding=4 CellSpacing=0 Border=1 bgcolor=\"#FFFFFF\">\r\n<TR bordercolor=\"#000000\" "
     "bgcolor=\"#ECE9D8\"><TH>А</TH><TH>Б</TH></TR>"},
    {"HtmlRowPlain", OutputKind::Html, -1, [](ReportElements &e) { return e.dataRow("а\t&nbsp\t"); },
     "<TR ONMOUSEOVER=\"this.style.backgroundColor = '#00ffff';\"  ONMOUSEOUT=\"this.style.backgroundColor = '';\">"
     "<TD>а</TD><TD>&nbsp</TD></TR>\r\n"},
    {"HtmlRowColoured", OutputKind::Html, rgbColor(0x12, 0xAB, 0x0C), [](ReportElements &e) { return e.dataRow("а\t"); },
     "<TR ONMOUSEOVER=\"this.style.backgroundColor = '#00ffff';\"  ONMOUSEOUT=\"this.style.backgroundColor = '';\">"
     "<TD bgColor=#12AB0C>а</TD></TR>\r\n"},
    {"HtmlTableEnd", OutputKind::Html, -1, [](ReportElements &e) { return e.tableEnd(); }, "</Table>"},
    {"HtmlPage", OutputKind::Html, -1, [](ReportElements &) { return ReportElements::page("T", "B"); },
     "<HTML><HEAD>\r\n<TITLE>T</TITLE>\r\n<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
     "\r\n</HEAD><BODY><FONT face=Arial>\r\nB\r\n</FONT></BODY></HTML>\r\n"},
    {"TextCaption", OutputKind::Text, -1, [](ReportElements &e) { return e.caption("План"); }, "\t\t\tПлан\t\r\n"},
    {"TextNote", OutputKind::Text, -1, [](ReportElements &e) { return e.note("Н"); }, "Н\t\t\t\t\r\n"},
    {"TextImageLine", OutputKind::Text, -1, [](ReportElements &e) { return e.imageLine("0.bmp", {}); },
     "0.bmp\t\t\t05.03.2007 14:07:09\t\r\n"},
    {"TextRowColouredStaysPlain", OutputKind::Text, rgbColor(1, 2, 3), [](ReportElements &e) { return e.dataRow("а\t \t"); },
     "а\t \t\r\n"},
    {"TextTableEnd", OutputKind::Text, -1, [](ReportElements &e) { return e.tableEnd(); }, ""},
    {"HtmlEmptyCell", OutputKind::Html, -1, [](ReportElements &e) { return e.textOrEmpty(""); }, "&nbsp"},
    {"TextEmptyCell", OutputKind::Text, -1, [](ReportElements &e) { return e.textOrEmpty(""); }, " "},
    {"HtmlModelTextEscaped", OutputKind::Html, -1, [](ReportElements &e) { return e.text("<b>\"A&B\"</b>"); },
     "&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;"},
    {"TextModelTextAsIs", OutputKind::Text, -1, [](ReportElements &e) { return e.text("<b>A&B</b>"); }, "<b>A&B</b>"},
};

INSTANTIATE_TEST_SUITE_P(Reports, ElementRendering, ::testing::ValuesIn(kElementCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReportFields, SplitTakesTabTerminatedFieldsAndAKeptRest)
{
    // Each field ends at a tab, and a last piece without a tab is still kept, as "a\tb" shows. Two
    // tabs give two empty fields, while an empty string gives none.
    EXPECT_EQ(splitFields("a\tb\t"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(splitFields("\t\t"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(splitFields("a\tb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(splitFields("").empty());
}

TEST(ReportState, RowColourTextIsUpperCaseRgb)
{
    ReportState state;
    // With no colour set the text is empty; rgbColor(0xAB, 0x01, 0xFF) gives "#AB01FF".
    EXPECT_EQ(state.CurrentRowColorText(), "");
    state.CurrentRowColor = rgbColor(0xAB, 0x01, 0xFF);
    EXPECT_EQ(state.CurrentRowColorText(), "#AB01FF");
}

// A recording sheet: what the spreadsheet rendering puts where.
struct RecordingSheet : SheetTarget
{
    // Every writeCell call in order, as row, column, text and fill.
    std::vector<std::tuple<int, int, std::string, TColor>> cells;
    std::vector<std::pair<int, QString>> pictures;
    std::vector<std::pair<int, double>> heights;
    void writeCell(int row, int column, const std::string &text, TColor fill) override
    {
        cells.emplace_back(row, column, text, fill);
    }
    // The column of a picture is not recorded; only its row and source path are.
    void insertPicture(int row, int, const QString &path) override { pictures.emplace_back(row, path); }
    void setColumnWidth(int, double) override {}
    void setRowHeight(int row, double height) override { heights.emplace_back(row, height); }
};

// In sheet mode caption returns an empty string and writes to row 1, column 2. The image line
// takes row 2 with its picture and a 400 high row. The header takes row 3 with the -1 fill set
// just before it, and the coloured data row takes row 4. ReportState.SheetRow ends on that last
// row.
TEST(SheetRendering, ElementsTakeRowsInTurnAndColourOnlyWhenSet)
{
    ReportState state;
    state.OutputMode = OutputKind::Sheet;
    RecordingSheet sheet;
    ReportElements e(state, &sheet, testdata::fixedNow);
    e.begin(kHeader);
    EXPECT_EQ(e.caption("К"), "");
    // The second argument is the path of the picture placed in the sheet, as the recorded picture
    // shows.
    e.imageLine("0.jpg", QStringLiteral("/r/0.jpg"));
    e.setRowColor(-1);
    e.headerRow("А\t \t");
    e.setRowColor(rgbColor(1, 2, 3));
    e.dataRow("x\t");
    using Cell = std::tuple<int, int, std::string, TColor>;
    EXPECT_EQ(sheet.cells, (std::vector<Cell>{{1, 2, "К", -1},
                                              {2, 2, "05.03.2007 14:07:09", -1},
                                              {3, 1, "А", -1},
                                              {3, 2, " ", -1},
                                              {4, 1, "x", rgbColor(1, 2, 3)}}));
    ASSERT_EQ(sheet.pictures.size(), 1u);
    EXPECT_EQ(sheet.pictures[0].first, 2);
    EXPECT_EQ(sheet.pictures[0].second, QStringLiteral("/r/0.jpg"));
    // Only the image row gets a height; other rows keep the sheet's default.
    EXPECT_EQ(sheet.heights, (std::vector<std::pair<int, double>>{{2, 400.0}}));
    EXPECT_EQ(state.SheetRow, 4);
}

// A spreadsheet cell keeps the tab and the line break of a name, and the
// cells after it stay in their columns.
TEST(SheetRendering, NamesKeepTheirTabsInOneCell)
{
    ReportState state;
    state.OutputMode = OutputKind::Sheet;
    RecordingSheet sheet;
    ReportElements e(state, &sheet, testdata::fixedNow);
    e.begin(kHeader);
    // A name passed through text keeps its tab and CRLF in a single spreadsheet cell.
    e.caption(e.text("План\t1"));
    // The third field, x, must still land in column 3 after the cell holding the tab.
    e.dataRow(rowText({"Раздел", e.text("Зона\tс\r\nпереносом"), "x"}));
    using Cell = std::tuple<int, int, std::string, TColor>;
    EXPECT_EQ(sheet.cells, (std::vector<Cell>{{1, 2, "План\t1", -1},
                                              {2, 1, "Раздел", -1},
                                              {2, 2, "Зона\tс\r\nпереносом", -1},
                                              {2, 3, "x", -1}}));
}

} // namespace
