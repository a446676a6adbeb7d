#include "devtune/core/device.h"

#include <cstdio>

namespace sardon::devtune {

namespace {

int digitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

} // namespace

std::uint8_t ReadVersion(std::string_view text)
{
    // The first character is the major number; the minor is either the two
    // characters from the third on ("1.05") or, for a single digit ("2.5"),
    // tenths written as one digit.
    if (text.size() < 3)
        return 0;
    const int major = digitValue(text[0]);
    if (major < 0)
        return 0;
    int minor = 0;
    if (text.size() > 3) {
        const int tens = digitValue(text[2]);
        const int units = digitValue(text[3]);
        if (tens < 0 || units < 0)
            return 0;
        minor = tens * 10 + units;
    } else {
        const int tenths = digitValue(text[2]);
        if (tenths < 0)
            return 0;
        minor = tenths * 10;
    }
    const int version = major * 100 + minor;
    return version > 255 ? 0 : static_cast<std::uint8_t>(version);
}

std::string VersionText(std::uint8_t version)
{
    if (version == 0)
        return {};
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%d.%02d", version / 100, version % 100);
    return buffer;
}

std::string DeviceNodeText(const TDevice &device)
{
    return "Адрес : " + std::to_string(device.Address) + " Тип: " + device.TypeName;
}

} // namespace sardon::devtune
