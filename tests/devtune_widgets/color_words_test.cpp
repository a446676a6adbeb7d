/*
 * Tests word sets (TColorWords) and their collection. HighlightLine splits a line at blanks and
 * marks each word listed in a set, ignoring case and allowing brackets only where a set's flags
 * permit; each mark is a TWordSpan of start, length and set index. Other tests cover the built-in
 * memo and script-window defaults. They also cover the stored form: a little-endian count, then
 * one fixed-size record per set. ReadStored replaces the sets held before, or on bad input changes
 * nothing and returns an error.
 */
#include "devtune/widgets_core/color_words.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace sardon::devtune;

namespace {

// Builds a bold set from a comma-separated word list; open and close allow a leading "(" or a
// trailing ")" on a matched word.
TColorWords Set(const QString &words, bool open = false, bool close = false, TColor color = clBlue)
{
    TColorWords s;
    s.SetWords(words);
    s.OpenBracket = open;
    s.CloseBracket = close;
    s.Color = color;
    s.Style = kStyleBold;
    return s;
}

// gtest finds PrintTo only in the span type's own namespace; both print the same text so failures
// show start, length and set.
std::ostream &operator<<(std::ostream &os, const TWordSpan &s)
{
    return os << "{" << s.Start << "," << s.Length << ",set " << s.SetIndex << "}";
}

} // namespace

namespace sardon::devtune {
void PrintTo(const TWordSpan &s, std::ostream *os) { *os << s; }
} // namespace sardon::devtune

// Sets are added in order, so a span's SetIndex is its set's position in sets.
struct HighlightCase
{
    const char *name;
    std::vector<TColorWords> sets;
    QString line;
    std::vector<TWordSpan> expected;
};

class ColorWordsHighlight : public ::testing::TestWithParam<HighlightCase>
{
};

// Spans read {Start, Length, SetIndex}: "x where y" gives {2, 5, 0} because "where" starts at
// index 2 and belongs to set 0.
TEST_P(ColorWordsHighlight, Decides)
{
    const HighlightCase &c = GetParam();
    TCollectionColorWords words;
    for (const auto &s : c.sets)
        words.Add(s);
    EXPECT_EQ(words.HighlightLine(c.line), c.expected) << c.name;
}

// A span never covers its bracket: "a (Where" starts at 3, after the "(". When sets share a word,
// the first one whose flags fit the brackets wins, so a later set allowing "(" takes "(where". A
// tab does not split words, so "or\tor" is one unlisted word.
INSTANTIATE_TEST_SUITE_P(
    ColorWords, ColorWordsHighlight,
    ::testing::Values(
        HighlightCase{"plain word", {Set("select,where")}, "x where y", {{2, 5, 0}}},
        HighlightCase{"any case matches", {Set("select,where")}, "Where WHERE wHeRe", {{0, 5, 0}, {6, 5, 0}, {12, 5, 0}}},
        HighlightCase{"opening bracket needs its flag", {Set("where")}, "(where", {}},
        HighlightCase{"opening bracket with flag colours only the word", {Set("where", true)}, "a (Where", {{3, 5, 0}}},
        HighlightCase{"several opening brackets", {Set("where", true)}, "((where", {{2, 5, 0}}},
        HighlightCase{"closing bracket needs its flag", {Set("where", true)}, "where)", {}},
        HighlightCase{"closing bracket with flag", {Set("where", false, true)}, "where))", {{0, 5, 0}}},
        HighlightCase{"both brackets need both flags", {Set("where", true, false)}, "(where)", {}},
        HighlightCase{"both brackets with both flags", {Set("where", true, true)}, "(where)", {{1, 5, 0}}},
        HighlightCase{"bare brackets never match", {Set("where", true, true)}, "() ((", {}},
        HighlightCase{"first matching set wins", {Set("from"), Set("where,from", false, false, clRed)}, "from where",
                      {{0, 4, 0}, {5, 5, 1}}},
        HighlightCase{"later set with a bracket flag can win", {Set("where"), Set("where", true)}, "(where",
                      {{1, 5, 1}}},
        HighlightCase{"part of a listed word does not match", {Set("select")}, "sel elect selects", {}},
        HighlightCase{"empty word list highlights nothing", {Set("")}, "a  b , ,,", {}},
        HighlightCase{"runs of blanks", {Set("by")}, "  by   by ", {{2, 2, 0}, {7, 2, 0}}},
        HighlightCase{"words split only at blanks", {Set("or")}, "or\tor", {}},
        HighlightCase{"cyrillic words ignore case", {Set("Выбрать")}, "выбрать ВЫБРАТЬ", {{0, 7, 0}, {8, 7, 0}}},
        HighlightCase{"no sets", {}, "select", {}}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// The memo default is one bold blue set containing "Decode" but not "drop". The script window
// builds no set from an empty list and otherwise one bold red set with Option1 on and the words
// upper-cased.
TEST(ColorWords, DefaultsOfMemoAndScriptWindow)
{
    const TCollectionColorWords memo = TCollectionColorWords::MemoDefault();
    ASSERT_EQ(memo.Count(), 1);
    EXPECT_EQ(memo.Item(0).Color, clBlue);
    EXPECT_EQ(memo.Item(0).Style, kStyleBold);
    EXPECT_TRUE(memo.MatchWord("Decode"));
    EXPECT_FALSE(memo.MatchWord("drop"));

    EXPECT_EQ(TCollectionColorWords::ScriptWindow("").Count(), 0);
    const TCollectionColorWords script = TCollectionColorWords::ScriptWindow("go,stop");
    ASSERT_EQ(script.Count(), 1);
    EXPECT_EQ(script.Item(0).Color, clRed);
    EXPECT_EQ(script.Item(0).Style, kStyleBold);
    EXPECT_TRUE(script.Item(0).Option1);
    EXPECT_FALSE(script.Item(0).Option2);
    EXPECT_EQ(script.Item(0).Words(), "GO,STOP");
}

// Reading at these offsets gives a 264-byte record: colour as little-endian 32 bits at 0, style at
// 4, word length at 5, words in 254 bytes from 6, and four flag bytes from 260. "Где,когда" is
// nine characters and takes nine bytes.
TEST(ColorWords, StoredFormLayout)
{
    TCollectionColorWords words;
    TColorWords s = Set("Где,когда", true, false, 0x00123456);
    s.Option1 = false;
    s.Option2 = true;
    words.Add(s);
    const QByteArray data = words.WriteStored();
    ASSERT_EQ(data.size(), 4 + TCollectionColorWords::kRecordSize);
    EXPECT_EQ(qFromLittleEndian<qint32>(data.constData()), 1);
    const char *rec = data.constData() + 4;
    EXPECT_EQ(qFromLittleEndian<qint32>(rec), 0x00123456);
    EXPECT_EQ(quint8(rec[4]), kStyleBold);
    EXPECT_EQ(quint8(rec[5]), 9); // one byte per character in Windows-1251
    EXPECT_EQ(QByteArray(rec + 6, 9), QByteArray("\xc3\xc4\xc5,\xca\xce\xc3\xc4\xc0"));
    // Flags: second option, first option, opening bracket, closing bracket.
    EXPECT_EQ(QByteArray(rec + 260, 4), QByteArray("\x01\x00\x01\x00", 4));
}

// Reading replaces the set already held and restores colour, style, flags and words of each
// written set. The 300-character list returns as its first 254 characters, upper-cased.
TEST(ColorWords, StoredFormRoundTrip)
{
    TCollectionColorWords words;
    words.Add(Set("select,from", true, true));
    TColorWords second = Set("", false, false, TColor(0x80000008));
    second.Style = kStyleItalic | kStyleUnderline;
    second.Option1 = true;
    words.Add(second);
    words.Add(Set(QString(300, u'я')));

    TCollectionColorWords read;
    read.Add(Set("old"));
    QString error;
    ASSERT_TRUE(read.ReadStored(words.WriteStored(), &error)) << error.toStdString();
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Item(0), words.Item(0));
    EXPECT_EQ(read.Item(1), words.Item(1));
    // The stored form keeps the first 254 characters of a longer list.
    EXPECT_EQ(read.Item(2).Words(), QString(254, u'Я'));
}

// A hand-built record with length 5 and lower-case words: reading upper-cases them, replaces the
// memo default set, and matching still ignores case.
TEST(ColorWords, ReadUpperCasesWordsAndReplacesSets)
{
    QByteArray data(4 + 264, '\0');
    qToLittleEndian<qint32>(1, data.data());
    data[4 + 5] = 5;
    memcpy(data.data() + 4 + 6, "where", 5);
    TCollectionColorWords read = TCollectionColorWords::MemoDefault();
    ASSERT_TRUE(read.ReadStored(data));
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Item(0).Words(), "WHERE");
    EXPECT_TRUE(read.MatchWord("Where"));
}

// Two 265-byte records put the flags at 261, so offset 261 + 3 is the fourth, closing-bracket
// flag, and a length byte of 255 reads as 255 characters.
TEST(ColorWords, ReadsTheOneByteLongerLayout)
{
    // 4 + 1 + 256 + 4 bytes a set: words may hold 255 characters.
    QByteArray data(4 + 2 * 265, '\0');
    qToLittleEndian<qint32>(2, data.data());
    char *second = data.data() + 4 + 265;
    second[5] = char(255);
    memset(second + 6, 'a', 255);
    second[261 + 3] = 1; // closing bracket flag
    TCollectionColorWords read;
    ASSERT_TRUE(read.ReadStored(data));
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Item(1).Words(), QString(255, u'A'));
    EXPECT_TRUE(read.Item(1).CloseBracket);
    EXPECT_FALSE(read.Item(1).OpenBracket);
}

// Each input is rejected with an error and leaves the memo default untouched. The inputs are: no
// data, two bytes short of a count, a negative count, a body one byte short of a record, one
// record for a count of 2, and a count far beyond the body.
TEST(ColorWords, BadStoredDataChangesNothing)
{
    auto withCount = [](qint32 count, int body) {
        QByteArray d(4 + body, '\0');
        qToLittleEndian<qint32>(count, d.data());
        return d;
    };
    const QByteArray cases[] = {QByteArray(), QByteArray("\x01\x00", 2), withCount(-1, 0), withCount(1, 263),
                                withCount(2, 264), withCount(0x7fffffff, 264)};
    for (const QByteArray &data : cases) {
        TCollectionColorWords words = TCollectionColorWords::MemoDefault();
        QString error;
        EXPECT_FALSE(words.ReadStored(data, &error)) << data.size();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(words, TCollectionColorWords::MemoDefault());
    }
}

// A length byte of 255 exceeds the 254-byte words field, so the words read are held to 254
// characters.
TEST(ColorWords, LengthByteBeyondFieldIsHeldToIt)
{
    QByteArray data(4 + 264, 'x');
    qToLittleEndian<qint32>(1, data.data());
    data[4 + 5] = char(255);
    TCollectionColorWords read;
    ASSERT_TRUE(read.ReadStored(data));
    EXPECT_EQ(read.Item(0).Words().size(), 254);
}
