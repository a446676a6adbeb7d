#pragma once
// A device of the installation as the configurator knows it: its address,
// firmware version and type, and the value types of its format descriptions.

#include "devtune/core/param_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sardon::devtune {

// One "Формат" of a device's key format description: the key numbers it
// applies to and, per parameter, its name, type and default, as written.
struct TKeyFormatParam
{
    std::string Name, Type, Default;
};
struct TKeyFormat
{
    std::string Numbers;
    std::vector<TKeyFormatParam> Params;
};

class TDevice
{
public:
    TDevice(std::uint8_t address, std::uint8_t version, std::string typeName)
        : Address(address), Version(version), TypeName(std::move(typeName))
    {
    }
    TDevice(const TDevice &) = delete;
    TDevice &operator=(const TDevice &) = delete;

    std::uint8_t Address = 0; // 1..127
    std::uint8_t Version = 0; // major * 100 + minor
    std::uint8_t Flags = 0;
    std::string TypeName;
    bool KeysLoaded = false;
    bool ParamsLoaded = false;

    // Key bookkeeping, filled by the key list of the device.
    bool KeyFormatLoaded = false;
    int KeyCapacity = 0;
    int KeysRead = 0;
    std::string KeyFormats; // "<Форматы>...</Форматы>"
    TParamTypes KeyTypes;
    std::vector<TKeyFormat> KeyFormatList; // the "Формат" elements, in order

    // Value types of the configuration description, in its order.
    TParamTypes ParamTypes;
};

// "M.mm" as sent by the workstation -> major * 100 + minor; 0 for anything
// malformed or above what a byte holds.
std::uint8_t ReadVersion(std::string_view text);
// 105 -> "1.05"; 0 -> "".
std::string VersionText(std::uint8_t version);
// "Адрес : 5 Тип: R7700" — the text of a device node.
std::string DeviceNodeText(const TDevice &device);

} // namespace sardon::devtune
