#pragma once
// Applying a live "Программирование" event of the workstation to the
// configuration tree: its change text names a parameter by the texts of the
// tree nodes leading to it, and carries the value the device now holds.

#include "devtune/core/device_tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace sardon::devtune {

struct TProgrammingChange
{
    // The device node and every node walked below it, in order; a view
    // showing one of them shows something the change may have touched.
    std::vector<const TDevNode *> Walked;
    TParam *Param = nullptr; // the parameter that took the value, if any
    std::string Error;       // the parameter refused the value (its message)
};

// change is "Группа.Шлейф 1.Тип=Пожарный": node texts separated by "." up to
// the one before "=", then the value. Dots after the "=" belong to the value.
// Key texts ("Удаление всех ключей из прибора", "Добавлен ключ", "Ключ...")
// are not configuration paths and change nothing here; neither does a path
// that leads nowhere or ends at something that is not a parameter.
TProgrammingChange ApplyProgrammingChange(TDevTree &tree, int deviceAddress, std::string_view change);

// The walk of a change path below one device node (a configuration device
// or a key tree's device), without the key-text check.
TProgrammingChange ApplyPathChange(TDevNode &deviceNode, std::string_view change);

// True for the change texts that concern a device's keys rather than its
// configuration.
bool IsKeyChange(std::string_view change);

} // namespace sardon::devtune
