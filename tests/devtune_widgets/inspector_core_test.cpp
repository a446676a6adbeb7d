/*
 * Table-driven checks of the inspector's layout helpers and of its XML-backed row document. They
 * cover column splitting, cutting text with an injected width function, converting file-dialog
 * filters, reading rows with entity unescaping, and validating numeric ranges. Each table puts
 * inputs beside the expected output, and every failing expectation prints the inputs that produced
 * it.
 */
#include "devtune/widgets_core/inspector_document.h"
#include "devtune/widgets_core/inspector_layout.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace sardon::devtune;

TEST(InspectorLayout, AutoAlignColumns)
{
    // Each case gives two natural widths, the space to share and the expected pair. The rows fit
    // first = usable*w0/(w0+w1), truncated, with a negative width counted as 0, and second =
    // usable-first-1, with neither going below 0. For example, 100:300 in 400 gives 100 and
    // 400-100-1 = 299, and 1:2 in 100 gives 33 and 66.
    struct Case { int w0, w1, usable, first, second; };
    const Case cases[] = {
        {120, 120, 301, 150, 150}, // equal widths: half, truncated; the rest less one
        {120, 120, 300, 150, 149},
        {100, 300, 400, 100, 299}, // the proportion is kept
        {1, 2, 100, 33, 66},       // truncated, not rounded
        {0, 0, 100, 50, 49},       // no widths: equal shares
        {120, 120, 0, 0, 0},       // nothing to share: never negative
        {120, 120, -10, 0, 0},
        {-5, 10, 100, 0, 99},
        {2000000000, 2000000000, 2000000001, 1000000000, 1000000000}, // no overflow
    };
    for (const Case &c : cases) {
        const auto [first, second] = AutoAlignColumns(c.w0, c.w1, c.usable);
        // The widths and space go into the failure text, so a failing row can be found in the
        // table.
        EXPECT_EQ(first, c.first) << c.w0 << ":" << c.w1 << " in " << c.usable;
        EXPECT_EQ(second, c.second) << c.w0 << ":" << c.w1 << " in " << c.usable;
    }
}

TEST(InspectorLayout, CutTextToWidth)
{
    // Every character measures 10, so a width of N holds N/10 characters, and the three dots alone
    // cost 30.
    auto tenEach = [](const QString &s) { return int(s.size()) * 10; };
    struct Case { QString text; int width; QString expected; };
    // At width 59 all six characters (60) do not fit, so the longest prefix that fits together
    // with the dots is kept: "ab..." is 50, and "abc..." would be 60. Below 30 the dots come back
    // alone even though they overflow, while empty text fits in any width.
    const Case cases[] = {
        {"abcdef", 60, "abcdef"},   // fits exactly
        {"abcdef", 59, "ab..."},    // cut character by character, dots included
        {"abcdef", 50, "ab..."},
        {"abcdef", 40, "a..."},
        {"abcdef", 29, "..."},      // not even one character
        {"abcdef", -5, "..."},
        {"", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutTextToWidth(c.text, c.width, tenEach), c.expected) << c.text.toStdString() << " " << c.width;

    // A character outside the basic plane is never split in halves.
    const QString wide = QStringLiteral("a") + QString::fromUcs4(U"\U0001F525") + QStringLiteral("bcd");
    // The emoji is one code point but two QString units. "a", the pair and the dots make 6 units =
    // 60 > 59, and cutting between the two halves would give 50, yet the expected result drops the
    // whole pair.
    EXPECT_EQ(CutTextToWidth(wide, 59, tenEach), "a...");
}

TEST(InspectorLayout, DialogFilterAndFirstLine)
{
    // Description and pattern pairs separated by pipes become the Qt dialog form. Pairs are joined
    // by ";;", semicolons between patterns become spaces, and a description without a pattern gets
    // "(*)". ScriptFilter builds the pipe form from a description and an extension.
    EXPECT_EQ(DialogFilter(""), "");
    EXPECT_EQ(DialogFilter("Тексты|*.txt"), "Тексты (*.txt)");
    EXPECT_EQ(DialogFilter("Все|*.*|Скрипты|*.scr;*.s"), "Все (*.*);;Скрипты (*.scr *.s)");
    EXPECT_EQ(DialogFilter("Без шаблона"), "Без шаблона (*)");
    EXPECT_EQ(ScriptFilter("Скрипты", "scr"), "Скрипты|*.scr");
    // Both LF and CR LF end the first line, and no trailing CR is left behind.
    EXPECT_EQ(FirstLine("one\r\ntwo"), "one");
    EXPECT_EQ(FirstLine("one\ntwo"), "one");
    EXPECT_EQ(FirstLine("one"), "one");
}

TEST(InspectorDocument, ReadsRowsOfEveryKind)
{
    TInspectorDocument doc;
    // The unknown element among the rows is skipped, so six Параметр rows are counted, indexed
    // from 0 in document order.
    ASSERT_TRUE(doc.Load(
        "<Параметры ключ=\"17\" >"
        "<Параметр название=\"Адрес\" тип=\"константа\" значение=\"5\" />"
        "<Параметр название=\"Имя&amp;фамилия\" тип=\"текст\" значение=\"a&quot;b\" максимум=\"16\" />"
        "<Другое />"
        "<Параметр название=\"Режим\" тип=\"список\" значение=\"Нет\"><*>Да</*><*>Нет</*><*>A&amp;B</*></Параметр>"
        "<Параметр название=\"Порог\" тип=\"число\" значение=\"2.5\" минимум=\"0\" максимум=\"100\" делитель=\"10\"/>"
        "<Параметр название=\"Файл\" тип=\"файл\" значение=\"\" расширение=\"txt\" фильтр=\"Тексты|*.txt\" каталог=\"&slash;tmp\" />"
        "<Параметр название=\"Скрипт\" тип=\"скрипт\" значение=\"\" расширение=\"scr\" подсказка=\"Скрипты\" слова=\"go,stop\" />"
        "</Параметры>"));
    EXPECT_EQ(doc.Key(), "17");
    ASSERT_EQ(doc.Count(), 6);
    // RawName keeps the entity as written, while Name and Value are unescaped.
    EXPECT_EQ(doc.Row(1).RawName, "Имя&amp;фамилия");
    EXPECT_EQ(doc.Row(1).Name, "Имя&фамилия");
    EXPECT_EQ(doc.Row(1).Value, "a\"b");
    EXPECT_EQ(TInspectorDocument::TextLimit(doc.Row(1)), 16);
    EXPECT_EQ(doc.Row(2).Choices, QStringList({"Да", "Нет", "A&B"}));
    // "&slash;" in каталог reads back as "/", so this entity is resolved as well as the standard
    // XML ones.
    EXPECT_EQ(doc.Row(4).Folder, "/tmp");
    EXPECT_EQ(doc.Row(5).Words, "go,stop");
    // An index past either end gives an empty row instead of failing.
    EXPECT_EQ(doc.Row(99).RawName, "");
    EXPECT_EQ(doc.Row(-1).Kind, "");
}

TEST(InspectorDocument, UnparsableOrEmptyDocumentHasNoRows)
{
    TInspectorDocument doc;
    ASSERT_TRUE(doc.Load("<Параметры><Параметр название=\"a\" тип=\"текст\" значение=\"1\"/></Параметры>"));
    ASSERT_EQ(doc.Count(), 1);
    // A failed load clears the rows and the key of the earlier document. A root with no rows still
    // loads, and empty text fails.
    EXPECT_FALSE(doc.Load("<Параметры><Параметр название=\"a\""));
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.Key(), "");
    EXPECT_TRUE(doc.Load("<Параметры />"));
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_FALSE(doc.Load(""));
}

TEST(InspectorDocument, NumberRange)
{
    // NumberRange parses the divisor, minimum and maximum text. Empty fields default to 1, 0 and
    // 65535, surrounding spaces are accepted, and any non-integer makes it return nothing, with an
    // error message containing a double quote.
    struct Case { QString divisor, minimum, maximum; bool ok; TNumberRange range; };
    const Case cases[] = {
        {"", "", "", true, {1, 0, 65535}},       // defaults
        {"10", "5", "300", true, {10, 5, 300}},
        {" 2 ", "", "", true, {2, 0, 65535}},
        {"", "-5", "5000000000", true, {1, -5, 4294967295u}}, // a negative start is kept; the top held at 32 bits
        {"10", "-400", "850", true, {10, -400, 850}},
        {"x", "", "", false, {}},
        {"", "1.5", "", false, {}},
        {"", "", "много", false, {}},
    };
    for (const Case &c : cases) {
        TInspectorRow row;
        row.Divisor = c.divisor;
        row.Minimum = c.minimum;
        row.Maximum = c.maximum;
        QString error;
        const auto range = TInspectorDocument::NumberRange(row, &error);
        // The case index isn't printed, so the divisor and minimum text identify a failing row.
        ASSERT_EQ(range.has_value(), c.ok) << c.divisor.toStdString() << c.minimum.toStdString();
        if (range) {
            EXPECT_EQ(range->Divisor, c.range.Divisor);
            EXPECT_EQ(range->Minimum, c.range.Minimum);
            EXPECT_EQ(range->Maximum, c.range.Maximum);
        } else {
            EXPECT_TRUE(error.contains(u'"')) << error.toStdString();
        }
    }
}
