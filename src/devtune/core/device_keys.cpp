/*
 * Keeps the key tree of each access-control device in step with the device. It reads the key
 * format answer into the device's key types, formats and capacity, and rebuilds the device's key
 * nodes from a read-keys answer. It also inserts single keys, applies live journal changes, and
 * builds the keys page document, its enabled flags and the XML commands. Key nodes sit directly
 * below the device node in ascending number order. Each key carries typed parameters made from the
 * first format whose number list covers it, so keys read before any format is loaded get no
 * parameters.
 */
#include "devtune/core/device_keys.h"

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/config_commands.h"
#include "devtune/core/decimal_text.h"
#include "devtune/core/device_description.h"
#include "devtune/core/key_numbers.h"
#include "devtune/core/node_document.h"
#include "devtune/core/programming_change.h"

#include <algorithm>
#include <exception>

namespace sardon::devtune {

namespace {

constexpr std::string_view kDeleteAllText = "Удаление всех ключей из прибора";
constexpr std::string_view kAddedText = "Добавлен ключ";
constexpr std::string_view kKeyText = "Ключ";

// An absent "Прибор" element gives nullptr; an address IntegerOr cannot read is looked up as 0.
TDevNode *namedDevice(TDevTree &keys, TSimpleXMLNavigator &answer)
{
    const TXMLNode *device = answer.Find("/Данные/Прибор");
    return device ? keys.FindDevice(IntegerOr(answer.AttributeOf(device, "адрес"), 0)) : nullptr;
}

// Exact name match; the first of duplicate names in a format wins.
const TKeyFormatParam *formatParam(const TKeyFormat &format, std::string_view name)
{
    for (const TKeyFormatParam &p : format.Params)
        if (p.Name == name)
            return &p;
    return nullptr;
}

// Adds the parameter `name` of key `number` under keyNode, at `value` (its
// default when none). Parameters no format covers have no type and are not
// made.
void addKeyParam(const TDevice &device, TDevNode &keyNode, int number, const std::string &name,
                 const std::string *value, std::vector<TApplyError> *refused)
{
    // The format is looked up afresh for each parameter. A key with no format, or a name its
    // format does not list, is dropped silently, without an entry in refused.
    const TKeyFormat *format = FindKeyFormat(device, number);
    const TKeyFormatParam *described = format ? formatParam(*format, name) : nullptr;
    if (!described)
        return;
    // A refusal records "Ключ N.name", the offered value (empty when the default was used) and the
    // exception text; with refused null the error is swallowed.
    const auto refuse = [&](const char *what) {
        if (refused)
            refused->push_back({keyNode.Text() + "." + ShownName(name), value ? *value : std::string(), what});
    };
    try {
        TCreatedParam created = CreateParam(name, described->Type, described->Default, device.KeyTypes);
        // A kind that names neither a built-in kind nor one of the device's key types gives no
        // object; the parameter is skipped, not refused.
        if (!created.Object)
            return;
        TParam *param = created.Object.get();
        // param stays valid after the move because the node now owns the object. The node is
        // appended before SetText, so a throwing SetText still leaves the parameter in the tree,
        // its state unknown, while the refusal is recorded.
        keyNode.Append(std::make_unique<TDevNode>(ShownName(name), created.ImageIndex, std::move(created.Object)));
        // With no value the description's default is applied. Range and set parameters had an
        // empty default replaced by the type's start or first text when constructed; other kinds
        // mostly ignore an empty text and stay unknown.
        param->SetText(value ? std::string_view(*value) : std::string_view(param->DefaultText()));
    } catch (const std::exception &e) {
        refuse(e.what());
    }
}

// Where a key of `number` goes among the device's keys (ascending).
int insertionIndex(const TDevNode &deviceNode, int number)
{
    const auto &children = deviceNode.Children();
    // partition_point needs key children ordered by number, which InsertKey and LoadKeysAnswer
    // keep. Non-key children count as not smaller. Keys 2, 5, 9 and number 6 give index 2.
    const auto at = std::partition_point(children.begin(), children.end(), [number](const auto &child) {
        const TKey *key = dynamic_cast<const TKey *>(child->Object());
        return key && key->Number() < number;
    });
    return static_cast<int>(at - children.begin());
}

// Counts only children carrying a TKey, so KeysRead matches the nodes actually present.
int keyCount(const TDevNode &deviceNode)
{
    return static_cast<int>(std::count_if(deviceNode.Children().begin(), deviceNode.Children().end(),
                                          [](const auto &child) { return dynamic_cast<const TKey *>(child->Object()); }));
}

} // namespace

std::string KeyNodeText(int number) { return "Ключ " + std::to_string(number); }

const TDevNode *KeyNodeOf(const TDevNode *node)
{
    // Walks up through parents, so a parameter yields its key and a device node or null yields
    // nullptr.
    for (; node; node = node->Parent())
        if (dynamic_cast<const TKey *>(node->Object()))
            return node;
    return nullptr;
}

int KeyNumberOf(const TDevNode &keyNode)
{
    const auto *key = dynamic_cast<const TKey *>(keyNode.Object());
    // 0 for a node that carries no key.
    return key ? key->Number() : 0;
}

const TKeyFormat *FindKeyFormat(const TDevice &device, long long number)
{
    // When number lists overlap, the earlier format in list order wins.
    for (const TKeyFormat &format : device.KeyFormatList)
        if (KeyNumberListMatches(format.Numbers, number))
            return &format;
    return nullptr;
}

TDevNode *LoadKeyFormatAnswer(TDevTree &keys, TSimpleXMLNavigator &answer)
{
    TDevNode *node = namedDevice(keys, answer);
    const TXMLNode *result = answer.Find("/Результат");
    if (!node || !result)
        return nullptr;
    TDevice &device = *node->Device();
    TParamTypes types;
    ReadParamTypes(answer, result, types);
    std::vector<TKeyFormat> formats;
    long long capacity = 0;
    // Only "Формат" children make formats; the "Тип" children of the same result were read as
    // types just above.
    ForEachChildElement(answer, result, [&](const TXMLNode *element) {
        if (element->text != "Формат")
            return;
        TKeyFormat format{answer.AttributeOf(element, "номера"), {}};
        ForEachChildElement(answer, element, [&](const TXMLNode *param) {
            if (param->text == "Параметр")
                format.Params.push_back({answer.AttributeOf(param, "название"), answer.AttributeOf(param, "тип"),
                                         answer.AttributeOf(param, "значение")});
        });
        // Clamped after each addition, so the total never exceeds kMaxKeyCapacity and the later
        // int cast stays in range; formats covering 10 and 1 numbers give 11.
        capacity = std::min(capacity + KeyNumberListCount(format.Numbers), kMaxKeyCapacity);
        formats.push_back(std::move(format));
    });
    // Parameters made from the old types refer to them: keys go first.
    if (device.KeysLoaded) {
        node->DeleteChildren();
        device.KeysLoaded = false;
        // Cleared keys count as none read and not loaded until the keys are read again.
        device.KeysRead = 0;
    }
    device.KeyTypes = std::move(types);
    device.KeyFormatList = std::move(formats);
    // The result's inner XML is kept verbatim, wrapped in a "Форматы" element.
    device.KeyFormats = "<Форматы>" + answer.InnerXMLOf(result, true) + "</Форматы>";
    device.KeyCapacity = static_cast<int>(capacity);
    device.KeyFormatLoaded = true;
    return node;
}

TDevNode *LoadKeysAnswer(TDevTree &keys, TSimpleXMLNavigator &answer, std::vector<TApplyError> *refused)
{
    TDevNode *node = namedDevice(keys, answer);
    const TXMLNode *result = answer.Find("/Результат");
    // An "Ошибка" answer without a result still goes on: the device's keys are cleared and marked
    // loaded with none.
    if (!node || (!result && !answer.Find("/Ошибка")))
        return nullptr;
    TDevice &device = *node->Device();
    node->DeleteChildren();

    struct Listed
    {
        int number;
        const TXMLNode *element;
    };
    std::vector<Listed> listed;
    if (result)
        ForEachChildElement(answer, result, [&](const TXMLNode *element) {
            if (element->text != "Ключ")
                return;
            // A key whose number is not an integer is skipped and refused as "Ключ" plus its raw
            // text, with an empty value.
            const std::optional<int> number = ParseInteger(answer.AttributeOf(element, "номер"));
            if (number)
                listed.push_back({*number, element});
            else if (refused)
                refused->push_back({"Ключ " + answer.AttributeOf(element, "номер"), {}, "номер ключа не является числом"});
        });
    // Ascending, the first of equal numbers kept: appending stays linear.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) { return a.number < b.number; });
    // For listed numbers 7, 3, 7 this leaves 3 and the first 7.
    listed.erase(std::unique(listed.begin(), listed.end(),
                             [](const Listed &a, const Listed &b) { return a.number == b.number; }),
                 listed.end());
    // Built apart and moved in whole, so that a view over the tree takes
    // the keys in as one batch.
    TDevNode staging(std::string(), -1);
    // device is passed in rather than reached through keyNode, which is not yet below the device
    // node.
    for (const Listed &key : listed) {
        TDevNode *keyNode =
            staging.Append(std::make_unique<TDevNode>(KeyNodeText(key.number), icons::kKey, std::make_unique<TKey>(key.number)));
        ForEachChildElement(answer, key.element, [&](const TXMLNode *param) {
            if (param->text != "Параметр")
                return;
            const std::string value = answer.AttributeOf(param, "значение");
            // Only parameters listed in the answer are created; format parameters the answer omits
            // get no node.
            addKeyParam(device, *keyNode, key.number, answer.AttributeOf(param, "название"), &value, refused);
        });
    }
    node->AdoptChildren(staging);
    // Counts distinct key numbers after duplicates were dropped.
    device.KeysRead = static_cast<int>(listed.size());
    device.KeysLoaded = true;
    node->SetExpanded(true);
    return node;
}

TDevNode *InsertKey(TDevNode &deviceNode, int number)
{
    const int at = insertionIndex(deviceNode, number);
    // An existing key is returned untouched; its parameters are not reset to defaults.
    if (at < deviceNode.Count() && KeyNumberOf(*deviceNode.Item(at)) == number)
        return deviceNode.Item(at);
    // Whole before it goes in: a view takes the key with its parameters.
    auto keyNode = std::make_unique<TDevNode>(KeyNodeText(number), icons::kKey, std::make_unique<TKey>(number));
    // Parameters follow the format's order at their defaults; refused is null, so a parameter that
    // fails is dropped without notice.
    if (const TKeyFormat *format = FindKeyFormat(*deviceNode.Device(), number))
        for (const TKeyFormatParam &param : format->Params)
            addKeyParam(*deviceNode.Device(), *keyNode, number, param.Name, nullptr, nullptr);
    return deviceNode.Insert(at, std::move(keyNode));
}

TKeyChange ApplyKeyChange(TDevTree &keys, int deviceAddress, std::string_view change)
{
    TKeyChange result;
    TDevNode *node = keys.FindDevice(deviceAddress);
    // Unknown devices and devices whose keys were never read give an empty result: nothing walked,
    // Structure false.
    if (!node || !node->Device()->KeysLoaded)
        return result;
    TDevice &device = *node->Device();
    if (change.starts_with(kDeleteAllText)) {
        node->DeleteChildren();
        device.KeysRead = 0;
        result.Structure = true;
        result.Walked.push_back(node);
    } else if (change.starts_with(kAddedText)) {
        const std::optional<int> number = ParseInteger(change.substr(kAddedText.size()));
        // A number ParseInteger rejects changes nothing and returns the empty result.
        if (!number)
            return result;
        InsertKey(*node, *number);
        // Recounted rather than incremented, since InsertKey returns an existing key without
        // adding one.
        device.KeysRead = keyCount(*node);
        result.Structure = true;
        result.Walked.push_back(node);
    } else if (change.starts_with(kKeyText)) {
        // Parameter edits are resolved as a path below the device node; Structure stays false
        // because no key node is added or removed.
        TProgrammingChange applied = ApplyPathChange(*node, change);
        result.Walked = std::move(applied.Walked);
        result.Error = std::move(applied.Error);
    }
    return result;
}

TKeyView KeyNodeDocument(const TDevNode *node)
{
    TKeyView view;
    // No node, or a node without a parent, gives the empty document with every flag false.
    if (!node || !node->Parent()) {
        view.Document = "<Параметры />";
        return view;
    }
    const TDevNode *deviceNode = node->DeviceNode();
    const TDevice *device = deviceNode ? deviceNode->Device() : nullptr;
    if (device) {
        // Capacity is 0 until a format is loaded, so adding stays off before then.
        view.AddEnabled = device->KeysRead < device->KeyCapacity;
        view.DeleteEnabled = device->KeysLoaded;
    }
    std::string document = OpenNodeDocument(*node);
    if (node->Device()) {
        document += DeviceConstantsXML(*node->Device());
        view.CommandsEnabled = true;
    } else if (const TParam *param = node->Param()) {
        document += ParamXML(*param, param->Name());
        view.DefaultEnabled = true;
        view.ReadCodeEnabled = param->Kind() == TParamKind::Key;
    } else if (KeyNodeOf(node) == node) {
        for (const auto &child : node->Children())
            if (const TParam *param = child->Param())
                document += ParamXML(*param, param->Name());
        view.DefaultEnabled = true;
        view.ReadCodeEnabled = true;
    }
    view.Document = document + std::string(kCloseNodeDocument);
    return view;
}

TDevNode *KeyParamNode(const TDevNode &node, std::string_view rowName)
{
    // The node is returned as itself; the const_cast only lets callers edit a node passed in as
    // const.
    if (node.Param())
        return const_cast<TDevNode *>(&node);
    if (KeyNodeOf(&node) != &node)
        return nullptr;
    // Names exactly as described, underscores kept.
    for (const auto &child : node.Children())
        if (child->Param() && child->Param()->Name() == rowName)
            return child.get();
    return nullptr;
}

TDevNode *KeyParamAtRow(const TDevNode &node, int row)
{
    if (node.Param())
        return const_cast<TDevNode *>(&node);
    if (KeyNodeOf(&node) != &node || row < 0)
        return nullptr;
    for (const auto &child : node.Children())
        if (child->Param() && row-- == 0)
            return child.get();
    return nullptr;
}

std::optional<int> FirstKeyCodeRow(const TDevNode &keyNode)
{
    // Counts rows over parameter children only, so the result can be passed back to KeyParamAtRow.
    int row = 0;
    for (const auto &child : keyNode.Children()) {
        if (const TParam *param = child->Param()) {
            if (param->Kind() == TParamKind::Key)
                return row;
            ++row;
        }
    }
    return std::nullopt;
}

namespace commands {

namespace {
// attributes are appended raw after the address, so they must begin with a space; empty content
// gives a self-closing "Прибор".
std::string deviceCommand(std::string_view name, int address, std::string_view attributes, std::string_view content)
{
    std::string out = "<Команда><Название>";
    out += name;
    out += "</Название><Данные><Прибор адрес=\"" + std::to_string(address) + "\"";
    out += attributes;
    if (content.empty())
        return out + "/></Данные></Команда>";
    out += ">";
    out += content;
    return out + "</Прибор></Данные></Команда>";
}
} // namespace

std::string KeyFormatQuery(int address)
{
    return deviceCommand(" Получить формат ключа для прибора ", address, {}, {});
}

std::string ReadKeysQuery(int address)
{
    return "<Команда><Название> Считать ключи из прибора </Название><Данные><Прибор адрес=\"" + std::to_string(address)
           + "\" /></Данные></Команда>";
}

std::string AddKeyCommand(int address)
{
    return "<Команда><Название> Добавить ключ в прибор </Название><Данные><Прибор адрес=\"" + std::to_string(address)
           + "\"></Прибор></Данные></Команда>";
}

std::string DeleteKeysCommand(int address)
{
    return "<Команда><Название> Удалить все ключи из прибора </Название><Данные><Прибор адрес=\""
           + std::to_string(address) + "\"></Прибор></Данные></Команда>";
}

// Values go through DeviceValueText: a bit shown "Да" is sent as "1", a code typed "ab12" as
// "AB12". None also results when UnsafeAttributeChar flags the value or name, or ValueRefusal
// objects.
std::optional<std::string> EditKeyCommand(const TDevNode &paramNode, std::string_view shown)
{
    const TParam *param = paramNode.Param();
    const TDevNode *keyNode = KeyNodeOf(&paramNode);
    const TDevNode *deviceNode = paramNode.DeviceNode();
    if (!param || !keyNode || !deviceNode || !deviceNode->Device())
        return std::nullopt;
    const std::string value = DeviceValueText(*param, shown);
    if (UnsafeAttributeChar(value) || UnsafeAttributeChar(param->Name()) || !ValueRefusal(*param, shown).empty())
        return std::nullopt;
    return "<Команда><Название> Править ключ в приборе </Название><Данные><Прибор адрес=\""
           + std::to_string(deviceNode->Device()->Address) + "\"><Ключ номер=\"" + std::to_string(KeyNumberOf(*keyNode))
           + "\"><Параметр название=\"" + param->Name() + "\" значение=\"" + value
           + "\"/></Ключ></Прибор></Данные></Команда>";
}

std::string DeviceInfoQuery(int address, bool keys)
{
    // Only the keys section's transfer flag varies; loops, relays and outputs are always requested
    // with "нет".
    const char *k = keys ? "да" : "нет";
    return std::string("<Команда><Название>") + kDeviceInfoName + "</Название><Данные><Прибор адрес=\""
           + std::to_string(address) + "\"><Шлейфы передача=\"нет\"><Реле передача=\"нет\"><Выходы передача=\"нет\">"
           + "<Ключи передача=\"" + k + "\"/></Выходы></Реле></Шлейфы></Прибор></Данные></Команда>";
}

std::string AccessGrantedMessage(int address, int reader)
{
    return "<Команда><Название>Сообщение Доступ предоставлен</Название><Данные><Прибор адрес=\""
           + std::to_string(address) + "\"><Считыватель номер=\"" + std::to_string(reader)
           + "\"/></Прибор></Данные></Команда>";
}

std::string KeypadMessage(int address, std::string_view text)
{
    return "<Команда><Название>Вывод текстового сообщения на индикатор R7700-ТД</Название><Данные><Прибор адрес=\""
           + std::to_string(address) + "\"><Сообщение текст=\"" + std::string(text)
           + "\"/></Прибор></Данные></Команда>";
}

} // namespace commands

} // namespace sardon::devtune
