/*
 * Builds the XML pieces that device commands share. ReadDeviceRequest takes the echoed "Данные"
 * and the named device out of a request. The other functions compose the "Ответ" answer event, an
 * "Ошибка" element, and a journal "Событие" stamped with the current local date and time.
 */
#include "device_protocol.h"

#include "common/xml/USimpleXMLParser.h"
#include "xml_text.h"

#include <QDateTime>

namespace sardon::sim {

DeviceRequest ReadDeviceRequest(TSimpleXMLParser &request)
{
    DeviceRequest r;
    if (request.Select("/Данные"))
        r.data = request.OuterXMLOf(request.Current(), true);
    // A request without "Прибор" leaves wellFormed false, and so does an address that is missing
    // or outside 0..255.
    if (!request.Select("/Данные/Прибор"))
        return r;
    r.device = request.Current();
    long long address = 0;
    r.wellFormed = parseInt(request.AttributeOf(r.device, "адрес"), 0, 255, &address);
    r.address = static_cast<int>(address);
    return r;
}

std::string AnswerEvent(const std::string &name, const std::string &data, const std::string &outcome)
{
    // name is escaped, while data and outcome are inserted as ready-made XML.
    return "<Ответ><Название>" + EscapeXML(name) + "</Название>" + data + outcome + "</Ответ>";
}

std::string ErrorElement(std::string_view text)
{
    return "<Ошибка описание=\"" + EscapeXML(text) + "\"/>";
}

std::string journalEvent(std::string_view name, std::string_view source, int address)
{
    const QDateTime now = QDateTime::currentDateTime();
    // name goes in unescaped, so callers pass ready XML text, whereas source is escaped.
    std::string event = "<Событие><Дата>" + now.toString(QStringLiteral("dd.MM.yyyy")).toStdString() + "</Дата><Время>"
                        + now.toString(QStringLiteral("hh:mm:ss")).toStdString() + "</Время><Название>"
                        + std::string(name) + "</Название>";
    if (!source.empty())
        event += "<Источник>" + EscapeXML(source) + "</Источник>";
    return event + "<Данные><Прибор адрес=\"" + std::to_string(address) + "\"/></Данные></Событие>";
}

} // namespace sardon::sim
