#pragma once
// Every command text devtune sends to the workstation and every command name
// its answers carry, in one place, and the reading of the device lists that
// answer them.

#include "devtune/core/device.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sardon { class TSimpleXMLNavigator; }

namespace sardon::devtune::commands {

// Names of the commands whose answers come as "Ответ" events; each is also
// the title of the wait for it.
inline constexpr const char *kDescriptionName = "Запрос параметров конфигурации прибора";
inline constexpr const char *kReadName = "Чтение параметра конфигурации прибора (прогрессивное)";
inline constexpr const char *kWriteName = "Запись параметра конфигурации прибора";
inline constexpr const char *kSearchName = "Запрос подключенных приборов";
inline constexpr const char *kChangeAddressName = "Изменение сетевого адреса прибора";
inline constexpr const char *kKeyFormatName = "Получить формат ключа для прибора";
inline constexpr const char *kReadKeysName = "Считать ключи из прибора";
inline constexpr const char *kCancelTaskName = "Отмена задания";
inline constexpr const char *kDeviceListName = "Получить список приборов";
// The wait for the workstation's database after connecting.
inline constexpr const char *kDatabaseLoadTitle = "Загрузка базы данных";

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
    std::string("<Команда><Название>") + kDeviceListName + "</Название><Данные/></Команда>";
inline const std::string kSearchDevices =
    std::string("<Команда><Название>") + kSearchName + "</Название><Данные><Прибор адрес=\"0\"/></Данные></Команда>";
inline const std::string kCancelTask = std::string("<Команда><Название>") + kCancelTaskName + "</Название></Команда>";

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
