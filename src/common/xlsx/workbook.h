#pragma once
// A spreadsheet workbook (.xlsx, written with libxlsxwriter) that replaces
// its target only when complete (io::NamedReplacement): a failed or
// interrupted export never leaves a half-written file under the target's
// name. A cell, a number or a picture the library refuses fails the whole
// save, since a sheet silently missing a value is a wrong result.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace sardon::io {
class NamedReplacement;
}

namespace sardon::xlsx {

// How a program words a workbook it could not write: the operation's name
// of its sardon::Error, and the text for a reason (the system's or the
// library's, English, possibly empty).
struct FailureWording {
    QString operation;
    std::function<QString(const QString &reason)> text;
};

class Workbook
{
public:
    enum class Memory {
        Whole,     // every sheet held until the save: cells may come in any order
        RowByRow,  // only the row being written held: rows in order, for long exports
    };

    // Starts the workbook. Throws sardon::Error when it cannot be made.
    Workbook(const QString &target, FailureWording wording, Memory memory = Memory::Whole);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Throws sardon::Error when the library refuses.
    lxw_worksheet *addSheet(const char *name = nullptr);
    lxw_format *addFormat();
    // For what the library offers beyond cells (charts, column widths):
    // their results go through check().
    lxw_workbook *handle() { return m_book; }

    // Remembers the first failure a library call returned (an lxw_error);
    // save() then fails.
    void check(int error);

    // Rows and columns count from 0. Text is UTF-8; a malformed sequence
    // becomes U+FFFD rather than a broken file.
    void text(lxw_worksheet *sheet, int row, int column, const QString &s, lxw_format *format);
    void text(lxw_worksheet *sheet, int row, int column, std::string_view s, lxw_format *format);
    void number(lxw_worksheet *sheet, int row, int column, double v, lxw_format *format);
    void picture(lxw_worksheet *sheet, int row, int column, const QString &imagePath);

    // Writes the workbook and puts it under its name; a failure before or
    // here leaves the target as it was. Throws sardon::Error.
    void save();

    const QString &target() const { return m_target; }

private:
    [[noreturn]] void fail(const QString &reason);
    void checkAt(int error, int row, int column);

    QString m_target;
    FailureWording m_wording;
    std::unique_ptr<io::NamedReplacement> m_file;
    QByteArray m_scratchFolder;
    lxw_workbook *m_book = nullptr;
    int m_error = 0;
};

} // namespace sardon::xlsx
