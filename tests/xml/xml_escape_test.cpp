// The dialect's six entities in both directions.

#include "common/xml/USimpleXMLParser.h"

#include <gtest/gtest.h>

#include <random>

using namespace sardon;

namespace {

struct EscapeCase {
    std::string plain;
    std::string escaped;
};

class XmlEscapeTable : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscapeTable, BothWays)
{
    EXPECT_EQ(EscapeXML(GetParam().plain), GetParam().escaped);
    EXPECT_EQ(UnescapeXML(GetParam().escaped), GetParam().plain);
}

const EscapeCase kEscapeCases[] = {
    {"", ""},
    {"plain text", "plain text"},
    {"\"&'/<>", "&quot;&amp;&apos;&slash;&lt;&gt;"},
    {"a/b", "a&slash;b"},
    {"Прибор \"Сигнал\"", "Прибор &quot;Сигнал&quot;"},
    {"&amp;", "&amp;amp;"},
    {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
};

INSTANTIATE_TEST_SUITE_P(XmlEscape, XmlEscapeTable, ::testing::ValuesIn(kEscapeCases));

struct UnescapeCase {
    std::string input;
    std::string output;
};

class XmlUnescapeTable : public ::testing::TestWithParam<UnescapeCase> {};

TEST_P(XmlUnescapeTable, LeavesUnknownAmpersands)
{
    EXPECT_EQ(UnescapeXML(GetParam().input), GetParam().output);
}

const UnescapeCase kUnescapeCases[] = {
    {"&", "&"},
    {"&amp", "&amp"},
    {"a & b", "a & b"},
    {"&#65;", "&#65;"},
    {"&nbsp;&lt;", "&nbsp;<"},
    {"&&amp;", "&&"},
    {"&amp;lt;", "&lt;"},
    {"&slash", "&slash"},
    {"x&gt", "x&gt"},
    {"&QUOT;", "&QUOT;"},
};

INSTANTIATE_TEST_SUITE_P(XmlEscape, XmlUnescapeTable, ::testing::ValuesIn(kUnescapeCases));

TEST(XmlEscape, UnescapeUndoesEscapeForAnyBytes)
{
    std::mt19937 rng(11);
    static const char kBytes[] = "\"&'/<>;a ж\0\xff";
    const std::string alphabet(kBytes, sizeof kBytes - 1);
    for (int round = 0; round < 2000; ++round) {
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
    EXPECT_EQ(p.InnerXML(false), text);
    EXPECT_EQ(p.InnerXML(true), EscapeXML(text));
}

} // namespace
