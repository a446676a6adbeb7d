/*
 * Builds the named value types and the list that finds them by name. A set type keeps a
 * text-to-position index beside its values, and the list owns each type while a name map points
 * into it.
 */
#include "devtune/core/param_types.h"

namespace sardon::devtune {

TRangeType::TRangeType(std::string name, int divisor, int start, int end)
    : TParamType(std::move(name))
    // A divisor of 0 would make every value a division by zero; the device
    // meant "no scaling", which is what a missing divisor means too.
    , FDivisor(divisor == 0 ? 1 : divisor)
    , FStart(start)
    , FEnd(end)
{
}

TSetType::TSetType(std::string name, TArrayValues values)
    : TParamType(std::move(name)), FValues(std::move(values))
{
    FIndex.reserve(FValues.size());
    // The index keeps the first position of a repeated text, since emplace leaves an existing key
    // alone: for values "Да", "Нет", "Да", "Да" maps to 0.
    for (int i = 0; i < Count(); ++i)
        FIndex.emplace(FValues[i].Text, i);
}

const std::string &TSetType::Text(int index) const
{
    if (index < 0 || index >= Count())
        throw EParamConvertError(QStringLiteral("TSetValues"), QStringLiteral("Выход за границы диапазона"));
    return FValues[index].Text;
}

int TSetType::IndexOf(std::string_view text) const
{
    const auto it = FIndex.find(std::string(text));
    if (it == FIndex.end())
        throw EParamConvertError(QStringLiteral("TSetValues"), QStringLiteral("Нет такого значения"));
    return it->second;
}

void TParamTypes::Add(std::unique_ptr<TParamType> type)
{
    // emplace keeps the pointer of the first type added under a name; a later type of that name
    // stays in the list and is reachable only through Item.
    FByName.emplace(type->Name(), type.get());
    FItems.push_back(std::move(type));
}

void TParamTypes::Clear()
{
    FByName.clear();
    FItems.clear();
}

const TParamType *TParamTypes::Find(std::string_view name) const
{
    const auto it = FByName.find(std::string(name));
    return it == FByName.end() ? nullptr : it->second;
}

} // namespace sardon::devtune
