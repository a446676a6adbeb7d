#pragma once
// What the right side shows for a selected configuration node: the
// "Параметры" document of the parameter inspector, the group grid, or the
// blank page, and which commands that selection allows.

#include "devtune/core/device_tree.h"
#include "devtune/core/setting_flags.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sardon::devtune {

// One "Параметр" element of the inspector document. Names and values are
// inserted as they arrived; the texts of a set (choices and a set value) are
// encoded again, as the parser decoded them.
std::string ParamXML(const TParam &param, std::string_view shownName);

// "<Параметры ключ=\"N\" >" for the node, and the closing tag.
std::string OpenNodeDocument(const TDevNode &node);
inline constexpr std::string_view kCloseNodeDocument = "</Параметры>";
// The three constant rows of a device: "Адрес", "Тип", "Версия".
std::string DeviceConstantsXML(const TDevice &device);

using TArrayParams = std::vector<const TParam *>;

// A subgroup shown as one grid row (or column) and, per column name, its
// parameter of that name or nothing.
struct TColumnRecord
{
    const TDevNode *Group = nullptr;
    TArrayParams Params;
};
using TColumnRecords = std::vector<TColumnRecord>;

struct TGridText
{
    std::string Text;
    bool Grey = false; // a value not yet read in that cell, row or column
};

// The group grid: one row per parameter name and one column per subgroup,
// or transposed, one row per subgroup and one column per name. Holds
// pointers into the tree; rebuild it after the tree changes.
class TGroupGrid
{
public:
    static constexpr int kTitleColumnWidth = 200;
    static constexpr int kMinValueColumnWidth = 30;

    // Column names and records of the group's direct subgroups.
    static TGroupGrid Collect(const TDevNode &group);

    std::vector<std::string> ColumnNames; // distinct, in order of first appearance
    TColumnRecords Records;
    bool Transposed = false;

    bool HasParams() const;
    int RowCount() const;
    int ColCount() const; // including the title column 0
    // Heading of a column, as DevYSGridGetColumnName paints it.
    TGridText ColumnName(int col) const;
    // A cell, as DevYSGridGetCellData paints it.
    TGridText CellData(int row, int col, bool plusForYes) const;
    std::vector<int> ColumnWidths(int clientWidth) const;

private:
    const TParam *paramAt(int row, int col) const;
    bool recordHasUnknown(int record) const;
    bool nameHasUnknown(int name) const;
};

enum class TRightPage { Inspector, Grid, Blank };

struct TNodeView
{
    TRightPage Page = TRightPage::Inspector;
    std::string Document;
    TGroupGrid Grid; // used when Page is Grid
    bool DefaultEnabled = false;
    bool PrintExportEnabled = false;
    bool CommandsEnabled = false; // the device command menu
    bool RefreshEnabled = false;
};

// The view of the selected node (nullptr for none). The document's "ключ"
// is the node's Key().
TNodeView NodeDocument(const TDevNode *node, std::uint32_t flags);

} // namespace sardon::devtune
