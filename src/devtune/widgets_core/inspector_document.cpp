/*
 * Parses a parameter XML text into rows of decoded attributes for an inspector's editors, and
 * turns a row's bound texts into numbers. Load walks the "Параметр" children of the document
 * element once. Row and SetValue then work by index and ignore indexes outside the rows.
 * NumberRange and TextLimit are static and read one row alone, so the empty row that Row gives for
 * a bad index also works with them.
 */
#include "devtune/widgets_core/inspector_document.h"

#include "common/xml/USimpleXMLParser.h"

#include <algorithm>
#include <limits>

namespace sardon::devtune {

namespace {

QString Decoded(const std::string &raw) { return QString::fromStdString(UnescapeXML(raw)); }

// Blanks at either end are dropped first: " 12 " gives 12, while "1.5", "abc" and "" give nothing.
std::optional<qint64> Integer(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Bounds beyond 32 bits either way are held there.
qint64 ToBound(qint64 v)
{
    // The range runs from the 32-bit signed minimum to the 32-bit unsigned maximum: -5000000000
    // becomes -2147483648 and 5000000000 becomes 4294967295.
    return std::clamp<qint64>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max());
}

} // namespace

bool TInspectorDocument::Load(std::string_view text)
{
    // Both are emptied before parsing so that a failed parse leaves no key and no rows.
    FKey.clear();
    FRows.clear();
    TSimpleXMLParser xml;
    if (!xml.Parse(text))
        return false;
    FKey = xml.Attribute("ключ");
    // The rows are the "Параметр" children of the document element in order,
    // as "/Параметр[i]" finds them; walked once rather than looked up by index
    // from the root for every row.
    const TXMLNode *root = xml.Root();
    for (const TXMLNode *n = xml.FirstChildOf(root); n; n = xml.NextSiblingOf(n)) {
        if (!n->IsElement() || n->text != "Параметр")
            continue;
        xml.SetCurrent(n);
        TInspectorRow row;
        row.RawName = xml.Attribute("название");
        row.Name = Decoded(row.RawName);
        row.Kind = Decoded(xml.Attribute("тип"));
        row.Value = Decoded(xml.Attribute("значение"));
        row.Maximum = Decoded(xml.Attribute("максимум"));
        row.Minimum = Decoded(xml.Attribute("минимум"));
        row.Divisor = Decoded(xml.Attribute("делитель"));
        row.Extension = Decoded(xml.Attribute("расширение"));
        row.Filter = Decoded(xml.Attribute("фильтр"));
        row.Folder = Decoded(xml.Attribute("каталог"));
        row.Hint = Decoded(xml.Attribute("подсказка"));
        row.Words = Decoded(xml.Attribute("слова"));
        // Every element child counts as a choice whatever its tag, and text between the children
        // is skipped.
        for (const TXMLNode *choice = xml.FirstChildOf(n); choice; choice = xml.NextSiblingOf(choice)) {
            if (!choice->IsElement())
                continue;
            xml.SetCurrent(choice);
            row.Choices << Decoded(xml.InnerXML(false));
        }
        FRows.push_back(std::move(row));
    }
    return true;
}

const TInspectorRow &TInspectorDocument::Row(int index) const
{
    // A static empty row lets an out-of-range index still return a reference.
    static const TInspectorRow kNone;
    return index >= 0 && index < Count() ? FRows[std::size_t(index)] : kNone;
}

void TInspectorDocument::SetValue(int index, const QString &value)
{
    if (index >= 0 && index < Count())
        FRows[std::size_t(index)].Value = value;
}

std::optional<TNumberRange> TInspectorDocument::NumberRange(const TInspectorRow &row, QString *error)
{
    TNumberRange range;
    struct Field { const QString &text; qint64 &target; };
    // The divisor is parsed into a 64-bit local because the range keeps it as 32-bit unsigned. The
    // fields are read as divisor, minimum, maximum, and the first non-integer ends the whole call.
    qint64 divisor = range.Divisor;
    for (const Field &f : {Field{row.Divisor, divisor}, Field{row.Minimum, range.Minimum},
                           Field{row.Maximum, range.Maximum}}) {
        if (f.text.isEmpty())
            continue;
        const auto v = Integer(f.text);
        if (!v) {
            if (error)
                *error = QStringLiteral("\"%1\" не является целым числом").arg(f.text);
            return std::nullopt;
        }
        f.target = ToBound(*v);
    }
    // A divisor of 0 or below becomes 1, so "0" and "-3" both give 1.
    range.Divisor = std::uint32_t(std::clamp<qint64>(divisor, 1, std::numeric_limits<std::uint32_t>::max()));
    // An inverted pair is closed up rather than refused: minimum "10" with maximum "5" gives
    // 10..10.
    if (range.Maximum < range.Minimum)
        range.Maximum = range.Minimum;
    return range;
}

int TInspectorDocument::TextLimit(const TInspectorRow &row)
{
    const auto v = Integer(row.Maximum);
    // Absent, non-numeric, zero or negative text means no limit, and "3000000000" is held at the
    // int maximum.
    return v && *v > 0 ? int(std::min<qint64>(*v, std::numeric_limits<int>::max())) : 0;
}

} // namespace sardon::devtune
