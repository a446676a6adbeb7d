#pragma once
// Named value types of a device's format description. Parameters refer to
// them by name; the list keeps the description's order and the first type of
// a name wins, as the workstation's own tools resolve them.

#include "common/core/error.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sardon::devtune {

// A value that cannot be converted for a parameter (a text not in a set, a
// number that is not one). The message is shown to the operator as it is.
class EParamConvertError : public sardon::Error
{
public:
    using sardon::Error::Error;
};

class TParamType
{
public:
    explicit TParamType(std::string name) : FName(std::move(name)) {}
    virtual ~TParamType() = default;
    TParamType(const TParamType &) = delete;
    TParamType &operator=(const TParamType &) = delete;

    const std::string &Name() const { return FName; }

private:
    std::string FName;
};

class TTextType : public TParamType
{
public:
    TTextType(std::string name, int maxLength) : TParamType(std::move(name)), FMaxLength(maxLength) {}
    int MaxLength() const { return FMaxLength; }

private:
    int FMaxLength;
};

// Raw integers shown divided by Divisor; "диапазон" and "допкод" both map here.
class TRangeType : public TParamType
{
public:
    static constexpr int kDefaultEnd = 2147483647;

    TRangeType(std::string name, int divisor, int start, int end);
    int Divisor() const { return FDivisor; }
    int Start() const { return FStart; }
    int End() const { return FEnd; }

private:
    int FDivisor;
    int FStart;
    int FEnd;
};

struct TSetValue
{
    std::int16_t Number = -1; // -1 when the description gives none
    std::string Text;
};
using TArrayValues = std::vector<TSetValue>;

class TSetType : public TParamType
{
public:
    TSetType(std::string name, TArrayValues values);

    int Count() const { return static_cast<int>(FValues.size()); }
    const TArrayValues &Values() const { return FValues; }
    // Throws EParamConvertError "TSetValues: Выход за границы диапазона".
    const std::string &Text(int index) const;
    // Exact, case-sensitive; throws EParamConvertError "TSetValues: Нет такого значения".
    int IndexOf(std::string_view text) const;

private:
    TArrayValues FValues;
    std::unordered_map<std::string, int> FIndex; // text -> first index
};


class TParamTypes
{
public:
    void Add(std::unique_ptr<TParamType> type);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    const TParamType *Item(int index) const { return FItems.at(index).get(); }
    // First type of that name, or nullptr.
    const TParamType *Find(std::string_view name) const;

private:
    std::vector<std::unique_ptr<TParamType>> FItems;
    std::unordered_map<std::string, const TParamType *> FByName;
};

} // namespace sardon::devtune
