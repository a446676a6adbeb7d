#pragma once
// Model texts (plan, zone, loop and device names, comments) come from files
// that people edit; in an HTML page they must stay text, never become markup.

#include "common/core/html_escape.h"

namespace sardon::sitedoc::reports {

using sardon::escapeHtml;

} // namespace sardon::sitedoc::reports
