#include "key_service.h"

#include "common/core/error.h"
#include "common/xml/USimpleXMLParser.h"
#include "device_protocol.h"
#include "device_service.h"
#include "r7700_server.h"
#include "xml_text.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace sardon::sim {

namespace {

constexpr char kKeyFormat[] = "Получить формат ключа для прибора";
constexpr char kReadKeys[] = "Считать ключи из прибора";
constexpr char kAddKey[] = "Добавить ключ в прибор";
constexpr char kEditKey[] = "Править ключ в приборе";
constexpr char kDeleteKeys[] = "Удалить все ключи из прибора";
constexpr char kReset[] = "Сброс прибора";
constexpr char kChangeAddress[] = "Изменение сетевого адреса прибора";
constexpr char kDeviceInfo[] = "Получить иформацию о приборе";
constexpr char kProgramming[] = "Программирование";

// Parses a list such as "1-10,20" into ranges {1,10} and {20,20}; each bound must lie within
// 0..2^40, and items that parseInt rejects are skipped.
std::vector<KeyService::NumberRange> numberRanges(std::string_view list)
{
    std::vector<KeyService::NumberRange> ranges;
    std::size_t from = 0;
    while (from <= list.size()) {
        // Clamping npos to the list's size makes the last item run to the end; from then becomes
        // size + 1, which ends the loop.
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string_view item = list.substr(from, comma - from);
        const std::size_t dash = item.find('-');
        long long first = 0, last = 0;
        // An item without a dash is a single number n, stored as the range n..n.
        if (parseInt(item.substr(0, dash), 0, 1LL << 40, &first)
            && (dash == std::string_view::npos ? (last = first, true)
                                               : parseInt(item.substr(dash + 1), 0, 1LL << 40, &last)))
            ranges.push_back({first, last});
        from = comma + 1;
    }
    return ranges;
}

bool covers(const KeyService::Format &format, long long number)
{
    // Both ends of a range are inclusive.
    return std::any_of(format.numbers.begin(), format.numbers.end(),
                       [number](const auto &r) { return r.first <= number && number <= r.last; });
}

const KeyService::Format *formatFor(const KeyService::Model &model, long long number)
{
    // If formats overlap, the first format in the model's order that covers the number wins.
    for (const auto &format : model.formats)
        if (covers(format, number))
            return &format;
    return nullptr;
}

// How the configurator's key tree shows a value in a change text.
std::string shownValue(const KeyService::KeyParam &param, std::string_view value)
{
    // Parameters of kind "бит" show "Да" only for "1"; any other value shows "Нет".
    if (param.kind == "бит")
        return value == "1" ? "Да" : "Нет";
    return UnescapeXML(value);
}

std::string keyElement(const KeyService::Key &key)
{
    // Parameters are written in their stored order, with name and value inserted as they are
    // stored.
    std::string out = "<Ключ номер=\"" + std::to_string(key.number) + "\">";
    for (const auto &p : key.params)
        out += "<Параметр название=\"" + p.name + "\" значение=\"" + p.value + "\"/>";
    return out + "</Ключ>";
}

} // namespace

// The server is the Qt parent, so this service is destroyed with it. Reading comes before install,
// so every handler sees the loaded keys; text that cannot be parsed throws and stops construction.
KeyService::KeyService(R7700Server &server)
    : QObject(&server)
    , m_server(server)
{
    TSimpleXMLParser fixture;
    if (!fixture.Parse(server.fixture().text))
        throw sardon::Error(QStringLiteral("KeyService"), QStringLiteral("описание установки не читается"));
    read(fixture);
    install();
}

void KeyService::read(TSimpleXMLNavigator &fixture)
{
    const TXMLNode *section = fixture.Find("/Ключи");
    // Without a Ключи section there are no formats, keys or holders, and modelOf still returns
    // null for every type.
    if (!section)
        return;
    ForEachChildElement(fixture, section, [&](const TXMLNode *element) {
        if (element->text == "ФорматКлюча") {
            Model model;
            // This inner XML is exactly what keyFormat sends back for the type.
            model.description = fixture.InnerXMLOf(element, true);
            ForEachChildElement(fixture, element, [&](const TXMLNode *f) {
                if (f->text != "Формат")
                    return;
                Format format{numberRanges(fixture.AttributeOf(f, "номера")), {}};
                ForEachChildElement(fixture, f, [&](const TXMLNode *p) {
                    if (p->text == "Параметр")
                        format.params.push_back({fixture.AttributeOf(p, "название"), fixture.AttributeOf(p, "тип"),
                                                 fixture.AttributeOf(p, "значение")});
                });
                model.formats.push_back(std::move(format));
            });
            // A later ФорматКлюча for the same type replaces the earlier one.
            m_models.insert_or_assign(fixture.AttributeOf(element, "тип"), std::move(model));
        } else if (element->text == "Прибор") {
            long long address = 0;
            // An address outside 1..255 makes the whole constructor throw.
            if (!parseInt(fixture.AttributeOf(element, "адрес"), 1, 255, &address))
                throw sardon::Error(QStringLiteral("KeyService"), QStringLiteral("неверный адрес прибора в разделе Ключи"));
            // Repeated Прибор elements with the same address merge into one key map.
            auto &keys = m_keys[int(address)];
            ForEachChildElement(fixture, element, [&](const TXMLNode *k) {
                long long number = 0;
                // Keys with a bad number are dropped. Once a device holds kMaxKeysPerDevice keys,
                // every further key is dropped too, even one that repeats an existing number.
                if (k->text != "Ключ" || !parseInt(fixture.AttributeOf(k, "номер"), 0, 1LL << 30, &number)
                    || keys.size() >= kMaxKeysPerDevice)
                    return;
                Key key{int(number), {}};
                ForEachChildElement(fixture, k, [&](const TXMLNode *p) {
                    if (p->text == "Параметр")
                        key.params.push_back({fixture.AttributeOf(p, "название"), fixture.AttributeOf(p, "тип"),
                                              fixture.AttributeOf(p, "значение")});
                });
                keys.insert_or_assign(key.number, std::move(key));
            });
        } else if (element->text == "Хозорганы") {
            ForEachChildElement(fixture, element, [&](const TXMLNode *p) {
                long long number = 0;
                // These holders are reported only for address 0 in deviceInfo.
                if (p->text == "Пароль" && parseInt(fixture.AttributeOf(p, "номер"), 0, 1LL << 30, &number))
                    m_holders.emplace_back(int(number), fixture.AttributeOf(p, "код"));
            });
        }
    });
    // Kinds of stored parameters come from the formats.
    for (auto &[address, keys] : m_keys) {
        // Each stored parameter takes the kind of the same-named parameter in the format that
        // covers its key number. Devices missing from the catalog, and parameters with no match,
        // keep an empty kind, which shownValue and deviceInfo then treat as a plain value.
        const Model *model = modelOf(address);
        for (auto &[number, key] : keys) {
            const Format *format = model ? formatFor(*model, number) : nullptr;
            for (KeyParam &p : key.params)
                if (format)
                    for (const KeyParam &f : format->params)
                        if (f.name == p.name)
                            p.kind = f.kind;
        }
    }
}

const std::map<int, KeyService::Key> &KeyService::keysOf(int address) const
{
    // Returns a static empty map, so unknown addresses still yield a valid reference.
    static const std::map<int, Key> none;
    const auto it = m_keys.find(address);
    return it == m_keys.end() ? none : it->second;
}

// Returns null when the address is not in the catalog or its type has no key format.
const KeyService::Model *KeyService::modelOf(int address)
{
    const FixtureDevice *device = m_server.devices().catalog().find(address);
    if (!device)
        return nullptr;
    const auto it = m_models.find(device->type);
    return it == m_models.end() ? nullptr : &it->second;
}

void KeyService::install()
{
    m_server.addCommand(kKeyFormat, [this](CommandCall &call) { return keyFormat(call); });
    m_server.addCommand(kReadKeys, [this](CommandCall &call) { return readKeys(call); });
    m_server.addCommand(kAddKey, [this](CommandCall &call) { return addKey(call); });
    m_server.addCommand(kEditKey, [this](CommandCall &call) { return editKey(call); });
    m_server.addCommand(kDeleteKeys, [this](CommandCall &call) { return deleteKeys(call); });
    m_server.addCommand(kReset, [this](CommandCall &call) { return reset(call); });
    m_server.addCommand(kChangeAddress, [this](CommandCall &call) { return changeAddress(call); });
    m_server.addCommand(kDeviceInfo, [this](CommandCall &call) { return deviceInfo(call); });
    // The reader and the console's keypad only show what they are told.
    m_server.addCommand("Сообщение Доступ предоставлен", [](CommandCall &) { return R7700Server::answer(kCommandDone); });
    m_server.addCommand("Вывод текстового сообщения на индикатор R7700-ТД",
                        [](CommandCall &) { return R7700Server::answer(kCommandDone); });
}

// The answer event is built now, so later changes cannot alter it. The client is looked up again
// by bus name when the timer fires, so a client that has left gets nothing; the timer's context is
// this, so nothing fires after the service is destroyed.
std::string KeyService::later(CommandCall &call, const std::string &data, const std::string &outcome,
                              std::string journalName, std::string journalSource, int journalAddress, int from)
{
    const QString client = call.client.busName;
    const std::string event = AnswerEvent(call.name, data, outcome);
    QTimer::singleShot(m_server.devices().catalog().timing.commandMs, this,
                       [this, client, event, journalName, journalSource, journalAddress, from] {
                           // When from names a device marked silent, neither the journal event nor
                           // the answer is sent, as with a device that does not respond.
                           if (const FixtureDevice *device = from ? m_server.devices().catalog().find(from) : nullptr;
                               device && device->silent)
                               return;
                           // Every operator's journal sees the change first.
                           if (!journalName.empty())
                               m_server.raiseEvent(journalEvent(journalName, journalSource, journalAddress));
                           if (SimClient *c = m_server.findClient(client))
                               m_server.sendEvent(*c, event);
                       });
    // The immediate reply only accepts the command; the outcome comes in the timed event.
    return R7700Server::answer(kCommandDone);
}

std::string KeyService::keyFormat(CommandCall &call)
{
    const DeviceRequest r = ReadDeviceRequest(call.request);
    // A malformed request and an address with no key format give the same error outcome.
    const Model *model = r.wellFormed ? modelOf(r.address) : nullptr;
    if (!model)
        return later(call, r.data, ErrorElement("Прибор не поддерживает ключи"), {}, {}, 0, r.address);
    return later(call, r.data, R7700Server::answer(kCommandDone, model->description), {}, {}, 0, r.address);
}

std::string KeyService::readKeys(CommandCall &call)
{
    const DeviceRequest r = ReadDeviceRequest(call.request);
    if (!r.wellFormed || !modelOf(r.address))
        return later(call, r.data, ErrorElement("Прибор не поддерживает ключи"), {}, {}, 0, r.address);
    std::string keys;
    // Keys come out in ascending number order, because the map is ordered.
    for (const auto &[number, key] : keysOf(r.address))
        keys += keyElement(key);
    return later(call, r.data, R7700Server::answer(kCommandDone, keys), {}, {}, 0, r.address);
}

std::string KeyService::addKey(CommandCall &call)
{
    const DeviceRequest r = ReadDeviceRequest(call.request);
    const Model *model = r.wellFormed ? modelOf(r.address) : nullptr;
    if (!model)
        return later(call, r.data, ErrorElement("Прибор не поддерживает ключи"));
    auto &keys = m_keys[r.address];
    // The lowest free number any format allows; within one range it is at
    // most as many steps away as there are keys.
    const Format *chosen = nullptr;
    // Example: a format range 1-5 with keys 1 and 2 present gives 3. Each range stops at its first
    // free number, and the smallest across all formats is chosen; the 2^30 cap keeps int(n) exact.
    long long number = -1;
    for (const Format &format : model->formats) {
        for (const NumberRange &range : format.numbers) {
            for (long long n = range.first; n <= range.last && n < (1LL << 30); ++n) {
                if (!keys.count(int(n))) {
                    if (number < 0 || n < number) {
                        number = n;
                        chosen = &format;
                    }
                    break;
                }
            }
        }
    }
    // When there is no free number or the device is full, nothing changes and only the error is
    // sent.
    if (!chosen || keys.size() >= kMaxKeysPerDevice)
        return later(call, r.data, ErrorElement("Нет свободного места для ключа"));
    // The new key copies the chosen format's parameters, with their default values and kinds.
    Key key{int(number), chosen->params};
    keys.emplace(key.number, key);
    return later(call, r.data, R7700Server::answer(kCommandDone, keyElement(key)), kProgramming,
                 "Добавлен ключ " + std::to_string(number), r.address);
}

std::string KeyService::editKey(CommandCall &call)
{
    const DeviceRequest r = ReadDeviceRequest(call.request);
    const Model *model = r.wellFormed ? modelOf(r.address) : nullptr;
    const TXMLNode *keyElement = call.request.Find("/Данные/Прибор/Ключ");
    const TXMLNode *paramElement = call.request.Find("/Данные/Прибор/Ключ/Параметр");
    long long number = 0;
    // Only the key and parameter that Find returns are edited, one per command.
    if (!model || !keyElement || !paramElement
        || !parseInt(call.request.AttributeOf(keyElement, "номер"), 0, 1LL << 30, &number))
        return later(call, r.data, ErrorElement("Неверный формат команды"));
    auto &keys = m_keys[r.address];
    const auto it = keys.find(int(number));
    if (it == keys.end())
        return later(call, r.data, ErrorElement("Нет такого ключа"));
    const std::string name = call.request.AttributeOf(paramElement, "название");
    const std::string value = call.request.AttributeOf(paramElement, "значение");
    KeyParam *param = nullptr;
    // If names repeat within a key, the last match is the one edited.
    for (KeyParam &p : it->second.params)
        if (p.name == name)
            param = &p;
    if (!param)
        return later(call, r.data, ErrorElement("Нет такого параметра"));
    // The value is stored as sent; shownValue unescapes it only for the journal text.
    param->value = value;
    return later(call, r.data, R7700Server::answer(kCommandDone), kProgramming,
                 "Ключ " + std::to_string(number) + "." + ShownText(name) + "=" + shownValue(*param, value), r.address);
}

std::string KeyService::deleteKeys(CommandCall &call)
{
    const DeviceRequest r = ReadDeviceRequest(call.request);
    if (!r.wellFormed || !modelOf(r.address))
        return later(call, r.data, ErrorElement("Прибор не поддерживает ключи"));
    // All keys of the address go, but the type's formats remain, so keys can be added again.
    m_keys.erase(r.address);
    return later(call, r.data, R7700Server::answer(kCommandDone), kProgramming, "Удаление всех ключей из прибора",
                 r.address);
}

std::string KeyService::reset(CommandCall &call)
{
    const DeviceRequest r = ReadDeviceRequest(call.request);
    if (!r.wellFormed || !m_server.devices().catalog().find(r.address))
        return later(call, r.data, ErrorElement("Прибор не отвечает"));
    // Reset changes no state; its journal event uses the command name with an empty source.
    return later(call, r.data, R7700Server::answer(kCommandDone), kReset, {}, r.address);
}

std::string KeyService::changeAddress(CommandCall &call)
{
    const DeviceRequest r = ReadDeviceRequest(call.request);
    const TXMLNode *target = call.request.Find("/Данные/Прибор/Адрес");
    long long newAddress = 0;
    // New addresses are limited to 1..127.
    if (!r.wellFormed || !target || !parseInt(call.request.AttributeOf(target, "адрес"), 1, 127, &newAddress))
        return later(call, r.data, ErrorElement("Неверный формат команды"));
    DeviceCatalog &catalog = m_server.devices().catalog();
    FixtureDevice *device = catalog.find(r.address);
    if (!device)
        return later(call, r.data, ErrorElement("Прибор не отвечает"));
    // Moving to the device's own address is allowed; an address held by another device is refused.
    if (newAddress != r.address && catalog.find(int(newAddress)))
        return later(call, r.data, ErrorElement("Адрес занят другим прибором"));
    device->address = int(newAddress);
    // The key map entry is re-keyed in place by extracting and reinserting the node.
    if (auto node = m_keys.extract(r.address)) {
        node.key() = int(newAddress);
        m_keys.insert(std::move(node));
    }
    return later(call, r.data, R7700Server::answer(kCommandDone));
}

std::string KeyService::deviceInfo(CommandCall &call)
{
    const DeviceRequest r = ReadDeviceRequest(call.request);
    // Unlike the other handlers, this one answers synchronously and sends no timed event.
    if (!r.wellFormed)
        return R7700Server::answer("Неверный формат команды");
    const TXMLNode *keysAsked = call.request.Find("/Данные/Прибор/Шлейфы/Реле/Выходы/Ключи");
    const bool withKeys = keysAsked && call.request.AttributeOf(keysAsked, "передача") == "да";
    // Address 0 stands for the central unit: its type is reported as R7700 and its holders come
    // from the Хозорганы section.
    std::string type = "R7700";
    if (r.address != 0) {
        const FixtureDevice *device = m_server.devices().catalog().find(r.address);
        if (!device)
            return R7700Server::answer("Прибор не отвечает");
        type = device->type;
    }
    std::string holders;
    if (withKeys) {
        if (r.address == 0) {
            for (const auto &[number, code] : m_holders)
                holders += "<Пароль номер=\"" + std::to_string(number) + "\" код=\"" + code + "\"/>";
        } else {
            for (const auto &[number, key] : keysOf(r.address))
                for (const KeyParam &p : key.params)
                    if (p.kind == "Код_ключа" || p.kind == "Пин_код") {
                        holders += "<Пароль номер=\"" + std::to_string(number) + "\" код=\"" + p.value + "\"/>";
                        break;
                    }
        }
        holders = "<Хозорганы>" + holders + "</Хозорганы>";
    }
    return R7700Server::answer(kCommandDone, "<Прибор адрес=\"" + std::to_string(r.address) + "\" тип=\"" + type + "\">"
                                                 + holders + "</Прибор>");
}

uint KeyService::presentKey(const std::string &event, int address, int reader, const std::string &code, int holder,
                            bool local)
{
    // The date and time are taken from the local clock when the event is raised; a reader or
    // holder of 0 or below leaves its element out, and local picks the holder's type attribute.
    const QDateTime now = QDateTime::currentDateTime();
    std::string data = "<Прибор адрес=\"" + std::to_string(address) + "\"/>";
    if (reader > 0)
        data += "<Считыватель номер=\"" + std::to_string(reader) + "\"/>";
    if (holder > 0)
        data += "<Хозорган номер=\"" + std::to_string(holder) + "\" код=\"" + EscapeXML(code) + "\" тип=\""
                + (local ? "локальный" : "глобальный") + "\"/>";
    return m_server.raiseEvent("<Событие><Дата>" + now.toString(QStringLiteral("dd.MM.yyyy")).toStdString()
                               + "</Дата><Время>" + now.toString(QStringLiteral("hh:mm:ss")).toStdString()
                               + "</Время><Название>" + EscapeXML(event) + "</Название><Данные>" + data
                               + "</Данные></Событие>");
}

} // namespace sardon::sim
