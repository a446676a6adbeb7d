/*
 * Builds each report element in the output mode held by the shared ReportState. HTML and text
 * modes return strings for the caller to append; spreadsheet mode writes cells through the
 * SheetTarget and returns an empty string, advancing SheetRow by one per element. Rows arrive as
 * tab-terminated text that splitFields cuts into cells, and text() prepares model strings so their
 * own tabs do not split a cell. begin must run before the other elements, because the tab padding
 * reads ColumnCount and textOrEmpty reads EmptyCellText, which begin sets.
 */
#include "sitedoc/reports/report_elements.h"

#include "sitedoc/reports/html_escape.h"

#include "common/core/tsv_text.h"

#include <algorithm>

namespace sardon::sitedoc::reports {

namespace {

constexpr const char *kCrLf = "\r\n";
// Excel's ColumnWidth (characters) and RowHeight (points) of an image line.
constexpr double kImageColumnWidth = 100;
constexpr double kImageRowHeight = 400;

// A negative count gives an empty string, so a ColumnCount of 0 or 1 produces no padding instead
// of a huge length.
std::string tabs(int count)
{
    return std::string(static_cast<std::size_t>(std::max(count, 0)), '\t');
}

// Rows travel as tab-separated text in every mode, so a tab inside a model
// text stands as this character until its cell is written. A spreadsheet
// cannot hold the character itself.
constexpr char kTabInCell = '\x1F';

// Undoes the tab replacement that text() makes in Sheet mode, just before the cell is written.
std::string sheetCell(std::string text)
{
    std::replace(text.begin(), text.end(), kTabInCell, '\t');
    return text;
}

} // namespace

std::string imageLineDateTime(const QDateTime &when)
{
    // The suite's one date-time form, whatever the machine's locale says.
    return when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString();
}

// "a\tb\t" gives {"a","b"}; an unterminated tail as in "a\tb" gives the same; "a\t\tb\t" gives
// {"a","","b"}; an empty text gives no fields.
std::vector<std::string> splitFields(const std::string &text)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t tab = text.find('\t', from);
        if (tab == std::string::npos) {
            fields.push_back(text.substr(from));
            break;
        }
        fields.push_back(text.substr(from, tab - from));
        from = tab + 1;
    }
    return fields;
}

// rowText({"1","x"}) is "1\tx\t", which splitFields reads back as exactly two fields.
std::string rowText(std::initializer_list<std::string> cells)
{
    std::string text;
    for (const std::string &cell : cells) {
        text += cell;
        text += '\t';
    }
    return text;
}

// With a null clock the current time is used; a caller can pass its own clock to fix the time
// printed in image lines.
ReportElements::ReportElements(ReportState &state, SheetTarget *sheet, ReportClock clock)
    : m_state(state), m_sheet(sheet), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

void ReportElements::begin(const std::string &header)
{
    m_state.EmptyCellText = mode() == OutputKind::Html ? "&nbsp" : " ";
    m_state.ColumnCount = tabCount(header);
}

std::string ReportElements::caption(const std::string &title)
{
    switch (mode()) {
    case OutputKind::Html: return "<CAPTION><H3 align=CENTER>" + title + "</H3></CAPTION>";
    // In text mode the title sits in the last column: with 4 columns, three tabs, the title, a
    // tab, then CR LF.
    case OutputKind::Text: return tabs(m_state.ColumnCount - 1) + title + '\t' + kCrLf;
    case OutputKind::Sheet:
        // Without a sheet the row counter still advances, so the rows after it keep the same
        // numbers.
        if (m_sheet)
            m_sheet->writeCell(nextSheetRow(), 2, sheetCell(title), -1);
        else
            nextSheetRow();
        return {};
    }
    return {};
}

std::string ReportElements::note(const std::string &text)
{
    switch (mode()) {
    case OutputKind::Html: return "<P>" + text + "</P>";
    case OutputKind::Text: return text + tabs(m_state.ColumnCount) + kCrLf;
    case OutputKind::Sheet: {
        const int row = nextSheetRow();
        if (m_sheet)
            m_sheet->writeCell(row, 1, sheetCell(text), -1);
        return {};
    }
    }
    return {};
}

// In text mode, with 4 columns the line is name, two empty fields, then the time, so the time
// lands in the last column. In Sheet mode the picture goes to column 1 (widened, row heightened)
// and the time to column 2.
std::string ReportElements::imageLine(const std::string &imageName, const QString &imagePath)
{
    const std::string when = imageLineDateTime(m_clock());
    switch (mode()) {
    case OutputKind::Html:
        return std::string("<Table Width=\"100%\" CellPadding=4 CellSpacing=0 Border=0>") + kCrLf
            + "<TR><TD><IMG SRC=" + imageName + "></TD><TD>" + when + "</TD></TR>" + "</Table>";
    case OutputKind::Text:
        return imageName + '\t' + tabs(m_state.ColumnCount - 2) + when + '\t' + kCrLf;
    case OutputKind::Sheet: {
        const int row = nextSheetRow();
        if (m_sheet) {
            m_sheet->insertPicture(row, 1, imagePath);
            m_sheet->setColumnWidth(1, kImageColumnWidth);
            m_sheet->setRowHeight(row, kImageRowHeight);
            m_sheet->writeCell(row, 2, when, -1);
        }
        return {};
    }
    }
    return {};
}

// Cells start at column 1 and all take CurrentRowColor; the row counter advances even when there
// is no sheet.
void ReportElements::writeSheetRow(const std::string &text)
{
    const int row = nextSheetRow();
    if (!m_sheet)
        return;
    int column = 1;
    for (const std::string &field : splitFields(text))
        m_sheet->writeCell(row, column++, sheetCell(field), m_state.CurrentRowColor);
}

std::string ReportElements::headerRow(const std::string &text)
{
    switch (mode()) {
    case OutputKind::Html: {
        // The HTML header row also opens the table that the data rows fill and tableEnd closes, so
        // the order is headerRow, dataRow calls, tableEnd.
        std::string html = std::string("<Table Width=\"100%\" CellPadding=4 CellSpacing=0 Border=1 bgcolor=\"#FFFFFF\">")
            + kCrLf + "<TR bordercolor=\"#000000\" bgcolor=\"#ECE9D8\">";
        for (const std::string &field : splitFields(text))
            html += "<TH>" + field + "</TH>";
        return html + "</TR>";
    }
    case OutputKind::Text: return text + kCrLf;
    case OutputKind::Sheet: writeSheetRow(text); return {};
    }
    return {};
}

std::string ReportElements::dataRow(const std::string &text)
{
    switch (mode()) {
    case OutputKind::Html: {
        std::string html = "<TR ONMOUSEOVER=\"this.style.backgroundColor = '#00ffff';\"  "
                           "ONMOUSEOUT=\"this.style.backgroundColor = '';\">";
        // When CurrentRowColorText() is empty the cells get no bgColor attribute.
        const std::string colour = m_state.CurrentRowColorText();
        const std::string open = colour.empty() ? std::string("<TD>") : "<TD bgColor=" + colour + ">";
        for (const std::string &field : splitFields(text))
            html += open + field + "</TD>";
        return html + "</TR>" + kCrLf;
    }
    case OutputKind::Text: return text + kCrLf;
    case OutputKind::Sheet: writeSheetRow(text); return {};
    }
    return {};
}

std::string ReportElements::tableEnd() const
{
    return mode() == OutputKind::Html ? "</Table>" : std::string();
}

// Declares windows-1251, the encoding the finished report file is written in.
std::string ReportElements::page(const std::string &title, const std::string &body)
{
    return std::string("<HTML><HEAD>") + kCrLf + "<TITLE>" + title + "</TITLE>" + kCrLf
        + "<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">" + kCrLf
        + "</HEAD><BODY><FONT face=Arial>" + kCrLf + body + kCrLf + "</FONT>" + "</BODY></HTML>" + kCrLf;
}

std::string ReportElements::text(const std::string &modelText) const
{
    switch (mode()) {
    case OutputKind::Html: {
        std::string html;
        // The tab is written as an entity after escaping, so splitFields in dataRow keeps it
        // inside its cell.
        for (const char c : escapeHtml(modelText)) {
            if (c == '\t')
                html += "&#9;"; // a tab of the text, not the end of its cell
            else
                html += c;
        }
        return html;
    }
    case OutputKind::Text: return tsvField(modelText);
    case OutputKind::Sheet: {
        std::string cell = modelText;
        // The tab becomes kTabInCell so the row still splits into the right cells; sheetCell turns
        // it back when the cell is written.
        std::replace(cell.begin(), cell.end(), '\t', kTabInCell);
        return cell;
    }
    }
    return modelText;
}

std::string ReportElements::textOrEmpty(const std::string &modelText) const
{
    // The empty-cell text comes from begin, so it matches the mode only after begin has run.
    return modelText.empty() ? m_state.EmptyCellText : text(modelText);
}

} // namespace sardon::sitedoc::reports
