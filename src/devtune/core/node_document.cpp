/*
 * Turns the selected tree node into a TNodeView: an XML parameter document, which page to show,
 * and which commands to enable. NodeDocument picks the case by node kind: the root, a device, one
 * parameter, a group with direct parameters, or a group of subgroups. For the last case
 * TGroupGrid::Collect lays out subgroups against parameter names, as a grid or as inspector lines.
 * The grid methods map row and column through Transposed, with column 0 always the title column.
 */
#include "devtune/core/node_document.h"

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/device.h"

#include <algorithm>
#include <unordered_map>

namespace sardon::devtune {

namespace {

std::string constantXML(std::string_view name, std::string_view value)
{
    // Name and value are inserted as given, with no escaping here.
    std::string out = "<Параметр название=\"";
    out += name;
    out += "\" тип=\"константа\" значение=\"";
    out += value;
    out += "\" />";
    return out;
}

std::string openDocument(const TDevNode &node) { return OpenNodeDocument(node); }

const std::string kCloseDocument(kCloseNodeDocument);

} // namespace

std::string OpenNodeDocument(const TDevNode &node)
{
    // The document carries the node's tree key, which stays unique for as long as the node is
    // attached.
    return "<Параметры ключ=\"" + std::to_string(node.Key()) + "\" >";
}

std::string DeviceConstantsXML(const TDevice &device)
{
    return constantXML("Адрес", std::to_string(device.Address)) + constantXML("Тип", device.TypeName)
           + constantXML("Версия", VersionText(device.Version));
}

std::string ParamXML(const TParam &param, std::string_view shownName)
{
    // An unknown parameter shows as a constant with an empty value.
    if (!param.Known())
        return constantXML(shownName, {});
    // Attribute texts (names, values) stay as they arrived, still encoded;
    // the texts of a set are element contents the parser has decoded, so
    // they (and a set value, which is one of them) are encoded again: a "/"
    // or "<" in them would otherwise break the document and empty the page.
    const std::string value = param.Kind() == TParamKind::Set ? EscapeXML(param.GetText()) : param.GetText();
    std::string out = "<Параметр название=\"";
    out += shownName;
    out += "\" тип=\"";
    switch (param.Kind()) {
    case TParamKind::Bit:
        out += "список\" значение=\"" + value + "\"><*>Да</*><*>Нет</*></Параметр>";
        break;
    case TParamKind::Byte:
        out += "число\" значение=\"" + value + "\" минимум=\"0\" максимум=\"255\" />";
        break;
    case TParamKind::Word:
        out += "число\" значение=\"" + value + "\" минимум=\"0\" максимум=\"65535\" />";
        break;
    case TParamKind::Range: {
        // The Kind check above lets the static_cast assume a TRangeParam.
        const TRangeType &type = static_cast<const TRangeParam &>(param).Type();
        out += "число\" значение=\"" + value + "\" минимум=\"" + std::to_string(type.Start()) + "\" максимум=\""
               + std::to_string(type.End()) + "\" делитель=\"" + std::to_string(type.Divisor()) + "\"/>";
        break;
    }
    case TParamKind::Text:
        out += "текст\" значение=\"" + value + "\" />";
        break;
    case TParamKind::Key:
        out += "текст\" значение=\"" + value + "\" максимум=\"16\" />";
        break;
    case TParamKind::Set: {
        out += "список\" значение=\"" + value + "\">";
        // Each choice text is escaped separately, as the value is above.
        for (const TSetValue &v : static_cast<const TSetParam &>(param).Type().Values())
            out += "<*>" + EscapeXML(v.Text) + "</*>";
        out += "</Параметр>";
        break;
    }
    }
    return out;
}

TGroupGrid TGroupGrid::Collect(const TDevNode &group)
{
    TGroupGrid grid;
    std::unordered_map<std::string, int> column;
    for (const auto &child : group.Children()) {
        if (!child->IsGroupLike())
            continue;
        TColumnRecord record{child.get(), {}};
        for (const auto &grandchild : child->Children()) {
            const TParam *param = grandchild->Param();
            if (!param)
                continue;
            // Columns are numbered by first appearance across all subgroups. With groups A{x,y}
            // and B{y,z}, the names are x,y,z, A gets Params [x,y,null] and B gets [null,y,z].
            const auto [it, added] = column.emplace(param->Name(), static_cast<int>(grid.ColumnNames.size()));
            if (added)
                grid.ColumnNames.push_back(param->Name());
            // A record grows only as far as the columns it has reached so far; the loop at the end
            // pads the rest.
            if (record.Params.size() <= static_cast<std::size_t>(it->second))
                record.Params.resize(it->second + 1, nullptr);
            // A repeated name within one group keeps its first parameter.
            if (!record.Params[it->second])
                record.Params[it->second] = param;
        }
        grid.Records.push_back(std::move(record));
    }
    // After this every record has exactly ColumnNames.size() entries, which paramAt and
    // nameHasUnknown index without checking.
    for (TColumnRecord &record : grid.Records)
        record.Params.resize(grid.ColumnNames.size(), nullptr);
    return grid;
}

bool TGroupGrid::HasParams() const
{
    return !ColumnNames.empty();
}

int TGroupGrid::RowCount() const
{
    // Without transposing, rows are parameter names and columns are subgroups after the title
    // column; Transposed swaps the two.
    return static_cast<int>(Transposed ? Records.size() : ColumnNames.size());
}

int TGroupGrid::ColCount() const
{
    return 1 + static_cast<int>(Transposed ? ColumnNames.size() : Records.size());
}

const TParam *TGroupGrid::paramAt(int row, int col) const
{
    // The shift by one skips column 0, the title column, so value column 1 is record or name 0.
    const int record = Transposed ? row : col - 1;
    const int name = Transposed ? col - 1 : row;
    if (record < 0 || record >= static_cast<int>(Records.size()) || name < 0
        || name >= static_cast<int>(ColumnNames.size()))
        return nullptr;
    return Records[record].Params[name];
}

bool TGroupGrid::recordHasUnknown(int record) const
{
    if (record < 0 || record >= static_cast<int>(Records.size()))
        return false;
    const TArrayParams &params = Records[record].Params;
    return std::any_of(params.begin(), params.end(), [](const TParam *p) { return p && !p->Known(); });
}

bool TGroupGrid::nameHasUnknown(int name) const
{
    if (name < 0 || name >= static_cast<int>(ColumnNames.size()))
        return false;
    return std::any_of(Records.begin(), Records.end(), [name](const TColumnRecord &r) {
        return r.Params[name] && !r.Params[name]->Known();
    });
}

TGridText TGroupGrid::ColumnName(int col) const
{
    if (col <= 0 || col >= ColCount())
        return {};
    if (Transposed)
        return {ShownName(ColumnNames[col - 1]), nameHasUnknown(col - 1)};
    const TDevNode *group = Records[col - 1].Group;
    const TNumberParam *numbered = group->Numbered();
    // A numbered subgroup is headed by its number, any other by its shown name.
    std::string text = numbered ? std::to_string(numbered->Number()) : ShownName(group->Object()->Name());
    return {std::move(text), recordHasUnknown(col - 1)};
}

TGridText TGroupGrid::CellData(int row, int col, bool plusForYes) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return {};
    if (col == 0) {
        if (Transposed)
            return {Records[row].Group->Text(), recordHasUnknown(row)};
        return {ShownName(ColumnNames[row]), nameHasUnknown(row)};
    }
    const TParam *param = paramAt(row, col);
    if (!param)
        return {};
    // An unknown value gives empty text flagged as unknown, so the cell can be marked rather than
    // shown.
    if (!param->Known())
        return {std::string(), true};
    std::string text = param->GetText();
    if (plusForYes) {
        // Only the exact texts "Да" and "Нет" are mapped; any other text is left as it is.
        if (text == "Да")
            text = "+";
        else if (text == "Нет")
            text.clear();
    }
    return {std::move(text), false};
}

std::vector<int> TGroupGrid::ColumnWidths(int clientWidth) const
{
    const int values = ColCount() - 1;
    std::vector<int> widths(ColCount(), kTitleColumnWidth);
    if (values <= 0)
        return widths;
    // Each value column gets an equal share of the width left after the title column and one more
    // unit. Some shares may reach the minimum, and then the total can exceed clientWidth.
    const int available = clientWidth - (kTitleColumnWidth + 1);
    const int each = std::max(kMinValueColumnWidth, available / values);
    for (int c = 1; c <= values; ++c)
        widths[c] = each;
    // The last column takes the remainder: with 100 available and 3 columns (and a minimum at most
    // 33), the columns get 33, 33 and 34.
    widths[values] = std::max(each, available - (values - 1) * each);
    return widths;
}

TNodeView NodeDocument(const TDevNode *node, std::uint32_t flags)
{
    TNodeView view;
    // A null node or the root gives an empty document and enables nothing.
    if (!node || !node->Parent()) {
        view.Document = "<Параметры />";
        return view;
    }
    view.RefreshEnabled = true;

    if (const TDevice *device = node->Device()) {
        view.Document = openDocument(*node) + DeviceConstantsXML(*device) + kCloseDocument;
        view.CommandsEnabled = true;
        // Print and export need the device's loaded parameters; refresh and commands do not.
        view.PrintExportEnabled = device->ParamsLoaded;
        return view;
    }

    if (const TParam *param = node->Param()) {
        // The name is used as it stands here, without ShownName, unlike the group cases below.
        view.Document = openDocument(*node) + ParamXML(*param, param->Name()) + kCloseDocument;
        view.DefaultEnabled = true;
        view.PrintExportEnabled = true;
        return view;
    }

    // A node that is neither a parameter nor a group, such as a device's placeholder child, gets a
    // blank page.
    if (!node->IsGroupLike()) {
        view.Page = TRightPage::Blank;
        view.Document = openDocument(*node) + kCloseDocument;
        return view;
    }

    std::string document = openDocument(*node);
    bool directParams = false;
    for (const auto &child : node->Children()) {
        if (const TParam *param = child->Param()) {
            document += ParamXML(*param, ShownName(param->Name()));
            directParams = true;
        }
    }
    // Any direct parameter makes this an inspector page, and subgroups beside it are not shown.
    if (directParams) {
        view.Document = document + kCloseDocument;
        view.DefaultEnabled = true;
        view.PrintExportEnabled = true;
        return view;
    }

    view.Grid = TGroupGrid::Collect(*node);
    if (!view.Grid.HasParams()) {
        view.Page = TRightPage::Blank;
        view.Document = document + kCloseDocument;
        return view;
    }
    const std::size_t names = view.Grid.ColumnNames.size();
    // Transposing happens only on request, with at most two names and fewer names than subgroups.
    // For example, five subgroups that each hold one "Value" give names=1 < 5.
    view.Grid.Transposed = (flags & ChooseGridOrientation) && names <= 2 && names < view.Grid.Records.size();
    view.PrintExportEnabled = true;
    if (view.Grid.Transposed && names == 1) {
        // A single value per subgroup reads best as one inspector line each.
        for (const TColumnRecord &record : view.Grid.Records) {
            if (record.Params[0])
                document += ParamXML(*record.Params[0], record.Group->Text());
        }
        view.Document = document + kCloseDocument;
        view.DefaultEnabled = true;
        // The grid is cleared because this view is an inspector page.
        view.Grid = {};
        return view;
    }
    view.Page = TRightPage::Grid;
    view.Document = document + kCloseDocument;
    return view;
}

} // namespace sardon::devtune
