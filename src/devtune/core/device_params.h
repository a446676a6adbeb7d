#pragma once
// Objects carried by the nodes below a device: groups, numbered instances of
// repeated groups and typed parameters. Each parameter converts between the
// device's raw value and the text the operator sees.

#include "devtune/core/param_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sardon::devtune {

class TDeviceObject
{
public:
    explicit TDeviceObject(std::string name) : FName(std::move(name)) {}
    virtual ~TDeviceObject() = default;
    TDeviceObject(const TDeviceObject &) = delete;
    TDeviceObject &operator=(const TDeviceObject &) = delete;

    // The name as written in the description, underscores kept: commands
    // address the device's memory by it.
    const std::string &Name() const { return FName; }

private:
    std::string FName;
};

class TGrupParams : public TDeviceObject
{
public:
    using TDeviceObject::TDeviceObject;
};

// One instance of a group repeated "количество" times.
class TNumberParam : public TDeviceObject
{
public:
    TNumberParam(std::string name, int number) : TDeviceObject(std::move(name)), FNumber(number) {}
    int Number() const { return FNumber; }

private:
    int FNumber;
};

enum class TParamKind { Bit, Byte, Word, Range, Set, Text, Key };

class TParam : public TDeviceObject
{
public:
    static constexpr std::uint8_t kStateUnknown = 0;
    static constexpr std::uint8_t kStateKnown = 3;

    TParam(std::string name, std::string defaultText)
        : TDeviceObject(std::move(name)), FDefault(std::move(defaultText))
    {
    }

    virtual TParamKind Kind() const = 0;
    // The value as shown to the operator.
    virtual std::string GetText() const = 0;
    // Takes a shown or received text as the new value. Texts a kind cannot
    // hold are ignored, except where the kind raises EParamConvertError.
    virtual void SetText(std::string_view text) = 0;

    const std::string &DefaultText() const { return FDefault; }
    std::uint8_t State() const { return FState; }
    bool Known() const { return FState != kStateUnknown; }

protected:
    void MarkKnown() { FState = kStateKnown; }

private:
    std::string FDefault;
    std::uint8_t FState = kStateUnknown;
};

class TBitParam : public TParam
{
public:
    using TParam::TParam;
    TParamKind Kind() const override { return TParamKind::Bit; }
    std::string GetText() const override;
    void SetText(std::string_view text) override;
    bool Value() const { return FValue; }

    // How a bit text travels to the device: "Нет" and "0" are off, anything
    // else on.
    static bool IsOn(std::string_view text);

private:
    bool FValue = false;
};

// Byte and word differ only in the bounds the inspector offers.
class TIntegerParam : public TParam
{
public:
    using TParam::TParam;
    std::string GetText() const override;
    // Throws EParamConvertError for a text that is not a whole number.
    void SetText(std::string_view text) override;
    int Value() const { return FValue; }

private:
    int FValue = 0;
};

class TByteParam : public TIntegerParam
{
public:
    using TIntegerParam::TIntegerParam;
    TParamKind Kind() const override { return TParamKind::Byte; }
};

class TWordParam : public TIntegerParam
{
public:
    using TIntegerParam::TIntegerParam;
    TParamKind Kind() const override { return TParamKind::Word; }
};

class TRangeParam : public TParam
{
public:
    // defaultText empty: the type's start, shown divided.
    TRangeParam(std::string name, std::string defaultText, const TRangeType &type);
    TParamKind Kind() const override { return TParamKind::Range; }
    std::string GetText() const override;
    // Out-of-bounds and non-numeric texts leave value and state untouched.
    void SetText(std::string_view text) override;
    int RawValue() const { return FRaw; }
    const TRangeType &Type() const { return *FType; }

private:
    const TRangeType *FType;
    int FRaw;
};

class TSetParam : public TParam
{
public:
    // defaultText empty: the set's first text; an empty set then throws
    // EParamConvertError "TSetValues: Выход за границы диапазона".
    TSetParam(std::string name, std::string defaultText, const TSetType &type);
    TParamKind Kind() const override { return TParamKind::Set; }
    std::string GetText() const override;
    // Throws EParamConvertError for a text not in the set.
    void SetText(std::string_view text) override;
    int Value() const { return FValue; }
    const TSetType &Type() const { return *FType; }

private:
    const TSetType *FType;
    int FValue = 0;
};

class TTextParam : public TParam
{
public:
    TTextParam(std::string name, std::string defaultText, const TTextType &type)
        : TParam(std::move(name), std::move(defaultText)), FType(&type)
    {
    }
    TParamKind Kind() const override { return TParamKind::Text; }
    std::string GetText() const override;
    void SetText(std::string_view text) override; // empty texts are taken too
    const TTextType &Type() const { return *FType; }

private:
    const TTextType *FType;
    std::string FValue;
};

// "Код_ключа" and "Пин_код": hexadecimal digits, capitals only.
class TKeyParam : public TParam
{
public:
    using TParam::TParam;
    // Digits 0-9 and capitals A-F only; an empty code is a code too.
    static bool IsCode(std::string_view text);
    TParamKind Kind() const override { return TParamKind::Key; }
    std::string GetText() const override { return FValue; }
    void SetText(std::string_view text) override;

private:
    std::string FValue;
};

// The text that reaches the device for a shown value: bits travel as "1"/"0",
// key codes typed in small letters travel in capitals (the form the device
// reports back and the parameter keeps).
std::string DeviceValueText(const TParam &param, std::string_view shown);

// Why the device must not be sent `shown` for the parameter, or empty when it
// may: a key code that is not hexadecimal would be stored by the device, yet
// the parameter could never show it.
std::string ValueRefusal(const TParam &param, std::string_view shown);

} // namespace sardon::devtune
