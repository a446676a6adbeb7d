#pragma once
// The configuration tables as one HTML page, and as delimited text with one
// line per parameter, for a browser or a spreadsheet.

#include "devtune/core/device_tree.h"
#include "devtune/export/config_tables.h"

#include <string>
#include <vector>

namespace sardon::devtune::exporting {

// A complete UTF-8 page: a heading per section, then its table; header
// cells grey with red bold text, as on paper.
std::string ConfigHtml(const std::vector<TConfigSection> &sections, const std::string &pageTitle);

inline constexpr char kTextSeparator = '\t';

// "Путь<TAB>Параметр<TAB>Значение", then one line per parameter below the
// node (the root: every device): the path of its group from the device
// down, its name, its value ("?" unread). Tabs and line breaks inside texts
// become blanks, so every line keeps three fields.
std::string ConfigText(const TDevNode &selected);

} // namespace sardon::devtune::exporting
