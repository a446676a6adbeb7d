#pragma once
// Which messages reach a client. Two filters act together: the kinds a client
// asked for with "Установить фильтр сообщений для клиента" (live messages only),
// and the <Фильтр> of SetFilter, which selects among stored events and live
// events alike (kinds, and the names of "Событие" events).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace sardon { class TSimpleXMLParser; }

namespace sardon::sim {

// The kind of a message by its document element: "Событие" -> "События",
// "Ответ" and "Прогрес" -> "Команда", anything unknown -> "Неизвестные".
std::string messageKind(std::string_view documentElement);

// A message as the filters see it; unparsable texts are of kind "Неизвестные".
struct MessageInfo
{
    std::string kind;
    std::string name; // inner text of its "Название" child, if any

    static MessageInfo of(const std::string &text);
};

// A message classified on first need. Classifying parses the whole text (a
// malformed one is of no kind), yet most deliveries go to clients whose
// filters let everything through, and most kinds are never stored.
class LazyMessageInfo
{
public:
    explicit LazyMessageInfo(const std::string &text) : m_text(text) {}

    const MessageInfo &get();
    // False only when the text cannot be an event, a state or a database
    // notice: it opens with another element, which a text that parses has as
    // its document element.
    bool mayBeKept() const;

private:
    const std::string &m_text;
    std::optional<MessageInfo> m_info;
};

class MessageFilter
{
public:
    // Every kind passes until a filter says otherwise.
    MessageFilter() = default;

    // Reads every kind element ("События", "БД", ...) anywhere below the
    // parser's Current element: передача="да" passes it, "нет" stops it, and
    // inside "События" the "Событие" children name the events that pass.
    static MessageFilter fromElement(const TSimpleXMLParser &parser);

    bool passes(const MessageInfo &message) const;
    // Classifies the message only when this filter can turn it away.
    bool passes(LazyMessageInfo &message) const;
    bool passesEverything() const;

private:
    std::map<std::string, bool, std::less<>> m_kinds;
    std::set<std::string, std::less<>> m_eventNames;
};

} // namespace sardon::sim
