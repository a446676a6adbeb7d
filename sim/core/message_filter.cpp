#include "message_filter.h"

#include "USimpleXMLParser.h"

#include <array>
#include <utility>

namespace sardon::sim {

namespace {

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

MessageFilter MessageFilter::fromElement(const TSimpleXMLParser &parser)
{
    MessageFilter filter;
    // Depth-first over the subtree with an explicit stack: the nesting of the
    // kind elements varies between callers and must not cost recursion depth.
    std::vector<const TXMLNode *> stack;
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
    if (const auto it = m_kinds.find(message.kind); it != m_kinds.end() && !it->second)
        return false;
    if (message.kind == "События" && !m_eventNames.empty())
        return m_eventNames.count(message.name) != 0;
    return true;
}

} // namespace sardon::sim
