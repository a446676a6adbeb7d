#pragma once
// A configuration as the tables an operator reads on paper or in a browser:
// one section per printed node, titled with the node's path, holding a
// single framed row (a parameter), a two-column "Свойство" / "Значение"
// table (a group's own parameters) or a grid (a group of subgroups: one row
// per parameter name, one column per subgroup). Print and HTML both render
// these, so they always show the same thing.

#include "devtune/core/device_tree.h"

#include <string>
#include <vector>

namespace sardon::devtune::exporting {

enum class TTableKind { SingleRow, TwoColumn, Grid };

struct TConfigTable
{
    TTableKind Kind = TTableKind::SingleRow;
    std::vector<std::string> Header; // empty for a single row
    std::vector<std::vector<std::string>> Rows;
};

struct TConfigSection
{
    std::string Title; // the node's path, from its device down
    TConfigTable Table;
};

inline constexpr char kPropertyHeader[] = "Свойство";
inline constexpr char kValueHeader[] = "Значение";

// How a parameter's value and a node's text read for a person: entities of
// attribute texts decoded, "?" while the value is unread.
std::string ShownValue(const TParam &param);
std::string ShownText(const std::string &text);

// The sections of the selected node: the root gives every device in turn, a
// device or a group without tables of its own gives its children in turn.
// Unread values are "?".
std::vector<TConfigSection> ConfigSections(const TDevNode &selected);

} // namespace sardon::devtune::exporting
