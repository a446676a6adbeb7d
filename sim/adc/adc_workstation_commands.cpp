/*
 * Registers two workstation commands on the server. "Получить настройки" answers with fixed
 * settings that name a local server. The other command reads the requested event time, logs it and
 * reports success.
 */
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
        // Without a "Данные/Время" element the time stays empty and is logged as empty.
        if (call.request.Select("Данные/Время"))
            time = call.request.Attribute("значение");
        qCInfo(lcSimServer) << "go to the event of" << QString::fromStdString(time);
        return R7700Server::answer("Команда выполнена");
    });
}

} // namespace sardon::sim
