#pragma once
// Small reading helpers over a parsed answer: the child elements of an
// element in document order and its attributes. Walking siblings directly
// keeps long lists linear where indexed paths would rescan them.

#include "common/xml/USimpleXMLParser.h"

#include <string>
#include <string_view>

namespace sardon::devtune::xml {

// Value of the element's first attribute with that name, exactly as
// written (entities not decoded); empty when missing.
std::string Attr(const TSimpleXMLNavigator &nav, const TXMLNode *element, std::string_view name);

// The element found by an absolute or relative path, or nullptr. Leaves the
// navigator's Current where it was.
const TXMLNode *Find(TSimpleXMLNavigator &nav, std::string_view path);

// Serialised children of the element, entities decoded.
std::string InnerText(TSimpleXMLNavigator &nav, const TXMLNode *element);

template <typename F>
void ForEachChildElement(const TSimpleXMLNavigator &nav, const TXMLNode *element, F &&f)
{
    for (const TXMLNode *c = nav.FirstChildOf(element); c; c = nav.NextSiblingOf(c)) {
        if (c->IsElement())
            f(c);
    }
}

} // namespace sardon::devtune::xml
