/*
 * Builds the XML texts that read or write device configuration parameters, and applies read
 * results back to the tree. readParamXML and writeParamXML produce the parameter element, wrapOne
 * and WrapToDevice add one element per group from the parameter's owner up to the device node, and
 * DeviceCommand adds the command envelope with the device address. Every text spliced into an
 * attribute passes checked or safe first. A failure throws TUnsafeText, which ReadCommand and
 * writeCommand turn into nullopt, so no partial command is returned.
 */
#include "devtune/core/config_commands.h"
#include "devtune/core/devtune_commands.h"

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/decimal_text.h"

#include <algorithm>
#include <iterator>

namespace sardon::devtune {

namespace {

// Entities the workstation itself writes into attribute values; texts that
// came from it (names, set texts, defaults) may carry them.

bool safe(std::string_view text) { return !UnsafeAttributeChar(text); }

// Thrown inside the builders when a text cannot be carried; the public
// functions turn it into "no command".
struct TUnsafeText {};

// Returns the same reference so it can sit inline in a concatenation; it throws before anything is
// appended.
const std::string &checked(const std::string &text)
{
    if (!safe(text))
        throw TUnsafeText{};
    return text;
}

std::string readParamXML(const TParam &param)
{
    return "<Параметр название=\"" + checked(param.Name()) + "\"/>";
}

std::string writeParamXML(const TParam &param, std::string_view value)
{
    // The value is checked on its own because it comes from the operator, not from the
    // description's parameter name.
    if (!safe(value))
        throw TUnsafeText{};
    std::string out = "<Параметр название=\"" + checked(param.Name()) + "\" значение=\"";
    out += value;
    out += "\"/>";
    return out;
}

std::string wrapOne(const TDevNode &node, std::string content, bool writing)
{
    const TDeviceObject *object = node.Object();
    // Nodes with no object, or that are not group-like, add no level, so content passes through
    // unchanged.
    if (!object || !node.IsGroupLike())
        return content;
    std::string open = "<" + object->Name();
    if (const TNumberParam *numbered = node.Numbered())
        open += " номер=\"" + std::to_string(numbered->Number()) + (writing ? "\" " : "\"");
    open += ">";
    return open + content + "</" + object->Name() + ">";
}

std::string readContent(const TDevNode &group, bool allLevels)
{
    std::string content;
    for (const auto &child : group.Children()) {
        // Direct parameters are always read. Subgroups are read only when allLevels is set, each
        // wrapped in its own element by the recursion.
        if (const TParam *param = child->Param())
            content += readParamXML(*param);
        else if (allLevels && child->IsGroupLike())
            content += wrapOne(*child, readContent(*child, allLevels), false);
    }
    return content;
}

std::optional<std::string> writeCommand(const TDevNode &shown, std::string_view rowName, bool useDefault,
                                        std::string_view value)
try {
    const auto target = LocateWriteTarget(shown, rowName);
    const TDevNode *deviceNode = shown.DeviceNode();
    if (!target || !deviceNode)
        return std::nullopt;
    const TParam &param = *target->ParamNode->Param();
    // A value the parameter refuses gives no command; defaults skip this check.
    if (!useDefault && !ValueRefusal(param, value).empty())
        return std::nullopt;
    // Defaults follow the same on/off rule as values the device reports, so
    // a description default of "1" writes "1".
    const std::string sent = useDefault
        ? (param.Kind() == TParamKind::Bit ? (TBitParam::IsOn(param.DefaultText()) ? "1" : "0") : param.DefaultText())
        : DeviceValueText(param, value);
    // Wrapping starts at WrapFrom, so the fragment mirrors the path from the device down to the
    // parameter.
    return DeviceCommand(commands::kWriteName, *deviceNode->Device(),
                         WrapToDevice(*target->WrapFrom, writeParamXML(param, sent), true));
} catch (const TUnsafeText &) {
    return std::nullopt;
}

TReadApplied applyRead(TDevTree &tree, TSimpleXMLNavigator &xml, std::string_view devicePath)
{
    TReadApplied applied;
    const TXMLNode *device = xml.Find(devicePath);
    if (!device)
        return applied;
    // A missing or malformed "адрес" reads as 0, and FindDevice decides whether any device matches
    // it.
    applied.DeviceNode = tree.FindDevice(IntegerOr(xml.AttributeOf(device, "адрес"), 0));
    if (applied.DeviceNode)
        applied.Result = ApplyValues(*applied.DeviceNode, xml, "/Результат");
    return applied;
}

} // namespace

std::optional<char> UnsafeAttributeChar(std::string_view value)
{
    // A double-quoted value runs to the next '"'; every other byte ('<', '>',
    // '/', '&') is carried verbatim and kept undecoded by the workstation.
    if (value.find('"') != std::string_view::npos)
        return '"';
    return std::nullopt;
}

std::string DeviceCommand(std::string_view name, const TDevice &device, std::string_view fragment)
{
    std::string out = "<Команда><Название>";
    out += name;
    out += "</Название><Данные><Прибор адрес=\"" + std::to_string(device.Address) + "\">";
    out += fragment;
    out += "</Прибор></Данные></Команда>";
    return out;
}

std::string WrapToDevice(const TDevNode &from, std::string content, bool writing)
{
    // Walking upward wraps the inner levels first, so the outermost group ends up outermost. The
    // walk stops at the device node, whose element DeviceCommand supplies.
    for (const TDevNode *node = &from; node && !node->Device(); node = node->Parent())
        content = wrapOne(*node, std::move(content), writing);
    return content;
}

std::optional<std::string> ReadCommand(const TDevNode &selected, std::uint32_t flags)
try {
    const TDevNode *deviceNode = selected.DeviceNode();
    if (!deviceNode)
        return std::nullopt;
    std::string fragment;
    // A selected parameter is read alone, wrapped from its parent. A node that is neither a
    // parameter nor group-like leaves the fragment empty, so the command carries a device element
    // with no content.
    if (const TParam *param = selected.Param())
        fragment = WrapToDevice(*selected.Parent(), readParamXML(*param), false);
    else if (selected.IsGroupLike())
        fragment = WrapToDevice(selected, readContent(selected, flags & ReadOnAllLevels), false);
    return DeviceCommand(commands::kReadName, *deviceNode->Device(), fragment);
} catch (const TUnsafeText &) {
    return std::nullopt;
}

std::optional<TWriteTarget> LocateWriteTarget(const TDevNode &shown, std::string_view rowName)
{
    // When the shown document is itself a parameter, rowName is not consulted.
    if (shown.Param())
        return TWriteTarget{&shown, shown.Parent()};
    for (const auto &child : shown.Children()) {
        // Direct parameters are matched first, so a parameter wins over a subgroup with the same
        // text.
        if (child->Param() && ShownName(child->Param()->Name()) == rowName)
            return TWriteTarget{child.get(), &shown};
    }
    // The one-column view lists each subgroup's parameter under the
    // subgroup's text.
    for (const auto &child : shown.Children()) {
        if (!child->IsGroupLike() || child->Text() != rowName)
            continue;
        // Only the first parameter of the matching subgroup is taken. A matching subgroup with no
        // parameter ends the search with nothing; later subgroups with the same text are not
        // tried.
        for (const auto &grandchild : child->Children()) {
            if (grandchild->Param())
                return TWriteTarget{grandchild.get(), child.get()};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> WriteValueCommand(const TDevNode &shown, std::string_view rowName, std::string_view value)
{
    return writeCommand(shown, rowName, false, value);
}

std::optional<std::string> WriteDefaultCommand(const TDevNode &shown, std::string_view rowName)
{
    // The empty value is never used, because useDefault skips both the refusal check and the
    // conversion.
    return writeCommand(shown, rowName, true, {});
}

TReadApplied ApplyReadProgress(TDevTree &tree, TSimpleXMLNavigator &event)
{
    return applyRead(tree, event, "/Прибор");
}

TReadApplied ApplyReadAnswer(TDevTree &tree, TSimpleXMLNavigator &answer)
{
    return applyRead(tree, answer, "/Данные/Прибор");
}

} // namespace sardon::devtune
