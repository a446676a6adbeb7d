#pragma once
// What the plan view shows: the display switches, the kind filters of detector
// marks and devices, the route filter, and the colours of the state values.

#include <QColor>

#include <array>
#include <cstdint>

namespace sardon::sitedoc::planview {

// Types of SetDisplaySwitch.
enum DisplaySwitchType {
    kSwitchZones = 1,
    kSwitchAllDevices = 2,
    kSwitchFrameKinds = 3,
    kSwitchFrameKindsToo = 4,
    kSwitchSecondGroup = 5,
    kSwitchSpecialKinds = 6,
    kSwitchMarkGroup1 = 7,          // 7..11: mark groups 1..5
    kSwitchEditorFigures = 12,
};

inline constexpr int kMarkGroups = 5;

struct DisplaySwitches
{
    bool zones = true;
    bool allDevices = true;
    bool frameKinds = true;
    bool secondGroup = true;
    bool specialKinds = true;
    bool editorFigures = true;
    std::array<bool, kMarkGroups> markGroups{true, true, true, true, true};

    // Unknown types are ignored.
    void set(int type, bool on);
    bool allKinds() const;

    // Group (1..5) of a detector kind, 0 for kinds that are always shown.
    static int markGroup(int kind);
    bool markKindShown(int kind) const;
    // Whether a loop's route shows under the mark-group mask (extension value 1).
    bool routeShown(std::int32_t groupMask) const;
    // Whether a device kind drawn from a symbol sheet is shown.
    bool deviceKindShown(std::int32_t kind) const;
};

// How a device placement is drawn.
enum class DeviceDrawing { Symbol, Frame, Special };
inline constexpr std::int32_t kLargeDeviceKinds = 4000;
DeviceDrawing deviceDrawing(std::int32_t kind);
bool isFrameKind(std::int32_t kind);
// Code passed to the kind-specific symbol routine (kind - 300, or - 4300).
std::int32_t specialCode(std::int32_t kind);
// Whether the placement is drawn at all under the switches.
bool deviceShown(const DisplaySwitches &switches, std::int32_t kind);

// The two fixed tables of 21 colours that state values select when colour mode is off.
inline constexpr int kStateColours = 21;
QColor stateNormalColour(int state);
QColor stateHoverColour(int state);

} // namespace sardon::sitedoc::planview
