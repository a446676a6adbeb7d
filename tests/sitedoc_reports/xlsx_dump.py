#!/usr/bin/env python3
"""Prints a workbook's first sheet as JSON: cells, fills, row heights, column widths, images."""
import json
import sys
import zipfile
from xml.etree import ElementTree

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = []
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        fill = None
        if cell.fill is not None and cell.fill.fill_type == "solid":
            fill = str(cell.fill.fgColor.rgb)[-6:]
        cells.append([cell.row, cell.column, cell.value, fill, cell.font.name])
heights = {str(k): v.height for k, v in sheet.row_dimensions.items() if v.height}
widths = {k: v.width for k, v in sheet.column_dimensions.items() if v.width}
# openpyxl keeps pictures only with Pillow; the drawing part names where they sit.
images = []
with zipfile.ZipFile(sys.argv[1]) as archive:
    media = [n for n in archive.namelist() if n.startswith("xl/media/")]
    for name in archive.namelist():
        if name.startswith("xl/drawings/drawing") and name.endswith(".xml"):
            root = ElementTree.fromstring(archive.read(name))
            ns = {"xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"}
            for anchor in root.findall("xdr:oneCellAnchor", ns) + root.findall("xdr:twoCellAnchor", ns):
                start = anchor.find("xdr:from", ns)
                images.append([int(start.find("xdr:row", ns).text) + 1, int(start.find("xdr:col", ns).text) + 1])
json.dump({"sheets": len(book.worksheets), "cells": cells, "heights": heights, "widths": widths, "images": images, "media": len(media)},
          sys.stdout, ensure_ascii=False)
