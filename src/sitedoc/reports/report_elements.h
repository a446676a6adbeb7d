#pragma once
// The element writers of a report: caption, note, image line, header row, data
// row, table end and the page around an HTML body. Each returns the text to
// append; in spreadsheet mode they write cells into the sheet instead and
// return an empty text.

#include "sitedoc/reports/report_state.h"
#include "sitedoc/reports/sheet_target.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace sardon::sitedoc::reports {

using ReportClock = std::function<QDateTime()>;

// The date and time of an image line: dd.MM.yyyy hh:mm:ss.
std::string imageLineDateTime(const QDateTime &when);

// Splits a header or row text into its tab-terminated fields: the text up to the
// next tab is a field, and splitting stops when the rest is empty.
std::vector<std::string> splitFields(const std::string &text);

class ReportElements
{
public:
    // sheet may be null outside spreadsheet mode (and then cell writes are lost).
    ReportElements(ReportState &state, SheetTarget *sheet, ReportClock clock);

    ReportState &state() { return m_state; }
    OutputKind mode() const { return m_state.OutputMode; }

    // Start of every report: the empty-cell text of the mode, the column count of the header.
    void begin(const std::string &header);

    std::string caption(const std::string &title);
    std::string note(const std::string &text);
    // imagePath is the picture file a spreadsheet inserts; HTML and text name it by imageName.
    std::string imageLine(const std::string &imageName, const QString &imagePath);
    std::string headerRow(const std::string &text);
    std::string dataRow(const std::string &text);
    std::string tableEnd() const;
    static std::string page(const std::string &title, const std::string &body);

    // A model text as a cell or caption holds it: escaped in HTML; in text
    // output its tabs and line breaks become spaces, which would otherwise
    // shift the columns and rows; a spreadsheet cell keeps them.
    std::string text(const std::string &modelText) const;
    // The same, or the empty-cell text when the model text is empty.
    std::string textOrEmpty(const std::string &modelText) const;

    void setRowColor(TColor colour) { m_state.CurrentRowColor = colour; }

private:
    int nextSheetRow() { return ++m_state.SheetRow; }
    void writeSheetRow(const std::string &text);

    ReportState &m_state;
    SheetTarget *m_sheet;
    ReportClock m_clock;
};

// A row text from its cells: each followed by a tab.
std::string rowText(std::initializer_list<std::string> cells);

} // namespace sardon::sitedoc::reports
