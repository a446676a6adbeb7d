/*
 * Reads an attribute by scanning the element's attribute array. Finds or serialises elements by
 * moving the navigator's current node and then putting it back.
 */
#include "devtune/core/xml_walk.h"

namespace sardon::devtune::xml {

std::string Attr(const TSimpleXMLNavigator &nav, const TXMLNode *element, std::string_view name)
{
    const TXMLAttr *attrs = nav.AttributesOf(element);
    if (!attrs)
        return {};
    for (std::uint32_t i = 0; i < element->attrCount; ++i) {
        if (attrs[i].name == name)
            return std::string(attrs[i].value);
    }
    return {};
}

const TXMLNode *Find(TSimpleXMLNavigator &nav, std::string_view path)
{
    const TXMLNode *saved = nav.Current();
    const TXMLNode *found = nav.Select(path) ? nav.Current() : nullptr;
    // Current is restored whether or not Select succeeded, so a caller's relative paths keep their
    // base.
    nav.SetCurrent(saved);
    return found;
}

std::string InnerText(TSimpleXMLNavigator &nav, const TXMLNode *element)
{
    const TXMLNode *saved = nav.Current();
    nav.SetCurrent(element);
    std::string text = nav.InnerXML(false);
    nav.SetCurrent(saved);
    return text;
}

} // namespace sardon::devtune::xml
