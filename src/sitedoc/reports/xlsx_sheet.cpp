#include "sitedoc/reports/xlsx_sheet.h"

#include "sitedoc/reports/logging.h"

#include "common/core/error.h"
#include "common/core/file_io.h"

#include <QFile>
#include <QString>

#include <cstring>

#include <xlsxwriter.h>

namespace sardon::sitedoc::reports {

namespace {

constexpr const char *kFont = "Arial";

sardon::Error saveError(const QString &path, const QString &reason)
{
    return sardon::Error(QStringLiteral("SaveWorkbook"),
                         QStringLiteral("Невозможно создать файл \"%1\". %2").arg(path, reason).trimmed());
}

// The sheet takes UTF-8; a malformed sequence becomes U+FFFD rather than a
// refused cell or a broken file.
std::string validUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

lxw_row_t rowIndex(int row) { return static_cast<lxw_row_t>(row > 0 ? row - 1 : 0); }
lxw_col_t columnIndex(int column) { return static_cast<lxw_col_t>(column > 0 ? column - 1 : 0); }

} // namespace

XlsxSheet::XlsxSheet(const QString &path) : m_path(path), m_file(std::make_unique<io::NamedReplacement>(path))
{
    if (!m_file->open())
        throw saveError(path, QString::fromLocal8Bit(std::strerror(m_file->error())));
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    m_workbook = workbook_new_opt(m_file->writeName().constData(), &options);
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (!m_sheet)
        throw saveError(path, QString());
}

XlsxSheet::~XlsxSheet()
{
    // Never saved: what the replacement holds goes with it.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

lxw_format *XlsxSheet::format(TColor fill)
{
    auto it = m_formats.find(fill);
    if (it != m_formats.end())
        return it->second;
    lxw_format *f = workbook_add_format(m_workbook);
    if (f) {
        format_set_font_name(f, kFont);
        if (fill != -1) {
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
    const lxw_error error =
        worksheet_write_string(m_sheet, rowIndex(row), columnIndex(column), validUtf8(text).c_str(), format(fill));
    if (error != LXW_NO_ERROR)
        qCWarning(lcReports) << "cell" << row << column << "not written:" << lxw_strerror(error);
}

void XlsxSheet::insertPicture(int row, int column, const QString &path)
{
    const lxw_error error =
        worksheet_insert_image(m_sheet, rowIndex(row), columnIndex(column), QFile::encodeName(path).constData());
    if (error != LXW_NO_ERROR)
        qCWarning(lcReports) << "picture" << path << "not inserted:" << lxw_strerror(error);
}

void XlsxSheet::setColumnWidth(int column, double width)
{
    worksheet_set_column(m_sheet, columnIndex(column), columnIndex(column), width, nullptr);
}

void XlsxSheet::setRowHeight(int row, double height)
{
    worksheet_set_row(m_sheet, rowIndex(row), height, nullptr);
}

void XlsxSheet::save()
{
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        m_file->discard();
        throw saveError(m_path, QString::fromUtf8(lxw_strerror(error)));
    }
    if (!m_file->commit())
        throw saveError(m_path, QString::fromLocal8Bit(std::strerror(m_file->error())));
}

} // namespace sardon::sitedoc::reports
