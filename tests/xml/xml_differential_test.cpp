// Generated documents in the part of the dialect that is also plain XML
// (elements, attributes, text without quoted runs, entities or runs of
// whitespace) must read the same in our parser and in expat.

#include "common/xml/USimpleXMLParser.h"
#include "xml_test_util.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace sardon;

namespace {

// Builds the same picture as dumpTree from expat's callbacks. Whitespace-only
// character data between tags is layout, which our strip mode drops too.
class ExpatDump
{
public:
    // Runs the whole document through a fresh expat parser with isFinal set, so an unclosed
    // element fails here. Returns whether expat accepted it; m_out keeps whatever dump was built
    // up to the failure.
    bool parse(const std::string &doc)
    {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &ExpatDump::start, &ExpatDump::end);
        XML_SetCharacterDataHandler(parser, &ExpatDump::chars);
        const bool ok = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        return ok;
    }
    const std::string &dump() const { return m_out; }

private:
    // One entry per element still open. hasChildren records whether its "(" has been written, so
    // end() knows to close the list with ")".
    struct Open {
        bool hasChildren = false;
    };

    // Text gathered before this tag belongs to the parent, so it is flushed first. Then the
    // parent's child list is opened, and the name and attributes are written as name{k=v,k2=v2};
    // for example <a x="1" y="2"> adds a{x=1,y=2}.
    static void start(void *self, const XML_Char *name, const XML_Char **attrs)
    {
        auto *d = static_cast<ExpatDump *>(self);
        d->flushText();
        d->openChildList();
        d->m_out += name;
        // expat passes attributes as a null-terminated array of name, value pairs. An element
        // without attributes gets no braces at all.
        if (attrs[0]) {
            d->m_out += '{';
            for (int i = 0; attrs[i]; i += 2)
                d->m_out.append(i ? "," : "").append(attrs[i]).append("=").append(attrs[i + 1]);
            d->m_out += '}';
        }
        d->m_open.push_back({});
    }

    // Flushes the element's trailing text before closing it. ")" is written only if a child or a
    // text opened the list, so an empty element leaves just its name.
    static void end(void *self, const XML_Char *)
    {
        auto *d = static_cast<ExpatDump *>(self);
        d->flushText();
        if (d->m_open.back().hasChildren)
            d->m_out += ')';
        d->m_open.pop_back();
    }

    // expat may deliver one run of text over several calls, so pieces are only collected here;
    // flushText writes them as one quoted run.
    static void chars(void *self, const XML_Char *s, int len)
    {
        static_cast<ExpatDump *>(self)->m_text.append(s, static_cast<std::size_t>(len));
    }

    // Writes "(" before the first child or text of the innermost open element, and nothing for
    // later ones. At document level the stack is empty, so no list is opened.
    void openChildList()
    {
        if (!m_open.empty() && !m_open.back().hasChildren) {
            m_open.back().hasChildren = true;
            m_out += '(';
        }
    }

    // Text made only of spaces, tabs, CR and LF is dropped as layout. Any other text keeps all of
    // its whitespace inside the quotes. The buffer is cleared either way.
    void flushText()
    {
        if (m_text.find_first_not_of(" \t\r\n") != std::string::npos) {
            openChildList();
            m_out += '"' + m_text + '"';
        }
        m_text.clear();
    }

    std::string m_out;
    std::string m_text;
    std::vector<Open> m_open;
};

// Produces random documents that both parsers read alike: no entities, no value holding its own
// quote character, and layout only between tags. The same seed always gives the same document.
class Generator
{
public:
    Generator(unsigned seed, bool withLayout) : m_rng(seed), m_layout(withLayout) {}

    std::string document()
    {
        std::string doc;
        // Half of the documents start with an XML declaration, which both parsers must skip.
        if (pick(2))
            doc += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        element(doc, 0);
        return doc;
    }

private:
    std::size_t pick(std::size_t n) { return m_rng() % n; }

    // With layout on, one call in three gives a newline plus 0 to 3 spaces; every other call gives
    // an empty string.
    std::string layout() { return m_layout && pick(3) == 0 ? "\n" + std::string(pick(4), ' ') : ""; }

    std::string word()
    {
        static const char *const words[] = {"Шлейф", "1", "норма", "x", "Пожар", "a-b", "=", ";", "Ё", "100%"};
        return words[pick(std::size(words))];
    }

    // One to four words joined by single spaces, so a text never has leading, trailing or doubled
    // whitespace.
    std::string text()
    {
        std::string t = word();
        for (std::size_t i = pick(4); i > 0; --i)
            t += " " + word();
        return t;
    }

    void element(std::string &doc, int depth)
    {
        static const char *const names[] = {"Результат", "Тип", "Параметр", "Поле_2", "a", "b.c", "Прибор-1"};
        static const char *const attrNames[] = {"имя", "адрес", "n", "описание", "x_y"};
        static const char *const values[] = {"", "5", "Команда выполнена", "a/b", "1>0", "it's", "ж ж"};
        const std::string name = names[pick(std::size(names))];
        doc += "<" + name;
        // Counts how often each attribute name was drawn over up to three draws; a name drawn
        // again is skipped.
        std::vector<int> used(std::size(attrNames), 0);
        for (std::size_t i = pick(4); i > 0; --i) {
            const std::size_t a = pick(std::size(attrNames));
            if (used[a]++)
                continue; // XML forbids repeating a name
            const std::string value = values[pick(std::size(values))];
            // A value that holds an apostrophe is always double-quoted; every other value gets
            // either quote at random.
            const char quote = value.find('\'') != std::string::npos ? '"' : (pick(2) ? '"' : '\'');
            doc += std::string(m_layout && pick(2) ? "\n  " : " ") + attrNames[a] + "=" + quote + value + quote;
        }
        // Beyond depth 4 every element is empty, which bounds the recursion. Shallower elements
        // are empty one time in four, written either as "/>" or as an explicit end tag.
        if (depth > 4 || pick(4) == 0) {
            doc += pick(2) ? "/>" : "></" + name + ">";
            return;
        }
        doc += ">";
        // Layout goes only between tags: next to a text it would become
        // part of that text in expat but not in strip mode.
        bool lastWasText = false;
        bool first = true;
        // Zero to four children. A text is never followed directly by another text, which would
        // run together with it into one run.
        for (std::size_t i = pick(5); i > 0; --i, first = false) {
            if (!lastWasText && pick(3) == 0) {
                doc += text();
                lastWasText = true;
            } else {
                if (!lastWasText)
                    doc += layout();
                element(doc, depth + 1);
                lastWasText = false;
            }
        }
        // Closing layout goes only after a child element. "first" is still true when the loop ran
        // zero times, so an element without children gets none.
        if (!lastWasText && !first)
            doc += layout();
        doc += "</" + name + ">";
    }

    std::mt19937 m_rng;
    bool m_layout;
};

// Uses 500 seeds with layout, parsed in the mode the parser has when none is set, which must drop
// the whitespace-only runs just as ExpatDump does. The document is printed on any failure.
TEST(XmlDifferential, SameTreeAsExpat)
{
    for (unsigned seed = 1; seed <= 500; ++seed) {
        const std::string doc = Generator(seed, true).document();
        ExpatDump expat;
        ASSERT_TRUE(expat.parse(doc)) << doc;
        TSimpleXMLParser ours;
        ASSERT_TRUE(ours.Parse(doc)) << doc;
        ASSERT_EQ(dumpTree(ours), expat.dump()) << doc;
    }
}

TEST(XmlDifferential, SameTreeAsExpatWithWhitespacePreserved)
{
    // Without layout, texts are single-spaced words and both modes agree with expat.
    for (unsigned seed = 1000; seed <= 1300; ++seed) {
        const std::string doc = Generator(seed, false).document();
        ExpatDump expat;
        ASSERT_TRUE(expat.parse(doc)) << doc;
        TSimpleXMLParser ours;
        // spPreserve keeps whitespace as read. These documents have no layout to lose, so the dump
        // must still match expat's.
        ours.SetSpaces(spPreserve);
        ASSERT_TRUE(ours.Parse(doc)) << doc;
        ASSERT_EQ(dumpTree(ours), expat.dump()) << doc;
    }
}

} // namespace
