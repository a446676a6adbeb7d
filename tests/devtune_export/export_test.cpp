// Configuration exports: the XML file exactly as it is written, the tables
// that print and HTML share, the HTML page and the delimited text, and the
// wrapping and fitting the printed tables rely on.

#include "export_fixture.h"

#include "common/core/error.h"
#include "common/core/text_codec.h"
#include "devtune/export/config_html.h"
#include "devtune/export/config_print.h"
#include "devtune/export/config_tables.h"
#include "devtune/export/config_xml.h"
#include "devtune/export/export_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon::devtune;
using namespace sardon::devtune::exporting;
using sardon::devtune::testing::ExportFixture;

namespace {

std::string joinLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines)
        out += line + "\n";
    return out;
}

// Returns distinct markers when no XML is built or it does not format, so a mismatch shows which
// step failed.
std::string formatted(const TDevNode &node)
{
    const auto xml = ConfigurationXML(&node);
    if (!xml)
        return "(none)";
    const auto lines = FormatConfiguration(*xml);
    return lines ? joinLines(*lines) : "(does not parse)";
}

} // namespace

class XmlExport : public ExportFixture {};

TEST_F(XmlExport, AParameterIsWrappedInAllItsGroupsAndTheDevice)
{
    ReadValues();
    // A group holding a single parameter is written on one line; each level above it opens and
    // closes on its own lines.
    EXPECT_EQ(formatted(Node("Шлейфы/Шлейф 2/Тип")),
              "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
              "<Конфигурация>\n"
              "  <Прибор адрес=\"1\" тип=\"СК-20\" версия=\"2.50\">\n"
              "    <Шлейфы>\n"
              "      <Шлейф номер=\"2\"><Параметр название=\"Тип\" значение=\"Пожарный\"/></Шлейф>\n"
              "    </Шлейфы>\n"
              "  </Прибор>\n"
              "</Конфигурация>\n");
}

TEST_F(XmlExport, ANumberedGroupCarriesItsNumber)
{
    ReadValues();
    // A numbered group carries its number as `номер`, and the bit value 0 is written as "Нет".
    EXPECT_EQ(formatted(Node("Шлейфы/Шлейф 3")),
              "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
              "<Конфигурация>\n"
              "  <Прибор адрес=\"1\" тип=\"СК-20\" версия=\"2.50\">\n"
              "    <Шлейфы>\n"
              "      <Шлейф номер=\"3\">\n"
              "        <Параметр название=\"Тип\" значение=\"Охранный\"/>\n"
              "        <Параметр название=\"Включен\" значение=\"Нет\"/>\n"
              "      </Шлейф>\n"
              "    </Шлейфы>\n"
              "  </Прибор>\n"
              "</Конфигурация>\n");
}

TEST_F(XmlExport, UnreadValuesAreQuestionMarksAndVersionZeroIsLeftOut)
{
    // With no values read, every value is "?"; version 0 leaves the `версия` attribute out
    // entirely.
    device->Device()->Version = 0;
    EXPECT_EQ(formatted(Node("Общие")),
              "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
              "<Конфигурация>\n"
              "  <Прибор адрес=\"1\" тип=\"СК-20\">\n"
              "    <Общие>\n"
              "      <Параметр название=\"Задержка_входа\" значение=\"?\"/>\n"
              "      <Параметр название=\"Звук\" значение=\"?\"/>\n"
              "      <Параметр название=\"Режим\" значение=\"?\"/>\n"
              "      <Параметр название=\"Название_объекта\" значение=\"?\"/>\n"
              "    </Общие>\n"
              "  </Прибор>\n"
              "</Конфигурация>\n");
}

TEST_F(XmlExport, NothingForTheRootOrNoNode)
{
    EXPECT_EQ(ConfigurationXML(nullptr), std::nullopt);
    // The root is no device, so there is no configuration to export, and no file is created for
    // it.
    EXPECT_EQ(ConfigurationXML(&tree.Root()), std::nullopt);
    QTemporaryDir dir;
    EXPECT_TRUE(WriteExport(&tree.Root(), TExportFormat::Xml, dir.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(kXmlFileName)));
}

TEST_F(XmlExport, TheFileIsWindows1251WithItsDeclarationAndIsReplacedWhole)
{
    ReadValues();
    QTemporaryDir dir;
    const QString path = WriteExport(&Node("Общие"), TExportFormat::Xml, dir.path());
    // The file always gets the fixed name kXmlFileName inside the folder.
    ASSERT_EQ(path, dir.filePath(kXmlFileName));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Decoded back from Cp1251, the file is exactly the formatted text, declaration included.
    EXPECT_EQ(sardon::text::fromCp1251(bytes.toStdString()), formatted(Node("Общие")));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n<"));

    // A text that would not parse writes nothing and keeps the old file.
    dynamic_cast<TTextParam &>(*Node("Общие/Название объекта").Param()).SetText("Склад \"Север\"");
    // The export throws with the operation "Экспорт", and the bytes already in the file stay as
    // they were.
    try {
        WriteExport(&Node("Общие"), TExportFormat::Xml, dir.path());
        ADD_FAILURE() << "an export that does not parse was written";
    } catch (const sardon::Error &e) {
        EXPECT_EQ(e.operation(), QStringLiteral("Экспорт"));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(XmlExport, AFolderThatCannotBeWrittenIsAnError)
{
    ReadValues();
    // A folder that cannot be created or written makes WriteExport throw rather than return an
    // empty path.
    EXPECT_THROW(WriteExport(&Node("Общие"), TExportFormat::Text, QStringLiteral("/proc/no-such-folder")), sardon::Error);
}

class ConfigTables : public ExportFixture {};

TEST_F(ConfigTables, TheDevicePrintsATwoColumnTableAndAGrid)
{
    ReadValues();
    // Plain parameters of "Общие" become a name/value table. The numbered loops become a grid with
    // one column per loop number and one row per parameter name. Titles join the device title and
    // the group with ".", and names show blanks for underscores.
    const std::vector<TConfigSection> sections = ConfigSections(*device);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].Title, "Адрес : 1 Тип: СК-20.Общие");
    EXPECT_EQ(sections[0].Table.Kind, TTableKind::TwoColumn);
    EXPECT_EQ(sections[0].Table.Header, (std::vector<std::string>{"Свойство", "Значение"}));
    EXPECT_EQ(sections[0].Table.Rows, (std::vector<std::vector<std::string>>{
                                          {"Задержка входа", "5"}, {"Звук", "Да"}, {"Режим", "Охранный"},
                                          {"Название объекта", "Склад 2"}}));
    EXPECT_EQ(sections[1].Title, "Адрес : 1 Тип: СК-20.Шлейфы");
    EXPECT_EQ(sections[1].Table.Kind, TTableKind::Grid);
    EXPECT_EQ(sections[1].Table.Header, (std::vector<std::string>{"Свойство", "1", "2", "3"}));
    EXPECT_EQ(sections[1].Table.Rows, (std::vector<std::vector<std::string>>{
                                          {"Тип", "Охранный", "Пожарный", "Охранный"}, {"Включен", "Да", "Да", "Нет"}}));
}

TEST_F(ConfigTables, UnreadValuesAreQuestionMarks)
{
    const std::vector<TConfigSection> sections = ConfigSections(*device);
    ASSERT_EQ(sections.size(), 2u);
    // Row 1 is "Звук". Unread values are "?" in both table kinds, one per loop in the grid.
    EXPECT_EQ(sections[0].Table.Rows[1], (std::vector<std::string>{"Звук", "?"}));
    EXPECT_EQ(sections[1].Table.Rows[0], (std::vector<std::string>{"Тип", "?", "?", "?"}));
}

TEST_F(ConfigTables, AParameterIsASingleRowAndTheRootEveryDevice)
{
    ReadValues();
    const auto single = ConfigSections(Node("Общие/Звук"));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].Title, "Адрес : 1 Тип: СК-20.Общие.Звук");
    EXPECT_EQ(single[0].Table.Kind, TTableKind::SingleRow);
    EXPECT_EQ(single[0].Table.Rows, (std::vector<std::vector<std::string>>{{"Звук", "Да"}}));

    // A device whose description was never loaded adds no section, so the root still yields only
    // device 1's two sections.
    tree.AddDevice(std::make_unique<TDevice>(2, 0, "БРИ-8"), icons::kOtherDevice);   // not loaded: nothing
    EXPECT_EQ(ConfigSections(tree.Root()).size(), 2u);
}

TEST_F(ConfigTables, HtmlShowsTheSameTablesWithTextsEscaped)
{
    ReadValues();
    dynamic_cast<TTextParam &>(*Node("Общие/Название объекта").Param()).SetText("<b>&amp;");
    const std::string page = ConfigHtml(ConfigSections(*device), "Адрес : 1 Тип: СК-20");
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<h2>Адрес : 1 Тип: СК-20.Общие</h2>"), std::string::npos);
    EXPECT_NE(page.find("<tr><th>Свойство</th><th>Значение</th></tr>"), std::string::npos);
    EXPECT_NE(page.find("<tr><th>Свойство</th><th>1</th><th>2</th><th>3</th></tr>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td class=\"name\">Задержка входа</td><td>5</td></tr>"), std::string::npos);
    // The workstation's entity is decoded for reading, then the text is
    // escaped for the page.
    EXPECT_NE(page.find("<td>&lt;b&gt;&amp;</td>"), std::string::npos);
    // No unescaped markup from the value reaches the page.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

TEST_F(ConfigTables, DelimitedTextHasOneLinePerParameter)
{
    ReadValues();
    dynamic_cast<TTextParam &>(*Node("Общие/Название объекта").Param()).SetText("Склад\t2");
    // A header line, then one line per parameter: the group's path, the name and the value,
    // separated by tabs.
    EXPECT_EQ(ConfigText(Node("Шлейфы")),
              "Путь\tПараметр\tЗначение\n"
              "Адрес : 1 Тип: СК-20.Шлейфы.Шлейф 1\tТип\tОхранный\n"
              "Адрес : 1 Тип: СК-20.Шлейфы.Шлейф 1\tВключен\tДа\n"
              "Адрес : 1 Тип: СК-20.Шлейфы.Шлейф 2\tТип\tПожарный\n"
              "Адрес : 1 Тип: СК-20.Шлейфы.Шлейф 2\tВключен\tДа\n"
              "Адрес : 1 Тип: СК-20.Шлейфы.Шлейф 3\tТип\tОхранный\n"
              "Адрес : 1 Тип: СК-20.Шлейфы.Шлейф 3\tВключен\tНет\n");
    const std::string all = ConfigText(*device);
    // The tab inside the value becomes a blank, so it cannot split the line into an extra column.
    EXPECT_NE(all.find("Адрес : 1 Тип: СК-20.Общие\tНазвание объекта\tСклад 2\n"), std::string::npos);
}

// Wrapping and fitting, measured in characters.
struct WrapCase
{
    // Names the case in test output.
    const char *name;
    const char *text;
    // Available width, in the units the measure function returns.
    int width;
    // Expected lines in order.
    std::vector<QString> lines;
};

class TextWrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapping, BreaksAtBlanksAndUnderscores)
{
    const WrapCase &c = GetParam();
    // Measuring in characters makes each width below a character count.
    const TMeasure chars = [](const QString &t) { return qreal(t.size()); };
    EXPECT_EQ(WrapText(QString::fromUtf8(c.text), c.width, chars), c.lines);
}

// An underscore stays at the end of the first line. A word longer than the width stays whole on
// its own line. Runs of blanks collapse to one blank. Empty text gives one empty line.
INSTANTIATE_TEST_SUITE_P(Cases, TextWrapping, ::testing::Values(
    WrapCase{"fits", "Задержка входа", 20, {QStringLiteral("Задержка входа")}},
    WrapCase{"blank", "Задержка входа", 10, {QStringLiteral("Задержка"), QStringLiteral("входа")}},
    WrapCase{"underscore", "Время_включения", 10, {QStringLiteral("Время_"), QStringLiteral("включения")}},
    WrapCase{"longWordStaysWhole", "Переключатель", 5, {QStringLiteral("Переключатель")}},
    WrapCase{"blanksCollapse", "  a   b  ", 10, {QStringLiteral("a b")}},
    WrapCase{"empty", "", 10, {QString()}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PrintGeometry, TitlesAreCutWithDotsAndColumnsShrinkTowardsTheirWords)
{
    const TMeasure chars = [](const QString &t) { return qreal(t.size()); };
    EXPECT_EQ(ElideTitle(QStringLiteral("Шлейфы"), 6, chars), QStringLiteral("Шлейфы"));
    // "Шлейфы.Шлейф 1" is 14 characters; cut to fit 10, it keeps a 10-character result ending in
    // dots.
    EXPECT_EQ(ElideTitle(QStringLiteral("Шлейфы.Шлейф 1"), 10, chars), QStringLiteral("Шлейфы...."));

    // Widths totalling 300 fit into 400, so they are unchanged.
    EXPECT_EQ(FitColumns({100, 200}, {50, 50}, 400), (std::vector<qreal>{100, 200}));
    // Here 100 must go and the room above the lower widths is 50 and 150. The cut is shared in
    // that ratio: 25 and 75, giving 75 and 125.
    EXPECT_EQ(FitColumns({100, 200}, {50, 50}, 200), (std::vector<qreal>{75, 125}));
    // The lower widths, 80 + 150 = 230, already exceed the available 100, so the columns stay at
    // those lower widths.
    EXPECT_EQ(FitColumns({100, 200}, {80, 150}, 100), (std::vector<qreal>{80, 150}));
}
