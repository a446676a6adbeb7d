#pragma once
// The document a parameter inspector shows: one row per "Параметр" element of
// a "Параметры" document, with what the row's editor needs.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sardon::devtune {

struct TInspectorRow
{
    std::string RawName; // "название" exactly as written
    QString Name;        // the same with its entities decoded
    QString Kind;        // "тип"
    QString Value;       // "значение", decoded: the row's current value
    // Attributes read by the editors, decoded; empty when absent.
    QString Maximum, Minimum, Divisor;
    QString Extension, Filter, Folder, Hint, Words;
    QStringList Choices; // the inner XML of each child element, in order
};

// Bounds of a "число" row in raw units.
// Bounds are raw (undivided) values of the parameter's own type: a range
// parameter of -40..85 keeps its negative start.
struct TNumberRange
{
    std::uint32_t Divisor = 1;
    qint64 Minimum = 0;
    qint64 Maximum = 65535;

    // Whether the unsigned divisor spin edit can hold the range.
    bool Unsigned() const { return Minimum >= 0 && Maximum <= qint64(std::numeric_limits<std::uint32_t>::max()); }
};

class TInspectorDocument
{
public:
    // Replaces the rows; an unparsable text leaves none and returns false.
    bool Load(std::string_view text);

    const std::string &Key() const { return FKey; }
    int Count() const { return int(FRows.size()); }
    // Rows outside the document are empty.
    const TInspectorRow &Row(int index) const;
    void SetValue(int index, const QString &value);

    // The row's divisor, minimum and maximum (absent ones take their
    // defaults). A present attribute that is not an integer is an error,
    // named in *error. Values below 0 or past 32 bits are held at those limits.
    static std::optional<TNumberRange> NumberRange(const TInspectorRow &row, QString *error);

    // Maximum characters of a "текст" row; 0 means no limit.
    static int TextLimit(const TInspectorRow &row);

private:
    std::string FKey;
    std::vector<TInspectorRow> FRows;
};

} // namespace sardon::devtune
