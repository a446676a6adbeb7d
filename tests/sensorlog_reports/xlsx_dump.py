"""Prints a workbook's cells, column widths and a few cell styles as JSON,
read with openpyxl so that the tests check the files with a reader we did
not write."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    cells = {}
    styles = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells[cell.coordinate] = cell.value
            if cell.font is not None and (cell.font.b or cell.fill.fgColor.rgb not in (None, "00000000")):
                styles[cell.coordinate] = {
                    "bold": bool(cell.font.b),
                    "size": float(cell.font.sz or 0),
                    "fill": str(cell.fill.fgColor.rgb) if cell.fill.fill_type == "solid" else "",
                    "center": cell.alignment.horizontal == "center",
                }
    widths = {k: v.width for k, v in sheet.column_dimensions.items() if v.width}
    sheets.append({"title": sheet.title, "cells": cells, "styles": styles, "widths": widths,
                   "maxColumn": sheet.max_column, "maxRow": sheet.max_row})
json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False, default=str)
