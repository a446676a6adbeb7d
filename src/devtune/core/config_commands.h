#pragma once
// Workstation commands that read and write configuration. Their data mirror
// the parameters' place in the description tree, from the device down, so
// that the workstation knows which device memory to address.

#include "devtune/core/apply_values.h"
#include "devtune/core/device_tree.h"
#include "devtune/core/setting_flags.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sardon { class TSimpleXMLNavigator; }

namespace sardon::devtune {

// "<Команда><Название>name</Название><Данные><Прибор адрес=\"A\">fragment</Прибор></Данные></Команда>"
std::string DeviceCommand(std::string_view name, const TDevice &device, std::string_view fragment);

// content wrapped in the element of every group and numbered group from
// `from` up to the device. A numbered group's tag carries "номер"; when
// writing, the workstation expects a blank before the tag's ">".
std::string WrapToDevice(const TDevNode &from, std::string content, bool writing);

// The read command for the selected node; none for the root, and none when a
// parameter name of the description could not be carried safely. A group reads
// its own parameters, and its subgroups too with ReadOnAllLevels.
std::optional<std::string> ReadCommand(const TDevNode &selected, std::uint32_t flags);

// The parameter a write for the inspector row `rowName` of the document of
// `shown` is about, and where its wrapping starts.
struct TWriteTarget
{
    const TDevNode *ParamNode = nullptr;
    const TDevNode *WrapFrom = nullptr;
};
std::optional<TWriteTarget> LocateWriteTarget(const TDevNode &shown, std::string_view rowName);

// The workstation keeps attribute values as they arrive, undecoded, so a
// value cannot be escaped on its way out without changing what the device
// gets. A value is only sent when it cannot end its double-quoted attribute:
// the byte that would ('"'), or none.
std::optional<char> UnsafeAttributeChar(std::string_view value);

// Writing the value the operator accepted in the inspector (bits go as
// "1"/"0", everything else as shown); none when the row names no parameter
// or a text of the command is unsafe (see UnsafeAttributeChar).
std::optional<std::string> WriteValueCommand(const TDevNode &shown, std::string_view rowName, std::string_view value);
// Writing the row's default value from the description.
std::optional<std::string> WriteDefaultCommand(const TDevNode &shown, std::string_view rowName);

// Values of a reading, from a "Прогрес" event (device in "/Прибор") or the
// final "Ответ" (device in "/Данные/Прибор"), applied from "/Результат".
struct TReadApplied
{
    TDevNode *DeviceNode = nullptr; // none when no known device was named
    TApplyResult Result;
};
TReadApplied ApplyReadProgress(TDevTree &tree, TSimpleXMLNavigator &event);
TReadApplied ApplyReadAnswer(TDevTree &tree, TSimpleXMLNavigator &answer);

} // namespace sardon::devtune
