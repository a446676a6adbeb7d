#pragma once
// Finding the objects at a point of the plan without looking at every mark: a
// uniform grid of buckets over the plan, built when the lists are set. Each
// bucket lists the pieces (mark squares, route strokes, device rectangles, zone
// and link figures) that reach into it, in list order.

#include "sitedoc/planview/plan_scene.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace sardon::sitedoc::planview {

// Distance in pixels within which a route stroke is hit.
inline constexpr int kRouteHitDistance = 4;

class PlanHitIndex
{
public:
    // Indexes everything the scene's lists hold now; call again after they change.
    void build(const PlanScene &scene);
    void clear();

    // The objects under a point in plan units, by the view's rules: the first
    // device and loop in list order, the last zone, the first link; -1 for none.
    // Zones are found only while zone display is on, routes only while drawn.
    int zoneAt(const PlanScene &scene, QPoint p) const;
    int loopAt(const PlanScene &scene, QPoint p) const;
    int deviceAt(const PlanScene &scene, QPoint p) const;
    int linkAt(const PlanScene &scene, QPoint p) const;
    HoveredObjects objectsAt(const PlanScene &scene, QPoint p) const;

    // Objects of one kind whose painted bounds meet a rectangle (plan units),
    // ascending, each once.
    std::vector<int> objectsIn(const PlanScene &scene, ObjectKind kind, const QRect &area) const;

private:
    enum class Piece : std::uint8_t { ZoneFigure, ZoneRect, Mark, Stroke, Device, LinkFigure, LinkRect, Bounds };
    struct Entry
    {
        std::int32_t object;
        std::int32_t sub;       // mark, stroke or rectangle index
        Piece piece;
    };
    struct Layer
    {
        std::vector<std::vector<Entry>> cells;
        std::vector<Entry> wide;            // pieces spanning too many cells
        mutable std::vector<std::uint32_t> seen;
        mutable std::uint32_t stamp = 0;
    };

    void insert(Layer &layer, const QRect &r, Entry e);
    const std::vector<Entry> *cellAt(const Layer &layer, QPoint p) const;
    template<typename F> void forEachAt(const Layer &layer, QPoint p, F &&f) const;

    bool hitsPiece(const PlanScene &scene, const Entry &e, QPoint p) const;

    QRect m_area;
    int m_cell = 64;
    int m_columns = 0;
    int m_rows = 0;
    Layer m_hits[4];         // pieces for hit-testing, per kind
    Layer m_paint[4];        // whole-object bounds for partial repaints, per kind
};

// Whether p lies within `distance` of the segment a..b.
bool nearSegment(QPoint p, QPoint a, QPoint b, int distance);

} // namespace sardon::sitedoc::planview
