// Path lookup, Count, Select and the reading operations of the navigator.

#include "common/xml/USimpleXMLParser.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <random>

using namespace sardon;

namespace {

// An answer shaped like the workstation's: the document element's name does
// not matter to paths, whose first step is matched among its children.
const char *const kAnswer =
    "<Ответ>"
    "<Результат описание=\"Команда выполнена\">\n"
    "  <Тип имя=\"A\"/>\n"
    "  <Параметр номер=\"1\">x</Параметр>\n"
    "  <Тип имя=\"B\"><Поле n=\"1\"/>t<Поле n=\"2\"/><Другое n=\"3\"/></Тип>\n"
    "  текст\n"
    "  <Тип имя=\"C\"/>\n"
    "</Результат>"
    "<Данные><Прибор адрес=\"5\"/></Данные>"
    "</Ответ>";

// Every test starts from kAnswer freshly parsed, with Current at Root.
class XmlNavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(p.Parse(kAnswer)); }
    TSimpleXMLParser p;
};

// Indices count from 0 among the siblings that match the step's name: "Тип[1]" is the second Тип
// (B), and "Тип[3]" is past the three there are. A step without an index stands for its first
// match when more steps follow it; only the last step counts every match.
struct CountCase {
    std::string path;
    int count;
};

void PrintTo(const CountCase &c, std::ostream *os) { *os << '"' << c.path << '"'; }

class XmlNavigatorCount : public XmlNavigatorTest, public ::testing::WithParamInterface<CountCase> {};

// Count is read-only, so Current must still be Root after it.
TEST_P(XmlNavigatorCount, FromRoot)
{
    EXPECT_EQ(p.Count(GetParam().path), GetParam().count);
    EXPECT_EQ(p.Current(), p.Root()) << "Count must not move Current";
}

// "*" matches elements only, so the text run does not add to the four children.
// "/Результат/Тип/Поле" finds 0 because it looks only inside the first Тип, A. Surrounding
// whitespace and a trailing slash are ignored. A fractional index acts as if cut toward zero:
// "1.9" gives 1 and "-0.5" gives 0. Empty steps, a different case, the document element's own
// name, and malformed, negative, infinite or overflowing indices find nothing.
const CountCase kCountCases[] = {
    {"/Результат/Тип", 3},
    {"/Результат/Тип[1]", 1},
    {"/Результат/Тип[2]", 1},
    {"/Результат/Тип[3]", 0},
    {"/Результат/Тип[1]/*", 3},
    {"/Результат/Тип[1]/*[2]", 1},
    {"/Результат/Тип[1]/Поле", 2},
    {"/Результат/*", 4},
    {"/Результат/*[3]", 1},
    {"/Результат", 1},
    {"/Данные/Прибор", 1},
    {"/", 1},
    {"", 1},
    {"   ", 1},
    {"\t /Результат/Тип \r\n", 3},
    {"/Результат/", 1},
    {"/Результат/Тип[1.9]", 1},
    {"/Результат/Тип[-0.5]", 1},
    {"/Нет", 0},
    {"/Ответ", 0},
    {"/результат", 0},
    {"/Результат//Тип", 0},
    {"/Результат/Тип/Поле", 0},
    {"/Результат/Тип[x]", 0},
    {"/Результат/Тип[1", 0},
    {"/Результат/Тип[]", 0},
    {"/Результат/Тип[-1]", 0},
    {"/Результат/Тип[1][0]", 0},
    {"/Результат/Тип[inf]", 0},
    {"/Результат/Тип[99999999999999999999]", 0},
    {"Результат/Параметр", 1},
};

INSTANTIATE_TEST_SUITE_P(XmlNavigator, XmlNavigatorCount, ::testing::ValuesIn(kCountCases));

struct SelectCase {
    std::string path;
    std::string tag;      // TagName after Select; the root's name when it fails
    std::string attr;     // attribute to read afterwards
    std::string value;
};

void PrintTo(const SelectCase &c, std::ostream *os) { *os << '"' << c.path << '"'; }

class XmlNavigatorSelect : public XmlNavigatorTest, public ::testing::WithParamInterface<SelectCase> {};

// Select must return true exactly when it reaches an element. A failure is marked by the root's
// name as tag, except for "/", which selects Root itself. After a failed Select, TagName and
// Attribute still read Root. A missing or differently cased attribute reads as "".
TEST_P(XmlNavigatorSelect, FromRoot)
{
    const SelectCase &c = GetParam();
    EXPECT_EQ(p.Select(c.path), c.tag != "Ответ" || c.path == "/");
    EXPECT_EQ(p.TagName(), c.tag);
    EXPECT_EQ(p.Attribute(c.attr), c.value);
}

// "Тип[2]" is C because only Тип elements count. "*[3]" is also C because "*" counts every element
// child: A, Параметр, B, C.
const SelectCase kSelectCases[] = {
    {"/Результат", "Результат", "описание", "Команда выполнена"},
    {"/Результат/Тип", "Тип", "имя", "A"},
    {"/Результат/Тип[2]", "Тип", "имя", "C"},
    {"/Результат/*[1]", "Параметр", "номер", "1"},
    {"/Результат/*[3]", "Тип", "имя", "C"},
    {"/Результат/Тип[1]/*[2]", "Другое", "n", "3"},
    {"/Результат/Тип[1]/Поле[1]", "Поле", "n", "2"},
    {"/Данные/Прибор", "Прибор", "адрес", "5"},
    {"/Данные/Прибор", "Прибор", "Адрес", ""},
    {"/", "Ответ", "x", ""},
    {"/Результат/Тип[4]", "Ответ", "x", ""},
    {"/Результат/Тип[a]", "Ответ", "x", ""},
    {"/Результат/Тип[1", "Ответ", "x", ""},
};

INSTANTIATE_TEST_SUITE_P(XmlNavigator, XmlNavigatorSelect, ::testing::ValuesIn(kSelectCases));

// After Select reaches B, two failing Selects keep Current on B.
TEST_F(XmlNavigatorTest, FailedSelectLeavesCurrentWhereItWas)
{
    ASSERT_TRUE(p.Select("/Результат/Тип[1]"));
    EXPECT_FALSE(p.Select("/Результат/Тип[x]"));
    EXPECT_FALSE(p.Select("Нет"));
    EXPECT_EQ(p.Attribute("имя"), "B");
}

// Relative paths resolve from Current: "Тип" from Результат finds A. Later, "Тип" from Поле finds
// nothing and leaves Current on Поле.
TEST_F(XmlNavigatorTest, RelativePathsStartAtCurrent)
{
    ASSERT_TRUE(p.Select("/Результат"));
    EXPECT_EQ(p.Count("Тип"), 3);
    EXPECT_EQ(p.Count(""), 1);
    ASSERT_TRUE(p.Select("Тип"));
    EXPECT_EQ(p.Attribute("имя"), "A");
    // From an element that is not Root, an empty path counts just itself.
    EXPECT_EQ(p.Count(""), 1);
    EXPECT_TRUE(p.Select("/Результат"));
    ASSERT_TRUE(p.Select("Тип[1]/Поле[1]"));
    EXPECT_EQ(p.Attribute("n"), "2");
    EXPECT_FALSE(p.Select("Тип"));
    EXPECT_EQ(p.Attribute("n"), "2");
}

// FirstChild moves Current to the first element child, passing over the layout and text before it.
// When there is none, it returns false and Current stays put.
TEST_F(XmlNavigatorTest, FirstChildSkipsTextRuns)
{
    ASSERT_TRUE(p.FirstChild());
    EXPECT_EQ(p.TagName(), "Результат");
    ASSERT_TRUE(p.FirstChild());
    EXPECT_EQ(p.Attribute("имя"), "A");
    EXPECT_FALSE(p.FirstChild()) << "an empty element has no child";
    EXPECT_EQ(p.Attribute("имя"), "A");
    ASSERT_TRUE(p.Select("/Результат/Параметр"));
    EXPECT_FALSE(p.FirstChild()) << "a text run is not an element";
    EXPECT_EQ(p.TagName(), "Параметр");
}

// With repeated names the first attribute wins. An empty value and a missing attribute both read
// as "".
TEST(XmlNavigator, AttributeTakesTheFirstOfEqualNames)
{
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse("<a x=\"1\" y=\"\" x=\"2\"/>"));
    EXPECT_EQ(p.Attribute("x"), "1");
    EXPECT_EQ(p.Attribute("y"), "");
    EXPECT_EQ(p.Attribute("z"), "");
}

// Before any Parse there is no Root: counts are 0, Select fails, and the tag name is empty.
TEST(XmlNavigator, NothingBeforeTheFirstParse)
{
    TSimpleXMLParser p;
    EXPECT_EQ(p.Count("/"), 0);
    EXPECT_EQ(p.Count(""), 0);
    EXPECT_FALSE(p.Select("/"));
    EXPECT_EQ(p.TagName(), "");
    EXPECT_FALSE(p.FirstChild());
}

// Find and the ...Of readers take any node and never move Current. A node from another parser, or
// a null node, reads as empty.
TEST_F(XmlNavigatorTest, ReadingAnyElementLeavesCurrentAlone)
{
    ASSERT_TRUE(p.Select("/Данные"));
    const TXMLNode *data = p.Current();
    const TXMLNode *second = p.Find("/Результат/Тип[1]");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(p.AttributeOf(second, "имя"), "B");
    EXPECT_EQ(p.AttributeOf(second, "нет"), "");
    EXPECT_EQ(p.InnerXMLOf(second, false), "<Поле n=\"1\"/>t<Поле n=\"2\"/><Другое n=\"3\"/>");
    EXPECT_EQ(p.OuterXMLOf(second, false), "<Тип имя=\"B\"><Поле n=\"1\"/>t<Поле n=\"2\"/><Другое n=\"3\"/></Тип>");
    EXPECT_EQ(p.OuterXMLOf(p.Find("/Результат/Тип"), false), "<Тип имя=\"A\"/>");
    // The relative path starts from Current, Данные, so its only child Прибор is found.
    EXPECT_EQ(p.Find("Прибор"), p.FirstChildOf(data)) << "relative paths start at Current";
    EXPECT_EQ(p.Find("/Нет"), nullptr);
    EXPECT_EQ(p.Current(), data);

    std::vector<std::string> names;
    // ForEachChildElement visits the element children in order and skips the text "t" between
    // them.
    ForEachChildElement(p, second, [&](const TXMLNode *e) { names.emplace_back(e->text); });
    EXPECT_EQ(names, (std::vector<std::string>{"Поле", "Поле", "Другое"}));

    TSimpleXMLParser other;
    ASSERT_TRUE(other.Parse("<z a=\"1\"><y/></z>"));
    EXPECT_EQ(p.AttributeOf(other.Root(), "a"), "") << "an element of another tree reads as empty";
    EXPECT_EQ(p.InnerXMLOf(nullptr, false), "");
}

// The guard records Current when constructed and restores it when it leaves scope, even though the
// Select inside succeeded.
TEST_F(XmlNavigatorTest, CurrentGuardRestoresCurrent)
{
    ASSERT_TRUE(p.Select("/Данные"));
    const TXMLNode *data = p.Current();
    {
        TXMLCurrentGuard keep(p);
        ASSERT_TRUE(p.Select("/Результат/Тип[2]"));
        EXPECT_EQ(p.Attribute("имя"), "C");
    }
    EXPECT_EQ(p.Current(), data);
}

// SetCurrent ignores a text node and a node of another parser, keeping the previous Current; only
// the parser's own elements are accepted.
TEST(XmlNavigator, SetCurrentAcceptsOnlyElementsOfItsOwnTree)
{
    TSimpleXMLParser p, other;
    ASSERT_TRUE(p.Parse("<a><b/>t</a>"));
    ASSERT_TRUE(other.Parse("<z><y/></z>"));
    const TXMLNode *b = p.FirstChildOf(p.Root());
    p.SetCurrent(b);
    EXPECT_EQ(p.TagName(), "b");
    p.SetCurrent(p.NextSiblingOf(b)); // a text run
    EXPECT_EQ(p.TagName(), "b");
    p.SetCurrent(other.Root());
    EXPECT_EQ(p.TagName(), "b");
    p.SetCurrent(p.Root());
    EXPECT_EQ(p.TagName(), "a");
}

// The lookups remember where their last child scans ended; whatever order
// callers ask in, every answer must equal a walk from Root in a fresh parser.
TEST(XmlNavigator, RememberedScansGiveTheSameAnswersAsFreshWalks)
{
    // 40 children cycle through three names, and child i holds i % 5 Поле elements separated by
    // texts. Indices therefore land on a mix of present and absent positions.
    std::string doc = "<Ответ><Результат>";
    for (int i = 0; i < 40; ++i) {
        const char *name = i % 3 == 0 ? "Тип" : (i % 3 == 1 ? "Поле" : "Иное");
        doc += "<" + std::string(name) + " i=\"" + std::to_string(i) + "\">";
        for (int j = 0; j < i % 5; ++j)
            doc += "<Поле j=\"" + std::to_string(j) + "\"/>t";
        doc += "</" + std::string(name) + ">";
    }
    doc += "</Результат><Данные><Тип i=\"d\"/></Данные></Ответ>";

    TSimpleXMLParser cached;
    ASSERT_TRUE(cached.Parse(doc));
    std::mt19937 rng(7);
    const char *const names[] = {"Тип", "Поле", "Иное", "*"};
    for (int round = 0; round < 3000; ++round) {
        // Most paths go under Результат and one in eight under Данные, with indices 0 to 15 and
        // then 0 to 5. One path in four has its last index cut off, so unindexed steps are tried
        // too.
        std::string path = rng() % 8 == 0 ? "/Данные" : "/Результат";
        path += "/" + std::string(names[rng() % 4]) + "[" + std::to_string(rng() % 16) + "]";
        if (rng() % 2)
            path += "/" + std::string(names[rng() % 4]) + "[" + std::to_string(rng() % 6) + "]";
        if (rng() % 4 == 0)
            path.resize(path.rfind('['));
        // A new parser each round has no remembered scans, so its answers serve as the reference.
        TSimpleXMLParser fresh;
        ASSERT_TRUE(fresh.Parse(doc));
        const bool expectFound = fresh.Select(path);
        ASSERT_EQ(cached.Count(path), fresh.Count(path)) << path;
        ASSERT_EQ(cached.Select(path), expectFound) << path;
        if (expectFound) {
            ASSERT_EQ(cached.TagName(), fresh.TagName()) << path;
            ASSERT_EQ(cached.Attribute("i") + cached.Attribute("j"), fresh.Attribute("i") + fresh.Attribute("j"))
                << path;
        }
        // Current returns to Root while the remembered scans carry over into the next round.
        cached.SetCurrent(cached.Root());
    }
}

// In the first document, "*[2]" was the last of three children. The second Parse must drop that
// state, so "*[3]" and then "*[2]" must read d and c from the new tree.
TEST(XmlNavigator, ANewParseForgetsRememberedScans)
{
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse("<r><Результат><e v=\"1\"/><e v=\"2\"/><e v=\"3\"/></Результат></r>"));
    ASSERT_TRUE(p.Select("/Результат/*[2]"));
    EXPECT_EQ(p.Attribute("v"), "3");
    ASSERT_TRUE(p.Parse("<r><Результат><e v=\"a\"/><e v=\"b\"/><e v=\"c\"/><e v=\"d\"/></Результат></r>"));
    ASSERT_TRUE(p.Select("/Результат/*[3]"));
    EXPECT_EQ(p.Attribute("v"), "d");
    ASSERT_TRUE(p.Select("/Результат/*[2]"));
    EXPECT_EQ(p.Attribute("v"), "c");
}

// The usual caller pattern: Count once, then Select each index in turn over 500 siblings with
// layout between them. Each index must land on the element carrying that number.
TEST(XmlNavigator, IteratingAListAsCallersDo)
{
    std::string doc = "<Ответ><Результат>";
    for (int i = 0; i < 500; ++i)
        doc += "<Зона номер=\"" + std::to_string(i) + "\"/>\n";
    doc += "</Результат></Ответ>";
    TSimpleXMLParser p;
    ASSERT_TRUE(p.Parse(doc));
    const int n = p.Count("/Результат/*");
    ASSERT_EQ(n, 500);
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(p.Select("/Результат/*[" + std::to_string(i) + "]"));
        ASSERT_EQ(p.Attribute("номер"), std::to_string(i));
    }
}

} // namespace
