#pragma once
// Turning a device's format description (the answer to "Запрос параметров
// конфигурации прибора") into its value types and parameter tree.

#include "common/core/error.h"
#include "devtune/core/device_tree.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sardon { class TSimpleXMLNavigator; }
namespace sardon { struct TXMLNode; }

namespace sardon::devtune {

// A description the configurator refuses as a whole; the device keeps what
// it had. The message is "LoadDescription: " and a Russian text.
class EDescriptionError : public sardon::Error
{
public:
    explicit EDescriptionError(const QString &text) : sardon::Error(QStringLiteral("LoadDescription"), text) {}
};

// "количество" multiplies whole subtrees, so a short hostile text could ask
// for billions of nodes; real devices stay far below these.
inline constexpr long kMaxDescriptionNodes = 200000;
inline constexpr int kMaxDescriptionDepth = 64;

// Reads the "Тип" children of an element into types (appended in order).
// Kinds other than "текст", "диапазон", "допкод" and "набор" are skipped.
void ReadParamTypes(TSimpleXMLNavigator &nav, const TXMLNode *parent, TParamTypes &types);

// A parameter object for a description's kind; object null when the kind
// names neither a built-in kind nor a type in types. Throws
// EParamConvertError for a set parameter without a default whose set is empty.
struct TCreatedParam
{
    std::unique_ptr<TParam> Object;
    int ImageIndex = -1;
};
TCreatedParam CreateParam(std::string name, std::string_view kind, std::string defaultText,
                          const TParamTypes &types);

// Builds the device's types and tree from the answer, replacing the
// placeholder, marks its parameters loaded and expands the node. On an
// exception (EDescriptionError, EParamConvertError) nothing is changed.
void LoadDescription(TDevNode &deviceNode, TSimpleXMLNavigator &answer);

// The "Ответ" of the description request: loads it into the device named by
// "/Данные/Прибор" "адрес". Returns that device's node, or nullptr when the
// answer names no listed device (then nothing changes).
TDevNode *LoadDescriptionAnswer(TDevTree &tree, TSimpleXMLNavigator &answer);

} // namespace sardon::devtune
