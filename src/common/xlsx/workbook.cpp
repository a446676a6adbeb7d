/*
 * Wraps libxlsxwriter so that a workbook is written to a replacement file beside the target and
 * put under the target's name only on a clean save. The constructor opens the replacement and the
 * library workbook. Each cell writer hands the library's result to checkAt, which keeps only the
 * first failure. save closes the book, then discards the replacement and throws if a failure was
 * kept, and commits it otherwise. Every failure becomes a sardon::Error worded through
 * FailureWording.
 */
#include "common/xlsx/workbook.h"

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "common/xlsx/logging.h"

#include <QByteArrayView>
#include <QFile>

#include <cstring>
#include <string>

#include <xlsxwriter.h>

namespace sardon::xlsx {

namespace {

QString systemReason(int error)
{
    // An error number of 0 gives no system reason, so the wording then receives an empty reason.
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

// The library wants a terminated string, and writes whatever bytes it is
// given: a malformed sequence is mended here rather than left to break the
// file.
std::string terminatedUtf8(std::string_view s)
{
    // Valid input is copied only to gain the terminating null. Otherwise QString's decoding turns
    // each malformed sequence into U+FFFD, and the result is re-encoded as UTF-8.
    if (QByteArrayView(s.data(), qsizetype(s.size())).isValidUtf8())
        return std::string(s);
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toStdString();
}

} // namespace

Workbook::Workbook(const QString &target, FailureWording wording, Memory memory)
    : m_target(target)
    , m_wording(std::move(wording))
    , m_file(std::make_unique<io::NamedReplacement>(target))
{
    // fail throws, so the rest of the constructor runs only with an open replacement.
    if (!m_file->open())
        fail(systemReason(m_file->error()));
    // Beside the target, not in /tmp: /tmp may live in memory.
    m_scratchFolder = m_file->scratchFolder();
    lxw_workbook_options options{};
    options.constant_memory = memory == Memory::RowByRow ? LXW_TRUE : LXW_FALSE;
    // The library gets a pointer into m_scratchFolder's bytes; holding them in a member keeps them
    // alive as long as the Workbook.
    options.tmpdir = m_scratchFolder.data();
    // The library writes to the replacement's name, never to the target itself.
    m_book = workbook_new_opt(m_file->writeName().constData(), &options);
    if (!m_book)
        fail(QString());
}

Workbook::~Workbook()
{
    // Never saved: what the replacement holds goes with it.
    if (m_book)
        lxw_workbook_free(m_book);
}

void Workbook::fail(const QString &reason)
{
    throw Error(m_wording.operation, m_wording.text ? m_wording.text(reason) : reason);
}

lxw_worksheet *Workbook::addSheet(const char *name)
{
    lxw_worksheet *sheet = workbook_add_worksheet(m_book, name);
    if (!sheet)
        fail(QString());
    return sheet;
}

lxw_format *Workbook::addFormat()
{
    return workbook_add_format(m_book);
}

void Workbook::check(int error)
{
    checkAt(error, -1, -1);
}

void Workbook::checkAt(int error, int row, int column)
{
    // Only the first error is kept and logged; later ones are ignored. A row of -1 marks a check
    // with no cell position.
    if (error == LXW_NO_ERROR || m_error != LXW_NO_ERROR)
        return;
    m_error = error;
    if (row < 0)
        qCWarning(lcXlsx) << "workbook" << m_target << "fails:" << lxw_strerror(lxw_error(error));
    else
        qCWarning(lcXlsx) << "workbook" << m_target << "fails: row" << row << "column" << column << "not written:"
                          << lxw_strerror(lxw_error(error));
}

void Workbook::text(lxw_worksheet *sheet, int row, int column, const QString &s, lxw_format *format)
{
    checkAt(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), s.toUtf8().constData(), format), row,
            column);
}

void Workbook::text(lxw_worksheet *sheet, int row, int column, std::string_view s, lxw_format *format)
{
    checkAt(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), terminatedUtf8(s).c_str(), format), row,
            column);
}

void Workbook::number(lxw_worksheet *sheet, int row, int column, double v, lxw_format *format)
{
    checkAt(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), v, format), row, column);
}

void Workbook::picture(lxw_worksheet *sheet, int row, int column, const QString &imagePath)
{
    checkAt(worksheet_insert_image(sheet, lxw_row_t(row), lxw_col_t(column), QFile::encodeName(imagePath).constData()),
            row, column);
}

void Workbook::save()
{
    // m_book is cleared before closing, so the destructor never frees a book that workbook_close
    // has already released, even when fail throws below.
    lxw_workbook *book = m_book;
    m_book = nullptr;
    const lxw_error closed = workbook_close(book);
    if (m_error != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        // An error recorded by an earlier call wins over the close result in the message, so the
        // reported reason is the first one that happened.
        const lxw_error first = lxw_error(m_error != LXW_NO_ERROR ? m_error : closed);
        qCWarning(lcXlsx) << "workbook" << m_target << "not written:" << lxw_strerror(first);
        // Discarding before throwing leaves the target as it was.
        m_file->discard();
        fail(QString::fromUtf8(lxw_strerror(first)));
    }
    if (!m_file->commit())
        fail(systemReason(m_file->error()));
}

} // namespace sardon::xlsx
