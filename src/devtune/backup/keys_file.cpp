/*
 * Writes one device's keys, taken from the key tree, as the bytes of a backup file. KeysXml builds
 * the unformatted document from the device node, and KeysXmlBytes passes it through the
 * configuration export's formatter and encodes the lines as Windows-1251. KeysFileName gives the
 * name the file is stored under.
 */
#include "devtune/backup/keys_file.h"

#include "common/core/error.h"
#include "common/core/text_codec.h"
#include "devtune/core/device.h"
#include "devtune/core/device_keys.h"
#include "devtune/export/config_xml.h"

namespace sardon::devtune::backup {

// The address is zero-padded to three digits, so 5 gives "device-005-keys.xml".
QString KeysFileName(int address) { return QStringLiteral("device-%1-keys.xml").arg(address, 3, 10, QLatin1Char('0')); }

std::optional<std::string> KeysXml(const TDevNode &keyDeviceNode)
{
    const TDevice *device = keyDeviceNode.Device();
    if (!device)
        return std::nullopt;
    std::string out = std::string("<") + kKeysElement + "><Прибор адрес=\"" + std::to_string(device->Address) + "\" тип=\""
        + device->TypeName + "\"";
    // A version of 0 leaves the attribute out.
    if (device->Version != 0)
        out += " версия=\"" + VersionText(device->Version) + "\"";
    out += ">";
    for (int i = 0; i < keyDeviceNode.Count(); ++i) {
        const TDevNode *key = keyDeviceNode.Item(i);
        out += "<Ключ номер=\"" + std::to_string(KeyNumberOf(*key)) + "\">";
        for (int j = 0; j < key->Count(); ++j)
            if (const TParam *param = key->Item(j)->Param())
                out += "<Параметр название=\"" + param->Name() + "\" значение=\"" + exporting::ExportValue(*param) + "\"/>";
        out += "</Ключ>";
    }
    return out + "</Прибор></" + kKeysElement + ">";
}

QByteArray KeysXmlBytes(const TDevNode &keyDeviceNode)
{
    const std::optional<std::string> xml = KeysXml(keyDeviceNode);
    // A node that is not a device and a document the formatter rejects end in the same throw, so
    // no file is written for either.
    const auto lines = xml ? exporting::FormatConfiguration(*xml) : std::nullopt;
    if (!lines)
        throw sardon::Error(QStringLiteral("Ключи прибора"),
                            QStringLiteral("ключи содержат значения, которые нельзя сохранить в XML"));
    std::string text;
    for (const std::string &line : *lines)
        text += line + "\n";
    return QByteArray::fromStdString(sardon::text::toCp1251(text));
}

} // namespace sardon::devtune::backup
