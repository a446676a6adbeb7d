#pragma once
// Which messages reach a client. Two filters act together: the kinds a client
// asked for with "Установить фильтр сообщений для клиента" (live messages only),
// and the <Фильтр> of SetFilter, which selects among stored events and live
// events alike (kinds, and the names of "Событие" events).

#include <map>
#include <set>
#include <string>
#include <string_view>

class TSimpleXMLParser;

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

private:
    std::map<std::string, bool, std::less<>> m_kinds;
    std::set<std::string, std::less<>> m_eventNames;
};

} // namespace sardon::sim
