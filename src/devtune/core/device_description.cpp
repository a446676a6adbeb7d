/*
 * Turns a device's configuration description answer into a subtree of group and parameter nodes.
 * ReadParamTypes first collects the "Тип" elements into a TParamTypes. TDescriptionBuilder then
 * makes two passes over the other elements of "/Результат". Measure counts the nodes that would be
 * built and checks nesting depth and "количество" texts. Element builds the nodes into a staging
 * node only when the total stays within kMaxDescriptionNodes. LoadDescription then replaces the
 * device's children and types together, so the new parameters sit beside the types they were made
 * from.
 */
#include "devtune/core/device_description.h"

#include "devtune/core/decimal_text.h"
#include "common/xml/USimpleXMLParser.h"

#include <limits>

namespace sardon::devtune {

namespace {

const std::string kParam = "Параметр";
const std::string kType = "Тип";
const std::string kCount = "количество";

// Numbers that are not numeric or lie outside int16 become -1, and the int16 cast in
// ReadParamTypes keeps that value as -1.
int setNumber(const std::string &text)
{
    const auto number = ParseInteger(text);
    if (!number || *number < std::numeric_limits<std::int16_t>::min()
        || *number > std::numeric_limits<std::int16_t>::max())
        return -1;
    return *number;
}

// Instances asked for by a "количество" attribute; 0 when there is none.
// Throws for a text that is not a number.
int instanceCount(const TSimpleXMLNavigator &nav, const TXMLNode *element, bool &repeated)
{
    const std::string text = nav.AttributeOf(element, kCount);
    repeated = !text.empty();
    if (!repeated)
        return 0;
    const auto count = ParseInteger(text);
    if (!count)
        throw EDescriptionError(QString::fromStdString("Неверное количество \"" + text + "\" у элемента \""
                                                       + std::string(element->text) + "\""));
    // A negative count acts as zero instances, while the attribute still marks the element as
    // repeated.
    return std::max(*count, 0);
}

class TDescriptionBuilder
{
public:
    TDescriptionBuilder(TSimpleXMLNavigator &nav, const TParamTypes &types) : FNav(nav), FTypes(types) {}

    // Nodes the element would produce, saturating just past the limit;
    // rejects malformed counts and excessive nesting before anything is built.
    long Measure(const TXMLNode *element, int depth)
    {
        // Depth is checked before recursing, so an overly deep description fails here rather than
        // deep inside the build.
        if (depth > kMaxDescriptionDepth)
            throw EDescriptionError(QStringLiteral("Слишком глубокая вложенность описания прибора"));
        // A parameter counts as one node even if CreateParam later drops it for an unknown type.
        if (element->text == kParam)
            return 1;
        bool repeated = false;
        const long instances = instanceCount(FNav, element, repeated);
        long inner = 1;
        ForEachChildElement(FNav, element, [&](const TXMLNode *child) {
            // Once inner is past the limit, the remaining children are not measured, since the
            // result is already too large.
            if (inner <= kMaxDescriptionNodes)
                inner += Measure(child, depth + 1);
        });
        if (!repeated)
            return std::min(inner, kMaxDescriptionNodes + 1);
        // A repeated element with count 0 builds nothing, not even its own node.
        if (instances == 0)
            return 0;
        // Dividing instead of multiplying keeps instances * inner from overflowing. Example: 3
        // instances of a group with 2 parameters measure 3 * (1 + 2) = 9.
        if (inner > (kMaxDescriptionNodes + 1) / instances)
            return kMaxDescriptionNodes + 1;
        return instances * inner;
    }

    void Element(const TXMLNode *element, TDevNode &parent)
    {
        std::string name(element->text);
        if (name == kParam) {
            TCreatedParam created = CreateParam(FNav.AttributeOf(element, "название"),
                                                FNav.AttributeOf(element, "тип"),
                                                FNav.AttributeOf(element, "значение"), FTypes);
            // A parameter whose type is unknown produces no object and is dropped without an
            // error.
            if (created.Object) {
                std::string text = ShownName(created.Object->Name());
                parent.Append(std::make_unique<TDevNode>(std::move(text), created.ImageIndex,
                                                         std::move(created.Object)));
            }
            return;
        }
        // Only elements named "Ключ" get the key icon; every other group gets the collapsed-group
        // icon.
        const int icon = name == "Ключ" ? icons::kKey : icons::kGroupCollapsed;
        bool repeated = false;
        const int instances = instanceCount(FNav, element, repeated);
        if (repeated) {
            const std::string shown = ShownName(name);
            // A repeated element gets one node per instance, numbered from 1, such as "X 1" and "X
            // 2". Each instance builds its own copy of the children.
            for (int m = 1; m <= instances; ++m) {
                TDevNode *node = parent.Append(std::make_unique<TDevNode>(
                    shown + " " + std::to_string(m), icon, std::make_unique<TNumberParam>(name, m)));
                Children(element, *node);
            }
            return;
        }
        std::string shown = ShownName(name);
        TDevNode *node = parent.Append(
            std::make_unique<TDevNode>(std::move(shown), icon, std::make_unique<TGrupParams>(std::move(name))));
        Children(element, *node);
    }

    void Children(const TXMLNode *element, TDevNode &node)
    {
        ForEachChildElement(FNav, element, [&](const TXMLNode *child) { Element(child, node); });
    }

private:
    TSimpleXMLNavigator &FNav;
    const TParamTypes &FTypes;
};

} // namespace

void ReadParamTypes(TSimpleXMLNavigator &nav, const TXMLNode *parent, TParamTypes &types)
{
    ForEachChildElement(nav, parent, [&](const TXMLNode *element) {
        if (element->text != kType)
            return;
        const std::string kind = nav.AttributeOf(element, "тип");
        std::string name = nav.AttributeOf(element, "название");
        if (kind == "текст") {
            types.Add(std::make_unique<TTextType>(std::move(name), IntegerOr(nav.AttributeOf(element, "максимум"), 0)));
        } else if (kind == "диапазон" || kind == "допкод") {
            // "диапазон" and "допкод" both become a range type. Missing attributes default to
            // divisor 1, start 0 and TRangeType::kDefaultEnd.
            types.Add(std::make_unique<TRangeType>(std::move(name), IntegerOr(nav.AttributeOf(element, "делитель"), 1),
                                                   IntegerOr(nav.AttributeOf(element, "начало"), 0),
                                                   IntegerOr(nav.AttributeOf(element, "конец"), TRangeType::kDefaultEnd)));
        } else if (kind == "набор") {
            TArrayValues values;
            ForEachChildElement(nav, element, [&](const TXMLNode *value) {
                // Each set value pairs its number with the inner XML of its element.
                values.push_back({static_cast<std::int16_t>(setNumber(nav.AttributeOf(value, "номер"))),
                                  nav.InnerXMLOf(value, false)});
            });
            types.Add(std::make_unique<TSetType>(std::move(name), std::move(values)));
        }
    });
}

TCreatedParam CreateParam(std::string name, std::string_view kind, std::string defaultText,
                          const TParamTypes &types)
{
    // Bit, byte and word parameters take "0" when no default is written. Key and typed parameters
    // keep an empty default as it is.
    const auto fixedDefault = [&] { return defaultText.empty() ? std::string("0") : std::move(defaultText); };
    if (kind == "бит")
        return {std::make_unique<TBitParam>(std::move(name), fixedDefault()), icons::kBit};
    if (kind == "байт")
        return {std::make_unique<TByteParam>(std::move(name), fixedDefault()), icons::kNumber};
    if (kind == "слово")
        return {std::make_unique<TWordParam>(std::move(name), fixedDefault()), icons::kNumber};
    if (kind == "Код_ключа" || kind == "Пин_код")
        return {std::make_unique<TKeyParam>(std::move(name), std::move(defaultText)), icons::kKey};
    // Any other kind names a description type. A name not in types, or a type of another class,
    // gives an empty result.
    const TParamType *type = types.Find(kind);
    if (auto text = dynamic_cast<const TTextType *>(type))
        return {std::make_unique<TTextParam>(std::move(name), std::move(defaultText), *text), icons::kText};
    if (auto range = dynamic_cast<const TRangeType *>(type))
        return {std::make_unique<TRangeParam>(std::move(name), std::move(defaultText), *range), icons::kNumber};
    if (auto set = dynamic_cast<const TSetType *>(type))
        return {std::make_unique<TSetParam>(std::move(name), std::move(defaultText), *set), icons::kSet};
    return {};
}

void LoadDescription(TDevNode &deviceNode, TSimpleXMLNavigator &answer)
{
    TDevice *device = deviceNode.Device();
    if (!device)
        throw EDescriptionError(QStringLiteral("Узел не является прибором"));

    const TXMLNode *result = answer.Find("/Результат");
    TParamTypes types;
    // Built apart from the tree and swapped in only when complete, so that a
    // refused description leaves the device as it was.
    TDevNode staging(std::string(), -1);
    // Without "/Результат", nothing is built: the device ends with no children and no types, yet
    // is still marked loaded.
    if (result) {
        ReadParamTypes(answer, result, types);
        TDescriptionBuilder builder(answer, types);
        long total = 0;
        ForEachChildElement(answer, result, [&](const TXMLNode *element) {
            // "Тип" elements are types, not nodes, so they are not counted. Adding stops once the
            // total is past the limit.
            if (element->text != kType && total <= kMaxDescriptionNodes)
                total += builder.Measure(element, 1);
        });
        // Throws before the device is touched, so a too-large description leaves the old tree and
        // types in place.
        if (total > kMaxDescriptionNodes)
            throw EDescriptionError(QStringLiteral("Слишком много параметров в описании прибора"));
        // Counts were already validated by Measure, so this pass does not stop on them partway
        // through a build.
        ForEachChildElement(answer, result, [&](const TXMLNode *element) {
            if (element->text != kType)
                builder.Element(element, staging);
        });
    }

    // Old nodes refer to the old types: drop them first.
    deviceNode.DeleteChildren();
    device->ParamTypes = std::move(types);
    // The built nodes join the device only after the old nodes are gone and the new types are in
    // place.
    deviceNode.AdoptChildren(staging);
    device->ParamsLoaded = true;
    deviceNode.SetExpanded(true);
}

TDevNode *LoadDescriptionAnswer(TDevTree &tree, TSimpleXMLNavigator &answer)
{
    const TXMLNode *device = answer.Find("/Данные/Прибор");
    // An answer that names no listed device returns nullptr and loads nothing. An
    // EDescriptionError from LoadDescription reaches the caller.
    TDevNode *node = device ? tree.FindDevice(IntegerOr(answer.AttributeOf(device, "адрес"), 0)) : nullptr;
    if (node)
        LoadDescription(*node, answer);
    return node;
}

} // namespace sardon::devtune
