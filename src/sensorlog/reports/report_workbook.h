#pragma once
// A workbook that replaces its target only when complete (see
// io::NamedReplacement), so that a failed export never leaves a half-written
// file under the target's name. Its sheets keep only the row being written in
// memory.

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "sensorlog/reports/report_logging.h"

#include <QByteArray>
#include <QString>

#include <xlsxwriter.h>

#include <string>
#include <string_view>

namespace sardon::sensorlog::reports {

inline const QString kWorkbookOperation = QStringLiteral("ExportExcel");

inline QString workbookFailureText() { return QStringLiteral("Ошибка вывода данных в MS EXCEL."); }

class TReportWorkbook
{
public:
    explicit TReportWorkbook(const QString &target) : m_file(target)
    {
        if (!m_file.open())
            throw Error(kWorkbookOperation, workbookFailureText());
        m_tmpdir = m_file.scratchFolder(); // not /tmp beside a file on disk: /tmp may live in memory
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(m_file.writeName().constData(), &options);
        if (!m_book)
            throw Error(kWorkbookOperation, workbookFailureText());
    }

    ~TReportWorkbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }

    TReportWorkbook(const TReportWorkbook &) = delete;
    TReportWorkbook &operator=(const TReportWorkbook &) = delete;

    lxw_worksheet *addSheet(const char *name = nullptr)
    {
        lxw_worksheet *sheet = workbook_add_worksheet(m_book, name);
        if (!sheet)
            throw Error(kWorkbookOperation, workbookFailureText());
        return sheet;
    }
    lxw_format *addFormat() { return workbook_add_format(m_book); }
    lxw_workbook *handle() { return m_book; }

    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && m_error == LXW_NO_ERROR)
            m_error = e;
    }

    void text(lxw_worksheet *sheet, int row, int column, const QString &s, lxw_format *format)
    {
        check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), s.toUtf8().constData(), format));
    }
    void text(lxw_worksheet *sheet, int row, int column, std::string_view s, lxw_format *format)
    {
        const std::string copy(s);
        check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), copy.c_str(), format));
    }
    void number(lxw_worksheet *sheet, int row, int column, double v, lxw_format *format)
    {
        check(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), v, format));
    }

    void commit()
    {
        lxw_workbook *book = m_book;
        m_book = nullptr;
        const lxw_error closed = workbook_close(book);
        if (m_error != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
            qCWarning(lcReports) << "workbook not written:" << lxw_strerror(m_error != LXW_NO_ERROR ? m_error : closed);
            m_file.discard();
            throw Error(kWorkbookOperation, workbookFailureText());
        }
        if (!m_file.commit())
            throw Error(kWorkbookOperation, workbookFailureText());
    }

private:
    io::NamedReplacement m_file;
    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
    lxw_error m_error = LXW_NO_ERROR;
};

} // namespace sardon::sensorlog::reports
