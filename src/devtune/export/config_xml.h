#pragma once
// A configuration as an XML document: the selected node's content wrapped in
// its enclosing groups, its device and "<Конфигурация>", formatted one element
// per line where it does not fit. This is what "tmp.xml" holds and what a
// saved file is compared against.

#include "devtune/core/device_tree.h"

#include <optional>
#include <string>
#include <vector>

namespace sardon::devtune::exporting {

// The value a parameter is exported with: its shown text, "?" while unread.
std::string ExportValue(const TParam &param);

// "<Конфигурация><Прибор адрес=.. тип=.. [версия=..]>...</Прибор></Конфигурация>"
// for the node; none for no node, the root, or a node outside any device.
std::optional<std::string> ConfigurationXML(const TDevNode *selected);

// The declaration and the formatted lines (indent 2, width 80, escaping on)
// of a configuration text; none when the text does not parse, so that
// nothing is written for it.
std::optional<std::vector<std::string>> FormatConfiguration(const std::string &xml);

inline constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>";

} // namespace sardon::devtune::exporting
