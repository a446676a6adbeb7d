#pragma once
// Storing values reported by a device (read answers and their progress
// events) in the parameter objects below a node.

#include "devtune/core/device_tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace sardon { class TSimpleXMLNavigator; }
namespace sardon { struct TXMLNode; }

namespace sardon::devtune {

// A reported value that its parameter could not take.
struct TApplyError
{
    std::string Path;    // node texts below the device, joined by "."
    std::string Value;   // the reported text
    std::string Message; // the conversion error's text
};

struct TApplyResult
{
    int Matched = 0; // parameters found and handed their value
    std::vector<TApplyError> Errors;
};

// Walks the answer element's children: "Параметр" sets the direct child
// parameter named by "название" to "значение"; an element with "номер" goes
// into the numbered group of that name and number, any other into the group
// of that name. Unmatched elements are skipped. A value a parameter refuses
// does not stop the walk: every value that fits is applied and the refusals
// come back in Errors, for the caller to show once.
TApplyResult ApplyValues(TDevNode &node, const TSimpleXMLNavigator &nav, const TXMLNode *element);
// The same for the element at path; nothing happens when it is not there.
TApplyResult ApplyValues(TDevNode &node, TSimpleXMLNavigator &nav, std::string_view path);

// "Группа 1.Параметр: TSetValues: Нет такого значения", one line per error.
std::string ErrorsText(const std::vector<TApplyError> &errors);

} // namespace sardon::devtune
