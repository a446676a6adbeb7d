#include "adc_workstation_commands.h"

#include "r7700_server.h"

#include "common/xml/USimpleXMLParser.h"

namespace sardon::sim {

void addAdcWorkstationCommands(R7700Server &server)
{
    server.addCommand("Получить настройки", [](CommandCall &) {
        return std::string("<Настройки><Сервер тип=\"локальный\"/></Настройки>");
    });
    server.addCommand("Перейти на событие с заданным временем", [&server](CommandCall &call) {
        std::string time;
        if (call.request.Select("Данные/Время"))
            time = call.request.Attribute("значение");
        server.log(1, QStringLiteral("go to the event of %1").arg(QString::fromStdString(time)));
        return R7700Server::answer("Команда выполнена");
    });
}

} // namespace sardon::sim
