#pragma once
// A compact, unambiguous picture of a parsed tree for comparing in tests:
// element = name{attr=value,...}(children), text = "text" (quotes doubled).

#include "common/xml/USimpleXMLParser.h"

#include <string>

namespace sardon {

inline void dumpNode(const TSimpleXMLNavigator &nav, const TXMLNode *n, std::string &out)
{
    if (!n->IsElement()) {
        out += '"';
        for (char c : n->text)
            out += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += '"';
        return;
    }
    out.append(n->text);
    if (n->attrCount) {
        out += '{';
        const TXMLAttr *a = nav.AttributesOf(n);
        for (std::uint32_t i = 0; i < n->attrCount; ++i)
            out.append(i ? "," : "").append(a[i].name).append("=").append(a[i].value);
        out += '}';
    }
    if (const TXMLNode *child = nav.FirstChildOf(n)) {
        out += '(';
        for (; child; child = nav.NextSiblingOf(child))
            dumpNode(nav, child, out);
        out += ')';
    }
}

// The tree under Root, or "-" when there is none.
inline std::string dumpTree(const TSimpleXMLNavigator &nav)
{
    if (!nav.Root())
        return "-";
    std::string out;
    dumpNode(nav, nav.Root(), out);
    return out;
}

} // namespace sardon
