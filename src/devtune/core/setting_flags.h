#pragma once
// Bits of the stored "Flags" setting; the core reads those that change how
// configuration is shown and read, the window the rest.

#include <cstdint>

namespace sardon::devtune {

enum SettingsFlag : std::uint32_t {
    DescribeButtons = 1u << 0,     // captions under the tool buttons
    ConnectAtStart = 1u << 1,
    SearchDevices = 1u << 2,       // "search devices / use the workstation database": stored only
    ReadOnAllLevels = 1u << 3,     // "read" works on every tree level
    ChooseGridOrientation = 1u << 4,
    YesAsPlus = 1u << 5,           // "Да" shown as "+", "Нет" as empty in group grids
    KeepSameDevice = 1u << 6,      // mode switch selects the same device in the other tree
};

} // namespace sardon::devtune
