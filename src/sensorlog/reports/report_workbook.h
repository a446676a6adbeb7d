#pragma once
// A workbook written beside its target and renamed over it when complete, so
// that a failed export never leaves a half-written file under the target's
// name. Its sheets keep only the row being written in memory.

#include "common/core/error.h"
#include "sensorlog/reports/report_logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace sardon::sensorlog::reports {

inline const QString kWorkbookOperation = QStringLiteral("ExportExcel");

inline QString workbookFailureText() { return QStringLiteral("Ошибка вывода данных в MS EXCEL."); }

class TReportWorkbook
{
public:
    explicit TReportWorkbook(const QString &target)
        : m_target(target),
          m_temporary(target + QStringLiteral(".~%1.tmp").arg(QCoreApplication::applicationPid()))
    {
        m_tmpdir = QFile::encodeName(QFileInfo(target).absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data(); // not /tmp, which may live in memory
        m_book = workbook_new_opt(QFile::encodeName(m_temporary).constData(), &options);
        if (!m_book)
            throw Error(kWorkbookOperation, workbookFailureText());
    }

    ~TReportWorkbook()
    {
        if (m_book) {
            lxw_workbook_free(m_book);
            QFile::remove(m_temporary);
        }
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
            QFile::remove(m_temporary);
            throw Error(kWorkbookOperation, workbookFailureText());
        }
        if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
            QFile::remove(m_temporary);
            throw Error(kWorkbookOperation, workbookFailureText());
        }
    }

private:
    QString m_target;
    QString m_temporary;
    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
    lxw_error m_error = LXW_NO_ERROR;
};

} // namespace sardon::sensorlog::reports
