#include "xml_text.h"

#include "common/xml/USimpleXMLParser.h"

#include <charconv>

namespace sardon::sim {

std::string OuterXML(TSimpleXMLNavigator &parser, const TXMLNode *element)
{
    std::string out = "<" + std::string(element->text);
    const TXMLAttr *attrs = parser.AttributesOf(element);
    for (std::uint32_t i = 0; i < element->attrCount; ++i)
        out += " " + std::string(attrs[i].name) + "=\"" + std::string(attrs[i].value) + "\"";
    const TXMLNode *saved = parser.Current();
    parser.SetCurrent(element);
    const std::string inner = parser.InnerXML(true);
    parser.SetCurrent(saved);
    if (inner.empty())
        return out + "/>";
    return out + ">" + inner + "</" + std::string(element->text) + ">";
}

std::string ShownText(std::string_view rawName)
{
    std::string text = UnescapeXML(rawName);
    for (char &c : text)
        if (c == '_')
            c = ' ';
    return text;
}

std::string AttributeOf(const TSimpleXMLNavigator &parser, const TXMLNode *element, std::string_view name)
{
    const TXMLAttr *attrs = parser.AttributesOf(element);
    for (std::uint32_t i = 0; i < element->attrCount; ++i)
        if (attrs[i].name == name)
            return std::string(attrs[i].value);
    return {};
}

bool ParseInt(std::string_view text, long long min, long long max, long long *value)
{
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
        return false;
    *value = v;
    return true;
}

} // namespace sardon::sim
