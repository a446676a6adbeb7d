#pragma once
// Model texts (plan, zone, loop and device names, comments) come from files
// that people edit; in an HTML page they must stay text, never become markup.

#include <string>
#include <string_view>

namespace sardon::sitedoc::reports {

// "&", "<", ">" and '"' as entities; everything else unchanged.
std::string escapeHtml(std::string_view text);

} // namespace sardon::sitedoc::reports
