#pragma once
// A device's keys as a file of an installation backup: what the key tree
// holds below the device, written like the configuration export
// (Windows-1251, the declaration, one element per line where it does not
// fit):
//
//   <Ключи>
//     <Прибор адрес="5" тип="КДА-2" версия="1.00">
//       <Ключ номер="1">
//         <Параметр название="Код_ключа" значение="00A1B2C3"/> ...
//
// Keys and parameters in the tree's order (ascending key numbers), values as
// shown, "?" for one never read.

#include "devtune/core/device_tree.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace sardon::devtune::backup {

inline constexpr char kKeysElement[] = "Ключи";

// "device-005-keys.xml": from the address alone, like the configuration's.
QString KeysFileName(int address);

// The document for the key tree's device node (unformatted, UTF-8); none for
// a node that is not a device.
std::optional<std::string> KeysXml(const TDevNode &keyDeviceNode);

// The file's bytes; throws sardon::Error (operation "Ключи прибора") when a
// value cannot be carried in XML, so that nothing is written for it.
QByteArray KeysXmlBytes(const TDevNode &keyDeviceNode);

} // namespace sardon::devtune::backup
