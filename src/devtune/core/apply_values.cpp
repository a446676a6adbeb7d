#include "devtune/core/apply_values.h"

#include "devtune/core/decimal_text.h"
#include "devtune/core/xml_walk.h"

namespace sardon::devtune {

namespace {

const std::string kParam = "Параметр";

void applyInto(TDevNode &node, const TSimpleXMLNavigator &nav, const TXMLNode *element, TApplyResult &result)
{
    xml::ForEachChildElement(nav, element, [&](const TXMLNode *child) {
        if (child->text == kParam) {
            TDevNode *paramNode = node.FindParamNode(xml::Attr(nav, child, "название"));
            if (!paramNode)
                return;
            const std::string value = xml::Attr(nav, child, "значение");
            ++result.Matched;
            try {
                paramNode->Param()->SetText(value);
            } catch (const EParamConvertError &e) {
                result.Errors.push_back({NodePath(*paramNode, true), value, e.what()});
            }
            return;
        }
        const std::string number = xml::Attr(nav, child, "номер");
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
    if (element)
        applyInto(node, nav, element, result);
    return result;
}

TApplyResult ApplyValues(TDevNode &node, TSimpleXMLNavigator &nav, std::string_view path)
{
    return ApplyValues(node, nav, xml::Find(nav, path));
}

std::string ErrorsText(const std::vector<TApplyError> &errors)
{
    std::string text;
    for (const TApplyError &e : errors) {
        if (!text.empty())
            text += '\n';
        text += e.Path + ": " + e.Message;
    }
    return text;
}

} // namespace sardon::devtune
