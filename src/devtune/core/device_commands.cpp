/*
 * Builds the three device-level command texts and reads their answers into the device tree. Each
 * answer echoes its request under "/Данные/Прибор". requestedAddress takes the address from there,
 * giving 0 when it is absent or malformed. That address selects the device node, which is updated
 * in place and has its text rebuilt by DeviceNodeText.
 */
#include "devtune/core/device_commands.h"

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/decimal_text.h"

namespace sardon::devtune {

namespace commands {

std::string TypeVersionQuery(int address)
{
    return "<Команда><Название>Запрос подключенных приборов</Название><Данные><Прибор адрес=\""
           + std::to_string(address) + "\"/></Данные></Команда>";
}

std::string ResetCommand(int address)
{
    return "<Команда><Название>Сброс прибора</Название><Данные><Прибор адрес=\"" + std::to_string(address)
           + "\"/></Данные></Команда>";
}

std::string ChangeAddressCommand(int oldAddress, int newAddress)
{
    return "<Команда><Название> Изменение сетевого адреса прибора </Название><Данные><Прибор адрес=\""
           + std::to_string(oldAddress) + "\"><Адрес адрес=\"" + std::to_string(newAddress)
           + "\"/></Прибор></Данные></Команда>";
}

} // namespace commands

namespace {
int requestedAddress(const TSimpleXMLNavigator &answer)
{
    const TXMLNode *device = answer.Find("/Данные/Прибор");
    return device ? IntegerOr(answer.AttributeOf(device, "адрес"), 0) : 0;
}
} // namespace

// Address 0 marks an answer that names no single device, such as the answer to a search.
bool IsSingleDeviceAnswer(TSimpleXMLNavigator &answer) { return requestedAddress(answer) != 0; }

TDevNode *ApplyTypeVersionAnswer(TDevTree &tree, TSimpleXMLNavigator &answer)
{
    const int address = requestedAddress(answer);
    const TXMLNode *found = answer.Find("/Результат/Прибор");
    TDevNode *node = address ? tree.FindDevice(address) : nullptr;
    if (!node || !found)
        return nullptr;
    TDevice &device = *node->Device();
    device.TypeName = answer.AttributeOf(found, "тип");
    // ReadVersion turns a malformed or too large version text into 0.
    device.Version = ReadVersion(answer.AttributeOf(found, "версия"));
    node->SetText(DeviceNodeText(device));
    return node;
}

TAddressChange ApplyChangeAddressAnswer(TDevTree &tree, TSimpleXMLNavigator &answer)
{
    TAddressChange change;
    const TXMLNode *result = answer.Find("/Результат");
    // Only the exact "Команда выполнена" description counts as success; any other answer changes
    // nothing.
    if (!result || answer.AttributeOf(result, "описание") != "Команда выполнена")
        return change;
    const TXMLNode *target = answer.Find("/Данные/Прибор/Адрес");
    const int oldAddress = requestedAddress(answer);
    const int newAddress = target ? IntegerOr(answer.AttributeOf(target, "адрес"), 0) : 0;
    TDevNode *node = oldAddress ? tree.FindDevice(oldAddress) : nullptr;
    // A newAddress of 0 also covers a missing target element or a malformed "адрес".
    if (!node || newAddress < 1 || newAddress > 255)
        return change;
    // Two devices of one address could not be told apart by any command.
    if (newAddress != oldAddress && tree.FindDevice(newAddress))
        return change;
    // The node stays where it is; only its address and text change, and both addresses come back
    // in the result.
    node->Device()->Address = static_cast<std::uint8_t>(newAddress);
    node->SetText(DeviceNodeText(*node->Device()));
    return {node, oldAddress, newAddress};
}

} // namespace sardon::devtune
