/*
 * Decodes names for display and parses strictly checked decimal integers.
 */
#include "xml_text.h"

#include "common/xml/USimpleXMLParser.h"

#include <charconv>

namespace sardon::sim {

std::string ShownText(std::string_view rawName)
{
    std::string text = UnescapeXML(rawName);
    for (char &c : text)
        if (c == '_')
            c = ' ';
    return text;
}

bool parseInt(std::string_view text, long long min, long long max, long long *value)
{
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check rejects trailing text such as "12a". On any failure, *value is left untouched.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
        return false;
    *value = v;
    return true;
}

} // namespace sardon::sim
