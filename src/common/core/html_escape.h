#pragma once
// Texts that people edit (names, comments, values) go into HTML pages as
// text; escaping keeps them from ever becoming markup.

#include <string>
#include <string_view>

namespace sardon {

// "&", "<", ">" and '"' as entities; everything else unchanged.
inline std::string escapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace sardon
