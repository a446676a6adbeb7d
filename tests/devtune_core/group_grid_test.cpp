/*
 * Tests NodeDocument's choice of right-hand page for a node and what that page shows. A group
 * whose children are all subgroups gets a grid, and a parameter, a device or a group with direct
 * parameters gets an inspector document. An empty group gets a blank page, and null or the root
 * gets an empty document. Also checks how ColumnWidths splits the client width, the single element
 * ParamXML writes for each parameter kind, and that set texts survive loading into
 * TInspectorDocument. render turns a grid into strings so whole tables can be compared.
 */
#include "devtune/core/apply_values.h"
#include "fixtures.h"
#include "devtune/core/device_description.h"
#include "devtune/core/node_document.h"
#include "devtune/widgets_core/inspector_document.h"

#include <gtest/gtest.h>

using namespace sardon::devtune;
using sardon::devtune::testing::DeviceFixture;

using GroupGrid = DeviceFixture;

namespace {

// All cells (headings first) as "text" or "text~" when grey.
std::vector<std::vector<std::string>> render(const TGroupGrid &grid, bool plus)
{
    // A grey cell gets "~" appended, so one string compares both its text and its colour.
    const auto show = [](const TGridText &t) { return t.Text + (t.Grey ? "~" : ""); };
    // Row 0 holds the column headings and data starts at row 1, so render(...)[1] is the first
    // data row.
    std::vector<std::vector<std::string>> rows(1);
    for (int c = 0; c < grid.ColCount(); ++c)
        rows[0].push_back(show(grid.ColumnName(c)));
    for (int r = 0; r < grid.RowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < grid.ColCount(); ++c)
            rows.back().push_back(show(grid.CellData(r, c, plus)));
    }
    return rows;
}

using Table = std::vector<std::vector<std::string>>;

} // namespace

TEST_F(GroupGrid, SubgroupsShowAsColumnsWithGreyUnknownValues)
{
    const TNodeView view = NodeDocument(&Node("Выходы"), 0);
    ASSERT_EQ(view.Page, TRightPage::Grid);
    EXPECT_FALSE(view.DefaultEnabled);
    EXPECT_TRUE(view.PrintExportEnabled);
    EXPECT_EQ(view.Grid.ColumnNames, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(view.Grid.Transposed);
    // A missing parameter gives an empty cell that is not grey (Выход 3 has no B). An unknown
    // value gives a grey empty cell, "~".
    EXPECT_EQ(render(view.Grid, false), (Table{
        {"", "Выход 1~", "Выход 2~", "Выход 3~"},
        {"A~", "~", "~", "~"},
        {"B~", "~", "~", ""},
    }));

    (void)sardon::devtune::ApplyValues(*device, Parsed(
        "<О><Р><Выходы><Выход_1><Параметр название=\"A\" значение=\"Да\"/><Параметр название=\"B\" значение=\"12\"/>"
        "</Выход_1><Выход_2><Параметр название=\"A\" значение=\"Нет\"/></Выход_2>"
        "<Выход_3><Параметр название=\"A\" значение=\"Да\"/></Выход_3></Выходы></Р></О>"), "/Р");
    // A heading is grey while any cell in its line is unknown. Выход 2's B is still unknown, so
    // "Выход 2" and "B" stay grey, while "Выход 3", whose only parameter is known, does not.
    EXPECT_EQ(render(view.Grid, false), (Table{
        {"", "Выход 1", "Выход 2~", "Выход 3"},
        {"A", "Да", "Нет", "Да"},
        {"B~", "12", "~", ""},
    }));
    // With plus set, "Да" shows as "+" and "Нет" as an empty cell.
    EXPECT_EQ(render(view.Grid, true)[1], (std::vector<std::string>{"A", "+", "", "+"}));
}

TEST_F(GroupGrid, TransposedWhenChosenAndThereAreMoreSubgroupsThanNames)
{
    // ChooseGridOrientation transposes here because there are three subgroups and only two names,
    // so subgroups become rows.
    const TNodeView view = NodeDocument(&Node("Выходы"), ChooseGridOrientation);
    ASSERT_EQ(view.Page, TRightPage::Grid);
    EXPECT_TRUE(view.Grid.Transposed);
    EXPECT_EQ(render(view.Grid, false), (Table{
        {"", "A~", "B~"},
        {"Выход 1~", "~", "~"},
        {"Выход 2~", "~", "~"},
        {"Выход 3~", "~", ""},
    }));

    // Numbered subgroups head their columns with their numbers.
    const TNodeView zones = NodeDocument(&Node("Зоны"), 0);
    // Numbered subgroups are headed by their numbers, not by their texts.
    ASSERT_EQ(zones.Page, TRightPage::Grid);
    EXPECT_EQ(render(zones.Grid, false)[0], (std::vector<std::string>{"", "1~", "2~", "3~"}));
    EXPECT_EQ(render(zones.Grid, false)[1][0], "Тип зоны~");
}

TEST_F(GroupGrid, OneNameTransposedBecomesOneInspectorLinePerSubgroup)
{
    TDevNode &zones = Node("Зоны");
    // Only Зона 2 gets a known value, so it is the only line rendered as an editable "список".
    Param("Зоны/Зона 2/Тип зоны").SetText("Вкл");
    const TNodeView view = NodeDocument(&zones, ChooseGridOrientation);
    // With one name and transposition chosen, the grid becomes an inspector page with one line per
    // subgroup, named after it. Unknown values appear as "константа" with an empty value.
    ASSERT_EQ(view.Page, TRightPage::Inspector);
    EXPECT_TRUE(view.DefaultEnabled);
    EXPECT_EQ(view.Document,
              "<Параметры ключ=\"" + std::to_string(zones.Key()) + "\" >"
              "<Параметр название=\"Зона 1\" тип=\"константа\" значение=\"\" />"
              "<Параметр название=\"Зона 2\" тип=\"список\" значение=\"Вкл\"><*>Выкл</*><*>Вкл</*><*>Авто</*></Параметр>"
              "<Параметр название=\"Зона 3\" тип=\"константа\" значение=\"\" />"
              "</Параметры>");
}

TEST(GroupGridGeometry, ColumnWidths)
{
    struct Case { int groups; int clientWidth; std::vector<int> widths; };
    // The first column is always 200. The rest, clientWidth minus 201, is split evenly with the
    // remainder going to the last column, and no column gets less than 30. For 700: 499 / 3 = 166
    // remainder 1, giving 166, 166, 167. For 250: 49 / 3 is below 30, so each gets 30.
    const Case cases[] = {
        {3, 801, {200, 200, 200, 200}},
        {3, 700, {200, 166, 166, 167}},
        {3, 250, {200, 30, 30, 30}},
        {1, 500, {200, 299}},
        {0, 500, {200}},
    };
    for (const Case &c : cases) {
        TGroupGrid grid;
        // One column name; the number of records sets how many subgroup columns there are.
        grid.ColumnNames = {"A"};
        grid.Records.resize(c.groups);
        EXPECT_EQ(grid.ColumnWidths(c.clientWidth), c.widths) << c.groups << " " << c.clientWidth;
    }
}

TEST_F(GroupGrid, DocumentsForParametersDevicesGroupsAndRoot)
{
    const auto doc = [](const TDevNode &node, const std::string &body) {
        // Every document carries the node's key on its root element.
        return "<Параметры ключ=\"" + std::to_string(node.Key()) + "\" >" + body + "</Параметры>";
    };
    TDevNode &delay = Node("Шлейф 1/Задержка входа");
    delay.Param()->SetText("2.5");
    TNodeView view = NodeDocument(&delay, 0);
    // A range parameter becomes "число" with the minimum, maximum and делитель of its type
    // "Задержка".
    EXPECT_EQ(view.Document, doc(delay, "<Параметр название=\"Задержка_входа\" тип=\"число\" значение=\"2.5\" "
                                        "минимум=\"0\" максимум=\"100\" делитель=\"10\"/>"));
    EXPECT_TRUE(view.DefaultEnabled);
    EXPECT_FALSE(view.CommandsEnabled);

    view = NodeDocument(device, 0);
    EXPECT_EQ(view.Document, doc(*device, "<Параметр название=\"Адрес\" тип=\"константа\" значение=\"5\" />"
                                          "<Параметр название=\"Тип\" тип=\"константа\" значение=\"R7700-Ш\" />"
                                          "<Параметр название=\"Версия\" тип=\"константа\" значение=\"1.05\" />"));
    EXPECT_FALSE(view.DefaultEnabled);
    // Commands are enabled for the device page but not for a parameter page.
    EXPECT_TRUE(view.CommandsEnabled);
    EXPECT_TRUE(view.PrintExportEnabled);

    TDevNode &loop = Node("Шлейф 1");
    view = NodeDocument(&loop, 0);
    EXPECT_EQ(view.Page, TRightPage::Inspector);
    // Шлейф 1 has both parameters and the subgroup Реле, so only the parameters are listed. The
    // unknown Режим шлейфа appears as "константа".
    EXPECT_EQ(view.Document, doc(loop, "<Параметр название=\"Режим шлейфа\" тип=\"константа\" значение=\"\" />"
                                       "<Параметр название=\"Задержка входа\" тип=\"число\" значение=\"2.5\" "
                                       "минимум=\"0\" максимум=\"100\" делитель=\"10\"/>"))
        << "subgroups are left out when there are direct parameters";

    view = NodeDocument(&Node("Пусто"), 0);
    // Пусто has no children, so it gets the blank page.
    EXPECT_EQ(view.Page, TRightPage::Blank);
    EXPECT_FALSE(view.PrintExportEnabled);

    // Null and the root both give an empty document with refresh and print disabled.
    for (const TDevNode *none : {static_cast<const TDevNode *>(nullptr), static_cast<const TDevNode *>(&tree.Root())}) {
        view = NodeDocument(none, 0);
        EXPECT_EQ(view.Document, "<Параметры />");
        EXPECT_FALSE(view.RefreshEnabled);
        EXPECT_FALSE(view.PrintExportEnabled);
    }
}

TEST(GroupGridParamXML, OneElementPerKind)
{
    const TRangeType range("Д", 10, -5, 100);
    const TSetType set("Н", {{0, "Выкл"}, {1, "Вкл"}});
    const TTextType text("Т", 8);
    TBitParam bit("Б", "0");
    TByteParam byte("Бт", "0");
    TWordParam word("С", "0");
    TRangeParam ranged("Д", "", range);
    TSetParam chosen("Н", "", set);
    TTextParam named("Т", "", text);
    TKeyParam key("К", "");

    // An unknown bit is written as a "константа" with an empty value, not as a list.
    EXPECT_EQ(ParamXML(bit, "Имя"), "<Параметр название=\"Имя\" тип=\"константа\" значение=\"\" />");
    bit.SetText("Да");
    byte.SetText("7");
    word.SetText("700");
    ranged.SetText("-0.5");
    chosen.SetText("Вкл");
    // The text value is already escaped as an attribute and is written back unchanged.
    named.SetText("a&amp;b");
    key.SetText("0A");
    struct Case { const TParam *param; const char *xml; };
    const Case cases[] = {
        {&bit, "<Параметр название=\"Имя\" тип=\"список\" значение=\"Да\"><*>Да</*><*>Нет</*></Параметр>"},
        {&byte, "<Параметр название=\"Имя\" тип=\"число\" значение=\"7\" минимум=\"0\" максимум=\"255\" />"},
        {&word, "<Параметр название=\"Имя\" тип=\"число\" значение=\"700\" минимум=\"0\" максимум=\"65535\" />"},
        {&ranged, "<Параметр название=\"Имя\" тип=\"число\" значение=\"-0.5\" минимум=\"-5\" максимум=\"100\" "
                  "делитель=\"10\"/>"},
        {&chosen, "<Параметр название=\"Имя\" тип=\"список\" значение=\"Вкл\"><*>Выкл</*><*>Вкл</*></Параметр>"},
        {&named, "<Параметр название=\"Имя\" тип=\"текст\" значение=\"a&amp;b\" />"},
        {&key, "<Параметр название=\"Имя\" тип=\"текст\" значение=\"0A\" максимум=\"16\" />"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParamXML(*c.param, "Имя"), c.xml);
}

// The texts of a set arrive decoded ("Н.З.&slash;Н.Р." is "Н.З./Н.Р."): in
// the inspector's document they must stay text, or the document does not
// parse and the group's page shows no rows.
TEST(InspectorDocumentTexts, SetTextsSurviveTheDocument)
{
    TDevTree tree;
    // Uses its own tree so the description can hold escaped set texts.
    TDevNode *node = tree.AddDevice(std::make_unique<TDevice>(5, 105, "СК-20"), icons::kOtherDevice);
    sardon::TSimpleXMLParser answer;
    ASSERT_TRUE(answer.Parse(sardon::devtune::testing::DescriptionAnswer(
        "<Тип тип=\"набор\" название=\"Режим\"><Значение номер=\"0\">Н.З.&slash;Н.Р.</Значение>"
        "<Значение номер=\"1\">&lt;выкл&gt;</Значение></Тип>"
        "<Тип тип=\"текст\" название=\"Имя\" максимум=\"20\"/>"
        "<Общие><Параметр название=\"Контакт\" тип=\"Режим\"/>"
        "<Параметр название=\"Имя\" тип=\"Имя\"/></Общие>")));
    LoadDescription(*node, answer);
    TDevNode *common = node->FindGroup("Общие");
    ASSERT_NE(common, nullptr);
    // The set value is given in decoded form, the same as the set's texts.
    common->FindParam("Контакт")->SetText("Н.З./Н.Р.");
    common->FindParam("Имя")->SetText("Склад &quot;Север&quot;");   // as the answer's attribute held it

    const TNodeView view = NodeDocument(common, 0);
    TInspectorDocument document;
    // A successful load shows that the decoded set texts were escaped when the document was
    // written.
    ASSERT_TRUE(document.Load(view.Document)) << view.Document;
    ASSERT_EQ(document.Count(), 2) << view.Document;
    EXPECT_EQ(document.Row(0).Name, QStringLiteral("Контакт"));
    EXPECT_EQ(document.Row(0).Value, QStringLiteral("Н.З./Н.Р."));
    // The choices come back decoded, exactly as the description's escaped texts stand for them.
    EXPECT_EQ(document.Row(0).Choices, (QStringList{QStringLiteral("Н.З./Н.Р."), QStringLiteral("<выкл>")}));
    EXPECT_EQ(document.Row(1).Value, QStringLiteral("Склад \"Север\""));
}
