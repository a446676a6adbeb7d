#pragma once
// A spreadsheet report: one worksheet of the suite's workbook
// (xlsx::Workbook), with this program's colours, font and wording.

#include "sitedoc/reports/sheet_target.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

namespace sardon::xlsx {
class Workbook;
}

struct lxw_worksheet;
struct lxw_format;

namespace sardon::sitedoc::reports {

class XlsxSheet : public SheetTarget
{
public:
    // Starts a new workbook to be saved as `path`. Throws sardon::Error when
    // the workbook cannot be made; a cell or picture that cannot be written
    // makes save() throw.
    explicit XlsxSheet(const QString &path);
    ~XlsxSheet() override;
    XlsxSheet(const XlsxSheet &) = delete;
    XlsxSheet &operator=(const XlsxSheet &) = delete;

    void writeCell(int row, int column, const std::string &text, TColor fill) override;
    void insertPicture(int row, int column, const QString &path) override;
    void setColumnWidth(int column, double width) override;
    void setRowHeight(int row, double height) override;

    // Writes the workbook and puts it under its name. Throws sardon::Error.
    void save();

    const QString &path() const { return m_path; }

private:
    lxw_format *format(TColor fill);

    QString m_path;
    std::unique_ptr<xlsx::Workbook> m_book;
    lxw_worksheet *m_sheet = nullptr;
    std::map<TColor, lxw_format *> m_formats;
};

} // namespace sardon::sitedoc::reports
