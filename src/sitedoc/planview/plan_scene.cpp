/*
 * Keeps pointers to the plan's record lists (zones with their outline points, loops with their
 * detector marks, device placements, links) and derives per-object geometry from them in plan
 * units. Each setter stores its pointers, resets that kind's looks to one default entry per
 * record, and then recomputes the kind's cached geometry, so looks and geometry stay sized to
 * their lists. Device rectangles are not cached but worked out on each call. Every coordinate
 * passes through planBox or clampCoord, and bounds(), colour() and state() read these caches by
 * kind and index.
 */
#include "sitedoc/planview/plan_scene.h"

#include "sitedoc/planview/plan_text.h"
#include "sitedoc/planview/symbol_sheets.h"

#include <QFontMetrics>

#include <algorithm>

namespace sardon::sitedoc::planview {

const TGRazdels PlanScene::kNoZones;
const TGrecs PlanScene::kNoPoints;
const TGShleifs PlanScene::kNoLoops;
const TGIzvs PlanScene::kNoMarks;
const TGDevices PlanScene::kNoDevices;
const GPGlbls PlanScene::kNoLinks;

namespace {

// Bounds are kept well inside 32 bits so that growing them never overflows;
// objects beyond this are far outside any picture anyway.
constexpr std::int64_t kBoundLimit = 1 << 29;

// Example: 1 << 30 becomes 536870912 (1 << 29), and -(1 << 30) becomes -536870912.
int clampCoord(std::int64_t v) { return static_cast<int>(std::clamp(v, -kBoundLimit, kBoundLimit)); }

} // namespace

// Corners may come in any order. Example: planBox(10, 5, 2, 8) gives top-left (2, 5) and
// bottom-right (10, 8); QRect counts both corners, so the width is 9.
QRect planBox(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    return QRect(QPoint(clampCoord(std::min(x1, x2)), clampCoord(std::min(y1, y2))),
                 QPoint(clampCoord(std::max(x1, x2)), clampCoord(std::max(y1, y2))));
}

namespace {

// A null rectangle means nothing has been added yet, so the first rectangle is taken as it is
// rather than united.
void grow(QRect &bounds, const QRect &r)
{
    bounds = bounds.isNull() ? r : bounds.united(r);
}

} // namespace

// Turns a 1-based inclusive first..last pair into a 0-based half-open range, cut at the list's
// end. Example: (3, 10) over 5 records gives {2, 5}; (7, 9) over 5 records gives an empty range,
// and so does a first of 0 or less.
IndexRange checkedRange(std::int32_t first, std::int32_t last, std::size_t listSize)
{
    if (first <= 0 || last < first)
        return {};
    const std::size_t begin = static_cast<std::size_t>(first) - 1;
    const std::size_t end = std::min(static_cast<std::size_t>(last), listSize);
    return begin < end ? IndexRange{begin, end} : IndexRange{};
}

// Frame kinds get a fixed box 24 units wide, from 20 above to 3 below the place point, whatever
// the place's width and height.
QRect frameKindRect(const DevicePlace &place)
{
    return planBox(place.x, std::int64_t(place.y) - 20, std::int64_t(place.x) + 24, std::int64_t(place.y) + 3);
}

QRect devicePlaceRect(const DevicePlace &place)
{
    if (isFrameKind(place.kind))
        return frameKindRect(place);
    // Negative widths and heights count as zero, so such a device covers only its corner point.
    return planBox(place.x, place.y, std::int64_t(place.x) + std::max(0, place.width),
                 std::int64_t(place.y) + std::max(0, place.height));
}

// Unites the main segment with each of its parallel copies, so that strokes drawn at an offset
// stay inside the bounds.
QRect strokeBounds(const LoopExtraItem &item)
{
    QRect r = planBox(item.start().x, item.start().y, item.end().x, item.end().y);
    for (int line = 0; line < LoopExtraItem::kParallelLines; ++line) {
        const TPoint d = item.parallelOffset(line);
        grow(r, planBox(std::int64_t(item.start().x) + d.x, std::int64_t(item.start().y) + d.y,
                      std::int64_t(item.end().x) + d.x, std::int64_t(item.end().y) + d.y));
    }
    return r;
}

// The pointers are stored before the looks are resized because the size is read back through the
// accessors; any colours set earlier for this kind are lost.
void PlanScene::setZones(const TGRazdels *zones, const TGrecs *points)
{
    m_zones = zones;
    m_points = points;
    looks(ObjectKind::Zone).assign(this->zones().size(), ObjectLook{});
    computeZones();
}

void PlanScene::setLoops(const TGShleifs *loops, const TGIzvs *marks)
{
    m_loops = loops;
    m_marks = marks;
    looks(ObjectKind::Loop).assign(this->loops().size(), ObjectLook{});
    computeLoops();
}

// Devices have no cached geometry; deviceBounds works out their rectangle on each call.
void PlanScene::setDevicePlacements(const TGDevices *devices)
{
    m_devices = devices;
    looks(ObjectKind::Device).assign(this->devices().size(), ObjectLook{});
}

void PlanScene::setLinks(const GPGlbls *links)
{
    m_links = links;
    looks(ObjectKind::Link).assign(this->links().size(), ObjectLook{});
    computeLinks();
}

void PlanScene::clearLists()
{
    setZones(nullptr, nullptr);
    setLoops(nullptr, nullptr);
    setDevicePlacements(nullptr);
    setLinks(nullptr);
    // Dropping the lists also forgets the hovered objects, whose indices would refer to records
    // that are gone.
    hovered = {};
}

int PlanScene::count(ObjectKind kind) const
{
    switch (kind) {
    case ObjectKind::Zone: return static_cast<int>(zones().size());
    case ObjectKind::Loop: return static_cast<int>(loops().size());
    case ObjectKind::Device: return static_cast<int>(devices().size());
    case ObjectKind::Link: return static_cast<int>(links().size());
    }
    return 0;
}

void PlanScene::computeZones()
{
    const TGrecs &pts = points();
    m_zoneGeometry.assign(zones().size(), ZoneGeometry{});
    for (std::size_t i = 0; i < zones().size(); ++i) {
        const RazdRec &zone = zones()[i];
        ZoneGeometry &g = m_zoneGeometry[i];
        // In polygon mode the bounds come from the zone's polygon; in rectangle mode they come
        // from its range of point records, each read as the box X1,Y1 to X2,Y2.
        g.polygonMode = zone.outlinePresent != 0;
        const IndexRange range = checkedRange(zone.firstPoint, zone.lastPoint, pts.size());
        // The anchor: the box of the outline's first corners (in rectangle mode only
        // records with X1 of 0 or more count).
        QRect corners;
        for (std::size_t p = range.first; p < range.end; ++p) {
            if (!g.polygonMode && pts[p].x1 < 0)
                continue;
            grow(corners, planBox(pts[p].x1, pts[p].y1, pts[p].x1, pts[p].y1));
        }
        // A zone with no usable corners anchors at the origin.
        g.anchor = corners.isNull() ? QPoint(0, 0) : corners.topLeft();
        g.anchorEnd = corners.isNull() ? QPoint(0, 0) : corners.bottomRight();
        if (g.polygonMode) {
            // A point with a negative X1 separates two contours of one outline.
            QPolygon contour;
            auto flush = [&] {
                // Contours of fewer than two points are dropped, so they add nothing to the bounds
                // either.
                if (contour.size() >= 2) {
                    grow(g.bounds, contour.boundingRect());
                    g.contours.push_back(contour);
                }
                contour.clear();
            };
            for (const TPoint &p : zone.polygon) {
                if (p.x < 0) {
                    flush();
                    continue;
                }
                contour << QPoint(clampCoord(p.x), clampCoord(p.y));
            }
            flush();
        } else {
            // The painter reads the zone's rectangles through this range rather than through a
            // copy of them.
            g.rects = range;
            for (std::size_t p = range.first; p < range.end; ++p)
                grow(g.bounds, planBox(pts[p].x1, pts[p].y1, pts[p].x2, pts[p].y2));
        }
    }
}

void PlanScene::computeLoops()
{
    m_loopGeometry.assign(loops().size(), LoopGeometry{});
    // The caption font is read once per recompute; the layouts prepared here and their sizes
    // depend on it.
    const QFont font = captionFont();
    const QFontMetrics metrics(font);
    for (std::size_t i = 0; i < loops().size(); ++i) {
        const ShlRec &loop = loops()[i];
        LoopGeometry &g = m_loopGeometry[i];
        g.marks = checkedRange(loop.firstMark, loop.lastMark, marks().size());
        // Such a loop keeps null bounds, which bounds() returns unwidened.
        if (g.marks.empty())
            continue;   // a loop without marks is not drawn at all
        for (std::size_t m = g.marks.first; m < g.marks.end; ++m) {
            const DetectorMark &mark = marks()[m];
            const int side = markSide(mark.kind);
            grow(g.bounds, planBox(mark.x, mark.y, std::int64_t(mark.x) + side, std::int64_t(mark.y) + side));
        }
        // Loops with marks but no items keep the bounds of their marks alone and get no caption
        // layout.
        if (loop.items.empty())
            continue;
        int captionReach = 0;
        if (!loop.caption.empty()) {
            const QString text = QString::fromStdString(loop.caption);
            g.caption.setText(text);
            g.caption.setTextFormat(Qt::PlainText);
            g.caption.prepare(QTransform(), font);
            // The extra 4 is horizontal padding. The reach is width plus height, used as a
            // half-size around the caption point: with a 40 by 12 caption the box runs 52 units
            // each way.
            g.captionSize = QSize(metrics.horizontalAdvance(text) + 4, metrics.height());
            captionReach = g.captionSize.width() + g.captionSize.height();
        }
        for (std::size_t s = 0; s < loop.items.size(); ++s) {
            const LoopExtraItem &item = loop.items[s];
            // The 4-unit margin leaves room for the pen width around the strokes.
            grow(g.bounds, strokeBounds(item).adjusted(-4, -4, 4, 4));
            // Captions stand at every item or only at the last one.
            const bool captioned = loop.extValue2 == 1 || s + 1 == loop.items.size();
            if (captionReach > 0 && captioned)
                grow(g.bounds, planBox(std::int64_t(item.caption.x) - captionReach,
                                     std::int64_t(item.caption.y) - captionReach,
                                     std::int64_t(item.caption.x) + captionReach,
                                     std::int64_t(item.caption.y) + captionReach));
        }
    }
}

void PlanScene::computeLinks()
{
    m_linkGeometry.assign(links().size(), LinkGeometry{});
    for (std::size_t i = 0; i < links().size(); ++i) {
        const LabelObjRec &link = links()[i];
        LinkGeometry &g = m_linkGeometry[i];
        // Polygon links join their items' X1,Y1 points and close the outline by repeating the
        // first point.
        if (link.polygonFlag && !link.items.empty()) {
            for (const Rect16 &item : link.items)
                g.polygon << QPoint(clampCoord(item.x1), clampCoord(item.y1));
            g.polygon << g.polygon.front();
        }
        // For polygon links only each item's X1,Y1 point counts toward the bounds; otherwise each
        // item is a full box.
        for (const Rect16 &item : link.items)
            grow(g.bounds, link.polygonFlag ? planBox(item.x1, item.y1, item.x1, item.y1)
                                            : planBox(item.x1, item.y1, item.x2, item.y2));
        for (const Rect16 &r : link.rects)
            grow(g.bounds, planBox(r.x1, r.y1, r.x2, r.y2));
        // The anchor the view scrolls to and reports as the link's label position.
        if (!link.rects.empty())
            g.anchor = QPoint(clampCoord(link.rects.front().x1), clampCoord(link.rects.front().y1));
        else if (!link.items.empty())
            g.anchor = QPoint(clampCoord(link.items.front().x1), clampCoord(link.items.front().y1));
    }
}

QRect PlanScene::deviceBounds(int i) const
{
    return devicePlaceRect(devices()[static_cast<std::size_t>(i)]);
}

QRect PlanScene::bounds(ObjectKind kind, int i) const
{
    QRect r;
    // Devices are measured here on each call, while the other kinds read the geometry cached by
    // their setters.
    switch (kind) {
    case ObjectKind::Zone: r = zoneGeometry(i).bounds; break;
    case ObjectKind::Loop: r = loopGeometry(i).bounds; break;
    case ObjectKind::Device: r = deviceBounds(i); break;
    case ObjectKind::Link: r = linkGeometry(i).bounds; break;
    }
    // The selection frames lie one pixel outside; the pens reach one more.
    return r.isNull() ? r : r.adjusted(-2, -2, 2, 2);
}

QColor PlanScene::colour(ObjectKind kind, int i) const
{
    const ObjectLook &look = looks(kind)[static_cast<std::size_t>(i)];
    bool hover = false;
    // Hover is decided by comparing the index with the hovered index for the object's own kind
    // only.
    switch (kind) {
    case ObjectKind::Zone: hover = hovered.zone == i; break;
    case ObjectKind::Loop: hover = hovered.loop == i; break;
    case ObjectKind::Device: hover = hovered.device == i; break;
    case ObjectKind::Link: hover = hovered.link == i; break;
    }
    // In colour mode the look's own colours are used; otherwise the colour is derived from the
    // look's state.
    if (options.colourMode)
        return hover ? look.hover : look.normal;
    return hover ? stateHoverColour(look.state) : stateNormalColour(look.state);
}

std::int32_t PlanScene::state(ObjectKind kind, int i) const
{
    return looks(kind)[static_cast<std::size_t>(i)].state;
}

} // namespace sardon::sitedoc::planview
