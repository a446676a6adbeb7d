#pragma once
// The worksheet a spreadsheet report writes into. Rows and columns count from 1.
// Every write is allowed to fail quietly: the report goes on with the next
// element and the workbook is saved with what it holds.

#include "sitedoc/model/plan_colors.h"

#include <QString>

#include <string>

namespace sardon::sitedoc::reports {

class SheetTarget
{
public:
    virtual ~SheetTarget() = default;
    // fill -1: the cell keeps its fill.
    virtual void writeCell(int row, int column, const std::string &text, TColor fill) = 0;
    virtual void insertPicture(int row, int column, const QString &path) = 0;
    virtual void setColumnWidth(int column, double width) = 0;
    virtual void setRowHeight(int row, double height) = 0;
};

} // namespace sardon::sitedoc::reports
