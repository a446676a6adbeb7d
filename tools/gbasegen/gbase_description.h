#pragma once
// A readable description of a whole graphic base, and its conversion into the
// plan records exactly as the loader will produce them from the written files
// (lists in file order, 1-based numbers where they land). The JSON form is
// documented in docs/gbase.md.

#include "sitedoc/model/plan_model.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace sardon::sitedoc::gen {

struct PictureLabel
{
    int x = 0;
    int y = 0;
    std::string text;
};

// What the plan picture shows: wall rectangles, lines and labels on white.
struct PictureSpec
{
    enum class Kind { None, Metafile, Bitmap };
    Kind kind = Kind::None;
    int width = 0;
    int height = 0;
    std::vector<Rect16> rooms;
    std::vector<Rect16> lines;
    std::vector<PictureLabel> labels;
};

struct RouteSpec
{
    std::int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0;
    std::string caption;
    std::string text;
    std::vector<LoopExtraItem> items;
};

struct LoopSpec
{
    std::int32_t address = 0;
    std::int32_t loop = 0;
    std::string text;
    std::uint8_t flag = 0;
    std::int32_t value = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    std::vector<DetectorMark> marks;
    std::optional<RouteSpec> route;
};

struct ZoneSpec
{
    std::int32_t number = 0;
    std::string name;
    std::uint16_t attribute = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    bool polygon = true;                 // false: the outline records are rectangles
    std::vector<OutlinePoint> outline;
    std::vector<LoopSpec> loops;
};

struct ReaderSpec
{
    std::int32_t number = 1;             // 1-based on the device
    std::int32_t value = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    DevicePlace place;
};

struct DeviceSpec
{
    std::string name;
    std::int32_t address = 0;
    std::string typeName;
    std::string version;
    std::string text;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t readerCount = 0;
    std::optional<DevicePlace> place;
    std::vector<ReaderSpec> readers;     // placed readers
};

struct LinkSpec
{
    std::int32_t target = 0;
    std::vector<Rect16> rects;
    std::vector<Rect16> items;
    bool polygon = false;                // items are polygon vertices, stored as points
    std::array<std::int32_t, 3> values{};
    std::uint8_t flag = 0;
};

struct PlanSpec
{
    std::string name;
    std::string description;
    std::string secondText;
    std::int32_t number = 0;
    PictureSpec picture;
    std::vector<ZoneSpec> zones;
    std::vector<LoopSpec> outsideLoops;
    std::vector<DeviceSpec> devices;
    std::vector<LinkSpec> links;
};

struct BaseSpec
{
    std::vector<PlanSpec> plans;
};

// The plan records that loading the written files yields (pictures aside).
TMapRec buildPlan(const PlanSpec &desc);

// Parses the JSON description; throws sardon::Error saying what is wrong.
BaseSpec parseBaseDescription(const QByteArray &json);

} // namespace sardon::sitedoc::gen
