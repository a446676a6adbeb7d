/*
 * Writes and reads the backup's index, the list of devices with their type, version, file and key
 * details. IndexXml builds the XML text by hand, and ParseIndex reads it back with
 * TSimpleXMLParser. An attribute the writer omits for an empty value reads back as empty. Type,
 * version and read times are stored exactly as received and read back unchanged, while error,
 * note, date and host texts are escaped on writing and unescaped on reading. A malformed index is
 * rejected by throwing sardon::Error.
 */
#include "devtune/backup/backup_index.h"

#include "common/core/error.h"
#include "common/xml/USimpleXMLParser.h"
#include "devtune/backup/keys_file.h"
#include "devtune/export/config_xml.h"

#include <algorithm>
#include <set>

namespace sardon::devtune::backup {

namespace {

// Throws under the index's own title, so a refused index yields one message and no partial result.
[[noreturn]] void refuse(const QString &text) { throw sardon::Error(QStringLiteral("Копия установки"), text); }

std::string attribute(const char *name, const std::string &value)
{
    // An empty value writes no attribute at all; the value is inserted as given, so callers escape
    // the texts that need it.
    return value.empty() ? std::string() : std::string(" ") + name + "=\"" + value + "\"";
}

} // namespace

const TBackupEntry *TBackupIndex::Find(int address) const
{
    // Linear search returning the first match; ParseIndex refuses repeated addresses, so in a
    // parsed index at most one entry matches.
    for (const TBackupEntry &e : Devices)
        if (e.Address == address)
            return &e;
    return nullptr;
}

// Pads the address to three digits; for example, 7 gives device-007.xml.
QString DeviceFileName(int address) { return QStringLiteral("device-%1.xml").arg(address, 3, 10, QLatin1Char('0')); }

std::string IndexXml(const TBackupIndex &index)
{
    // Type and version stay the attribute texts the workstation sent; texts
    // of our own (errors, the host) are escaped.
    std::string out = std::string(exporting::kXmlDeclaration) + "\n";
    out += std::string("<") + kIndexElement + " версия=\"" + kIndexFormatVersion + "\"" + attribute("дата", EscapeXML(index.Date))
        + attribute("станция", EscapeXML(index.Workstation)) + ">\n";
    for (const TBackupEntry &e : index.Devices) {
        out += "  <Прибор адрес=\"" + std::to_string(e.Address) + "\"" + attribute("тип", e.Type) + attribute("версия", e.Version);
        // The file name and read time are written only for a saved configuration.
        if (e.Saved())
            out += attribute("файл", DeviceFileName(e.Address).toStdString()) + attribute("прочитано", e.Read);
        out += attribute("ошибка", EscapeXML(e.Error)) + attribute("примечание", EscapeXML(e.Note));
        // At most one Ключи child is written, chosen in this order: saved keys, then a key error,
        // then a reason the keys are absent. With none of these, the device element closes itself.
        if (e.KeysSaved())
            out += ">\n    <Ключи" + attribute("файл", KeysFileName(e.Address).toStdString()) + attribute("прочитано", e.KeysRead)
                + " ключей=\"" + std::to_string(e.KeyCount) + "\"/>\n  </Прибор>\n";
        else if (!e.KeysError.empty())
            out += ">\n    <Ключи" + attribute("ошибка", EscapeXML(e.KeysError)) + "/>\n  </Прибор>\n";
        else if (!e.NoKeys.empty())
            out += ">\n    <Ключи" + attribute("отсутствуют", EscapeXML(e.NoKeys)) + "/>\n  </Прибор>\n";
        else
            out += "/>\n";
    }
    out += std::string("</") + kIndexElement + ">\n";
    return out;
}

TBackupIndex ParseIndex(const std::string &text)
{
    TSimpleXMLParser xml;
    if (!xml.Parse(text))
        refuse(QStringLiteral("файл %1 повреждён (не разбирается как XML)").arg(kIndexFileName));
    // The root element's name must be the index element; any other well-formed XML is refused.
    if (xml.TagName() != kIndexElement)
        refuse(QStringLiteral("файл %1 не является оглавлением копии").arg(kIndexFileName));
    TBackupIndex index;
    index.Date = UnescapeXML(xml.Attribute("дата"));
    index.Workstation = UnescapeXML(xml.Attribute("станция"));
    std::set<int> seen;
    ForEachChildElement(xml, xml.Current(), [&](const TXMLNode *d) {
        if (d->text != "Прибор")
            return;
        const std::string addressText = xml.AttributeOf(d, "адрес");
        bool ok = false;
        const int address = QString::fromStdString(addressText).toInt(&ok);
        // toInt fails on empty or non-numeric text, so a missing address is refused too; for
        // example, "300" parses but fails the 1..255 range.
        if (!ok || address < 1 || address > 255)
            refuse(QStringLiteral("адрес прибора «%1» в %2 не число 1..255").arg(QString::fromStdString(addressText), kIndexFileName));
        if (!seen.insert(address).second)
            refuse(QStringLiteral("прибор с адресом %1 указан в %2 дважды").arg(address).arg(kIndexFileName));
        TBackupEntry e;
        e.Address = address;
        e.Type = xml.AttributeOf(d, "тип");
        e.Version = xml.AttributeOf(d, "версия");
        e.Read = xml.AttributeOf(d, "прочитано");
        e.Error = UnescapeXML(xml.AttributeOf(d, "ошибка"));
        e.Note = UnescapeXML(xml.AttributeOf(d, "примечание"));
        // A device with neither an error nor a read time has no stored configuration, so it is
        // given an error text saying so.
        if (e.Error.empty() && e.Read.empty())
            e.Error = "в копии нет его конфигурации";
        ForEachChildElement(xml, d, [&](const TXMLNode *k) {
            if (k->text != kKeysElement)
                return;
            e.KeysRead = xml.AttributeOf(k, "прочитано");
            // toInt gives 0 for unparsable text and max clamps negatives, so the count is never
            // below 0.
            e.KeyCount = std::max(0, QString::fromStdString(xml.AttributeOf(k, "ключей")).toInt());
            e.KeysError = UnescapeXML(xml.AttributeOf(k, "ошибка"));
            e.NoKeys = UnescapeXML(xml.AttributeOf(k, "отсутствуют"));
            // A Ключи element with none of its three attributes is treated as a key error; a later
            // Ключи element overwrites an earlier one.
            if (e.KeysError.empty() && e.KeysRead.empty() && e.NoKeys.empty())
                e.KeysError = "в копии нет его ключей";
        });
        index.Devices.push_back(std::move(e));
    });
    return index;
}

} // namespace sardon::devtune::backup
