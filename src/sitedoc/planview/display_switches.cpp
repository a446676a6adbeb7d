/*
 * Decides from switch flags which detector marks, loop routes and device symbols the plan view
 * draws, and maps state codes to normal and hover colours. set() writes the flags from a switch
 * code, and the mark, route and device checks read them. Every mark and route check passes while
 * all mark-group switches are on.
 */
#include "sitedoc/planview/display_switches.h"

#include <algorithm>

namespace sardon::sitedoc::planview {

void DisplaySwitches::set(int type, bool on)
{
    // Two codes both drive frameKinds; codes in the mark-group range set the matching group, and
    // any other code is ignored.
    switch (type) {
    case kSwitchZones: zones = on; break;
    case kSwitchAllDevices: allDevices = on; break;
    case kSwitchFrameKinds:
    case kSwitchFrameKindsToo: frameKinds = on; break;
    case kSwitchSecondGroup: secondGroup = on; break;
    case kSwitchSpecialKinds: specialKinds = on; break;
    case kSwitchEditorFigures: editorFigures = on; break;
    default:
        if (type >= kSwitchMarkGroup1 && type < kSwitchMarkGroup1 + kMarkGroups)
            markGroups[static_cast<std::size_t>(type - kSwitchMarkGroup1)] = on;
        break;
    }
}

bool DisplaySwitches::allKinds() const
{
    return std::all_of(markGroups.begin(), markGroups.end(), [](bool on) { return on; });
}

int DisplaySwitches::markGroup(int kind)
{
    // Group 5 is compared on the kind as stored, so large kinds 129..138 are not in it.
    if (kind >= 29 && kind <= 38)
        return 5;
    // Kinds from 100 up share the group of the kind 100 lower, so 112 and 12 are both group 1;
    // group 0 means no group.
    const int k = kind >= 100 ? kind - 100 : kind;
    switch (k) {
    case 0: case 1: case 3: case 4: case 5: case 12: case 13: case 14: case 23: case 26:
        return 1;
    case 2: case 22: case 24: case 25:
        return 4;
    case 6: case 7: case 8: case 9: case 10: case 11: case 15: case 16: case 17:
        return 3;
    case 18: case 19: case 20: case 21: case 27: case 28:
        return 2;
    default:
        return 0;
    }
}

bool DisplaySwitches::markKindShown(int kind) const
{
    if (allKinds())
        return true;
    const int group = markGroup(kind);
    // Marks of group 0 are always drawn; group g reads markGroups[g - 1].
    return group == 0 || markGroups[static_cast<std::size_t>(group - 1)];
}

bool DisplaySwitches::routeShown(std::int32_t groupMask) const
{
    // A mask of 0 or below carries no groups and is drawn. Mask 6 has bit values 2 and 4, which
    // are groups 3 and 2, and is drawn when either of those switches is on.
    if (allKinds() || groupMask <= 0)
        return true;
    // Bit values 1, 2, 4, 8, 16 name groups 1, 3, 2, 4, 5.
    static constexpr int kGroupOfBit[kMarkGroups] = {1, 3, 2, 4, 5};
    for (int bit = 0; bit < kMarkGroups; ++bit)
        if ((groupMask & (1 << bit)) && markGroups[static_cast<std::size_t>(kGroupOfBit[bit] - 1)])
            return true;
    return false;
}

bool DisplaySwitches::deviceKindShown(std::int32_t kind) const
{
    // Kinds from kLargeDeviceKinds up are folded down before the range checks; 204 and 205 are
    // hidden only when they come from the large range.
    const std::int32_t k = kind >= kLargeDeviceKinds ? kind - kLargeDeviceKinds : kind;
    const bool large = kind >= kLargeDeviceKinds;
    if (!allDevices) {
        if ((k >= 80 && k <= 89) || k == 60 || k == 61 || k == 200 || k == 202 || k == 203)
            return false;
        if (large && (k == 204 || k == 205))
            return false;
    }
    if (!secondGroup && ((k >= 45 && k <= 50) || (k >= 102 && k <= 106) || k == 10 || k == 11))
        return false;
    if (!specialKinds && ((k >= 41 && k <= 43) || k == 201))
        return false;
    return true;
}

bool isFrameKind(std::int32_t kind) { return kind == 1000 || kind == 1200; }

DeviceDrawing deviceDrawing(std::int32_t kind)
{
    if (isFrameKind(kind))
        return DeviceDrawing::Frame;
    // Frame kinds are tested first; a kind above 4300, or strictly between 300 and
    // kLargeDeviceKinds, is special.
    if (kind > 4300 || (kind > 300 && kind < kLargeDeviceKinds))
        return DeviceDrawing::Special;
    return DeviceDrawing::Symbol;
}

std::int32_t specialCode(std::int32_t kind)
{
    // 4305 and 305 both give 5.
    return kind > 4300 ? kind - 4300 : kind - 300;
}

bool deviceShown(const DisplaySwitches &switches, std::int32_t kind)
{
    // Frame and special kinds depend only on their own switch and never reach deviceKindShown.
    switch (deviceDrawing(kind)) {
    case DeviceDrawing::Frame: return switches.frameKinds;
    case DeviceDrawing::Special: return switches.specialKinds;
    case DeviceDrawing::Symbol: break;
    }
    return switches.deviceKindShown(kind);
}

namespace {

constexpr int kNormal[kStateColours][3] = {
    {211, 254, 255}, {50, 0, 0}, {127, 255, 127}, {128, 141, 255}, {173, 122, 103}, {255, 130, 130},
    {202, 202, 202}, {255, 138, 191}, {255, 250, 126}, {255, 116, 56}, {255, 0, 170}, {108, 148, 20},
    {45, 140, 143}, {133, 74, 40}, {38, 108, 42}, {132, 0, 102}, {204, 153, 180}, {97, 70, 61},
    {51, 0, 157}, {197, 0, 255}, {0, 255, 235}};
constexpr int kHover[kStateColours][3] = {
    {255, 255, 255}, {0, 0, 0}, {0, 255, 0}, {0, 0, 255}, {205, 98, 57}, {255, 54, 54},
    {151, 151, 151}, {255, 87, 163}, {255, 247, 50}, {233, 81, 15}, {255, 0, 128}, {126, 167, 37},
    {31, 157, 161}, {126, 82, 132}, {50, 96, 53}, {102, 0, 102}, {204, 153, 153}, {74, 54, 48},
    {51, 0, 102}, {153, 0, 204}, {51, 255, 204}};

QColor fromTable(const int (&table)[kStateColours][3], int state)
{
    // Out-of-range states are clamped: a negative state uses the first row, and a state past the
    // table uses the last.
    const int s = std::clamp(state, 0, kStateColours - 1);
    return QColor(table[s][0], table[s][1], table[s][2]);
}

} // namespace

QColor stateNormalColour(int state) { return fromTable(kNormal, state); }
QColor stateHoverColour(int state) { return fromTable(kHover, state); }

} // namespace sardon::sitedoc::planview
