/*
 * Scans the workstation's answers as plain text and turns their elements into the console lists of
 * the model. findElement locates a start tag, elementContent takes the text up to its closing tag,
 * and attributeValue pulls one quoted attribute. The Parse functions first fill the zone and
 * device lists, then fill loops or keys for one entry chosen by index in those lists.
 */
#include "sitedoc/model/tag_scanner.h"

namespace sardon::sitedoc {

namespace TagScanner {

FoundElement findElement(std::string_view text, std::string_view name, std::size_t from)
{
    FoundElement result;
    std::size_t pos = from;
    // Each '<' is tried in turn; a closing tag or a different name moves the search past that '<'.
    while (pos < text.size()) {
        const std::size_t lt = text.find('<', pos);
        if (lt == std::string_view::npos)
            break;
        pos = lt + 1;
        if (pos < text.size() && text[pos] == '/')
            continue;   // a closing tag
        // The name ends at the first space or '>', so '<Раздел>' and '<Раздел номер="1">' match
        // but '<Разделы>' does not.
        const std::size_t end = text.find_first_of(" >", pos);
        if (end == std::string_view::npos)
            break;
        if (text.substr(pos, end - pos) != name)
            continue;
        std::size_t close = end;
        // Attributes are taken only when a space follows the name; the tag then ends at the next
        // '>', and everything between is kept as is.
        if (text[end] == ' ') {
            close = text.find('>', end);
            if (close == std::string_view::npos)
                break;
            result.attributes = std::string(text.substr(end + 1, close - end - 1));
        }
        result.start = lt;
        result.after = close + 1;
        result.selfClosing = close > 0 && text[close - 1] == '/';
        return result;
    }
    return result;
}

std::string elementContent(std::string_view text, std::string_view name, const FoundElement &element)
{
    std::string content;
    if (!element.found() || element.selfClosing)
        return content;
    std::size_t pos = element.after;
    while (pos < text.size()) {
        if (text[pos] == '<' && pos + 1 < text.size() && text[pos + 1] == '/') {
            const std::size_t close = text.find('>', pos);
            const std::size_t nameEnd = close == std::string_view::npos ? text.size() : close;
            const std::string_view closing = text.substr(pos + 2, nameEnd - pos - 2);
            // The first closing tag with the same name ends the content, so a nested element of
            // that name cuts the content short.
            if (closing == name)
                break;
            // A closing tag of another element is kept without its '<': in '<a><b>x</b></a>' the
            // content of a is '<b>x/b>'.
            content += '/';
            content += closing;
            if (close == std::string_view::npos)
                break;
            content += '>';
            pos = close + 1;
            continue;
        }
        content += text[pos++];
    }
    return content;
}

std::string attributeValue(std::string_view attributes, std::string_view name)
{
    std::size_t pos = 0;
    while ((pos = attributes.find(name, pos)) != std::string_view::npos) {
        // A match counts only at the start or after whitespace, and only directly before '=', so a
        // longer attribute name ending in the same letters is not taken.
        const bool wholeName = pos == 0 || attributes[pos - 1] == ' ' || attributes[pos - 1] == '\t'
                               || attributes[pos - 1] == '\n' || attributes[pos - 1] == '\r';
        const std::size_t eq = pos + name.size();
        if (wholeName && eq < attributes.size() && attributes[eq] == '=') {
            // The value runs undecoded from the first double quote after '=' to the next one. A
            // missing quote ends the search with an empty value, and later matches are not tried.
            const std::size_t open = attributes.find('"', eq);
            if (open == std::string_view::npos)
                return {};
            const std::size_t close = attributes.find('"', open + 1);
            if (close == std::string_view::npos)
                return {};
            return std::string(attributes.substr(open + 1, close - open - 1));
        }
        pos = eq;
    }
    return {};
}

} // namespace TagScanner

namespace {

using namespace TagScanner;

std::string orDash(std::string value)
{
    return value.empty() ? std::string("-") : value;
}

std::int32_t stateCode(const PlanModel &model, const std::string &attributes)
{
    return model.states.StateLookup(attributeValue(attributes, "состояние")).code;
}

TPultShleifs consoleLoop(const PlanModel &model, const std::string &address, const std::string &attributes)
{
    TPultShleifs loop;
    loop.address = address;
    loop.loop = attributeValue(attributes, "номер");
    loop.name = attributeValue(attributes, "название");
    loop.state = stateCode(model, attributes);
    return loop;
}

// Calls f for every element of that name from `from` on, in document order.
template <typename F>
void forEachElement(std::string_view text, std::string_view name, std::size_t from, F f)
{
    // Each search resumes after the previous tag, so every element is visited once and in document
    // order; nesting is not considered.
    for (FoundElement e = findElement(text, name, from); e.found(); e = findElement(text, name, e.after))
        f(e);
}

} // namespace

void ParseConsoleZones(PlanModel &model, std::string_view answer)
{
    // The list is rebuilt from scratch, one entry per 'Раздел' element anywhere in the answer; a
    // missing number or name becomes '-'.
    model.pultZones.clear();
    forEachElement(answer, "Раздел", 0, [&](const FoundElement &e) {
        TPultObject zone;
        zone.number = orDash(attributeValue(e.attributes, "номер"));
        zone.name = orDash(attributeValue(e.attributes, "название"));
        zone.state = stateCode(model, e.attributes);
        model.pultZones.push_back(std::move(zone));
    });
}

void ParseConsoleDevices(PlanModel &model, std::string_view answer)
{
    // Rebuilt the same way from every 'Прибор' element; each device's loops stay empty until
    // ParseDeviceLoops fills them.
    model.pultDevices.clear();
    forEachElement(answer, "Прибор", 0, [&](const FoundElement &e) {
        TPultRSDevices device;
        device.address = orDash(attributeValue(e.attributes, "адрес"));
        device.type = orDash(attributeValue(e.attributes, "тип"));
        device.state = stateCode(model, e.attributes);
        model.pultDevices.push_back(std::move(device));
    });
}

void AddConsoleEntry(PlanModel &model, std::string_view answer)
{
    // Appends a fixed entry with address '0' only when the answer holds a 'Пульт' element; calling
    // it twice appends it twice.
    if (!findElement(answer, "Пульт").found())
        return;
    TPultRSDevices console;
    console.address = "0";
    console.type = "R7700";
    console.texts[2] = "0";
    console.texts[3] = "1";
    console.texts[4] = "0";
    model.pultDevices.push_back(std::move(console));
}

void ParseZoneLoops(PlanModel &model, int zoneIndex, std::string_view answer)
{
    if (zoneIndex < 0 || static_cast<std::size_t>(zoneIndex) >= model.pultZones.size())
        return;
    const FoundElement zone = findElement(answer, "Раздел");
    if (!zone.found())
        return;
    std::vector<TPultShleifs> loops;
    // Only devices after the first 'Раздел' tag are read, and only the 'Шлейф' elements inside
    // each device's content. A device without an address is skipped along with its loops.
    for (FoundElement d = findElement(answer, "Прибор", zone.after); d.found(); d = findElement(answer, "Прибор", d.after)) {
        const std::string address = attributeValue(d.attributes, "адрес");
        if (address.empty())
            continue;
        const std::string content = elementContent(answer, "Прибор", d);
        forEachElement(content, "Шлейф", 0, [&](const FoundElement &l) {
            loops.push_back(consoleLoop(model, address, l.attributes));
        });
    }
    model.pultZones[static_cast<std::size_t>(zoneIndex)].loops = std::move(loops);
}

void ParseDeviceLoops(PlanModel &model, int deviceIndex, std::string_view answer)
{
    if (deviceIndex < 0 || static_cast<std::size_t>(deviceIndex) >= model.pultDevices.size())
        return;
    const FoundElement d = findElement(answer, "Прибор");
    if (!d.found())
        return;
    TPultRSDevices &device = model.pultDevices[static_cast<std::size_t>(deviceIndex)];
    device.state = stateCode(model, d.attributes);
    const std::string address = attributeValue(d.attributes, "адрес");
    std::vector<TPultShleifs> loops;
    // Every 'Шлейф' after the device tag counts, inside the device or not, and each takes the
    // device's address; a missing zone attribute gives '-'.
    forEachElement(answer, "Шлейф", d.after, [&](const FoundElement &l) {
        TPultShleifs loop = consoleLoop(model, address, l.attributes);
        loop.zone = orDash(attributeValue(l.attributes, "раздел"));
        loops.push_back(std::move(loop));
    });
    device.loops = std::move(loops);
}

void ParseDeviceKeys(PlanModel &model, int deviceEntryIndex, std::string_view answer)
{
    if (deviceEntryIndex < 0 || static_cast<std::size_t>(deviceEntryIndex) >= model.deviceHoz.size())
        return;
    const FoundElement d = findElement(answer, "Прибор");
    if (!d.found())
        return;
    TDeviceHoz &entry = model.deviceHoz[static_cast<std::size_t>(deviceEntryIndex)];
    // Keys are appended, not replaced: each 'Пароль' inside each 'Хозорганы' after the device tag
    // adds one key holder and one key at the same index of the two lists.
    for (FoundElement h = findElement(answer, "Хозорганы", d.after); h.found(); h = findElement(answer, "Хозорганы", h.after)) {
        const std::string content = elementContent(answer, "Хозорганы", h);
        for (FoundElement p = findElement(content, "Пароль"); p.found(); p = findElement(content, "Пароль", p.after)) {
            THozOrgan holder;
            holder.flag = entry.flag;
            holder.number = attributeValue(p.attributes, "номер");
            holder.name = attributeValue(p.attributes, "хозорган");
            holder.texts = entry.texts;
            model.hozOrgans.push_back(std::move(holder));
            model.hozKeys.push_back({0, attributeValue(p.attributes, "код")});
            // firstKey is set only once, on the first key ever added to this entry, while lastKey
            // follows every key. With 3 keys already stored and 2 passwords read, a fresh entry
            // gets 3..4.
            entry.lastKey = static_cast<std::int32_t>(model.hozKeys.size()) - 1;
            if (entry.firstKey < 0)
                entry.firstKey = entry.lastKey;
        }
    }
}

} // namespace sardon::sitedoc
