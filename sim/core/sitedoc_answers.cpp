/*
 * Builds the workstation's answers about zones, devices, loops and key holders from the fixture's
 * text. addSitedocRequests parses that text once into a SiteFixture. The four element handlers
 * share it through one shared_ptr, and two of them also read the live device list through
 * call.server.fixture(). Each answer is assembled as a string from escaped attributes and wrapped
 * by R7700Server::answer. Every zone, device and loop reports the same site.state, except a silent
 * device in the device list, which reports "Нет связи".
 */
#include "sitedoc_answers.h"

#include "common/xml/USimpleXMLParser.h"
#include "installation_fixture.h"
#include "r7700_server.h"
#include "xml_text.h"

#include <algorithm>
#include <memory>

namespace sardon::sim {

namespace {

constexpr std::string_view kDone = "Команда выполнена";

// Gives a leading space and an escaped, quoted value, so pieces can be joined right after an
// element name. For example, attr("номер", "3") yields ` номер="3"`.
std::string attr(std::string_view name, const std::string &value)
{
    return " " + std::string(name) + "=\"" + EscapeXML(value) + "\"";
}

// The first device with this address wins; a null result means no such device.
const FixtureDevice *findDevice(const InstallationFixture &fixture, long long address)
{
    for (const FixtureDevice &device : fixture.devices.devices)
        if (device.address == address)
            return &device;
    return nullptr;
}

} // namespace

SiteFixture SiteFixture::fromFixture(const InstallationFixture &fixture)
{
    SiteFixture site;
    TSimpleXMLParser xml;
    // A fixture text that fails to parse gives an empty site, so the answers list nothing instead
    // of failing.
    if (!xml.Parse(fixture.text))
        return site;
    // Values are unescaped when read because attr escapes them again when writing, which avoids
    // double escaping.
    const auto value = [&xml](const TXMLNode *element, std::string_view name) {
        return UnescapeXML(xml.AttributeOf(element, name));
    };
    if (const TXMLNode *zones = xml.Find("/Разделы"))
        ForEachChildElement(xml, zones, [&](const TXMLNode *zone) {
            // A zone without a number is skipped; repeated numbers are kept as separate entries.
            if (zone->text == "Раздел" && !value(zone, "номер").empty())
                site.zones.push_back({value(zone, "номер"), value(zone, "название")});
        });
    if (const TXMLNode *loops = xml.Find("/Шлейфы"))
        ForEachChildElement(xml, loops, [&](const TXMLNode *loop) {
            long long device = 0, number = 0;
            // A loop needs a device and a number, each in 1..255. Its zone may be empty, which
            // means it lies outside every zone.
            if (loop->text == "Шлейф" && parseInt(value(loop, "прибор"), 1, 255, &device)
                && parseInt(value(loop, "номер"), 1, 255, &number))
                site.loops.push_back({int(device), int(number), value(loop, "название"), value(loop, "раздел")});
        });
    if (const TXMLNode *keys = xml.Find("/Хозорганы"))
        ForEachChildElement(xml, keys, [&](const TXMLNode *key) {
            long long device = 0;
            // Unlike loops, key holders accept device 0. Number and code are not checked.
            if (key->text == "Хозорган" && parseInt(value(key, "прибор"), 0, 255, &device))
                site.keys.push_back({int(device), value(key, "номер"), value(key, "название"), value(key, "код")});
        });
    return site;
}

std::string zonesAnswer(const SiteFixture &site)
{
    std::string out = "<Разделы>";
    for (const SiteZone &zone : site.zones)
        out += "<Раздел" + attr("номер", zone.number) + attr("название", zone.name) + attr("состояние", site.state) + "/>";
    out += "</Разделы>";
    return R7700Server::answer(kDone, out);
}

std::string devicesAnswer(const SiteFixture &site, const InstallationFixture &fixture)
{
    // The console comes first, then every fixture device in fixture order.
    std::string out = "<Приборы><Пульт" + attr("название", "Пульт R7700") + "/>";
    for (const FixtureDevice &device : fixture.devices.devices)
        out += "<Прибор" + attr("адрес", std::to_string(device.address)) + attr("тип", device.type)
            + attr("состояние", device.silent ? std::string("Нет связи") : site.state) + "/>";
    out += "</Приборы>";
    return R7700Server::answer(kDone, out);
}

std::string zoneAnswer(const SiteFixture &site, const InstallationFixture &, const std::string &number)
{
    const SiteZone *zone = nullptr;
    // The loop does not stop at a match, so with repeated numbers the last zone found is the one
    // answered.
    for (const SiteZone &z : site.zones)
        if (z.number == number)
            zone = &z;
    if (!zone)
        return R7700Server::answer("Раздел не найден");
    std::string out = "<Раздел" + attr("номер", zone->number) + attr("название", zone->name) + attr("состояние", site.state) + ">";
    // The zone's loops grouped by device, devices in the order their loops come.
    std::vector<int> devices;
    // Example: loops in zone "1" on devices 2, 1, 2 give devices [2, 1], and device 2's two loops
    // go under the first Прибор.
    for (const SiteLoop &loop : site.loops)
        if (loop.zone == number && std::find(devices.begin(), devices.end(), loop.device) == devices.end())
            devices.push_back(loop.device);
    for (const int device : devices) {
        out += "<Прибор" + attr("адрес", std::to_string(device)) + ">";
        for (const SiteLoop &loop : site.loops)
            if (loop.zone == number && loop.device == device)
                out += "<Шлейф" + attr("номер", std::to_string(loop.number)) + attr("название", loop.name)
                    + attr("состояние", site.state) + "/>";
        out += "</Прибор>";
    }
    out += "</Раздел>";
    return R7700Server::answer(kDone, out);
}

std::string deviceAnswer(const SiteFixture &site, const InstallationFixture &fixture, long long address, long long filter)
{
    const FixtureDevice *device = findDevice(fixture, address);
    // Address 0 is the console. It is answered with type R7700 even though no fixture device has
    // it. Filter 1 finds no loops for it, since loops need a device of at least 1, but filter 4
    // can list its key holders.
    if (!device && address != 0)
        return R7700Server::answer("Прибор не найден");
    const std::string type = device ? device->type : std::string("R7700");
    std::string out = "<Прибор" + attr("адрес", std::to_string(address)) + attr("тип", type) + attr("состояние", site.state) + ">";
    // Any filter other than 1 or 4 gives only the bare device element.
    if (filter == 1) {
        for (const SiteLoop &loop : site.loops)
            if (loop.device == address)
                out += "<Шлейф" + attr("номер", std::to_string(loop.number)) + attr("название", loop.name)
                    + (loop.zone.empty() ? std::string() : attr("раздел", loop.zone)) + attr("состояние", site.state) + "/>";
    } else if (filter == 4) {
        std::string keys;
        for (const SiteKey &key : site.keys)
            if (key.device == address)
                keys += "<Пароль" + attr("номер", key.number) + attr("хозорган", key.holder) + attr("код", key.code) + "/>";
        // The Хозорганы element is left out entirely when the device has no keys.
        if (!keys.empty())
            out += "<Хозорганы>" + keys + "</Хозорганы>";
    }
    out += "</Прибор>";
    return R7700Server::answer(kDone, out);
}

void addSitedocRequests(R7700Server &server)
{
    // The site is parsed once here, and all four handlers capture the same shared copy.
    auto site = std::make_shared<SiteFixture>(SiteFixture::fromFixture(server.fixture()));
    server.addElementRequest("Разделы", [site](CommandCall &) { return zonesAnswer(*site); });
    server.addElementRequest("Приборы", [site](CommandCall &call) { return devicesAnswer(*site, call.server.fixture()); });
    server.addElementRequest("Раздел", [site](CommandCall &call) {
        return zoneAnswer(*site, call.server.fixture(), UnescapeXML(call.request.Attribute("номер")));
    });
    server.addElementRequest("Прибор", [site](CommandCall &call) {
        long long address = 0, filter = 0;
        // An attribute that is not a whole number in range makes the whole request a format error,
        // before any device lookup.
        if (!parseInt(call.request.Attribute("адрес"), 0, 65535, &address)
            || !parseInt(call.request.Attribute("фильтр"), 0, 255, &filter))
            return R7700Server::answer("Неверный формат запроса");
        return deviceAnswer(*site, call.server.fixture(), address, filter);
    });
}

} // namespace sardon::sim
