// What the parser accepts and the tree it builds.

#include "common/xml/USimpleXMLParser.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

using namespace sardon;

namespace {

// One row of the parameterised table; tree is written in dumpTree notation, where text nodes are
// quoted and any quotes inside them are doubled.
struct ParseCase {
    const char *name;
    std::string input;
    std::string tree; // "-" when the parse must fail
};

// Lets gtest report a failing parameter by its case name instead of by the raw bytes of the
// struct.
void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

class XmlParserAccepts : public ::testing::TestWithParam<ParseCase> {};

// Each case checks four things: Parse succeeds exactly when a tree is expected, and dumpTree
// matches (it also gives "-" when there is no root, so failing cases agree on both checks). Text()
// returns the input unchanged even when the parse fails. The cursor starts at the root, and both
// are null after a failure.
TEST_P(XmlParserAccepts, BuildsTree)
{
    const ParseCase &c = GetParam();
    TSimpleXMLParser p;
    const bool ok = p.Parse(c.input);
    EXPECT_EQ(ok, c.tree != "-");
    EXPECT_EQ(dumpTree(p), c.tree);
    EXPECT_EQ(p.Text(), c.input);
    EXPECT_EQ(p.Current(), p.Root());
}

// Entities in text are decoded, but attribute values are kept as written: "&amp;&lt;" in an
// attribute dumps unchanged. Anything after the closing tag of the document element is not read,
// so it cannot cause a failure.
const ParseCase kParseCases[] = {
    // Document shape and the declaration.
    {"empty element", "<a/>", "a"},
    {"empty element with blank before />", "<a / >", "a"},
    {"open and close", "<a></a>", "a"},
    {"declaration after whitespace",
     " \r\n\t<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n<a>t</a>", "a(\"t\")"},
    {"declaration without end is read as an element", "<?xml <a/>", "-"},
    {"only one declaration is skipped", "<?xml?><?xml?><a/>", "-"},
    {"text before the document", "text<a/>", "-"},
    {"empty input", "", "-"},
    {"whitespace only", " \n\t", "-"},
    {"never closed", "<a><b/>", "-"},
    {"closing the wrong element", "<a><b></a></b>", "-"},
    {"closing tag first", "</a>", "-"},
    {"closing tag closed by />", "<a></a/>", "-"},
    {"bytes after the document are ignored", "<a></a> junk << &bad; />", "a"},
    {"bytes after an empty document element are ignored", "<a/>junk", "a"},
    {"blanks inside tags", "< a >x</ a >", "a(\"x\")"},
    {"Cyrillic names", "<Результат описание=\"Команда выполнена\"><Тип/></Результат>",
     "Результат{описание=Команда выполнена}(Тип)"},
    {"comment is not part of the dialect", "<a><!-- c --></a>", "-"},
    {"CDATA is not part of the dialect", "<a><![CDATA[x]]></a>", "-"},
    {"quote in an element name", "<a\"b/>", "-"},
    {"equals sign in an element name", "<a=/>", "-"},
    {"text ends inside content", "<a>x", "-"},
    {"names are case-sensitive", "<a></A>", "-"},
    {"children and text mixed in order", "<a><b/>t<c>u</c>v</a>", "a(b\"t\"c(\"u\")\"v\")"},

    // Attributes.
    {"double, single and unquoted values", "<a x=\"1\" y='2' z=3/>", "a{x=1,y=2,z=3}"},
    {"blanks around the equals sign", "<a x = \"1\"/>", "a{x=1}"},
    {"no blank needed between attributes", "<a b=\"1\"c=\"2\"/>", "a{b=1,c=2}"},
    {"values are stored undecoded", "<a x=\"&amp;&lt;\" y='\"'/>", "a{x=&amp;&lt;,y=\"}"},
    {"markup inside a quoted value", "<a x=\"</a>\"/>", "a{x=</a>}"},
    {"duplicate names are kept in order", "<a x=\"1\" x=\"2\"/>", "a{x=1,x=2}"},
    {"attribute without value", "<a x/>", "-"},
    {"attribute without equals", "<a x></a>", "-"},
    {"empty unquoted value", "<a x=></a>", "-"},
    {"unterminated quoted value", "<a x=\"1></a>", "-"},
    {"quote inside an unquoted value", "<a x=a\"b/>", "-"},
    {"unquoted value ends at slash", "<a x=b/c/>", "-"},
    {"equals sign without a name", "<a =\"1\"/>", "-"},
    {"slash inside an attribute name", "<a x/y=\"1\"/>", "-"},
    {"document ends inside a tag", "<a x=\"1\"", "-"},

    // Text content.
    {"entities are decoded in text", "<a>&quot;&amp;&apos;&gt;&lt;&slash;</a>", "a(\"\"\"&'></\")"},
    {"slash entity", "<a>x &slash; y</a>", "a(\"x / y\")"},
    {"bare slash in text", "<a>a/b</a>", "-"},
    {"bare > in text", "<a>a>b</a>", "-"},
    {"unknown entity", "<a>&nbsp;</a>", "-"},
    {"numeric character reference", "<a>&#65;</a>", "-"},
    {"ampersand at the end of the text", "<a>&", "-"},
    {"double-quoted run keeps markup and its quotes", "<a>say \"a/b <c> &slash;\"</a>",
     "a(\"say \"\"a/b <c> /\"\"\")"},
    {"single-quoted run", "<a>'x/y'</a>", "a(\"'x/y'\")"},
    {"apostrophe opens a run that must close", "<a>it's</a>", "-"},
    {"unknown entity inside a quoted run", "<a>\"&x;\"</a>", "-"},
    {"whitespace-only content gives no text node", "<a>  \r\n </a>", "a"},
};

// ValuesIn turns each array element into its own test, BuildsTree/0, BuildsTree/1 and so on, each
// named through PrintTo.
INSTANTIATE_TEST_SUITE_P(XmlParser, XmlParserAccepts, ::testing::ValuesIn(kParseCases));

// Whitespace handling of text runs in both modes.
struct SpaceCase {
    const char *name;
    // Either spStrip or spPreserve, applied with SetSpaces before the parse.
    TSpaces mode;
    std::string input;
    std::string tree;
};

void PrintTo(const SpaceCase &c, std::ostream *os) { *os << c.name; }

class XmlParserSpaces : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(XmlParserSpaces, TextRun)
{
    const SpaceCase &c = GetParam();
    TSimpleXMLParser p;
    // The mode must be set before Parse, because it decides how the text runs are read.
    p.SetSpaces(c.mode);
    EXPECT_TRUE(p.Parse(c.input));
    EXPECT_EQ(dumpTree(p), c.tree);
}

// Example: "  one  two\r\n\tthree  " becomes "one two\rthree" under strip: the leading blanks are
// skipped, each run is cut to its first byte and the trailing run is dropped. Under preserve the
// same text keeps its inner runs and only cuts the final run to one blank.
const SpaceCase kSpaceCases[] = {
    {"strip: runs shrink to their first byte", spStrip, "<a>  one  two\r\n\tthree  </a>",
     "a(\"one two\rthree\")"},
    {"strip: a tab stays a tab", spStrip, "<a>x\t\t y</a>", "a(\"x\ty\")"},
    {"strip: quoted runs keep their whitespace", spStrip, "<a> \"x   y\"  z</a>", "a(\"\"\"x   y\"\" z\")"},
    {"strip: after an empty element", spStrip, "<a><b/>  x  y <c/></a>", "a(b\"x y\"c)"},
    {"strip: entity between blanks", spStrip, "<a>x  &amp;  y</a>", "a(\"x & y\")"},
    {"preserve: inner whitespace stays", spPreserve, "<a>one  two\r\n\tthree  </a>",
     "a(\"one  two\r\n\tthree \")"},
    {"preserve: whitespace after > is skipped by the tag", spPreserve, "<a>  x</a>", "a(\"x\")"},
    {"preserve: whitespace after /> stays", spPreserve, "<a><b/>  x  </a>", "a(b\"  x \")"},
    {"preserve: one blank before < gives no node", spPreserve, "<a><b/> </a>", "a(b)"},
    {"preserve: two line feeds keep one", spPreserve, "<a><b/>\n\n</a>", "a(b\"\n\")"},
    {"preserve: entities still decoded", spPreserve, "<a>x &lt; y</a>", "a(\"x < y\")"},
};

// Same XmlParser prefix as the first suite; the fixture name keeps the generated test names apart.
INSTANTIATE_TEST_SUITE_P(XmlParser, XmlParserSpaces, ::testing::ValuesIn(kSpaceCases));

// A second, failing parse must not leave the first tree reachable. Root is null, Count is zero,
// Select and FirstChild fail and the queries return empty strings, yet Text() already holds the
// new input.
TEST(XmlParser, FailedParseDropsTheOldTreeAndKeepsTheText)
{
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse("<a><b x=\"1\"/></a>"));
    // Moves the cursor into the old tree, so the test also shows that the cursor does not keep
    // pointing at a dropped node.
    ASSERT_TRUE(p.Select("/b"));
    EXPECT_FALSE(p.Parse(std::string("<a><b>")));
    EXPECT_EQ(p.Text(), "<a><b>");
    EXPECT_EQ(p.Root(), nullptr);
    EXPECT_EQ(p.Count("/"), 0);
    EXPECT_FALSE(p.Select("/b"));
    EXPECT_EQ(p.TagName(), "");
    EXPECT_EQ(p.Attribute("x"), "");
    EXPECT_EQ(p.InnerXML(false), "");
    EXPECT_FALSE(p.FirstChild());
}

// Passes the parser's own Text() back into Parse, so the input may share storage with what Parse
// replaces. The result must match the first parse.
TEST(XmlParser, ParsingItsOwnTextAgain)
{
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse("<a>x &amp; y</a>"));
    ASSERT_TRUE(p.Parse(p.Text()));
    EXPECT_EQ(dumpTree(p), "a(\"x & y\")");
}

TEST(XmlParser, DecodedTextsSurviveManyRuns)
{
    // Every run decodes (entities, collapsed blanks); their texts must all
    // stay intact once the whole document has been read.
    std::string doc = "<r>";
    std::string expected = "r(";
    // Example for i = 7: "7  &amp;&slash;" decodes to "7 &/". The double blank collapses to one,
    // &amp; becomes & and &slash; becomes /.
    for (int i = 0; i < 3000; ++i) {
        doc += "<e>" + std::to_string(i) + "  &amp;&slash;</e>";
        expected += "e(\"" + std::to_string(i) + " &/\")";
    }
    doc += "</r>";
    expected += ")";
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse(doc));
    EXPECT_EQ(dumpTree(p), expected);
}

// 200000 nested elements: parsing and destroying the tree must both finish without exhausting the
// stack.
TEST(XmlParser, DeepNestingParsesAndFreesWithoutRecursion)
{
    const int depth = 200000;
    std::string doc;
    for (int i = 0; i < depth; ++i)
        doc += "<e>";
    doc += "x";
    for (int i = 0; i < depth; ++i)
        doc += "</e>";
    {
        TSimpleXMLParser p;
        ASSERT_TRUE(p.Parse(doc));
        // Inner XML of the root is everything between its "<e>" (3 bytes) and its "</e>" (4
        // bytes). Here that is 1400001 − 7 = 1399994 bytes.
        EXPECT_EQ(p.InnerXML(false).size(), doc.size() - 3 - 4);
        std::string path = "/";
        // "/" followed by 49 "e/" steps selects a node 49 levels below the root.
        for (int i = 1; i < 50; ++i)
            path += "e/";
        EXPECT_TRUE(p.Select(path));
    }
    // Dropping the last 4 bytes removes the final "</e>", so the outermost element is never
    // closed.
    doc.resize(doc.size() - 4); // one closing tag short
    TSimpleXMLParser p;
    EXPECT_FALSE(p.Parse(doc));
}

// In both calls Position() is 5, one past offset 4. That offset holds the first byte after "<a/>"
// in the first input and the bare '/' that makes the second input fail.
TEST(XmlParser, ScanPositionTellsWhereParsingStopped)
{
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse("<a/>tail"));
    EXPECT_EQ(p.Position(), 5u);
    ASSERT_FALSE(p.Parse("<a>x/y</a>"));
    EXPECT_EQ(p.Position(), 5u);
}

} // namespace
