#pragma once
// sensorlog's spreadsheet exports: the suite's workbook (xlsx::Workbook),
// holding only the row being written, with this program's wording of a
// failure.

#include "common/xlsx/workbook.h"

#include <QString>

#include <xlsxwriter.h>

namespace sardon::sensorlog::reports {

inline const QString kWorkbookOperation = QStringLiteral("ExportExcel");

inline QString workbookFailureText() { return QStringLiteral("Ошибка вывода данных в MS EXCEL."); }

using Workbook = xlsx::Workbook;

inline xlsx::FailureWording workbookWording()
{
    return {kWorkbookOperation, [](const QString &) { return workbookFailureText(); }};
}

} // namespace sardon::sensorlog::reports
