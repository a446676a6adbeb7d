#pragma once
// The workstation commands of devtune's connection and device list, and the
// reading of the device lists that answer them.

#include "devtune/core/device.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sardon { class TSimpleXMLNavigator; }

namespace sardon::devtune::commands {

inline const std::string kMessageFilter =
    "<Команда><Название>Установить фильтр сообщений для клиента</Название><Данные>"
    "<События передача=\"да\"><Состояния передача=\"нет\"><БД передача=\"да\"><Настройки передача=\"нет\">"
    "<Ключ передача=\"да\"><Позиция передача=\"нет\"><Выбор передача=\"нет\"><Команда передача=\"да\">"
    "<Клиенты передача=\"нет\" ><Неизвестные передача=\"нет\"/></Клиенты></Команда></Выбор></Позиция>"
    "</Ключ></Настройки></БД></Состояния></События></Данные></Команда>";
inline const std::string kDatabaseLoadedQuery =
    "<Команда><Название>Получить информацию о завершении загрузки БД</Название><Данные /></Команда>";
inline const std::string kRightsQuery =
    "<Команда><Название>Запрос статуса</Название><Данные><Право действие=\"программирование\" >"
    "<Объект название=\"\" /></Право></Данные></Команда>";
inline const std::string kDeviceListQuery =
    "<Команда><Название>Получить список приборов</Название><Данные/></Команда>";
inline const std::string kSearchDevices =
    "<Команда><Название>Запрос подключенных приборов</Название><Данные><Прибор адрес=\"0\"/></Данные></Команда>";
inline const std::string kCancelTask = "<Команда><Название>Отмена задания</Название></Команда>";

std::string DeviceParamsQuery(int address);

// The server's words when it refused a command on the spot ("описание" of
// the request's own result other than "Команда выполнена"); none when it
// took the command, or said nothing that could be read. A refused command
// gets no "Ответ", so nothing may wait for one.
std::optional<std::string> Refusal(const std::string &result);

// The devices listed as "Прибор" children of `basePath` ("/Приборы",
// "/Приборы/Пульт", "/Результат"), each with "адрес", "тип" and "версия".
// Entries whose address is not 1..255 are skipped. Moves the navigator's
// current element.
std::vector<std::unique_ptr<TDevice>> ParseDeviceList(TSimpleXMLNavigator &xml, const std::string &basePath);

} // namespace sardon::devtune::commands
