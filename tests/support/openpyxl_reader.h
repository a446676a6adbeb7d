#pragma once
// A workbook as a reader we did not write sees it: Debian's python3 with
// openpyxl dumps it to JSON (tests/sitedoc_reports/xlsx_dump.py). A failed
// read is a test failure and an empty object.

#include <QJsonObject>
#include <QString>

namespace sardon::testing {

QJsonObject readWorkbookWithOpenpyxl(const QString &path);

} // namespace sardon::testing
