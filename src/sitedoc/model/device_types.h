#pragma once
// The device models of the maker's line that sitedoc knows by type name: the
// tree icon of a device and the number of reader slots of its plan node. The
// one table of type names; nothing else spells them.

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
    {"R7701", 0},
    {"R7702", 0},
    {"R7704", 0},
    {"R7706", 0},
    {"R7708", 0},
    {"R7710", 1},           // reader controller
    {"R7711", 2},           // access controller with two readers
    {"R7712", 1},
    {"R7716", 1},
    {"R7720", 1},
    {"R7730", 0},
    {"R7740", 0},
    {"Пользовательский", 0}, // position 13: user-defined devices
    {"R7750", 0},
    {"R7790", 0},
}};

inline constexpr std::string_view kConsoleTypeName = "R7700";
inline constexpr int kConsoleReaderSlots = 1;

// Picture index of a device's tree node: 14 - p for positions 1..12, 21 for 13,
// 1 for 14, 0 for 15, and 22 for a name not in the table (exact comparison).
int DeviceTypeImage(std::string_view typeName);

// Reader slots of a plan device of this type (the console has one).
int DeviceTypeReaderSlots(std::string_view typeName);

} // namespace sardon::sitedoc
