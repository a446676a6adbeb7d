#pragma once
// The device models of the maker's line that sitedoc knows by type name (as the
// workstation reports them, the names devtune and the demo installation use):
// the tree icon of a device and the number of reader slots of its plan node.

#include <array>
#include <string_view>

namespace sardon::sitedoc {

struct DeviceTypeInfo
{
    std::string_view name;
    int readerSlots;        // reader nodes of a plan device of this type; 0: none
};

// In icon order: position p (1-based) gives the picture index of DeviceTypeImage.
inline constexpr std::array<DeviceTypeInfo, 15> kDeviceTypes{{
    {"СК-20", 0},           // alarm loop controllers
    {"СК-10", 0},
    {"СК-4", 0},
    {"КДА-2", 2},           // access controller with two readers
    {"КДА-1", 1},
    {"ТКЛ-1", 1},
    {"УСК-2", 1},
    {"ПКУ-16", 1},          // keypad console with a reader
    {"БРИ-8", 0},           // relay blocks
    {"БРИ-4", 0},
    {"ИСП-1", 0},           // power and interfaces
    {"ПИ-485", 0},
    {"Пользовательский", 0}, // position 13: user-defined devices
    {"УОП-3", 0},
    {"СЗУ-1", 0},
}};

inline constexpr std::string_view kConsoleTypeName = "R7700";
inline constexpr int kConsoleReaderSlots = 1;

// Picture index of a device's tree node: 14 - p for positions 1..12, 21 for 13,
// 1 for 14, 0 for 15, and 22 for a name not in the table (exact comparison).
int DeviceTypeImage(std::string_view typeName);

// Reader slots of a plan device of this type (the console has one).
int DeviceTypeReaderSlots(std::string_view typeName);

} // namespace sardon::sitedoc
