#pragma once
// The facility as sitedoc knows it: the plans of the graphic base with everything
// placed on them, and beside them the console's own view of zones, devices, loops
// and key holders as the workstation reports it. Plain records in declared order;
// the two halves are paired by number and address by the main window, not here.

#include "sitedoc/model/plan_colors.h"
#include "sitedoc/model/state_table.h"

#include <QImage>
#include <QByteArray>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSvgRenderer;

namespace sardon::sitedoc {

struct TPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const TPoint &, const TPoint &) = default;
};

// A closed polygon: its last point repeats the first.
using TGGoPoly = std::vector<TPoint>;

// One outline record of a zone (16 bytes in the file). As a polygon vertex it is
// (x1, y1); a zone drawn without a polygon uses it as a rectangle. A negative x1
// separates two contours of one outline.
struct OutlinePoint
{
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const OutlinePoint &, const OutlinePoint &) = default;
};
using TGrecs = std::vector<OutlinePoint>;

// Rectangles and segments of links share the outline record's shape.
using Rect16 = OutlinePoint;

// One detector symbol on the plan; kinds above 99 come from the larger sheet.
struct DetectorMark
{
    std::uint8_t kind = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const DetectorMark &, const DetectorMark &) = default;
};
using TGIzvs = std::vector<DetectorMark>;

// A drawn device or reader symbol (36 bytes in the file, nine int32 kept whole).
struct DevicePlace
{
    std::int32_t kind = 0;      // picture kind code
    std::int32_t spare1 = 0;
    std::int32_t x = 0;         // top-left corner on the plan
    std::int32_t y = 0;
    std::int32_t originX = 0;   // cell origin in the symbol sheet
    std::int32_t originY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t spare2 = 0;
    friend bool operator==(const DevicePlace &, const DevicePlace &) = default;
};
using TGDevices = std::vector<DevicePlace>;

// One stroke of a loop's drawn route (184 bytes in the file): style code at 4,
// caption position at 28 and angle at 36. The stroke runs from (head[2], head[3])
// to (head[4], head[5]); points[0..2] are the offsets of the parallel lines of the
// compound styles, in drawing order (docs/gbase.md).
struct LoopExtraItem
{
    std::array<std::int32_t, 7> head{};     // offsets 0..24
    TPoint caption;                         // offset 28
    std::int32_t angle = 0;                 // offset 36, degrees
    std::array<TPoint, 16> points{};        // offsets 40..160
    std::array<std::int32_t, 4> tail{};     // offsets 168..180

    static constexpr int kParallelLines = 3;
    std::int32_t styleCode() const { return head[1]; }
    TPoint start() const { return {head[2], head[3]}; }
    TPoint end() const { return {head[4], head[5]}; }
    TPoint parallelOffset(int line) const { return points[static_cast<std::size_t>(line)]; }
    friend bool operator==(const LoopExtraItem &, const LoopExtraItem &) = default;
};

// Indicator records of a loop; declared by the model, never filled by the loader.
struct TPocasatelRecs
{
    std::int32_t kind = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string text;
    friend bool operator==(const TPocasatelRecs &, const TPocasatelRecs &) = default;
};

// Placement of one loop on a plan, with its route extension.
struct ShlRec
{
    // User-provided on purpose: value-initialising a record whose constructor
    // is defaulted zero-fills all of it before the member initialisers run, and
    // the loader creates one for every loop of a base.
    ShlRec() {}  // NOLINT(modernize-use-equals-default)
    std::uint8_t flag = 0;
    std::int32_t value = 0;
    std::int32_t firstMark = 0;     // 1-based in the plan's marks; <= 0: none
    std::int32_t lastMark = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    std::string extText;
    std::int32_t extValue1 = 0;     // mark-group mask of the route
    std::int32_t extValue2 = 0;     // 1: caption at every route item
    std::int32_t extValue3 = 0;     // caption frame style
    std::int32_t extValue4 = 0;
    std::int32_t extValue5 = 0;
    std::string caption;            // char[128] in the file
    std::vector<LoopExtraItem> items;
    std::vector<TPocasatelRecs> indicators;

    bool hasMarks() const { return firstMark > 0 && lastMark >= firstMark; }
    friend bool operator==(const ShlRec &, const ShlRec &) = default;
};
using TGShleifs = std::vector<ShlRec>;

struct RazdRec
{
    std::uint8_t state = 0;
    std::uint16_t attribute = 0;
    std::int32_t firstPoint = 0;    // 1-based in the plan's points; <= 0: no outline
    std::int32_t lastPoint = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    std::int32_t spare = 0;
    std::uint8_t outlinePresent = 0;
    TGGoPoly polygon;
    std::vector<TGGoPoly> contours;

    bool hasOutline() const { return firstPoint > 0 && lastPoint >= firstPoint; }
    friend bool operator==(const RazdRec &, const RazdRec &) = default;
};
using TGRazdels = std::vector<RazdRec>;

struct TMonShleifs
{
    std::int32_t address = 0;
    std::int32_t loop = 0;
    std::string text;
    std::int32_t spare = 0;
    friend bool operator==(const TMonShleifs &, const TMonShleifs &) = default;
};

struct TMonObject
{
    std::int32_t number = 0;
    std::string name;
    std::int32_t spare = 0;
    std::vector<TMonShleifs> loops;
    friend bool operator==(const TMonObject &, const TMonObject &) = default;
};

struct ReaderSlot
{
    std::int32_t placementIndex = -1;
    std::int32_t spare = 0;
    std::int32_t value = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t pointX = 0;
    std::int32_t pointY = 0;
    std::int32_t spare2 = 0;
    friend bool operator==(const ReaderSlot &, const ReaderSlot &) = default;
};

// Address of a device that has no address on the console's line.
inline constexpr std::int32_t kAdditionalDeviceAddress = -65536;
inline constexpr int kMaxReaders = 127;

struct TMonRSDevices
{
    // User-provided on purpose: value-initialising a record whose constructor
    // is defaulted zero-fills all of it before the member initialisers run, and
    // the loader creates one for every device of a base.
    TMonRSDevices() {}  // NOLINT(modernize-use-equals-default)
    std::string name;
    std::int32_t address = 0;
    std::string typeName;
    std::string version;
    std::string text;
    std::int32_t value1 = 0;
    std::int32_t readerCount = 0;   // 0..127
    std::int32_t value2 = 0;
    std::int32_t placementIndex = -1;
    std::int32_t spare = 0;
    std::vector<ReaderSlot> readers;
    // Not stored in the base: the loader gathers the plan's loops with this
    // device's address here, one per loop number.
    std::vector<TMonShleifs> loops;

    bool isAdditional() const { return address == kAdditionalDeviceAddress; }
    friend bool operator==(const TMonRSDevices &, const TMonRSDevices &) = default;
};

// Figure of a link to another plan.
struct LabelObjRec
{
    std::vector<Rect16> rects;          // drawn filled
    std::int32_t rectCount = 0;
    std::vector<Rect16> items;          // segments, or polygon vertices when polygonFlag
    std::uint8_t polygonFlag = 0;
    TGGoPoly polygon;                   // rebuilt from the items when the file stored points
    std::int32_t polygonLength = 0;
    std::int32_t itemCount = 0;
    std::array<std::int32_t, 3> values{};
    std::array<std::uint8_t, 16> block{};
    std::uint8_t flag = 0;
    friend bool operator==(const LabelObjRec &, const LabelObjRec &) = default;
};
using GPGlbls = std::vector<LabelObjRec>;

// The plan picture. A metafile is converted to SVG once when it is loaded and
// drawn through the renderer; a bitmap is kept as an image.
struct PlanPicture
{
    bool isMetafile = false;
    QImage bitmap;                      // null when the metafile is used
    QByteArray svg;                     // the converted metafile
    std::shared_ptr<QSvgRenderer> metafile;
    QSize size;                         // in plan units (pixels at scale 1)
};

struct TMapRec
{
    std::int32_t spare1 = 0;
    std::string name;
    PlanPicture picture;
    std::string description;
    std::string secondText;
    std::int32_t planNumber = 0;
    std::int32_t spare2 = 0;
    TGrecs points;
    TGRazdels zoneOutlines;
    TGIzvs marks;
    TGShleifs loopPlaces;
    TGDevices devicePlaces;
    GPGlbls links;
    std::int32_t spare3 = 0;
    std::vector<TMonObject> zones;
    std::vector<TMonRSDevices> devices;
    std::vector<std::int32_t> linkTargets;
    std::vector<TMonShleifs> outsideLoops;

    int zoneLoopCount() const;
};

// Index of the ShlRec of loop `loop` of zone `zone`: the loops of the zones before
// it come first. Returns -1 for indexes outside the plan.
int ZoneLoopIndex(const TMapRec &plan, int zone, int loop);
// Index of the ShlRec of the outside loop at `position`.
int OutsideLoopIndex(const TMapRec &plan, int position);

// --- What the workstation reports ---------------------------------------------

struct TPultShleifs
{
    std::string address;
    std::string loop;
    std::string name;
    std::string zone = "-";
    std::int32_t state = 0;
    std::int32_t spare = 0;
};

struct TPultObject
{
    std::string number;
    std::string name;
    std::int32_t spare = 0;
    std::int32_t state = 0;
    std::vector<TPultShleifs> loops;
};

struct TPultRSDevices
{
    std::string spareText;
    std::string address;
    std::string type;
    std::array<std::string, 5> texts;
    std::int32_t state = 0;
    std::int32_t spare = 0;
    std::vector<TPultShleifs> loops;
};

struct TDeviceHoz
{
    std::uint8_t flag = 0;
    std::array<std::string, 4> texts;
    std::int32_t firstKey = -1;     // 0-based in the key lists; negative: no key yet
    std::int32_t lastKey = -1;
    std::int32_t deviceIndex = -1;  // position of its device in the console device list
};

struct THozOrgan
{
    std::uint8_t flag = 0;
    std::string number;
    std::string name;
    std::array<std::string, 4> texts;
};

struct THozKey
{
    std::int32_t spare = 0;
    std::string code;
};

// The whole model, owned by the main window and released when it closes.
struct PlanModel
{
    // The index "ghbase.dat" as last read; a short file overwrites only what it holds.
    std::array<std::uint8_t, 220> indexHeader{};
    std::vector<TMapRec> plans;

    std::vector<TPultObject> pultZones;
    std::vector<TPultRSDevices> pultDevices;
    std::vector<TDeviceHoz> deviceHoz;
    std::vector<THozOrgan> hozOrgans;       // key k belongs to key holder k
    std::vector<THozKey> hozKeys;

    PlanColors planColors;
    ReportRowColors reportRowColors;
    StateTable states;
};

// Frees every plan with its pictures and lists, and both workstation-reported
// lists. Colour tables and the state table stay.
void ReleaseModel(PlanModel &model);

} // namespace sardon::sitedoc
