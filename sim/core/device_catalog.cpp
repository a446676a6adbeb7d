/*
 * Reads a fixture's server timings, device type descriptions and device list into a DeviceCatalog,
 * and checks configuration values against a description. For each description, TreeBuilder expands
 * every element other than "Тип" into a tree of ConfigNode groups and parameters filled with
 * defaults. It counts nodes so that numbered groups cannot grow past the catalog limits.
 * applyValues then lays a device's stored values over those defaults, passing each one through
 * DeviceModel::accept, the same check used for writes. ScaledText and ParseScaled convert between
 * raw integers and the decimal text of divided range values.
 */
#include "device_catalog.h"

#include "common/core/error.h"
#include "common/xml/USimpleXMLParser.h"
#include "xml_text.h"

namespace sardon::sim {

namespace {

// These are the parameter kinds that accept handles by itself; every other kind must name a "Тип"
// declared in the model.
bool isBuiltinKind(std::string_view kind)
{
    return kind == "бит" || kind == "байт" || kind == "слово" || kind == "Код_ключа" || kind == "Пин_код";
}

// Counts the characters of UTF-8 text by counting every byte that is not a continuation byte (top
// bits 10), so a two-byte letter adds one; "текст" length limits are checked in these units.
std::size_t charCount(std::string_view utf8)
{
    std::size_t n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Accepts at most 16 characters, each a digit or an upper-case A to F; lower-case letters fail,
// and an empty text passes.
bool isHexKey(std::string_view text)
{
    if (text.size() > 16)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// A missing attribute, or one that does not parse as a whole number, gives fallback.
long long numberAttr(const TSimpleXMLNavigator &xml, const TXMLNode *element, std::string_view name, long long fallback)
{
    long long value = 0;
    return parseInt(xml.AttributeOf(element, name), LLONG_MIN, LLONG_MAX, &value) ? value : fallback;
}

// Builds a model's tree from its description, numbered groups multiplied
// out, every parameter holding its default value.
class TreeBuilder
{
public:
    // error may be null, in which case fail only returns false. m_nodes counts every node built
    // for this model across all calls, so one builder must serve a whole description.
    TreeBuilder(TSimpleXMLNavigator &xml, DeviceModel &model, QString *error)
        : m_xml(xml), m_model(model), m_error(error) {}

    // Turns one description element into a parameter, a plain group, or count copies of a numbered
    // group under parent; depth is 1 for the description's own children, and passing the limit
    // stops the whole build.
    bool element(const TXMLNode *e, ConfigNode &parent, int depth)
    {
        if (depth > DeviceCatalog::kMaxDepth)
            return fail(QStringLiteral("слишком глубокая вложенность"));
        const std::string name(e->text);
        if (name == "Параметр")
            return parameter(e, parent);
        const std::string countText = m_xml.AttributeOf(e, "количество");
        // Without "количество" the element is a single unnumbered group, number 0.
        if (countText.empty()) {
            ConfigNode group;
            group.name = name;
            if (!children(e, group, depth))
                return false;
            return add(parent, std::move(group));
        }
        long long count = 0;
        // The count must parse within 0..kMaxCount; 0 is allowed and adds no instance.
        if (!parseInt(countText, 0, DeviceCatalog::kMaxCount, &count))
            return fail(QStringLiteral("неверное количество \"%1\"").arg(QString::fromStdString(countText)));
        ConfigNode instance;
        instance.name = name;
        // The instance subtree is built once and then copied, so the node count is first taken for
        // that one build and afterwards corrected to the real total.
        const std::size_t before = m_nodes;
        if (!children(e, instance, depth))
            return false;
        // each is the instance's own node plus everything its children added. Example: a group
        // holding two parameters with количество 3 gives each = 3, so m_nodes becomes before + 9.
        const std::size_t each = m_nodes - before + 1;
        // Compares each against the room left divided by count instead of multiplying, so the
        // product cannot overflow; with count 0 the check is skipped and the subtree built for it
        // is dropped from the count.
        if (count > 0 && each > (DeviceCatalog::kMaxNodesPerModel - before) / static_cast<std::size_t>(count))
            return fail(QStringLiteral("слишком много параметров"));
        m_nodes = before + each * static_cast<std::size_t>(count);
        // Instances are numbered from 1, which findChild and the "номер" attributes of values and
        // requests rely on.
        for (int m = 1; m <= count; ++m) {
            instance.number = m;
            parent.children.push_back(instance);
        }
        return true;
    }

    // Non-element children such as text are skipped, and the first failing element stops the walk.
    bool children(const TXMLNode *e, ConfigNode &node, int depth)
    {
        for (const TXMLNode *c = m_xml.FirstChildOf(e); c; c = m_xml.NextSiblingOf(c))
            if (c->IsElement() && !element(c, node, depth + 1))
                return false;
        return true;
    }

private:
    // A parameter whose type is neither built in nor declared is left out without error. An empty
    // "значение" takes a default by kind: "0" for бит, байт and слово; empty for key and PIN codes
    // and for текст; the first item, escaped back, for набор; otherwise the type's start scaled by
    // its divisor, e.g. start 5 with divisor 10 gives "0.5".
    bool parameter(const TXMLNode *e, ConfigNode &parent)
    {
        ConfigNode param;
        param.isParam = true;
        param.name = m_xml.AttributeOf(e, "название");
        param.kind = m_xml.AttributeOf(e, "тип");
        // What the configurator cannot show, the device does not offer.
        const ValueType *type = m_model.findType(UnescapeXML(param.kind));
        if (!type && !isBuiltinKind(param.kind))
            return true;
        std::string value = m_xml.AttributeOf(e, "значение");
        if (value.empty()) {
            if (!type)
                value = isBuiltinKind(param.kind) && param.kind != "Код_ключа" && param.kind != "Пин_код" ? "0" : "";
            else if (type->kind == "набор")
                value = type->setTexts.empty() ? std::string() : EscapeXML(type->setTexts.front());
            else if (type->kind != "текст")
                value = ScaledText(type->start, type->divisor);
        }
        std::string why;
        // accept normalizes the default the way a write would, e.g. "Да" for a бит becomes "1".
        const auto accepted = m_model.accept(param, value, &why);
        // A default the device itself would refuse is kept as written: the
        // description is the fixture author's to get right.
        param.value = accepted ? *accepted : value;
        return add(parent, std::move(param));
    }

    // Each added node, group or parameter alike, counts toward kMaxNodesPerModel.
    bool add(ConfigNode &parent, ConfigNode node)
    {
        if (++m_nodes > DeviceCatalog::kMaxNodesPerModel)
            return fail(QStringLiteral("слишком много параметров"));
        parent.children.push_back(std::move(node));
        return true;
    }

    // Prefixes the reason with the model's type, so the message DeviceCatalog::read throws needs
    // no further context.
    bool fail(const QString &why)
    {
        if (m_error)
            *m_error = QStringLiteral("описание прибора \"%1\": %2").arg(QString::fromStdString(m_model.type), why);
        return false;
    }

    TSimpleXMLNavigator &m_xml;
    DeviceModel &m_model;
    QString *m_error;
    std::size_t m_nodes = 0;
};

// Counts parameter nodes, taking each numbered instance separately; groups themselves add nothing.
std::size_t countParams(const ConfigNode &node)
{
    std::size_t n = node.isParam ? 1 : 0;
    for (const auto &child : node.children)
        n += countParams(child);
    return n;
}

// A missing or non-numeric limit takes its default, a negative maximum becomes 0 (no limit), and a
// divisor of 0 or less becomes 1 so that scaling never divides by zero. Only "набор" types collect
// items, each child element's inner XML in document order.
ValueType readType(TSimpleXMLNavigator &xml, const TXMLNode *e)
{
    ValueType type;
    type.name = UnescapeXML(xml.AttributeOf(e, "название"));
    type.kind = xml.AttributeOf(e, "тип");
    type.maxLength = std::max(0LL, numberAttr(xml, e, "максимум", 0));
    type.divisor = numberAttr(xml, e, "делитель", 1);
    if (type.divisor <= 0)
        type.divisor = 1;
    type.start = numberAttr(xml, e, "начало", 0);
    type.end = numberAttr(xml, e, "конец", INT_MAX);
    if (type.kind == "набор") {
        ForEachChildElement(xml, e, [&](const TXMLNode *v) { type.setTexts.push_back(xml.InnerXMLOf(v, false)); });
    }
    return type;
}

// Fixture values over the defaults: the same shape as a reading's answer.
bool applyValues(TSimpleXMLNavigator &xml, const TXMLNode *e, ConfigNode &node, const DeviceModel &model,
                 int depth, QString *error)
{
    // Depth counts from 1 at the "Значения" element and is held to the same limit as the
    // description tree.
    if (depth > DeviceCatalog::kMaxDepth) {
        *error = QStringLiteral("слишком глубокая вложенность значений");
        return false;
    }
    for (const TXMLNode *c = xml.FirstChildOf(e); c; c = xml.NextSiblingOf(c)) {
        if (!c->IsElement())
            continue;
        // The parameter must already exist in this node from the description, and its value must
        // pass accept; what is stored is accept's normalized form, so "Да" for a бит is kept as
        // "1".
        if (c->text == "Параметр") {
            const std::string name = xml.AttributeOf(c, "название");
            ConfigNode *param = node.findParam(name);
            std::string why;
            const auto value = param ? model.accept(*param, xml.AttributeOf(c, "значение"), &why) : std::nullopt;
            if (!value) {
                *error = QStringLiteral("значение параметра \"%1\": %2")
                             .arg(QString::fromStdString(UnescapeXML(name)),
                                  param ? QString::fromStdString(why) : QStringLiteral("нет такого параметра"));
                return false;
            }
            param->value = *value;
            continue;
        }
        long long number = 0;
        const std::string numberText = xml.AttributeOf(c, "номер");
        // A missing "номер" leaves 0 and matches an unnumbered group. One that does not parse as
        // 1..kMaxCount becomes -1, so no group is looked up and the error quotes the text as
        // given.
        if (!numberText.empty() && !parseInt(numberText, 1, DeviceCatalog::kMaxCount, &number))
            number = -1;
        ConfigNode *group = number < 0 ? nullptr : node.findChild(c->text, static_cast<int>(number));
        if (!group) {
            *error = QStringLiteral("значения: нет группы \"%1\" %2").arg(QString::fromUtf8(c->text.data(), c->text.size()),
                                                                      QString::fromStdString(numberText));
            return false;
        }
        // The first failure anywhere below stops the whole overlay, and error has already been
        // written.
        if (!applyValues(xml, c, *group, model, depth + 1, error))
            return false;
    }
    return true;
}

} // namespace

// Example: a group named "Шлейф" with number 3 shows as "Шлейф 3", while unnumbered groups and
// parameters show their name alone.
std::string ConfigNode::text() const
{
    std::string shown = ShownText(name);
    if (number > 0)
        shown += " " + std::to_string(number);
    return shown;
}

// Only groups match, never parameters. Number 0 finds the unnumbered group of that name, and when
// entries repeat the first one wins.
const ConfigNode *ConfigNode::findChild(std::string_view childName, int childNumber) const
{
    for (const auto &child : children)
        if (!child.isParam && child.number == childNumber && child.name == childName)
            return &child;
    return nullptr;
}

// The non-const overloads reuse the const search and cast the result back, which is sound because
// this object is non-const here.
ConfigNode *ConfigNode::findChild(std::string_view childName, int childNumber)
{
    return const_cast<ConfigNode *>(std::as_const(*this).findChild(childName, childNumber));
}

// Names are compared as written, without unescaping, so a request must spell "название" the same
// way the description does.
const ConfigNode *ConfigNode::findParam(std::string_view paramName) const
{
    for (const auto &child : children)
        if (child.isParam && child.name == paramName)
            return &child;
    return nullptr;
}

ConfigNode *ConfigNode::findParam(std::string_view paramName)
{
    return const_cast<ConfigNode *>(std::as_const(*this).findParam(paramName));
}

// When type names repeat, the first one declared wins.
const ValueType *DeviceModel::findType(std::string_view name) const
{
    for (const auto &type : types)
        if (type.name == name)
            return &type;
    return nullptr;
}

// Example for a range type with divisor 10: "1.25" parses to raw 12 (truncated) and comes back as
// "1.2"; with end 10 the same text is refused, since raw 12 > 10.
std::optional<std::string> DeviceModel::accept(const ConfigNode &param, std::string_view value, std::string *why) const
{
    // refuse writes through why, so why must not be null whenever a value can be refused.
    const auto refuse = [why](const char *text) -> std::optional<std::string> {
        *why = text;
        return std::nullopt;
    };
    const std::string &kind = param.kind;
    long long number = 0;
    if (kind == "бит") {
        // Bits accept both the digit and the yes/no forms but always store a digit.
        if (value == "1" || value == "Да")
            return "1";
        if (value == "0" || value == "Нет")
            return "0";
        return refuse("значение бита должно быть 1 или 0");
    }
    if (kind == "байт" || kind == "слово") {
        // Bytes take 0..255 and words 0..65535, and the value is re-printed from the parsed
        // number.
        if (!parseInt(value, 0, kind == "байт" ? 255 : 65535, &number))
            return refuse("число вне допустимого диапазона");
        return std::to_string(number);
    }
    if (kind == "Код_ключа" || kind == "Пин_код") {
        if (!isHexKey(value))
            return refuse("код должен состоять из цифр 0-9 и букв A-F, не длиннее 16");
        return std::string(value);
    }
    // Every other kind names a declared type; the kind is kept escaped, so it is decoded before
    // the lookup.
    const ValueType *type = findType(UnescapeXML(kind));
    if (!type)
        return refuse("неизвестный тип параметра");
    if (type->kind == "текст") {
        // Length is counted in characters of the decoded text, with maxLength 0 meaning no limit;
        // the text is returned as given, still escaped.
        if (type->maxLength > 0 && charCount(UnescapeXML(value)) > static_cast<std::size_t>(type->maxLength))
            return refuse("текст длиннее допустимого");
        return std::string(value);
    }
    if (type->kind == "набор") {
        // Set items are compared in decoded form, but the value is returned in the escaped form it
        // arrived in.
        const std::string text = UnescapeXML(value);
        for (const auto &item : type->setTexts)
            if (item == text)
                return std::string(value);
        return refuse("значения нет в списке");
    }
    // The range is checked on the raw integer after scaling, so start and end are in raw units.
    const auto raw = ParseScaled(value, type->divisor);
    if (!raw || *raw < type->start || *raw > type->end)
        return refuse("число вне допустимого диапазона");
    return ScaledText(*raw, type->divisor);
}

// Sections are read in order: "Сервер", then "Описания", then "Приборы", which needs the models
// already built to fill in device values. Any section may be missing; any unusable content throws.
void DeviceCatalog::read(TSimpleXMLNavigator &xml)
{
    // Every problem found directly in the sections is thrown as an Error titled "Файл установки";
    // only TreeBuilder failures are thrown differently, below.
    const auto fail = [](const QString &why) {
        throw Error(QStringLiteral("Файл установки"), why);
    };
    if (xml.Select("/Сервер")) {
        const TXMLNode *server = xml.Current();
        // Each timing attribute maps to its SimTiming field; a missing attribute keeps the
        // default, and any other text must be 0..600000 ms.
        const struct { const char *name; int *field; } timings[] = {
            {"загрузка", &timing.databaseLoadMs}, {"поиск", &timing.searchMs}, {"чтение", &timing.readMs},
            {"описание", &timing.describeMs}, {"запись", &timing.writeMs}, {"команда", &timing.commandMs},
        };
        for (const auto &t : timings) {
            const std::string text = xml.AttributeOf(server, t.name);
            long long ms = 0;
            if (text.empty())
                continue;
            if (!parseInt(text, 0, 600000, &ms))
                fail(QStringLiteral("время \"%1\" должно быть числом миллисекунд до 600000").arg(QString::fromUtf8(t.name)));
            *t.field = static_cast<int>(ms);
        }
    }

    if (xml.Select("/Описания")) {
        const TXMLNode *section = xml.Current();
        for (const TXMLNode *d = xml.FirstChildOf(section); d; d = xml.NextSiblingOf(d)) {
            if (!d->IsElement() || d->text != "Описание")
                continue;
            DeviceModel model;
            model.type = UnescapeXML(xml.AttributeOf(d, "тип"));
            if (model.type.empty())
                fail(QStringLiteral("описание без типа прибора"));
            // First pass: the description answer is every child element's outer XML in order. The
            // "Тип" elements are read here so that parameters find their types in the second pass,
            // wherever those types appear.
            for (const TXMLNode *c = xml.FirstChildOf(d); c; c = xml.NextSiblingOf(c)) {
                if (!c->IsElement())
                    continue;
                model.description += xml.OuterXMLOf(c, true);
                if (c->text == "Тип")
                    model.types.push_back(readType(xml, c));
            }
            QString why;
            TreeBuilder builder(xml, model, &why);
            // Second pass: the defaults tree is built from every element except "Тип", starting at
            // depth 1.
            for (const TXMLNode *c = xml.FirstChildOf(d); c; c = xml.NextSiblingOf(c))
                if (c->IsElement() && c->text != "Тип" && !builder.element(c, model.defaults, 1))
                    throw Error({}, why); // the builder's text names the description already
            model.paramCount = countParams(model.defaults);
            // The key is copied out before model is handed over. A later description of the same
            // type replaces the earlier one.
            const std::string type = model.type;
            models.insert_or_assign(type, std::move(model));
        }
    }

    if (xml.Select("/Приборы")) {
        const TXMLNode *section = xml.Current();
        // Only вид="пульт" turns the console shape on; any other value or none leaves it off.
        consoleShape = xml.AttributeOf(section, "вид") == "пульт";
        const std::string console = xml.AttributeOf(section, "пульт");
        // The "пульт" attribute becomes the attribute text written on "Пульт"; an empty one leaves
        // no attribute.
        consoleAttributes = console.empty() ? std::string() : "название=\"" + console + "\"";
        for (const TXMLNode *d = xml.FirstChildOf(section); d; d = xml.NextSiblingOf(d)) {
            if (!d->IsElement() || d->text != "Прибор")
                continue;
            FixtureDevice device;
            long long address = 0;
            const std::string addressText = xml.AttributeOf(d, "адрес");
            // Addresses must be 1..255 and unique within the fixture; find checks only the devices
            // already read.
            if (!parseInt(addressText, 1, 255, &address))
                fail(QStringLiteral("адрес прибора \"%1\" не число 1..255").arg(QString::fromStdString(addressText)));
            if (find(static_cast<int>(address)))
                fail(QStringLiteral("адрес прибора %1 повторяется").arg(address));
            device.address = static_cast<int>(address);
            device.type = xml.AttributeOf(d, "тип");
            device.version = xml.AttributeOf(d, "версия");
            device.silent = xml.AttributeOf(d, "отвечает") == "нет";
            device.error = xml.AttributeOf(d, "ошибка");
            // A device of an unknown type keeps an empty values tree and may not carry "Значения".
            const DeviceModel *model = modelOf(device);
            if (model)
                device.values = model->defaults;
            // Several "Значения" elements apply in document order, later values overriding earlier
            // ones.
            for (const TXMLNode *c = xml.FirstChildOf(d); c; c = xml.NextSiblingOf(c)) {
                if (!c->IsElement() || c->text != "Значения")
                    continue;
                QString why;
                if (!model)
                    fail(QStringLiteral("значения прибора %1 без описания его типа").arg(address));
                if (!applyValues(xml, c, device.values, *model, 1, &why))
                    fail(QStringLiteral("прибор %1: %2").arg(address).arg(why));
            }
            devices.push_back(std::move(device));
        }
    }
}

// This is a linear search that returns the first device at the address, or null.
FixtureDevice *DeviceCatalog::find(int address)
{
    for (auto &device : devices)
        if (device.address == address)
            return &device;
    return nullptr;
}

// The device's type is decoded to match the model keys, which read also stores decoded.
const DeviceModel *DeviceCatalog::modelOf(const FixtureDevice &device) const
{
    const auto it = models.find(UnescapeXML(device.type));
    return it == models.end() ? nullptr : &it->second;
}

// Works with integers only. Example: raw -7 with divisor 4 gives "-1" and rest 3, then the digits
// 7 and 5, giving "-1.75". The magnitude is taken in unsigned arithmetic, so LLONG_MIN does not
// overflow.
std::string ScaledText(long long raw, long long divisor)
{
    if (divisor <= 0)
        divisor = 1;
    const bool negative = raw < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
    const unsigned long long d = static_cast<unsigned long long>(divisor);
    std::string out = (negative ? "-" : "") + std::to_string(magnitude / d);
    unsigned long long rest = magnitude % d;
    if (rest == 0)
        return out;
    out += '.';
    // Fifteen places are more than any device divisor needs; a fraction
    // that does not end is cut there.
    for (int i = 0; i < 15 && rest != 0; ++i) {
        // rest is below d, but rest × 10 can pass 64 bits for a divisor near LLONG_MAX, hence the
        // 128-bit product.
        const unsigned __int128 scaled = static_cast<unsigned __int128>(rest) * 10;
        out += static_cast<char>('0' + static_cast<int>(scaled / d));
        rest = static_cast<unsigned long long>(scaled % d);
    }
    return out;
}

// Accepts an optional sign, digits and at most one point; a second point, any other character,
// more than 18 digits or no digit at all gives nothing. raw = digits × divisor / scale, truncated:
// "-0.05" with divisor 10 gives 5 × 10 / 100 = 0.
std::optional<long long> ParseScaled(std::string_view text, long long divisor)
{
    if (divisor <= 0)
        divisor = 1;
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    unsigned __int128 digits = 0, scale = 1;
    int count = 0;
    bool point = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        // Capping at 18 digits keeps digits below 10^18, so the product with any long long divisor
        // stays well inside 128 bits.
        if (c < '0' || c > '9' || ++count > 18)
            return std::nullopt;
        digits = digits * 10 + static_cast<unsigned>(c - '0');
        if (point)
            scale *= 10;
    }
    if (count == 0)
        return std::nullopt;
    const unsigned __int128 raw = digits * static_cast<unsigned __int128>(divisor) / scale;
    // Only the positive side is bounded, so the negation below stays in range.
    if (raw > static_cast<unsigned __int128>(LLONG_MAX))
        return std::nullopt;
    return negative ? -static_cast<long long>(raw) : static_cast<long long>(raw);
}

} // namespace sardon::sim
