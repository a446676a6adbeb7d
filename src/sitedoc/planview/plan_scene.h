#pragma once
// What one plan view shows: references to one plan's lists (never copies; the
// model owns them and must leave them unchanged while they are shown), the
// colours and states the caller gives each object, the display switches, and the
// geometry the view computes once when the lists are set.

#include "sitedoc/model/plan_model.h"
#include "sitedoc/planview/display_switches.h"

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QStaticText>

#include <cstdint>
#include <vector>

namespace sardon::sitedoc::planview {

enum class ObjectKind { Zone, Loop, Device, Link };

struct ObjectLook
{
    QColor normal = Qt::white;
    QColor hover = Qt::white;
    std::int32_t state = 0;
};

struct HoveredObjects
{
    int zone = -1;
    int loop = -1;
    int device = -1;
    int link = -1;
    friend bool operator==(const HoveredObjects &, const HoveredObjects &) = default;
};

struct PaintOptions
{
    bool clip = true;
    bool routes = true;
    bool suppressCaptions = false;
    bool colourMode = true;
};

// Which kinds a full repaint draws.
struct PaintLayers
{
    bool zones = true;
    bool loops = true;
    bool links = true;
    bool devices = true;
};

// Ranges into the plan's point and mark lists, checked against the lists: a
// record that points outside them gets an empty range.
struct IndexRange
{
    std::size_t first = 0;
    std::size_t end = 0;    // one past the last
    bool empty() const { return first >= end; }
};
IndexRange checkedRange(std::int32_t first, std::int32_t last, std::size_t listSize);

// Geometry computed once per list, in plan units.
struct ZoneGeometry
{
    bool polygonMode = false;
    std::vector<QPolygon> contours;     // polygon mode: split at separator points
    IndexRange rects;                   // rectangle mode: records of the point list
    QRect bounds;                       // null when nothing is drawn
    QPoint anchor;                      // top-left of the outline's first corners
    QPoint anchorEnd;                   // their bottom-right
};

struct LoopGeometry
{
    IndexRange marks;
    QRect bounds;                       // marks, route strokes and captions
    QStaticText caption;                // laid out once
    QSize captionSize;                  // its box, empty without a caption
};

struct LinkGeometry
{
    QPolygon polygon;                   // polygon mode
    QRect bounds;
    QPoint anchor;
};

class PlanScene
{
public:
    // --- lists (references) ---
    void setZones(const TGRazdels *zones, const TGrecs *points);
    void setLoops(const TGShleifs *loops, const TGIzvs *marks);
    void setDevicePlacements(const TGDevices *devices);
    void setLinks(const GPGlbls *links);
    void clearLists();

    const TGRazdels &zones() const { return m_zones ? *m_zones : kNoZones; }
    const TGrecs &points() const { return m_points ? *m_points : kNoPoints; }
    const TGShleifs &loops() const { return m_loops ? *m_loops : kNoLoops; }
    const TGIzvs &marks() const { return m_marks ? *m_marks : kNoMarks; }
    const TGDevices &devices() const { return m_devices ? *m_devices : kNoDevices; }
    const GPGlbls &links() const { return m_links ? *m_links : kNoLinks; }
    int count(ObjectKind kind) const;

    const ZoneGeometry &zoneGeometry(int i) const { return m_zoneGeometry[static_cast<std::size_t>(i)]; }
    const LoopGeometry &loopGeometry(int i) const { return m_loopGeometry[static_cast<std::size_t>(i)]; }
    const LinkGeometry &linkGeometry(int i) const { return m_linkGeometry[static_cast<std::size_t>(i)]; }
    QRect deviceBounds(int i) const;
    // Bounds of any object in plan units (with the frames drawn around it).
    QRect bounds(ObjectKind kind, int i) const;

    // --- looks ---
    std::vector<ObjectLook> &looks(ObjectKind kind) { return m_looks[static_cast<int>(kind)]; }
    const std::vector<ObjectLook> &looks(ObjectKind kind) const { return m_looks[static_cast<int>(kind)]; }
    bool isValidIndex(ObjectKind kind, int i) const { return i >= 0 && i < count(kind); }
    // The colour an object is drawn in now (hover or normal; state tables outside colour mode).
    QColor colour(ObjectKind kind, int i) const;
    std::int32_t state(ObjectKind kind, int i) const;

    DisplaySwitches switches;
    PaintOptions options;
    HoveredObjects hovered;

private:
    void computeZones();
    void computeLoops();
    void computeLinks();

    static const TGRazdels kNoZones;
    static const TGrecs kNoPoints;
    static const TGShleifs kNoLoops;
    static const TGIzvs kNoMarks;
    static const TGDevices kNoDevices;
    static const GPGlbls kNoLinks;

    const TGRazdels *m_zones = nullptr;
    const TGrecs *m_points = nullptr;
    const TGShleifs *m_loops = nullptr;
    const TGIzvs *m_marks = nullptr;
    const TGDevices *m_devices = nullptr;
    const GPGlbls *m_links = nullptr;

    std::vector<ZoneGeometry> m_zoneGeometry;
    std::vector<LoopGeometry> m_loopGeometry;
    std::vector<LinkGeometry> m_linkGeometry;
    std::vector<ObjectLook> m_looks[4];
};

// The box of two corners in plan units, kept well inside 32 bits so that
// growing it never overflows.
QRect planBox(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);

// Frame-kind devices cover X..X+24, Y-20..Y+3.
QRect frameKindRect(const DevicePlace &place);
// The rectangle a device placement covers on the plan (edges included).
QRect devicePlaceRect(const DevicePlace &place);

// Bounds of a route stroke with its parallel lines, in plan units.
QRect strokeBounds(const LoopExtraItem &item);

} // namespace sardon::sitedoc::planview
