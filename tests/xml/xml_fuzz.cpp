// Fuzz entry for the XML dialect: any bytes through Parse, the lookups,
// InnerXML and FormatLines. The first two bytes choose the modes; the rest
// is the document.

#include "common/xml/UXMLFormatter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace sardon;

namespace {

// abort() rather than assert or an exception, so the fuzzer records any broken invariant as a
// crash whatever the build settings.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Everything one path lookup yields, compared field by field between two parsers.
struct Answer {
    int count = 0;
    bool found = false;
    std::string tag;
    std::string inner;
    std::string attribute;
};

// Count must never be negative, and Select must succeed exactly when Count is positive. The reads
// run only after a successful Select. Current goes back to Root afterwards, so every path starts
// from the same place.
Answer ask(TXMLFormatter &f, const std::string &path)
{
    Answer a;
    a.count = f.Count(path);
    check(a.count >= 0);
    a.found = f.Select(path);
    check(a.found == (a.count > 0));
    if (a.found) {
        a.tag = f.TagName();
        a.inner = f.InnerXML(false);
        a.attribute = f.Attribute("имя");
    }
    f.SetCurrent(f.Root());
    return a;
}

// Walks every lookup shape callers use over what the tree holds. A second
// parser answers the same paths in reverse order: the remembered scans then
// see different histories, and the answers must still agree.
void exerciseLookups(TXMLFormatter &f, const std::string &doc, TSpaces spaces)
{
    check(f.Count("/") == 1);
    check(f.Select("/"));
    // Fixed shapes: empty, bare wildcard, indices, a non-number index and an unclosed bracket.
    std::vector<std::string> paths = {"", "*", "/*", "/*[1]", "/*[0]/*", "/Результат/*[2]", "/a[x]", "/a[1"};
    int i = 0;
    // Adds four paths for each of the root's first eight element children, skipping text runs. i
    // counts the elements used so far and also serves as an index.
    for (const TXMLNode *n = f.FirstChildOf(f.Root()); n && i < 8; n = f.NextSiblingOf(n)) {
        if (!n->IsElement())
            continue;
        const std::string name(n->text);
        paths.push_back("/" + name);
        paths.push_back("/" + name + "/*");
        paths.push_back("/" + name + "[" + std::to_string(i++) + "]/*[0]");
        paths.push_back(name + "[1]/" + name);
    }
    std::vector<Answer> answers;
    for (const std::string &path : paths)
        answers.push_back(ask(f, path));
    TXMLFormatter other;
    other.SetSpaces(spaces);
    check(other.Parse(doc));
    // Walks the paths backwards over the second parser, so its remembered scans are built in the
    // opposite order.
    for (std::size_t k = paths.size(); k-- > 0;) {
        const Answer a = ask(other, paths[k]);
        const Answer &b = answers[k];
        check(a.count == b.count && a.found == b.found && a.tag == b.tag && a.inner == b.inner
              && a.attribute == b.attribute);
    }

    const int children = f.Count("/*");
    for (int k = 0; k < children && k < 16; ++k)
        check(f.Select("/*[" + std::to_string(k) + "]"));
    check(!f.Select("/*[" + std::to_string(children) + "]") || children == 0);
    f.SetCurrent(f.Root());
    // Descends through first children until none is left, reading each tag on the way; on a deeply
    // nested document this visits every level.
    while (f.FirstChild())
        f.TagName();
}

} // namespace

// Byte 0 picks the modes: bit 0 preserves whitespace, bit 1 escapes, and bits 2 and 3 give an
// indent of 0 to 3. Byte 1 is the width, 0 to 255. For example, flags 6 with width byte 40 mean
// strip mode, escaping on, indent 1 and width 40.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t flags = data[0];
    const int width = data[1];
    const TSpaces spaces = flags & 1 ? spPreserve : spStrip;
    const bool escape = flags & 2;
    const int indent = (flags >> 2) & 3;
    const std::string doc(reinterpret_cast<const char *>(data) + 2, size - 2);

    TXMLFormatter f;
    f.SetSpaces(spaces);
    const bool ok = f.Parse(doc);
    // Text() must return the input bytes unchanged whether or not the parse succeeded, and Root
    // must exist exactly when Parse returned true.
    check(f.Text() == doc);
    check(ok == (f.Root() != nullptr));
    if (!ok) {
        // A failed parse must leave nothing to find and nothing to serialise.
        check(f.Count("/") == 0 && !f.Select("") && f.InnerXML(true).empty());
        return 0;
    }
    exerciseLookups(f, doc, spaces);

    f.SetCurrent(f.Root());
    const std::string inner = f.InnerXML(escape);
    std::vector<std::string> lines;
    f.FormatLines(indent, width, escape, lines);
    check(!lines.empty());
    if (indent == 0) {
        // Without indentation the lines put together are the root's own text.
        const TXMLNode *root = f.Root();
        // The root's tag is rebuilt by hand: the name is escaped only when escape is set, and
        // attributes are written as stored in double quotes. Then comes either the inner XML and
        // end tag, or "/>" when the root has no children.
        std::string expected = "<" + (escape ? EscapeXML(root->text) : std::string(root->text));
        const TXMLAttr *attrs = f.AttributesOf(root);
        for (std::uint32_t i = 0; i < root->attrCount; ++i)
            expected.append(" ").append(attrs[i].name).append("=\"").append(attrs[i].value).append("\"");
        if (f.FirstChildOf(root))
            expected += ">" + inner + "</" + std::string(root->text) + ">";
        else
            expected += "/>";
        std::string joined;
        for (const std::string &line : lines)
            joined += line;
        check(joined == expected);
    }

    // Round trip over the raw document bytes. The bare UnescapeXML call only has to return on
    // arbitrary input.
    check(UnescapeXML(EscapeXML(doc)) == doc);
    UnescapeXML(doc);
    return 0;
}

// The seed hook of the project's fuzz driver hands out std::string by design.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" std::size_t SardonFuzzSeedCount();
extern "C" std::string SardonFuzzSeed(std::size_t index);

namespace {
using namespace std::string_view_literals;
// Each seed carries the two mode bytes in front, like real fuzzer input. The sv suffix keeps the
// full literal length, so a seed starting with zero bytes is not cut short at the first NUL.
const std::string_view kSeeds[] = {
    "\x02\x50<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
    "<Ответ><Название>Чтение параметра</Название><Результат описание=\"Команда выполнена\">"
    "<Тип имя=\"A\"/><Тип имя='B'><Поле n=1/>текст &slash; \"a/b\"</Тип></Результат></Ответ>"sv,
    "\x01\x10<Команда><Название>Запись</Название><Данные><Прибор адрес=\"5\"/></Данные></Команда>"sv,
    "\x06\x28<r><a x=\"&amp;\">  one  two\r\n\tthree  </a><b/>'q'<c>&quot;&lt;&gt;&apos;</c></r>"sv,
    "\x00\x00<a><a><a><a><a/></a></a></a></a>"sv,
    "\x03\xff<Ответ><Результат><Параметр номер=\"1\">x</Параметр><Параметр номер=\"2\"/></Результат></Ответ>"sv,
};
} // namespace

extern "C" std::size_t SardonFuzzSeedCount()
{
    return std::size(kSeeds);
}

extern "C" std::string SardonFuzzSeed(std::size_t index)
{
    // index must be below SardonFuzzSeedCount(); nothing here checks the bounds.
    return std::string(kSeeds[index]);
}
