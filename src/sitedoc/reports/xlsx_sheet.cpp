/*
 * Implements SheetTarget over one worksheet of an xlsx::Workbook. Each write turns the report's
 * 1-based row and column into the library's 0-based ones and passes it to the workbook. Cell
 * formats carry the font and an optional solid fill, and are made once per fill colour and reused.
 */
#include "sitedoc/reports/xlsx_sheet.h"

#include "common/xlsx/workbook.h"

#include <QString>

#include <xlsxwriter.h>

namespace sardon::sitedoc::reports {

namespace {

constexpr const char *kFont = "Arial";

xlsx::FailureWording saveWording(const QString &path)
{
    return {QStringLiteral("SaveWorkbook"), [path](const QString &reason) {
                // Trimming drops the trailing space when the reason is empty.
                return QStringLiteral("Невозможно создать файл \"%1\". %2").arg(path, reason).trimmed();
            }};
}

// The report counts rows and columns from 1.
int rowIndex(int row) { return row > 0 ? row - 1 : 0; }
// Zero and negative values clamp to the first row or column, so 0 and 1 address the same cell.
int columnIndex(int column) { return column > 0 ? column - 1 : 0; }

} // namespace

XlsxSheet::XlsxSheet(const QString &path)
    : m_path(path)
    , m_book(std::make_unique<xlsx::Workbook>(path, saveWording(path)))
    , m_sheet(m_book->addSheet())
{
}

XlsxSheet::~XlsxSheet() = default;

lxw_format *XlsxSheet::format(TColor fill)
{
    // Each distinct fill gets one format. A null format from addFormat is cached as well, so it is
    // not requested again.
    auto it = m_formats.find(fill);
    if (it != m_formats.end())
        return it->second;
    lxw_format *f = m_book->addFormat();
    if (f) {
        format_set_font_name(f, kFont);
        if (fill != -1) {
            // The bytes are swapped into the library's 0xRRGGBB order: TColor 0x0000FF becomes
            // 0xFF0000.
            const auto rgb = static_cast<lxw_color_t>(((fill & 0xFF) << 16) | (fill & 0xFF00) | ((fill >> 16) & 0xFF));
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb);
        }
    }
    m_formats.emplace(fill, f);
    return f;
}

void XlsxSheet::writeCell(int row, int column, const std::string &text, TColor fill)
{
    m_book->text(m_sheet, rowIndex(row), columnIndex(column), std::string_view(text), format(fill));
}

void XlsxSheet::insertPicture(int row, int column, const QString &path)
{
    m_book->picture(m_sheet, rowIndex(row), columnIndex(column), path);
}

void XlsxSheet::setColumnWidth(int column, double width)
{
    const auto c = static_cast<lxw_col_t>(columnIndex(column));
    // A null format leaves the column's cell format unchanged.
    m_book->check(worksheet_set_column(m_sheet, c, c, width, nullptr));
}

void XlsxSheet::setRowHeight(int row, double height)
{
    m_book->check(worksheet_set_row(m_sheet, static_cast<lxw_row_t>(rowIndex(row)), height, nullptr));
}

void XlsxSheet::save()
{
    m_book->save();
}

} // namespace sardon::sitedoc::reports
