/*
 * Builds the parameter-description request for one device address, and reads two kinds of answers:
 * the immediate result of a request, to find a refusal, and lists of "Прибор" elements, which it
 * turns into TDevice objects.
 */
#include "devtune/core/devtune_commands.h"

#include "common/xml/USimpleXMLParser.h"

#include <charconv>

namespace sardon::devtune::commands {

std::string DeviceParamsQuery(int address)
{
    return std::string("<Команда><Название>") + kDescriptionName + "</Название><Данные><Прибор адрес=\""
        + std::to_string(address) + "\"/></Данные></Команда>";
}

std::optional<std::string> Refusal(const std::string &result)
{
    TSimpleXMLParser parser;
    // A result that does not parse counts as no refusal.
    if (!parser.Parse(result))
        return std::nullopt;
    std::string description = parser.Attribute("описание");
    // An absent or empty description, or the acceptance text, means the command was taken.
    if (description.empty() || description == "Команда выполнена")
        return std::nullopt;
    return description;
}

std::vector<std::unique_ptr<TDevice>> ParseDeviceList(TSimpleXMLNavigator &xml, const std::string &basePath)
{
    std::vector<std::unique_ptr<TDevice>> devices;
    const int count = xml.Count(basePath + "/Прибор");
    for (int i = 0; i < count; ++i) {
        if (!xml.Select(basePath + "/Прибор[" + std::to_string(i) + "]"))
            continue;
        const std::string addressText = xml.Attribute("адрес");
        int address = 0;
        // The whole attribute must be a number: "12a" leaves end short of the text's end and is
        // skipped, as is an empty attribute.
        const auto [end, ec] = std::from_chars(addressText.data(), addressText.data() + addressText.size(), address);
        if (ec != std::errc() || end != addressText.data() + addressText.size() || address < 1 || address > 255)
            continue;
        // The narrowing cast cannot lose anything, since the check above limits address to 1..255.
        devices.push_back(std::make_unique<TDevice>(static_cast<std::uint8_t>(address),
                                                    ReadVersion(xml.Attribute("версия")), xml.Attribute("тип")));
    }
    return devices;
}

} // namespace sardon::devtune::commands
