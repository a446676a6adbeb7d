/*
 * Compares a saved configuration file with the loaded parameters of a device in the tree.
 * CompareWithSaved checks the selection, parses the text and matches the file's device by type,
 * then walks down the file along the selected node's chain of groups. Comparer then holds every
 * element below that point against the tree. It appends one difference for each unknown group or
 * parameter, unread value, refused value or differing value. DecodeSavedText turns file bytes into
 * the text expected here, and the section and text helpers turn the list into a table or
 * tab-separated lines.
 */
#include "devtune/export/config_compare.h"

#include "common/core/error.h"
#include "common/core/text_codec.h"
#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/config_commands.h"
#include "devtune/core/decimal_text.h"
#include "devtune/core/device.h"
#include "devtune/export/config_xml.h"

#include <algorithm>

namespace sardon::devtune::exporting {

namespace {

const QString kOperation = QStringLiteral("Сравнение с файлом");

[[noreturn]] void refuse(const QString &text) { throw sardon::Error(kOperation, text); }

QString qs(const std::string &text) { return QString::fromStdString(text); }

// Heading of a file element: the shown name of its tag, then a space and the "номер" when the
// element has one.
std::string elementText(const TXMLNode *element, const std::string &number)
{
    std::string text = ShownName(element->text);
    if (!number.empty())
        text += " " + number;
    return text;
}

std::string joined(const std::string &prefix, const std::string &name)
{
    return prefix.empty() ? name : prefix + "." + name;
}

bool isHexCapitals(const std::string &text)
{
    // Only digits and capital A–F pass; an empty text passes too, as all_of holds on an empty
    // range.
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The element below `parent` that stands for the tree node: a group's
// element by name, a numbered group's also by "номер".
const TXMLNode *elementFor(const TSimpleXMLNavigator &xml, const TXMLNode *parent, const TDevNode &node)
{
    const TXMLNode *found = nullptr;
    ForEachChildElement(xml, parent, [&](const TXMLNode *child) {
        // Keeps the first match; later children with the same name and number are skipped.
        if (found || child->text != node.Object()->Name())
            return;
        if (const TNumberParam *numbered = node.Numbered()) {
            // Numbers are compared as text, so a file "номер" of "03" does not match a node
            // numbered 3.
            if (xml.AttributeOf(child, "номер") != std::to_string(numbered->Number()))
                return;
        }
        found = child;
    });
    return found;
}

class Comparer
{
public:
    Comparer(const TSimpleXMLNavigator &xml, TComparison &result) : m_xml(xml), m_result(result) {}

    void param(const TXMLNode *element, const TDevNode *group, const std::string &prefix)
    {
        const std::string name = m_xml.AttributeOf(element, "название");
        const std::string value = m_xml.AttributeOf(element, "значение");
        // With no group, or no parameter of that name in it, the file row is listed as Unknown
        // under a path built from the prefix, with no device node.
        const TDevNode *node = group ? group->FindParamNode(name) : nullptr;
        if (!node) {
            m_result.Items.push_back({TConfigDifference::Kind::Unknown, joined(prefix, ShownName(name)), {}, value,
                                      "нет такого параметра в приборе", nullptr});
            return;
        }
        const TParam &p = *node->Param();
        // Compared counts only parameters found in the device, including those that turn out
        // equal.
        ++m_result.Compared;
        const std::string path = NodePath(*node, true);
        const std::string deviceValue = ExportValue(p);
        // "?" in the file marks a value that was never read. It is listed only when the device has
        // a value, and is never checked for fitness.
        if (value == "?") {
            if (p.Known())
                m_result.Items.push_back({TConfigDifference::Kind::NoValue, path, deviceValue, value,
                                          "значение в файле не было считано", node});
            return;
        }
        // A value the device would refuse is listed even where the parameter
        // would read it as the same ("может быть" is "Да" to a bit).
        if (const auto refusal = ValueRefusal(p, value)) {
            m_result.Items.push_back({TConfigDifference::Kind::Unfit, path, deviceValue, value, *refusal, node});
            return;
        }
        // An unknown device value differs from any fitting file value; only a known value that
        // SameValue matches is left out.
        if (p.Known() && SameValue(p, p.GetText(), value))
            return;
        m_result.Items.push_back({TConfigDifference::Kind::Differs, path, deviceValue, value, {}, node});
    }

    // Every element below `element`, held against the tree below `node`, in
    // document order. Walked with an explicit stack: a file may nest deeply.
    void children(const TXMLNode *element, const TDevNode *node, const std::string &prefix)
    {
        struct Frame { const TXMLNode *next; const TDevNode *node; std::string prefix; };
        std::vector<Frame> stack{{m_xml.FirstChildOf(element), node, prefix}};
        while (!stack.empty()) {
            // top is used only before the push_back below, since growing the vector may move the
            // frames.
            Frame &top = stack.back();
            const TXMLNode *child = top.next;
            while (child && !child->IsElement())
                child = m_xml.NextSiblingOf(child);
            if (!child) {
                stack.pop_back();
                continue;
            }
            // The frame's next sibling is saved before descending, so the walk resumes after this
            // element once its children are done.
            top.next = m_xml.NextSiblingOf(child);
            if (child->text == "Параметр") {
                param(child, top.node, top.prefix);
                continue;
            }
            const std::string number = m_xml.AttributeOf(child, "номер");
            std::string path = joined(top.prefix, elementText(child, number));
            // An element without "номер" is looked up as a plain group, and one with it as a
            // numbered group; a number that does not parse is looked up as -1.
            const TDevNode *group = number.empty() ? top.node->FindGroup(child->text)
                                                   : top.node->FindNumbered(child->text, IntegerOr(number, -1));
            // A node of the other kind counts as missing: a "номер" on an element whose node is a
            // plain group makes it Unknown.
            if (group && (number.empty() ? !group->Group() : !group->Numbered()))
                group = nullptr;
            if (!group) {
                m_result.Items.push_back({TConfigDifference::Kind::Unknown, std::move(path), {}, {},
                                          "нет такой группы в приборе", nullptr});
                // An unknown group's children are skipped, not reported one by one.
                continue;
            }
            stack.push_back({m_xml.FirstChildOf(child), group, std::move(path)});
        }
    }

private:
    const TSimpleXMLNavigator &m_xml;
    TComparison &m_result;
};

} // namespace

int TComparison::WritableCount() const
{
    return int(std::count_if(Items.begin(), Items.end(), [](const TConfigDifference &d) { return d.Writable(); }));
}

std::string DecodeSavedText(const QByteArray &bytes)
{
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    // Only a leading "<?...?>" declaration is examined, lowercased, for "windows-1251"; any other
    // text is returned unchanged.
    if (text.starts_with("<?")) {
        const std::size_t end = text.find("?>");
        // Without a closing "?>", the whole text is taken as the declaration.
        std::string declaration(text.substr(0, end == std::string_view::npos ? text.size() : end));
        std::transform(declaration.begin(), declaration.end(), declaration.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (declaration.find("windows-1251") != std::string::npos)
            return sardon::text::fromCp1251(text);
    }
    return std::string(text);
}

std::optional<std::string> ValueRefusal(const TParam &param, const std::string &text)
{
    if (const auto unsafe = UnsafeAttributeChar(text))
        return std::string("символ «") + *unsafe + "» недопустим в значении";
    switch (param.Kind()) {
    case TParamKind::Bit:
        if (text == "Да" || text == "Нет" || text == "0" || text == "1")
            return std::nullopt;
        return "ожидается «Да» или «Нет»";
    case TParamKind::Byte:
    case TParamKind::Word: {
        // Byte takes 0..255 and Word 0..65535; text that ParseInteger rejects is refused with the
        // same message.
        const int top = param.Kind() == TParamKind::Byte ? 255 : 65535;
        const auto value = ParseInteger(text);
        if (value && *value >= 0 && *value <= top)
            return std::nullopt;
        return "ожидается целое число от 0 до " + std::to_string(top);
    }
    case TParamKind::Range: {
        const TRangeType &type = static_cast<const TRangeParam &>(param).Type();
        // Bounds are compared in raw units, and the refusal shows them scaled back by the divisor
        // through FormatScaled.
        const auto raw = ParseScaled(text, type.Divisor());
        if (raw && *raw >= type.Start() && *raw <= type.End())
            return std::nullopt;
        return "ожидается число от " + FormatScaled(type.Start(), type.Divisor()) + " до "
               + FormatScaled(type.End(), type.Divisor());
    }
    case TParamKind::Set: {
        const TSetType &type = static_cast<const TSetParam &>(param).Type();
        // The match is on the exact texts; the set values' Numbers play no part.
        for (int i = 0; i < type.Count(); ++i)
            if (type.Text(i) == text)
                return std::nullopt;
        return "нет такого значения в наборе";
    }
    case TParamKind::Text: {
        const int max = static_cast<const TTextParam &>(param).Type().MaxLength();
        // A MaxLength of 0 or less means no limit; length is counted by charCount.
        if (max > 0 && sardon::text::charCount(text) > std::size_t(max))
            return "текст длиннее " + std::to_string(max) + " символов";
        return std::nullopt;
    }
    case TParamKind::Key:
        // Lower-case hex digits are refused; an empty text passes.
        if (text.size() <= 16 && isHexCapitals(text))
            return std::nullopt;
        return "ожидаются до 16 шестнадцатеричных цифр";
    }
    return std::nullopt;
}

bool SameValue(const TParam &param, const std::string &a, const std::string &b)
{
    switch (param.Kind()) {
    case TParamKind::Bit:
        // Bits compare by what IsOn makes of each text, not by spelling.
        return TBitParam::IsOn(a) == TBitParam::IsOn(b);
    case TParamKind::Byte:
    case TParamKind::Word: {
        const auto x = ParseInteger(a), y = ParseInteger(b);
        // When either side does not parse, only identical texts count as the same.
        return x && y ? *x == *y : a == b;
    }
    case TParamKind::Range: {
        const int divisor = static_cast<const TRangeParam &>(param).Type().Divisor();
        const auto x = ParseScaled(a, divisor), y = ParseScaled(b, divisor);
        return x && y ? *x == *y : a == b;
    }
    default:
        return a == b;
    }
}

TComparison CompareWithSaved(const TDevNode &selected, const std::string &text)
{
    const TDevNode *deviceNode = selected.DeviceNode();
    if (!deviceNode)
        refuse(QStringLiteral("Выберите прибор, группу или параметр."));
    const TDevice &device = *deviceNode->Device();
    if (!device.ParamsLoaded)
        refuse(QStringLiteral("Параметры прибора ещё не загружены."));

    TSimpleXMLParser xml;
    // The root must be "Конфигурация"; only its first "Прибор" child is used.
    if (!xml.Parse(text) || !xml.Root() || xml.Root()->text != "Конфигурация")
        refuse(QStringLiteral("Файл не является сохранённой конфигурацией прибора."));
    const TXMLNode *fileDevice = nullptr;
    ForEachChildElement(xml, xml.Root(), [&](const TXMLNode *child) {
        if (!fileDevice && child->text == "Прибор")
            fileDevice = child;
    });
    if (!fileDevice)
        refuse(QStringLiteral("В файле нет конфигурации прибора."));
    const std::string fileType = xml.AttributeOf(fileDevice, "тип");
    // Types must match exactly; the file's address is not checked, only shown in FileDevice.
    if (fileType != device.TypeName)
        refuse(QStringLiteral("Файл сохранён для прибора типа «%1», выбран прибор типа «%2».")
                   .arg(qs(fileType), qs(device.TypeName)));

    TComparison result;
    result.FileDevice = "Адрес : " + xml.AttributeOf(fileDevice, "адрес") + " Тип: " + fileType;

    // Down the file along the selected node's groups.
    std::vector<const TDevNode *> chain;
    // chain holds the selected node and its ancestors up to the device node, nearest first. When
    // the device itself is selected, the chain is empty and the whole device element is compared.
    for (const TDevNode *n = &selected; n != deviceNode; n = n->Parent())
        chain.push_back(n);
    const TXMLNode *element = fileDevice;
    std::string prefix;
    Comparer comparer(xml, result);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const TDevNode &node = **it;
        // On reaching a parameter node, only the first file parameter of that name under the
        // current element is compared, and the walk ends there.
        if (const TParam *param = node.Param()) {
            const TXMLNode *found = nullptr;
            ForEachChildElement(xml, element, [&](const TXMLNode *child) {
                if (!found && child->text == "Параметр" && xml.AttributeOf(child, "название") == param->Name())
                    found = child;
            });
            if (!found)
                refuse(QStringLiteral("В файле нет параметра «%1».").arg(qs(NodePath(node, true))));
            comparer.param(found, node.Parent(), prefix);
            return result;
        }
        if (!node.IsGroupLike())
            refuse(QStringLiteral("Выберите прибор, группу или параметр."));
        element = elementFor(xml, element, node);
        if (!element)
            refuse(QStringLiteral("В файле нет группы «%1».").arg(qs(NodePath(node, true))));
        // prefix becomes the group's NodePath, which the rows found below extend.
        prefix = NodePath(node, true);
    }
    comparer.children(element, &selected, prefix);
    return result;
}

std::string DifferenceNote(const TConfigDifference &difference)
{
    return difference.Writable() ? std::string("отличается") : difference.Note;
}

TConfigSection ComparisonSection(const TComparison &comparison, const std::string &title)
{
    TConfigSection section{title, {TTableKind::Grid, {"Путь", "Значение в приборе", "Значение в файле", "Примечание"}, {}}};
    for (const TConfigDifference &d : comparison.Items)
        section.Table.Rows.push_back({d.Path, d.DeviceValue, d.FileValue, DifferenceNote(d)});
    return section;
}

std::string ComparisonText(const TComparison &comparison)
{
    std::string out = "Путь\tЗначение в приборе\tЗначение в файле\tПримечание\n";
    for (const TConfigDifference &d : comparison.Items) {
        const std::string note = DifferenceNote(d);
        // Tabs and line breaks in the path and values become spaces, so each difference stays one
        // line of four tab-separated fields; the note is written unchanged.
        for (const std::string *field : {&d.Path, &d.DeviceValue, &d.FileValue}) {
            std::string f = *field;
            std::replace_if(f.begin(), f.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
            out += f + "\t";
        }
        out += note + "\n";
    }
    return out;
}

} // namespace sardon::devtune::exporting
