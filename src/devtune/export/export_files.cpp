/*
 * Turns the export of a selected node into bytes and writes them as one whole file in the given
 * folder. WriteExport picks the bytes and the file name by format. XML bytes come from
 * ExportXmlBytes, which formats the configuration and encodes it as Windows-1251; HTML comes from
 * the configuration tables and the node's path; text comes from ConfigText. Every file goes
 * through WriteWholeFile, which turns a failed replace into a sardon::Error.
 */
#include "devtune/export/export_files.h"

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "common/core/text_codec.h"
#include "devtune/export/config_html.h"
#include "devtune/export/config_tables.h"
#include "devtune/export/config_xml.h"

#include <QDir>

#include <cstring>

namespace sardon::devtune::exporting {

namespace {

const QString kOperation = QStringLiteral("Экспорт");

} // namespace

QByteArray ExportXmlBytes(const TDevNode *selected)
{
    const std::optional<std::string> xml = ConfigurationXML(selected);
    // No XML for this node (null, the root, or outside any device): empty bytes tell the caller
    // there is nothing to write.
    if (!xml)
        return {};
    const auto lines = FormatConfiguration(*xml);
    if (!lines)
        throw sardon::Error(kOperation, QStringLiteral("Конфигурация содержит значения, которые нельзя сохранить "
                                                       "в XML; файл не записан."));
    std::string text;
    for (const std::string &line : *lines)
        text += line + "\n";
    return QByteArray::fromStdString(sardon::text::toCp1251(text));
}

void WriteWholeFile(const QString &path, const QByteArray &bytes, const QString &operation)
{
    // A nonzero result is taken as an errno value and worded with strerror in the message.
    if (const int error = sardon::io::replaceFileContents(path, bytes))
        throw sardon::Error(operation, QStringLiteral("Не удалось записать файл %1: %2")
                                           .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
}

QString WriteExport(const TDevNode *selected, TExportFormat format, const QString &folder)
{
    // The root still has HTML and text sections; only its XML is empty.
    if (!selected || (format == TExportFormat::Xml && !selected->Parent()))
        return {};
    QByteArray bytes;
    QString name;
    switch (format) {
    case TExportFormat::Xml:
        bytes = ExportXmlBytes(selected);
        // Empty bytes mean no configuration for this node: no file is written and no path
        // returned.
        if (bytes.isEmpty())
            return {};
        name = kXmlFileName;
        break;
    case TExportFormat::Html:
        bytes = QByteArray::fromStdString(ConfigHtml(ConfigSections(*selected), NodePath(*selected)));
        name = kHtmlFileName;
        break;
    case TExportFormat::Text:
        bytes = QByteArray::fromStdString(ConfigText(*selected));
        name = kTextFileName;
        break;
    }
    const QString path = QDir(folder).filePath(name);
    WriteWholeFile(path, bytes, kOperation);
    return path;
}

} // namespace sardon::devtune::exporting
