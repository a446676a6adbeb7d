#pragma once
// The keys stored in access-control devices: the key format description,
// the key tree below each device of the key tree (key nodes in ascending
// number order, their typed parameters), what the keys page shows for a
// selected node, the key commands, and the journal texts that change keys.

#include "devtune/core/apply_values.h"
#include "devtune/core/device_tree.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sardon { class TSimpleXMLNavigator; }

namespace sardon::devtune {

// The data of a key node: the key's number in the device.
class TKey : public TDeviceObject
{
public:
    explicit TKey(int number) : TDeviceObject("Ключ"), FNumber(number) {}
    int Number() const { return FNumber; }

private:
    int FNumber;
};

// "Ключ 12".
std::string KeyNodeText(int number);
// The key a node is or belongs to (the key node itself or its parent).
const TDevNode *KeyNodeOf(const TDevNode *node);
int KeyNumberOf(const TDevNode &keyNode);

// The first format whose "номера" contains number; nullptr when none does.
const TKeyFormat *FindKeyFormat(const TDevice &device, long long number);

// The answer to "Получить формат ключа для прибора" for the device named by
// "/Данные/Прибор" "адрес": key types, formats, capacity, marked loaded.
// Returns the device node, nullptr when no listed device is named or the
// answer has no "Результат".
TDevNode *LoadKeyFormatAnswer(TDevTree &keys, TSimpleXMLNavigator &answer);

// The answer to "Считать ключи из прибора": the device's key nodes are
// replaced by the keys listed (an "Ошибка" answer leaves none), marked
// loaded and expanded. Returns the device node, nullptr when nothing was
// done. Values a parameter refuses, and keys whose number is not a number,
// are gathered in `refused`.
TDevNode *LoadKeysAnswer(TDevTree &keys, TSimpleXMLNavigator &answer, std::vector<TApplyError> *refused = nullptr);

// Inserts the key node for `number` in ascending order with the parameters
// of its format at their defaults; an existing key of that number is
// returned as it is.
TDevNode *InsertKey(TDevNode &deviceNode, int number);

// Applies a live key change ("Удаление всех ключей из прибора...",
// "Добавлен ключ N", "Ключ N.Параметр=значение") to the device's keys when
// they are loaded. Walked holds the device node and the nodes touched.
struct TKeyChange
{
    std::vector<const TDevNode *> Walked;
    bool Structure = false; // key nodes were added or removed
    std::string Error;      // a parameter refused the value
};
TKeyChange ApplyKeyChange(TDevTree &keys, int deviceAddress, std::string_view change);

// What the keys page shows for a selected key-tree node.
struct TKeyView
{
    std::string Document;
    bool AddEnabled = false;
    bool DefaultEnabled = false;
    bool DeleteEnabled = false;
    bool ReadCodeEnabled = false;
    bool CommandsEnabled = false;
};
TKeyView KeyNodeDocument(const TDevNode *node);

// The parameter a keys-page row names: the node itself when it is a
// parameter, else the parameter called `rowName` (exactly) below the key.
TDevNode *KeyParamNode(const TDevNode &node, std::string_view rowName);
// The parameter at inspector row `row` of a key (or the parameter itself).
TDevNode *KeyParamAtRow(const TDevNode &node, int row);
// The first key code or PIN parameter of a key, with its row; none when
// the key has none.
std::optional<int> FirstKeyCodeRow(const TDevNode &keyNode);

// --- commands ---
namespace commands {
inline constexpr const char *kAddKeyName = "Добавить ключ в прибор";
inline constexpr const char *kEditKeyName = "Править ключ в приборе";
inline constexpr const char *kDeleteKeysName = "Удалить все ключи из прибора";
inline constexpr const char *kReadKeyCodeTitle = "Поднесите ключ к считывателю";
inline constexpr const char *kDeviceInfoName = "Получить иформацию о приборе";
inline constexpr const char *kConsoleKeypadType = "R7700-ТД";

std::string KeyFormatQuery(int address);
std::string ReadKeysQuery(int address);
std::string AddKeyCommand(int address);
std::string DeleteKeysCommand(int address);
// The edit of a key parameter with the text as shown; a bit goes as "1" for
// "Да" and "0" otherwise. None when the node is not a key parameter or a
// text would change the command's structure (a '"').
std::optional<std::string> EditKeyCommand(const TDevNode &paramNode, std::string_view shown);
std::string DeviceInfoQuery(int address, bool keys);
std::string AccessGrantedMessage(int address, int reader);
std::string KeypadMessage(int address, std::string_view text);
} // namespace commands

} // namespace sardon::devtune
