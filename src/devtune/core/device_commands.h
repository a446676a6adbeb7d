#pragma once
// The three device-level commands (type and version, reset, address change)
// and the reading of their answers.

#include "devtune/core/device_tree.h"

#include <string>

namespace sardon { class TSimpleXMLNavigator; }

namespace sardon::devtune {

namespace commands {
inline constexpr const char *kTypeVersionTitle = "Запрос типа и версии прибора";
inline constexpr const char *kResetName = "Сброс прибора";
inline constexpr const char *kChangeAddressTitle = "Изменение сетевого адреса прибора";

std::string TypeVersionQuery(int address);
std::string ResetCommand(int address);
std::string ChangeAddressCommand(int oldAddress, int newAddress);
} // namespace commands

// The "Ответ" to "Запрос подключенных приборов" for one device (its
// "/Данные/Прибор" "адрес" not 0): the device's type and version from
// "/Результат/Прибор". Returns the device node it changed, nullptr when the
// answer is a search's or names no listed device.
TDevNode *ApplyTypeVersionAnswer(TDevTree &tree, TSimpleXMLNavigator &answer);
// Whether the answer to "Запрос подключенных приборов" is about one device.
bool IsSingleDeviceAnswer(TSimpleXMLNavigator &answer);

// The answer to the address change: when it says "Команда выполнена", the
// device of the old address takes the new one. A new address outside
// 1..255, or held by another listed device, changes nothing.
struct TAddressChange
{
    TDevNode *DeviceNode = nullptr;
    int OldAddress = 0;
    int NewAddress = 0;
};
TAddressChange ApplyChangeAddressAnswer(TDevTree &tree, TSimpleXMLNavigator &answer);

} // namespace sardon::devtune
