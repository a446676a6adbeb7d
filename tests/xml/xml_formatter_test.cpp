// InnerXML serialisation and the indented lines of the formatter.

#include "common/xml/UXMLFormatter.h"

#include <gtest/gtest.h>

using namespace sardon;

namespace {

// Each case parses doc, selects the path in select, and then InnerXML with the escape flag must
// return inner.
struct InnerCase {
    const char *name;
    std::string doc;
    std::string select; // path made Current first
    bool escape;
    std::string inner;
};

// gtest prints this name for a parameter instead of dumping the struct's bytes.
void PrintTo(const InnerCase &c, std::ostream *os) { *os << c.name; }

class XmlInnerXml : public ::testing::TestWithParam<InnerCase> {};

TEST_P(XmlInnerXml, Serialises)
{
    const InnerCase &c = GetParam();
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse(c.doc));
    ASSERT_TRUE(p.Select(c.select));
    EXPECT_EQ(p.InnerXML(c.escape), c.inner);
}

// Attribute values are written back as stored, inside double quotes, even when escape is on and
// the value itself holds a double quote. Only text and opening tag names are encoded.
const InnerCase kInnerCases[] = {
    {"empty child, text, child with text", "<a><b x=\"1\"/>text<c>y</c></a>", "/", false, "<b x=\"1\"/>text<c>y</c>"},
    {"no layout is kept or added", "<a>\n  <b>\n    <c/>\n  </b>\n</a>", "/", false, "<b><c/></b>"},
    {"an element without children", "<a><b/></a>", "/b", false, ""},
    {"single-quoted and unquoted values come out double-quoted", "<a><b x='1' y=2/></a>", "/", false,
     "<b x=\"1\" y=\"2\"/>"},
    {"values go out as stored, never escaped", "<a><b v=\"&quot;x&quot;\" w='it\"s'/></a>", "/", true,
     "<b v=\"&quot;x&quot;\" w=\"it\"s\"/>"},
    {"decoded text comes out raw without escaping", "<a>x &slash; &lt;y&gt;</a>", "/", false, "x / <y>"},
    {"escaping encodes text", "<a>x &slash; &lt;y&gt; &amp; \"q\"</a>", "/", true,
     "x &slash; &lt;y&gt; &amp; &quot;q&quot;"},
    {"escaping encodes opening names only", "<a><b&amp;c>t</b&amp;c></a>", "/", true,
     "<b&amp;amp;c>t</b&amp;c>"},
    {"Cyrillic passes through", "<Ответ><Данные><Прибор адрес=\"5\">Имя</Прибор></Данные></Ответ>", "/Данные",
     true, "<Прибор адрес=\"5\">Имя</Прибор>"},
};

INSTANTIATE_TEST_SUITE_P(XmlFormatter, XmlInnerXml, ::testing::ValuesIn(kInnerCases));

// Same flow as InnerCase but through FormatLines with an indent step and a line width; lines is
// the expected output.
struct FormatCase {
    const char *name;
    std::string doc;
    std::string select;
    int indent;
    int width;
    bool escape;
    std::vector<std::string> lines;
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.name; }

class XmlFormatLines : public ::testing::TestWithParam<FormatCase> {};

TEST_P(XmlFormatLines, Lines)
{
    const FormatCase &c = GetParam();
    TXMLFormatter f;
    ASSERT_TRUE(f.Parse(c.doc));
    ASSERT_TRUE(f.Select(c.select));
    // Seeded with a stale entry to show that FormatLines replaces the list rather than appending
    // to it.
    std::vector<std::string> lines{"left over"};
    f.FormatLines(c.indent, c.width, c.escape, lines);
    EXPECT_EQ(lines, c.lines);
}

// 72 x's between "<a>" and "</a>" make a 79-character line, which fits width 80. 73 x's make 80
// characters, which is split, so a line must be shorter than the width to stay whole.
const std::string k72(72, 'x');
const std::string k73(73, 'x');
std::string cyrillic(int chars)
{
    std::string s;
    for (int i = 0; i < chars; ++i)
        s += "ж";
    return s;
}

// Measured in characters: 68 x's plus "&slash;" is 75, plus 7 for the tags gives 82, so it splits;
// unescaped it is 69 + 7 = 76 and fits. The indent is not counted: "<b>x</b>" is 8 characters and
// stays whole at width 10 behind 4 spaces, and at width 9 behind 6. Siblings before Current are
// left out.
const FormatCase kFormatCases[] = {
    {"79 characters stay on one line", "<r><a>" + k72 + "</a></r>", "/a", 2, 80, true, {"<a>" + k72 + "</a>"}},
    {"80 characters are split", "<r><a>" + k73 + "</a></r>", "/a", 2, 80, true, {"<a>", "  " + k73, "</a>"}},
    {"width counts characters, not bytes", "<r><a>" + cyrillic(72) + "</a></r>", "/a", 2, 80, true,
     {"<a>" + cyrillic(72) + "</a>"}},
    {"escaped text is what is measured", "<r><a>" + std::string(68, 'x') + "&slash;</a></r>", "/a", 2, 80, true,
     {"<a>", "  " + std::string(68, 'x') + "&slash;", "</a>"}},
    {"the same text unescaped fits", "<r><a>" + std::string(68, 'x') + "&slash;</a></r>", "/a", 2, 80, false,
     {"<a>" + std::string(68, 'x') + "/</a>"}},
    {"nested elements open when too wide", "<r><a><b>x</b></a><c/></r>", "/", 2, 10, false,
     {"<r>", "  <a>", "    <b>x</b>", "  </a>", "  <c/>", "</r>"}},
    {"indent is per level", "<r><a><b>x</b></a></r>", "/", 3, 9, false,
     {"<r>", "   <a>", "      <b>x</b>", "   </a>", "</r>"}},
    {"current and the siblings after it", "<r><z/><a/>t<b k=\"v\"><c/></b></r>", "/a", 2, 80, false,
     {"<a/>", "t", "<b k=\"v\"><c/></b>"}},
    {"attributes as in InnerXML", "<r><a x='1' y=\"&amp;\"><b/></a></r>", "/a", 2, 80, true,
     {"<a x=\"1\" y=\"&amp;\"><b/></a>"}},
    {"a lone line wider than the limit is still written", "<r><a>" + k73 + "</a></r>", "/a", 2, 10, false,
     {"<a>", "  " + k73, "</a>"}},
};

INSTANTIATE_TEST_SUITE_P(XmlFormatter, XmlFormatLines, ::testing::ValuesIn(kFormatCases));

// With no Current, both before any parse and after a failed one, FormatLines leaves the list
// empty.
TEST(XmlFormatter, NoCurrentClearsTheList)
{
    TXMLFormatter f;
    std::vector<std::string> lines{"old"};
    f.FormatLines(2, 80, true, lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(f.Parse("<a>"));
    lines = {"old"};
    f.FormatLines(2, 80, true, lines);
    EXPECT_TRUE(lines.empty());
}

TEST(XmlFormatter, DeepNestingIsFormattedWithoutRecursion)
{
    const int depth = 20000;
    std::string doc;
    for (int i = 0; i < depth; ++i)
        doc += "<e>";
    for (int i = 0; i < depth; ++i)
        doc += "</e>";
    TXMLFormatter f;
    ASSERT_TRUE(f.Parse(doc));
    std::vector<std::string> lines;
    f.FormatLines(0, 80, false, lines);
    // The innermost eleven levels ("<e><e>…<e/>…</e></e>", 74 characters) fit on one line.
    ASSERT_EQ(lines.size(), 2u * (depth - 11) + 1);
    EXPECT_EQ(lines.front(), "<e>");
    EXPECT_EQ(lines.back(), "</e>");
}

} // namespace
