/*
 * Gives each parameter kind its conversion between the device's value and the text the operator
 * sees. SetText parses a text, stores it and marks the parameter known; most kinds ignore an empty
 * text. GetText returns empty while unknown, except range parameters, which always show their raw
 * value. Two free functions turn a shown value into the text sent to the device and decide whether
 * it may be sent at all.
 */
#include "devtune/core/device_params.h"

#include "devtune/core/decimal_text.h"

namespace sardon::devtune {

namespace {

const std::string kYes = "Да";
const std::string kNo = "Нет";

} // namespace

bool TBitParam::IsOn(std::string_view text)
{
    // Only "Нет" and "0" are off, so "Да", "1" or any other text turns the bit on.
    return text != kNo && text != "0";
}

std::string TBitParam::GetText() const
{
    if (!Known())
        return {};
    return FValue ? kYes : kNo;
}

void TBitParam::SetText(std::string_view text)
{
    if (text.empty())
        return;
    FValue = IsOn(text);
    MarkKnown();
}

std::string TIntegerParam::GetText() const
{
    return Known() ? std::to_string(FValue) : std::string();
}

void TIntegerParam::SetText(std::string_view text)
{
    if (text.empty())
        return;
    const auto value = ParseInteger(text);
    if (!value)
        throw EParamConvertError(QString(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text.data(), qsizetype(text.size()))));
    FValue = *value;
    MarkKnown();
}

namespace {

std::string rangeDefault(std::string defaultText, const TRangeType &type)
{
    if (!defaultText.empty())
        return defaultText;
    return FormatScaled(type.Start(), type.Divisor());
}

std::string setDefault(std::string defaultText, const TSetType &type)
{
    if (!defaultText.empty())
        return defaultText;
    return type.Text(0);
}

} // namespace

// FRaw starts at the type's start, not at the default text, and GetText shows it even while
// unknown.
TRangeParam::TRangeParam(std::string name, std::string defaultText, const TRangeType &type)
    : TParam(std::move(name), rangeDefault(std::move(defaultText), type)), FType(&type), FRaw(type.Start())
{
}

std::string TRangeParam::GetText() const
{
    return FormatScaled(FRaw, FType->Divisor());
}

void TRangeParam::SetText(std::string_view text)
{
    if (text.empty())
        return;
    const auto raw = ParseScaled(text, FType->Divisor());
    // Bounds are inclusive and compared on the parsed raw value; rejected texts are ignored rather
    // than thrown.
    if (!raw || *raw < FType->Start() || *raw > FType->End())
        return;
    FRaw = static_cast<int>(*raw);
    MarkKnown();
}

TSetParam::TSetParam(std::string name, std::string defaultText, const TSetType &type)
    : TParam(std::move(name), setDefault(std::move(defaultText), type)), FType(&type)
{
}

std::string TSetParam::GetText() const
{
    return Known() ? FType->Text(FValue) : std::string();
}

void TSetParam::SetText(std::string_view text)
{
    if (text.empty())
        return;
    // An exception from IndexOf leaves the value and state unchanged.
    FValue = FType->IndexOf(text);
    MarkKnown();
}

std::string TTextParam::GetText() const
{
    return Known() ? FValue : std::string();
}

void TTextParam::SetText(std::string_view text)
{
    // An empty text is stored and makes the parameter known.
    FValue = text;
    MarkKnown();
}

bool TKeyParam::IsCode(std::string_view text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

void TKeyParam::SetText(std::string_view text)
{
    // Small letters fail IsCode, so codes are capitalised by DeviceValueText before they reach
    // this; an empty code is stored.
    if (!IsCode(text))
        return;
    FValue = text;
    MarkKnown();
}

std::string DeviceValueText(const TParam &param, std::string_view shown)
{
    if (param.Kind() == TParamKind::Bit)
        return shown == kYes ? "1" : "0";
    std::string text(shown);
    if (param.Kind() == TParamKind::Key) {
        for (char &c : text) {
            if (c >= 'a' && c <= 'f')
                c = char(c - 'a' + 'A');
        }
    }
    return text;
}

std::string ValueRefusal(const TParam &param, std::string_view shown)
{
    // Checked after capitalising, so "ab" passes while "G1" is refused.
    if (param.Kind() == TParamKind::Key && !TKeyParam::IsCode(DeviceValueText(param, shown)))
        return "код ключа записывается шестнадцатеричными цифрами 0-9 и A-F";
    return {};
}

} // namespace sardon::devtune
