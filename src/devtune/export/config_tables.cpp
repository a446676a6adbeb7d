#include "devtune/export/config_tables.h"

#include "devtune/core/node_document.h"
#include "devtune/export/config_xml.h"

#include "common/xml/USimpleXMLParser.h"

namespace sardon::devtune::exporting {

namespace {

bool hasDirectParams(const TDevNode &node)
{
    for (const auto &child : node.Children())
        if (child->Param())
            return true;
    return false;
}

TConfigTable twoColumnTable(const TDevNode &group)
{
    TConfigTable table{TTableKind::TwoColumn, {kPropertyHeader, kValueHeader}, {}};
    for (const auto &child : group.Children())
        if (const TParam *param = child->Param())
            table.Rows.push_back({ShownText(child->Text()), ShownValue(*param)});
    return table;
}

// Rows are the distinct parameter names, columns the subgroups, as the
// group grid shows them untransposed.
TConfigTable gridTable(const TGroupGrid &grid)
{
    TConfigTable table{TTableKind::Grid, {kPropertyHeader}, {}};
    for (const TColumnRecord &record : grid.Records) {
        const TDevNode &group = *record.Group;
        const TNumberParam *numbered = group.Numbered();
        table.Header.push_back(numbered ? std::to_string(numbered->Number()) : ShownText(ShownName(group.Object()->Name())));
    }
    for (std::size_t name = 0; name < grid.ColumnNames.size(); ++name) {
        std::vector<std::string> row{ShownText(ShownName(grid.ColumnNames[name]))};
        for (const TColumnRecord &record : grid.Records) {
            const TParam *param = record.Params[name];
            row.push_back(param ? ShownValue(*param) : std::string());
        }
        table.Rows.push_back(std::move(row));
    }
    return table;
}

} // namespace

// Names and most values are attribute texts kept as the workstation sent
// them, entities and all; a set's texts arrive decoded already.
std::string ShownValue(const TParam &param)
{
    if (!param.Known())
        return "?";
    return param.Kind() == TParamKind::Set ? param.GetText() : UnescapeXML(param.GetText());
}

std::string ShownText(const std::string &text) { return UnescapeXML(text); }

std::vector<TConfigSection> ConfigSections(const TDevNode &selected)
{
    std::vector<TConfigSection> sections;
    // Depth first in tree order, without recursion: descriptions may nest deeply.
    std::vector<const TDevNode *> pending{&selected};
    while (!pending.empty()) {
        const TDevNode *node = pending.back();
        pending.pop_back();
        if (const TParam *param = node->Param()) {
            sections.push_back({ShownText(NodePath(*node)), {TTableKind::SingleRow, {}, {{ShownText(node->Text()), ShownValue(*param)}}}});
            continue;
        }
        if (node->IsGroupLike()) {
            if (hasDirectParams(*node)) {
                sections.push_back({ShownText(NodePath(*node)), twoColumnTable(*node)});
                // Subgroups beside the parameters would otherwise be missing
                // from the paper: they follow, each as its own section.
                for (int i = node->Count() - 1; i >= 0; --i)
                    if (node->Item(i)->IsGroupLike())
                        pending.push_back(node->Item(i));
                continue;
            }
            const TGroupGrid grid = TGroupGrid::Collect(*node);
            if (grid.HasParams()) {
                sections.push_back({ShownText(NodePath(*node)), gridTable(grid)});
                // The grid holds the subgroups' own parameters; groups nested
                // in them follow as sections of their own.
                for (int i = node->Count() - 1; i >= 0; --i)
                    for (int j = node->Item(i)->Count() - 1; j >= 0; --j)
                        if (node->Item(i)->Item(j)->IsGroupLike())
                            pending.push_back(node->Item(i)->Item(j));
                continue;
            }
        }
        // The root, a device, and groups of groups of groups: their children.
        for (int i = node->Count() - 1; i >= 0; --i)
            pending.push_back(node->Item(i));
    }
    return sections;
}

} // namespace sardon::devtune::exporting
