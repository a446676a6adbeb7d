#pragma once
// The export files in the program's folder: "tmp.xml" (Windows-1251, as its
// declaration says), "tmp.html" and "tmp.txt" (UTF-8), each replaced whole,
// so that a failed write never leaves half a file behind.

#include "devtune/core/device_tree.h"

#include <QString>

namespace sardon::devtune::exporting {

enum class TExportFormat { Html = 0, Text = 1, Xml = 2 };

inline const QString kXmlFileName = QStringLiteral("tmp.xml");
inline const QString kHtmlFileName = QStringLiteral("tmp.html");
inline const QString kTextFileName = QStringLiteral("tmp.txt");

// Writes the export of the selected node in `format` into `folder` and returns
// the file's path; empty when there is nothing to export (no node, the root
// for XML). Throws sardon::Error (operation "Экспорт") when the XML text does
// not parse (no file is written) or the file cannot be written.
QString WriteExport(const TDevNode *selected, TExportFormat format, const QString &folder);

// The bytes of the XML export of the selected node (Windows-1251, with its
// declaration); empty when there is nothing to export. Throws sardon::Error
// (operation "Экспорт") when the text does not parse.
QByteArray ExportXmlBytes(const TDevNode *selected);

// Replaces the file at `path` with `bytes`; throws sardon::Error (operation
// `operation`) when it cannot.
void WriteWholeFile(const QString &path, const QByteArray &bytes, const QString &operation);

} // namespace sardon::devtune::exporting
