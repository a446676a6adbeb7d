/*
 * Holds the installation's devices, loops, zones, device types and device classes as the
 * configuration messages report them. Devices, and each device's loops, are vectors kept sorted by
 * inserting at upper_bound, so an equal key lands after the ones already held. Zones, types and
 * classes are deques that take new entries at the front, so the linear find functions meet the
 * newest match first. Types and classes start from built-in entries and survive clear(), while
 * devices and zones are emptied. The text functions turn loop type codes and sensor states into
 * the words the grid and the reports show.
 */
#include "sensorlog/core/config_lists.h"

#include <algorithm>

namespace sardon::sensorlog {

namespace {

// This is a row of the built-in table, which the constructor copies into m_types with fromServer
// false.
struct BuiltInType
{
    std::uint8_t code;
    std::uint8_t classKey;
    const char *name;
};

// One device model with its firmware version per type code the devices report.
constexpr BuiltInType kBuiltInTypes[] = {
    {1, 0, "СК-10 в.2.10"},      {2, 0, "СК-20 в.1.05"},       {3, 1, "ИДА-1 в.1.20"},
    {4, 0, "СК-4 в.1.00"},       {5, 0, "БРИ-8 в.1.00"},       {6, 0, "БРИ-4 в.1.02"},
    {7, 0, "КДА-2 в.1.20"},      {8, 0, "КДА-1 в.1.10"},       {9, 0, "ИСП-1 в.1.01"},
    {10, 0, "ИСП-2 в.1.03"},     {11, 0, "ИРВ-1 в.1.00"},      {20, 0, "АМК-1 в.2.00"},
    {21, 0, "АМК-2 в.2.01"},     {30, 0, "ИМП-1 в.1.04"},      {31, 0, "ИМП-2 в.1.04"},
    {40, 2, "ИТА-1 в.1.30"},     {50, 0, "ДКА-1 в.1.00"},      {51, 0, "ДКА-2 в.1.01"},
    {60, 0, "ИОП-1 в.1.10"},     {61, 0, "ИОП-2 в.1.10"},      {63, 0, "ИОП-3 в.1.12"},
    {70, 0, "ИРО-1 в.1.00"},     {71, 0, "ИРО-2 в.1.00"},      {80, 1, "ИДА-2 в.2.00"},
    {81, 1, "ИДА-3 в.2.01"},     {90, 0, "РКА-1 в.1.05"},      {91, 0, "РКА-2 в.1.05"},
    {110, 0, "ИВА-1 в.1.00"},    {112, 0, "ИВА-2 в.1.02"},     {120, 0, "ПКА-1 в.1.00"},
    {130, 0, "УСА-1 в.1.01"},
};

} // namespace

TConfigLists::TConfigLists()
{
    // Newest first: the list is read from its front, so the table's last entry leads.
    for (const BuiltInType &type : kBuiltInTypes)
        m_types.push_front({type.code, type.classKey, QString::fromUtf8(type.name), false});
    // After these two pushes, class 2 comes before class 1.
    m_classes.push_front({1, QStringLiteral("Дымовые")});
    m_classes.push_front({2, QStringLiteral("Тепловые")});
}

void TConfigLists::clear()
{
    m_devices.clear();
    m_zones.clear();
}

void TConfigLists::addZone(std::uint16_t number, const QString &name)
{
    // No duplicate check is made. findZone() returns the zone added last for a number.
    m_zones.push_front({number, name});
}

void TConfigLists::addDevice(std::uint8_t address, const QString &name)
{
    // Adding address 5 twice keeps both entries, the second after the first, and findDevice()
    // returns the first one.
    const auto at = std::upper_bound(m_devices.begin(), m_devices.end(), address,
                                     [](std::uint8_t a, const TDevice &d) { return a < d.address; });
    m_devices.insert(at, TDevice{address, name, {}});
}

bool TConfigLists::addLoop(std::uint8_t address, std::uint8_t loop, std::uint16_t zone, const QString &name)
{
    // The loop goes to the first device with that address.
    auto device = std::find_if(m_devices.begin(), m_devices.end(),
                               [address](const TDevice &d) { return d.address == address; });
    if (device == m_devices.end())
        return false;
    auto &loops = device->loops;
    // Loops stay in ascending number order, and a repeated number goes after the existing one.
    const auto at = std::upper_bound(loops.begin(), loops.end(), loop,
                                     [](std::uint8_t l, const TLoop &e) { return l < e.loop; });
    loops.insert(at, TLoop{loop, zone, name});
    return true;
}

void TConfigLists::setTypeName(std::uint8_t classKey, std::uint8_t typeCode, const QString &name)
{
    // Matching is by type code alone. A built-in name can be replaced, and the entry's class key
    // stays as it was.
    for (TTypeDevice &type : m_types) {
        if (type.typeCode == typeCode) {
            type.name = name;
            return;
        }
    }
    // An unknown code becomes a new entry at the front, marked as coming from the server.
    m_types.push_front({typeCode, classKey, name, true});
}

void TConfigLists::setClassName(std::uint8_t classKey, const QString &name)
{
    for (TClassTypeDevice &c : m_classes) {
        if (c.classKey == classKey) {
            c.name = name;
            return;
        }
    }
    m_classes.push_front({classKey, name});
}

const TDevice *TConfigLists::findDevice(std::uint8_t address) const
{
    for (const TDevice &d : m_devices) {
        if (d.address == address)
            return &d;
    }
    return nullptr;
}

const TLoop *TConfigLists::findLoop(std::uint8_t address, std::uint8_t loop) const
{
    // Every device with the address is searched, in order, so a loop under a duplicate address is
    // still found.
    for (const TDevice &d : m_devices) {
        if (d.address != address)
            continue;
        for (const TLoop &l : d.loops) {
            if (l.loop == loop)
                return &l;
        }
    }
    return nullptr;
}

const TSection *TConfigLists::findZone(std::uint16_t number) const
{
    for (const TSection &z : m_zones) {
        if (z.number == number)
            return &z;
    }
    return nullptr;
}

const TTypeDevice *TConfigLists::findType(std::uint8_t typeCode) const
{
    for (const TTypeDevice &t : m_types) {
        if (t.typeCode == typeCode)
            return &t;
    }
    return nullptr;
}

std::uint16_t TConfigLists::zoneOf(std::uint8_t address, std::uint8_t loop) const
{
    const TLoop *l = findLoop(address, loop);
    // A loop that is not listed gives 0, the same as a listed loop that has no zone.
    return l ? l->zone : 0;
}

QString TConfigLists::loopTypeText(std::uint16_t code, bool errorText) const
{
    // Above 255, a high byte of 1 means a device type taken from the low byte: 0x0103 looks up
    // type 3, and an unknown type gives the prefix text and the number. Codes 0x5900 to 0x59FF
    // give the power supply's name. Any other high code gives an empty text.
    if (code > 255) {
        const std::uint8_t low = std::uint8_t(code & 0xFF);
        if ((code >> 8) == 1) {
            if (const TTypeDevice *type = findType(low))
                return type->name;
            return QStringLiteral("Тип устройства: ") + QString::number(low);
        }
        if (code >= 0x5900 && code <= 0x59FF)
            return QStringLiteral("R7700-TQ5");
        return {};
    }
    // Codes up to 255 give error texts only when asked for. Codes 0 and 3, like any code outside
    // 1, 2 and 4, get the generic text with the number.
    if (!errorText)
        return {};
    switch (code) {
    case 1: return QStringLiteral("Пустой шлейф");
    case 2: return QStringLiteral("Определение типа не поддерживается");
    case 4: return QStringLiteral("Устройство не готово");
    default: return QStringLiteral("Ошибка определения типа. Код ошибки: ") + QString::number(code);
    }
}

QString sensorStateGridText(std::uint8_t state)
{
    // The state must be 0 to 7. Any other value gives an empty text.
    switch (state) {
    case 0: return QStringLiteral("Добавлен");
    case 1: return QStringLiteral("Изменен");
    case 2: return QStringLiteral("Остановлен");
    case 3: return QStringLiteral("Работает");
    case 4: return QStringLiteral("Потерян");
    case 5: return QStringLiteral("Удален");
    case 6: return QStringLiteral("Запрос не поддерживается");
    case 7: return QStringLiteral("Нет данных");
    default: return {};
    }
}

QString sensorStateReportText(std::uint8_t state)
{
    // The top bit is masked off, so 0x83 reads as 3. States 1 and 7 have their own report wording.
    // Any other state uses the grid's word, and a state with no grid word, such as 9, gets the
    // fallback text.
    switch (state & 0x7F) {
    case 1: return QStringLiteral("Изменён");
    case 7: return QStringLiteral("Не известно");
    default: break;
    }
    const QString grid = sensorStateGridText(state & 0x7F);
    return grid.isEmpty() ? QStringLiteral("Обновите версию программы") : grid;
}

} // namespace sardon::sensorlog
