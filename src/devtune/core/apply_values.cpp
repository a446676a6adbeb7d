/*
 * Copies values from a device's answer XML into the parameter objects below a node. applyInto
 * walks the XML and the node tree in step: a "Параметр" element sets the named parameter under the
 * current node, and any other element descends into the matching group or numbered group, so the
 * XML nesting must mirror the tree. Conversion failures are gathered in the shared TApplyResult
 * instead of being thrown, and ErrorsText joins them for display.
 */
#include "devtune/core/apply_values.h"

#include "devtune/core/decimal_text.h"
#include "common/xml/USimpleXMLParser.h"

namespace sardon::devtune {

namespace {

const std::string kParam = "Параметр";

void applyInto(TDevNode &node, const TSimpleXMLNavigator &nav, const TXMLNode *element, TApplyResult &result)
{
    ForEachChildElement(nav, element, [&](const TXMLNode *child) {
        if (child->text == kParam) {
            // Unknown parameter names are skipped without counting, so Matched counts only
            // parameters that exist below node.
            TDevNode *paramNode = node.FindParamNode(nav.AttributeOf(child, "название"));
            if (!paramNode)
                return;
            const std::string value = nav.AttributeOf(child, "значение");
            // Matched rises before SetText, so a refused value is counted here and also appears in
            // Errors.
            ++result.Matched;
            try {
                paramNode->Param()->SetText(value);
            } catch (const EParamConvertError &e) {
                result.Errors.push_back({NodePath(*paramNode, true), value, e.what()});
            }
            return;
        }
        // A "номер" that does not parse leaves group null, so the whole element is skipped; it is
        // not looked up as a plain group instead.
        const std::string number = nav.AttributeOf(child, "номер");
        TDevNode *group = nullptr;
        if (!number.empty()) {
            if (const auto n = ParseInteger(number))
                group = node.FindNumbered(child->text, *n);
        } else {
            group = node.FindGroup(child->text);
        }
        if (group)
            applyInto(*group, nav, child, result);
    });
}

} // namespace

TApplyResult ApplyValues(TDevNode &node, const TSimpleXMLNavigator &nav, const TXMLNode *element)
{
    TApplyResult result;
    // A null element, for example a path that was not found, gives an empty result with Matched 0.
    if (element)
        applyInto(node, nav, element, result);
    return result;
}

TApplyResult ApplyValues(TDevNode &node, TSimpleXMLNavigator &nav, std::string_view path)
{
    return ApplyValues(node, nav, nav.Find(path));
}

std::string ErrorsText(const std::vector<TApplyError> &errors)
{
    std::string text;
    for (const TApplyError &e : errors) {
        if (!text.empty())
            text += '\n';
        // Errors are separated by newlines with none at the end; the refused Value is not part of
        // the text.
        text += e.Path + ": " + e.Message;
    }
    return text;
}

} // namespace sardon::devtune
