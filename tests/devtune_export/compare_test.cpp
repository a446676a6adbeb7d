// A saved export held against the tree: a file saved from the same values
// shows no difference; changed, unfitting and unknown entries are listed as
// such; files that are no configuration of the selected device are refused.

#include "export_fixture.h"

#include "common/core/error.h"
#include "common/core/text_codec.h"
#include "devtune/export/config_compare.h"
#include "devtune/export/config_xml.h"

#include <gtest/gtest.h>

using namespace sardon::devtune;
using namespace sardon::devtune::exporting;

namespace {

using Kind = TConfigDifference::Kind;

// Builds the exact text the XML export writes for `node`, joining the formatted lines with "\n",
// so each test starts from a saved file that matches the tree and then alters it.
std::string savedText(const TDevNode &node)
{
    std::string text;
    const auto lines = FormatConfiguration(*ConfigurationXML(&node));
    for (const std::string &line : *lines)
        text += line + "\n";
    return text;
}

// Replaces only the first occurrence of `from`. A missing `from` is a non-fatal failure that names
// the searched text; the text comes back unchanged so the test goes on and its later checks show
// the effect.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Wraps `body` in the root and device elements; `device` is raw attribute text such as `адрес="9"
// тип="СК-20"`.
std::string configuration(const std::string &device, const std::string &body)
{
    return "<Конфигурация><Прибор " + device + ">" + body + "</Прибор></Конфигурация>";
}

} // namespace

class CompareWithSavedTest : public sardon::devtune::testing::ExportFixture {};

TEST_F(CompareWithSavedTest, AFileSavedFromTheSameValuesDiffersInNothing)
{
    ReadValues();
    const std::string saved = savedText(*device);
    // The saved text is encoded to Windows-1251 as a file on disk would be, so DecodeSavedText
    // must restore it from its declaration before the comparison sees it.
    const QByteArray bytes = QByteArray::fromStdString(sardon::text::toCp1251(saved));
    const TComparison same = CompareWithSaved(*device, DecodeSavedText(bytes));
    // 10 is every parameter below the device: four in "Общие" plus two in each of the three
    // "Шлейф" groups, 4 + 3 × 2.
    EXPECT_EQ(same.Compared, 10);
    EXPECT_TRUE(same.Items.empty());
    // The file's device is reported in the same title form as the tree, built from the file's
    // address and type.
    EXPECT_EQ(same.FileDevice, "Адрес : 1 Тип: СК-20");
    // A group compares only what lies below it.
    EXPECT_EQ(CompareWithSaved(Node("Шлейфы/Шлейф 2"), saved).Compared, 2);
}

TEST_F(CompareWithSavedTest, ChangedValuesAreListedWithBothValuesAndTheirParameter)
{
    ReadValues();
    std::string saved = savedText(*device);
    // "Склад 2" and "Пожарный" each occur once in the saved text (the object name and loop 2's
    // type), so exactly those two values change.
    saved = replaced(saved, "значение=\"Склад 2\"", "значение=\"Склад 3\"");
    saved = replaced(saved, "значение=\"Пожарный\"", "значение=\"Тревожный\"");
    // The same value written another way is no difference.
    saved = replaced(saved, "значение=\"5\"", "значение=\"5.00\"");
    const TComparison c = CompareWithSaved(*device, saved);
    // Items follow the tree's order, "Общие" before "Шлейфы", whatever order the edits were made
    // in.
    ASSERT_EQ(c.Items.size(), 2u);
    EXPECT_EQ(c.Items[0].Path, "Общие.Название объекта");
    EXPECT_EQ(c.Items[0].DeviceValue, "Склад 2");
    EXPECT_EQ(c.Items[0].FileValue, "Склад 3");
    // Param points at the tree's own parameter node, so a difference can be written back by that
    // node's key.
    EXPECT_EQ(c.Items[0].Param, &Node("Общие/Название объекта"));
    EXPECT_EQ(c.Items[1].Path, "Шлейфы.Шлейф 2.Тип");
    EXPECT_TRUE(c.Items[1].Writable());
    EXPECT_EQ(c.WritableCount(), 2);
}

TEST_F(CompareWithSavedTest, UnfitValuesAndUnknownPathsAreListedButNeverWritable)
{
    ReadValues();
    // Address 9 differs from the device's address 1 and is still compared; only the device type
    // has to match, as the refused "otherType" case shows.
    const std::string text = configuration(
        "адрес=\"9\" тип=\"СК-20\"",
        "<Общие><Параметр название=\"Задержка_входа\" значение=\"12\"/>"
        "<Параметр название=\"Звук\" значение=\"?\"/>"
        "<Параметр название=\"Режим\" значение=\"Неизвестный\"/>"
        "<Параметр название=\"Название_объекта\" значение=\"Очень длинное название склада\"/>"
        "<Параметр название=\"Громкость\" значение=\"3\"/></Общие>"
        "<Выходы><Выход номер=\"1\"><Параметр название=\"Время\" значение=\"5\"/></Выход></Выходы>"
        "<Шлейфы><Шлейф номер=\"7\"><Параметр название=\"Тип\" значение=\"Охранный\"/></Шлейф>"
        "<Шлейф номер=\"1\"><Параметр название=\"Включен\" значение=\"может быть\"/></Шлейф></Шлейфы>");
    const TComparison c = CompareWithSaved(*device, text);
    struct Expected { const char *path; Kind kind; };
    // Paths use blanks where the file's names have underscores. A group the device lacks
    // ("Выходы") or a numbered group past the three loops ("Шлейф 7") is listed once at the group,
    // not per parameter. "?" is the unread marker the export writes, so it counts as having no
    // value rather than being unfit.
    const Expected expected[] = {
        {"Общие.Задержка входа", Kind::Unfit}, {"Общие.Звук", Kind::NoValue}, {"Общие.Режим", Kind::Unfit},
        {"Общие.Название объекта", Kind::Unfit}, {"Общие.Громкость", Kind::Unknown}, {"Выходы", Kind::Unknown},
        {"Шлейфы.Шлейф 7", Kind::Unknown}, {"Шлейфы.Шлейф 1.Включен", Kind::Unfit},
    };
    ASSERT_EQ(c.Items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(c.Items[i].Path, expected[i].path);
        EXPECT_EQ(c.Items[i].kind, expected[i].kind);
        // None of these may be written back, and each carries a note a user can read.
        EXPECT_FALSE(c.Items[i].Writable());
        EXPECT_FALSE(DifferenceNote(c.Items[i]).empty());
    }
    // The range type has `начало` 0, `конец` 100 and `делитель` 10, so the allowed values run from
    // 0 to 10, and 12 is outside.
    EXPECT_EQ(c.Items[0].Note, "ожидается число от 0 до 10");
    EXPECT_EQ(c.WritableCount(), 0);
}

// One file the comparison has to refuse. `says` is a fragment that must appear in the error text.
struct RefusedFile
{
    const char *name;
    const char *selected; // below the device; empty: the device
    std::string text;
    const char *says;
};

class RefusedFiles : public sardon::devtune::testing::ExportFixture,
                     public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFiles, AreRefusedWithAClearText)
{
    const RefusedFile &f = GetParam();
    // An empty `selected` string compares against the whole device; otherwise the named node below
    // it is used.
    const TDevNode &node = *f.selected ? Node(f.selected) : *device;
    try {
        CompareWithSaved(node, f.text);
        // Reaching this line means the file was accepted, which fails the case.
        ADD_FAILURE() << "accepted";
    } catch (const sardon::Error &e) {
        EXPECT_EQ(e.operation(), QStringLiteral("Сравнение с файлом"));
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(f.says))) << e.text().toStdString();
    }
}

// The cases are: plain text; XML cut off before its elements close; a document with another root;
// a configuration without a device; a device of another type; and a selected group or parameter
// that the file does not contain.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedFiles, ::testing::Values(
    RefusedFile{"notXml", "", "просто текст", "не является сохранённой конфигурацией"},
    RefusedFile{"truncated", "", "<Конфигурация><Прибор адрес=\"1\" тип=\"СК-20\"><Общие>", "не является"},
    RefusedFile{"otherDocument", "", "<Параметры ключ=\"1\" />", "не является"},
    RefusedFile{"noDevice", "", "<Конфигурация><Общие/></Конфигурация>", "нет конфигурации прибора"},
    RefusedFile{"otherType", "", configuration("адрес=\"1\" тип=\"БРИ-8\"", ""), "типа «БРИ-8», выбран прибор типа «СК-20»"},
    RefusedFile{"missingGroup", "Шлейфы/Шлейф 2", configuration("адрес=\"1\" тип=\"СК-20\"", "<Шлейфы/>"),
                "нет группы «Шлейфы.Шлейф 2»"},
    RefusedFile{"missingParameter", "Общие/Звук", configuration("адрес=\"1\" тип=\"СК-20\"", "<Общие/>"),
                "нет параметра «Общие.Звук»"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SavedText, DeclaredWindows1251IsDecodedAndAnythingElseReadAsUtf8)
{
    // Text declaring windows-1251 is decoded from Cp1251 into UTF-8. Text with no declaration is
    // returned as the UTF-8 it already is.
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n<Конфигурация/>";
    EXPECT_EQ(DecodeSavedText(QByteArray::fromStdString(sardon::text::toCp1251(utf8))), utf8);
    const std::string plain = "<Конфигурация/>";
    EXPECT_EQ(DecodeSavedText(QByteArray::fromStdString(plain)), plain);
}
