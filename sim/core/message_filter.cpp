/*
 * Maps a message's document element to a kind, classifies message texts, and builds and applies
 * filters read from XML. MessageInfo::of parses a whole text into a kind and a name.
 * LazyMessageInfo puts that parse off until get is called, and mayBeKept judges from the text's
 * opening bytes alone. MessageFilter::fromElement walks a parsed filter into a map of kinds to
 * pass flags plus a set of event names, which passes checks against a MessageInfo.
 */
#include "message_filter.h"

#include "common/xml/USimpleXMLParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace sardon::sim {

namespace {

// Each pair is a document element and the kind it falls under, and several elements may share a
// kind ("Ответ" and "Прогрес" are both "Команда"). messageKind searches the first column and
// isKindName the second.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kKinds{{
    {"Событие", "События"},
    {"Состояние", "Состояния"},
    {"БД", "БД"},
    {"Настройки", "Настройки"},
    {"Ключ", "Ключ"},
    {"Позиция", "Позиция"},
    {"Выбор", "Выбор"},
    {"Ответ", "Команда"},
    {"Прогрес", "Команда"},
    {"Клиент", "Клиенты"},
    {"Клиенты", "Клиенты"},
}};

// True for a kind as filters spell it, or "Неизвестные". "Событие" is not one, so in a filter it
// only names an event.
bool isKindName(std::string_view name)
{
    for (const auto &[element, kind] : kKinds)
        if (kind == name)
            return true;
    return name == "Неизвестные";
}

std::string attributeOf(const TSimpleXMLParser &parser, const TXMLNode *node, std::string_view name)
{
    const TXMLAttr *attrs = parser.AttributesOf(node);
    for (std::uint32_t i = 0; i < node->attrCount; ++i)
        if (attrs[i].name == name)
            return std::string(attrs[i].value);
    return {};
}

// Joins only the direct non-element children, so text inside nested elements is left out.
std::string textOf(const TSimpleXMLParser &parser, const TXMLNode *element)
{
    std::string text;
    for (const TXMLNode *child = parser.FirstChildOf(element); child; child = parser.NextSiblingOf(child))
        if (!child->IsElement())
            text += child->text;
    return text;
}

} // namespace

std::string messageKind(std::string_view documentElement)
{
    for (const auto &[element, kind] : kKinds)
        if (element == documentElement)
            return std::string(kind);
    return "Неизвестные";
}

// A text that does not parse is "Неизвестные" with no name; one that parses but has no "Название"
// child keeps its kind with an empty name.
MessageInfo MessageInfo::of(const std::string &text)
{
    TSimpleXMLParser parser;
    if (!parser.Parse(text))
        return {"Неизвестные", {}};
    MessageInfo info{messageKind(parser.TagName()), {}};
    if (parser.Select("/Название"))
        info.name = parser.InnerXML(false);
    return info;
}

const MessageInfo &LazyMessageInfo::get()
{
    if (!m_info)
        m_info = MessageInfo::of(m_text);
    return *m_info;
}

bool LazyMessageInfo::mayBeKept() const
{
    // "<Name" up to a space, '>' or '/'; "<?" and "<!" may precede any element.
    const std::string_view text(m_text);
    // Too short a text, or one opening with a declaration or comment, cannot be judged from its
    // prefix and stays a candidate.
    if (text.size() < 2 || text[0] != '<' || text[1] == '?' || text[1] == '!')
        return true;
    const std::size_t end = text.find_first_of(" \t\r\n/>", 1);
    if (end == std::string_view::npos || end == 1)
        return true;
    const std::string_view name = text.substr(1, end - 1);
    const auto plainNameByte = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up count as name bytes so UTF-8 names such as "Событие" are read. Any
        // other byte makes the prefix undecidable, and the text counts as keepable.
        return b >= 0x80 || std::isalnum(b) || c == '_' || c == '-' || c == '.' || c == ':';
    };
    if (!std::all_of(name.begin(), name.end(), plainNameByte))
        return true;
    return name == "Событие" || name == "Состояние" || name == "БД";
}

MessageFilter MessageFilter::fromElement(const TSimpleXMLParser &parser)
{
    MessageFilter filter;
    // Depth-first over the subtree with an explicit stack: the nesting of the
    // kind elements varies between callers and must not cost recursion depth.
    std::vector<const TXMLNode *> stack;
    // The walk begins at the first child, so the Current element itself is never read as a kind
    // element. The sibling is pushed before the child, so the child pops first and the walk is
    // pre-order; pushed nulls end a chain and are skipped.
    if (const TXMLNode *start = parser.Current())
        stack.push_back(parser.FirstChildOf(start));
    while (!stack.empty()) {
        const TXMLNode *node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        stack.push_back(parser.NextSiblingOf(node));
        if (!node->IsElement())
            continue;
        if (isKindName(node->text)) {
            const std::string pass = attributeOf(parser, node, "передача");
            // Any other value, or no attribute, leaves the kind as it was; a later element of the
            // same kind overrides an earlier one.
            if (pass == "да" || pass == "нет")
                filter.m_kinds[std::string(node->text)] = pass == "да";
        }
        if (node->text == "Событие")
            filter.m_eventNames.insert(textOf(parser, node));
        stack.push_back(parser.FirstChildOf(node));
    }
    return filter;
}

bool MessageFilter::passes(const MessageInfo &message) const
{
    // Example: with kinds {"События": true} and names {A}, an event named A passes, one named B
    // fails, and a "Состояния" message passes because nothing stops it.
    if (const auto it = m_kinds.find(message.kind); it != m_kinds.end() && !it->second)
        return false;
    if (message.kind == "События" && !m_eventNames.empty())
        return m_eventNames.count(message.name) != 0;
    return true;
}

bool MessageFilter::passes(LazyMessageInfo &message) const
{
    return passesEverything() || passes(message.get());
}

bool MessageFilter::passesEverything() const
{
    return m_eventNames.empty()
        && std::none_of(m_kinds.begin(), m_kinds.end(), [](const auto &kind) { return !kind.second; });
}

} // namespace sardon::sim
