// The dialect's six entities in both directions.

#include "common/xml/USimpleXMLParser.h"

#include <gtest/gtest.h>

#include <random>

using namespace sardon;

namespace {

// For each row, EscapeXML(plain) must give escaped, and UnescapeXML(escaped) must give plain.
struct EscapeCase {
    const char *name;
    std::string plain;
    std::string escaped;
};

// Cases are named by their name field: short, and readable in test listings.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

class XmlEscapeTable : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscapeTable, BothWays)
{
    EXPECT_EQ(EscapeXML(GetParam().plain), GetParam().escaped);
    EXPECT_EQ(UnescapeXML(GetParam().escaped), GetParam().plain);
}

// "entity_text" shows that escaping works in one pass: "&amp;" encodes to "&amp;amp;" and decodes
// back to the literal "&amp;". The NUL case is built with an explicit length of 8 so the byte is
// kept.
const EscapeCase kEscapeCases[] = {
    {"empty", "", ""},
    {"plain", "plain text", "plain text"},
    {"all_six", "\"&'/<>", "&quot;&amp;&apos;&slash;&lt;&gt;"},
    {"slash", "a/b", "a&slash;b"},
    {"cyrillic_quotes", "Прибор \"Сигнал\"", "Прибор &quot;Сигнал&quot;"},
    {"entity_text", "&amp;", "&amp;amp;"},
    {"nul_byte", std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
};

INSTANTIATE_TEST_SUITE_P(XmlEscape, XmlEscapeTable, ::testing::ValuesIn(kEscapeCases), caseName<EscapeCase>);

struct UnescapeCase {
    const char *name;
    std::string input;
    std::string output;
};

class XmlUnescapeTable : public ::testing::TestWithParam<UnescapeCase> {};

TEST_P(XmlUnescapeTable, LeavesUnknownAmpersands)
{
    EXPECT_EQ(UnescapeXML(GetParam().input), GetParam().output);
}

// Only the six named entities decode, and only with their semicolon and in the exact case; numeric
// references and unknown names pass through untouched. "escaped_amp" shows decoding is a single
// pass: "&amp;lt;" gives "&lt;", not "<".
const UnescapeCase kUnescapeCases[] = {
    {"lone", "&", "&"},
    {"no_semicolon", "&amp", "&amp"},
    {"spaced", "a & b", "a & b"},
    {"char_ref", "&#65;", "&#65;"},
    {"unknown_entity", "&nbsp;&lt;", "&nbsp;<"},
    {"double_amp", "&&amp;", "&&"},
    {"escaped_amp", "&amp;lt;", "&lt;"},
    {"slash_unclosed", "&slash", "&slash"},
    {"gt_unclosed", "x&gt", "x&gt"},
    {"upper_case", "&QUOT;", "&QUOT;"},
};

INSTANTIATE_TEST_SUITE_P(XmlEscape, XmlUnescapeTable, ::testing::ValuesIn(kUnescapeCases), caseName<UnescapeCase>);

TEST(XmlEscape, UnescapeUndoesEscapeForAnyBytes)
{
    std::mt19937 rng(11);
    // sizeof minus one drops the literal's closing terminator but keeps the embedded NUL, so the
    // alphabet includes a zero byte.
    static const char kBytes[] = "\"&'/<>;a ж\0\xff";
    const std::string alphabet(kBytes, sizeof kBytes - 1);
    for (int round = 0; round < 2000; ++round) {
        // Random strings of 0 to 23 bytes from that alphabet, with a fixed seed so a failure
        // repeats.
        std::string s(rng() % 24, ' ');
        for (char &c : s)
            c = alphabet[rng() % alphabet.size()];
        ASSERT_EQ(UnescapeXML(EscapeXML(s)), s);
    }
}

TEST(XmlEscape, EscapedTextParsesBackToItself)
{
    const std::string text = "Шлейф 1/2 <тип> \"A\" & 'B'";
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse("<a>" + EscapeXML(text) + "</a>"));
    // InnerXML(false) returns the decoded text, and InnerXML(true) re-encodes it to exactly what
    // EscapeXML produced.
    EXPECT_EQ(p.InnerXML(false), text);
    EXPECT_EQ(p.InnerXML(true), EscapeXML(text));
}

} // namespace
