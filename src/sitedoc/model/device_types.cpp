/*
 * Finds a device type name in kDeviceTypes to give its tree picture index or its reader slot
 * count.
 */
#include "sitedoc/model/device_types.h"

namespace sardon::sitedoc {

int DeviceTypeImage(std::string_view typeName)
{
    for (std::size_t i = 0; i < kDeviceTypes.size(); ++i) {
        if (kDeviceTypes[i].name != typeName)
            continue;
        const int p = static_cast<int>(i) + 1;
        // For example, position 1 gives picture 13 and position 12 gives 2.
        if (p <= 12)
            return 14 - p;
        if (p == 13)
            return 21;
        return p == 14 ? 1 : 0;
    }
    return 22;
}

int DeviceTypeReaderSlots(std::string_view typeName)
{
    // The console is checked apart, as the table does not hold it.
    if (typeName == kConsoleTypeName)
        return kConsoleReaderSlots;
    for (const DeviceTypeInfo &type : kDeviceTypes)
        if (type.name == typeName)
            return type.readerSlots;
    return 0;
}

} // namespace sardon::sitedoc
