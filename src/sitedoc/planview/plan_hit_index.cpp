/*
 * Builds and queries grids of buckets, one set per object kind, over the plan for hit-testing and
 * partial repaints. build works out one grid geometry (area, cell size, columns, rows) that all
 * eight layers share. It fills m_hits with the exact pieces of each object and m_paint with
 * whole-object bounds. Entries hold list indices, so build must run again whenever the scene's
 * lists change. Point queries visit one cell plus the layer's wide list and confirm each candidate
 * with hitsPiece; objectsIn walks every cell a rectangle covers and uses a stamp per object to
 * report each object once.
 */
#include "sitedoc/planview/plan_hit_index.h"

#include "sitedoc/planview/symbol_sheets.h"

#include <algorithm>
#include <tuple>

namespace sardon::sitedoc::planview {

namespace {

// A cell is at least this many plan units wide, so small plans still get coarse buckets.
constexpr int kMinCell = 32;
// The cap on cells per axis; a larger plan gets larger cells instead of more of them.
constexpr int kMaxCellsPerAxis = 512;
// A piece reaching into more cells than this is kept in the layer's wide list,
// which every query looks at.
constexpr int kMaxCellsPerPiece = 256;

// ObjectKind values serve directly as the index into the four-layer arrays.
int index(ObjectKind kind) { return static_cast<int>(kind); }

// Bounds are built from their corner points, so right() and bottom() are edges too.
bool insideInclusive(const QRect &r, QPoint p) { return r.contains(p); }

} // namespace

// Projects p onto the segment and clamps the projection parameter to [0, 1], so points beyond the
// ends are measured to the endpoints; then compares squared distances. For a = (0, 0), b = (10, 0)
// and p = (5, 3): t = 0.5, the offset is (0, 3), and 9 <= 16 is a hit at distance 4. A segment of
// zero length measures to a.
bool nearSegment(QPoint p, QPoint a, QPoint b, int distance)
{
    const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
    const double px = double(p.x()) - a.x(), py = double(p.y()) - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - t * dx, ey = py - t * dy;
    return ex * ex + ey * ey <= double(distance) * distance;
}

void PlanHitIndex::clear()
{
    // Resetting the column count to 0 makes insert put every piece in a wide list and makes cellAt
    // find no cell until build sizes the grid again.
    m_area = {};
    m_columns = m_rows = 0;
    for (int k = 0; k < 4; ++k) {
        m_hits[k] = Layer{};
        m_paint[k] = Layer{};
    }
}

void PlanHitIndex::insert(Layer &layer, const QRect &r, Entry e)
{
    // A null rectangle has no extent to bucket, and without a grid there are no cells, so such a
    // piece goes into the wide list, which every query sees.
    if (r.isNull() || m_columns == 0) {
        layer.wide.push_back(e);
        return;
    }
    const QRect cells = r.intersected(m_area);
    if (cells.isEmpty())
        return;   // wholly outside every indexed object: never under a queried point
    // The cell range is inclusive, from the cell holding the clipped rectangle's first covered
    // unit to the cell holding its last.
    const int c0 = (cells.left() - m_area.left()) / m_cell, c1 = (cells.right() - m_area.left()) / m_cell;
    const int r0 = (cells.top() - m_area.top()) / m_cell, r1 = (cells.bottom() - m_area.top()) / m_cell;
    // Computed in 64 bits. A piece covering 20 x 20 = 400 cells exceeds 256, so it is kept once in
    // the wide list instead of being copied 400 times.
    if (std::int64_t(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerPiece) {
        layer.wide.push_back(e);
        return;
    }
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col)
            layer.cells[static_cast<std::size_t>(row * m_columns + col)].push_back(e);
}

void PlanHitIndex::build(const PlanScene &scene)
{
    // Every layer and the grid are reset first, so indices from the previous lists never survive.
    clear();
    // The grid covers every object's bounds.
    QRect area;
    for (ObjectKind kind : {ObjectKind::Zone, ObjectKind::Loop, ObjectKind::Device, ObjectKind::Link})
        for (int i = 0; i < scene.count(kind); ++i) {
            const QRect b = scene.bounds(kind, i);
            if (!b.isNull())
                area = area.isNull() ? b : area.united(b);
        }
    // With no bounds at all the grid stays empty, and every later insert goes to the wide lists.
    if (area.isNull())
        return;
    // Padded by the route hit distance plus one, so that the widened stroke boxes, which reach up
    // to that distance beyond a loop's raw bounds, still fall inside the grid.
    m_area = area.adjusted(-kRouteHitDistance - 1, -kRouteHitDistance - 1, kRouteHitDistance + 1,
                           kRouteHitDistance + 1);
    const std::int64_t span = std::max(m_area.width(), m_area.height());
    // The cell side is the larger span divided by 512, rounded up, and at least 32. A span of
    // 20000 gives 40 and 500 columns; a span of 5000 gives 32.
    m_cell = static_cast<int>(std::max<std::int64_t>(kMinCell, (span + kMaxCellsPerAxis - 1) / kMaxCellsPerAxis));
    m_columns = (m_area.width() + m_cell - 1) / m_cell;
    m_rows = (m_area.height() + m_cell - 1) / m_cell;
    const std::size_t cellCount = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    for (int k = 0; k < 4; ++k) {
        m_hits[k].cells.resize(cellCount);
        m_paint[k].cells.resize(cellCount);
        // seen is sized to the kind's object count; objectsIn checks this size to detect an index
        // built for different lists.
        m_hits[k].seen.assign(static_cast<std::size_t>(scene.count(static_cast<ObjectKind>(k))), 0);
        m_paint[k].seen.assign(m_hits[k].seen.size(), 0);
    }

    // Each paint layer holds one Bounds entry per object, and hitsPiece never reports such an
    // entry as a hit.
    for (ObjectKind kind : {ObjectKind::Zone, ObjectKind::Loop, ObjectKind::Device, ObjectKind::Link})
        for (int i = 0; i < scene.count(kind); ++i) {
            const QRect b = scene.bounds(kind, i);
            if (!b.isNull())
                insert(m_paint[index(kind)], b, {i, 0, Piece::Bounds});
        }

    Layer &zones = m_hits[index(ObjectKind::Zone)];
    for (int i = 0; i < scene.count(ObjectKind::Zone); ++i) {
        const ZoneGeometry &g = scene.zoneGeometry(i);
        // A polygon-mode zone is one piece covering its bounds. Otherwise each outline rectangle
        // in the zone's range of the shared points list is a separate piece that carries its point
        // index.
        if (g.polygonMode) {
            if (!g.contours.empty())
                insert(zones, g.bounds, {i, 0, Piece::ZoneFigure});
            continue;
        }
        for (std::size_t p = g.rects.first; p < g.rects.end; ++p) {
            const OutlinePoint &r = scene.points()[p];
            insert(zones, planBox(r.x1, r.y1, r.x2, r.y2), {i, static_cast<std::int32_t>(p), Piece::ZoneRect});
        }
    }

    Layer &loops = m_hits[index(ObjectKind::Loop)];
    for (int i = 0; i < scene.count(ObjectKind::Loop); ++i) {
        const LoopGeometry &g = scene.loopGeometry(i);
        // Each mark square spans side units from its corner; the far corner is computed in 64 bits
        // so that it cannot overflow.
        for (std::size_t m = g.marks.first; m < g.marks.end; ++m) {
            const DetectorMark &mark = scene.marks()[m];
            const int side = markSide(mark.kind);
            insert(loops, planBox(mark.x, mark.y, std::int64_t(mark.x) + side, std::int64_t(mark.y) + side),
                   {i, static_cast<std::int32_t>(m), Piece::Mark});
        }
        // The strokes of a loop without marks are not indexed; the painter does not draw such a
        // loop either.
        if (g.marks.empty())
            continue;
        const ShlRec &loop = scene.loops()[static_cast<std::size_t>(i)];
        for (std::size_t s = 0; s < loop.items.size(); ++s) {
            const LoopExtraItem &item = loop.items[s];
            const QRect r = planBox(item.start().x, item.start().y, item.end().x, item.end().y);
            // Each stroke's box is widened by the hit distance, so a point near a horizontal or
            // vertical stroke still lands in a listed cell.
            insert(loops, r.adjusted(-kRouteHitDistance, -kRouteHitDistance, kRouteHitDistance, kRouteHitDistance),
                   {i, static_cast<std::int32_t>(s), Piece::Stroke});
        }
    }

    Layer &devices = m_hits[index(ObjectKind::Device)];
    for (int i = 0; i < scene.count(ObjectKind::Device); ++i)
        insert(devices, scene.deviceBounds(i), {i, 0, Piece::Device});

    Layer &links = m_hits[index(ObjectKind::Link)];
    for (int i = 0; i < scene.count(ObjectKind::Link); ++i) {
        const LabelObjRec &link = scene.links()[static_cast<std::size_t>(i)];
        // A link with rectangles is found only through them; otherwise its figure is indexed when
        // its geometry has bounds.
        if (!link.rects.empty()) {
            for (std::size_t r = 0; r < link.rects.size(); ++r) {
                const Rect16 &rc = link.rects[r];
                insert(links, planBox(rc.x1, rc.y1, rc.x2, rc.y2), {i, static_cast<std::int32_t>(r), Piece::LinkRect});
            }
        } else if (!scene.linkGeometry(i).bounds.isNull()) {
            insert(links, scene.linkGeometry(i).bounds, {i, 0, Piece::LinkFigure});
        }
    }
}

const std::vector<PlanHitIndex::Entry> *PlanHitIndex::cellAt(const Layer &layer, QPoint p) const
{
    // A point outside the padded area has no cell; forEachAt still visits the wide list for it.
    if (m_columns == 0 || !m_area.contains(p))
        return nullptr;
    const int col = (p.x() - m_area.left()) / m_cell;
    const int row = (p.y() - m_area.top()) / m_cell;
    return &layer.cells[static_cast<std::size_t>(row * m_columns + col)];
}

template<typename F>
void PlanHitIndex::forEachAt(const Layer &layer, QPoint p, F &&f) const
{
    if (const auto *cell = cellAt(layer, p))
        for (const Entry &e : *cell)
            f(e);
    // Wide entries are visited after the cell's entries, so each query decides by comparing
    // indices rather than by the order of visits.
    for (const Entry &e : layer.wide)
        f(e);
}

bool PlanHitIndex::hitsPiece(const PlanScene &scene, const Entry &e, QPoint p) const
{
    switch (e.piece) {
    // The bounds test rejects most points cheaply. After it, a point inside an odd number of
    // contours counts as inside, so a contour lying within another cuts a hole.
    case Piece::ZoneFigure: {
        const ZoneGeometry &g = scene.zoneGeometry(e.object);
        if (!insideInclusive(g.bounds, p))
            return false;
        int inside = 0;
        for (const QPolygon &contour : g.contours)
            inside += contour.containsPoint(p, Qt::OddEvenFill) ? 1 : 0;
        return inside % 2 == 1;
    }
    // Outline and link rectangles may store their corners in either order, hence the min and max;
    // points on the edges count as inside.
    case Piece::ZoneRect: {
        const OutlinePoint &r = scene.points()[static_cast<std::size_t>(e.sub)];
        return p.x() >= std::min(r.x1, r.x2) && p.x() <= std::max(r.x1, r.x2) && p.y() >= std::min(r.y1, r.y2)
               && p.y() <= std::max(r.y1, r.y2);
    }
    case Piece::Mark: {
        const DetectorMark &m = scene.marks()[static_cast<std::size_t>(e.sub)];
        const int side = markSide(m.kind);
        return std::int64_t(p.x()) >= m.x && std::int64_t(p.x()) <= std::int64_t(m.x) + side
               && std::int64_t(p.y()) >= m.y && std::int64_t(p.y()) <= std::int64_t(m.y) + side;
    }
    case Piece::Stroke: {
        const LoopExtraItem &item = scene.loops()[static_cast<std::size_t>(e.object)].items[static_cast<std::size_t>(e.sub)];
        return nearSegment(p, QPoint(item.start().x, item.start().y), QPoint(item.end().x, item.end().y),
                           kRouteHitDistance);
    }
    case Piece::Device:
        return insideInclusive(scene.deviceBounds(e.object), p);
    case Piece::LinkRect: {
        const Rect16 &r = scene.links()[static_cast<std::size_t>(e.object)].rects[static_cast<std::size_t>(e.sub)];
        return p.x() >= std::min(r.x1, r.x2) && p.x() <= std::max(r.x1, r.x2) && p.y() >= std::min(r.y1, r.y2)
               && p.y() <= std::max(r.y1, r.y2);
    }
    case Piece::LinkFigure: {
        const LinkGeometry &g = scene.linkGeometry(e.object);
        if (!g.polygon.isEmpty())
            return g.polygon.containsPoint(p, Qt::OddEvenFill);
        return insideInclusive(g.bounds, p);
    }
    // Bounds entries live only in the paint layers and never enter a hit layer.
    case Piece::Bounds:
        return false;
    }
    return false;
}

int PlanHitIndex::zoneAt(const PlanScene &scene, QPoint p) const
{
    if (!scene.switches.zones)
        return -1;
    // The highest index wins, since later zones are drawn over earlier ones. A zone split into
    // several rectangles may be met more than once, but only its index matters.
    int best = -1;
    forEachAt(m_hits[index(ObjectKind::Zone)], p, [&](const Entry &e) {
        if (e.object > best && hitsPiece(scene, e, p))
            best = e.object;
    });
    return best;
}

int PlanHitIndex::loopAt(const PlanScene &scene, QPoint p) const
{
    // The first piece in list order decides: a loop's marks before its strokes.
    struct Key { std::int32_t object = INT32_MAX; int piece = 0; std::int32_t sub = 0; };
    Key best;
    const Entry *bestEntry = nullptr;
    const bool routes = scene.options.routes;
    forEachAt(m_hits[index(ObjectKind::Loop)], p, [&](const Entry &e) {
        const int piece = e.piece == Piece::Mark ? 0 : 1;
        // Ordered as a tuple: the lowest loop index first, then marks before strokes, then the
        // lowest piece index. Any entry that is not smaller than the current best is skipped
        // before the costlier hit test.
        if (std::tie(e.object, piece, e.sub) >= std::tie(best.object, best.piece, best.sub))
            return;
        // A stroke counts only while routes are drawn and the loop's mask passes the route filter,
        // which is the same test paintLoop applies.
        if (e.piece == Piece::Stroke
            && (!routes
                || !scene.switches.routeShown(scene.loops()[static_cast<std::size_t>(e.object)].extValue1)))
            return;
        if (!hitsPiece(scene, e, p))
            return;
        best = {e.object, piece, e.sub};
        bestEntry = &e;
    });
    if (!bestEntry)
        return -1;
    // Marks are not filtered by kind during the search, so a mark of a hidden kind still outranks
    // strokes and later loops.
    if (bestEntry->piece == Piece::Mark
        && !scene.switches.markKindShown(scene.marks()[static_cast<std::size_t>(bestEntry->sub)].kind))
        return -1;   // a hidden mark ends the search
    return bestEntry->object;
}

int PlanHitIndex::deviceAt(const PlanScene &scene, QPoint p) const
{
    // Among the devices whose bounds contain the point, the lowest index wins.
    int best = INT32_MAX;
    forEachAt(m_hits[index(ObjectKind::Device)], p, [&](const Entry &e) {
        if (e.object < best && hitsPiece(scene, e, p))
            best = e.object;
    });
    if (best == INT32_MAX)
        return -1;
    // A hidden device over the point ends the search without a hit.
    return deviceShown(scene.switches, scene.devices()[static_cast<std::size_t>(best)].kind) ? best : -1;
}

int PlanHitIndex::linkAt(const PlanScene &scene, QPoint p) const
{
    int best = INT32_MAX;
    forEachAt(m_hits[index(ObjectKind::Link)], p, [&](const Entry &e) {
        if (e.object < best && hitsPiece(scene, e, p))
            best = e.object;
    });
    return best == INT32_MAX ? -1 : best;
}

HoveredObjects PlanHitIndex::objectsAt(const PlanScene &scene, QPoint p) const
{
    // Each kind is searched on its own, so a single point can report one object of every kind.
    return {zoneAt(scene, p), loopAt(scene, p), deviceAt(scene, p), linkAt(scene, p)};
}

std::vector<int> PlanHitIndex::objectsIn(const PlanScene &scene, ObjectKind kind, const QRect &area) const
{
    std::vector<int> found;
    const Layer &layer = m_paint[index(kind)];
    // A seen array of another size means the index was built for other lists; nothing is reported
    // rather than indexing past the array.
    if (layer.seen.size() != static_cast<std::size_t>(scene.count(kind)))
        return found;
    // Raising the stamp marks every object unseen without clearing the array. Only when the 32-bit
    // stamp wraps to 0 is the array cleared and the stamp restarted at 1. Both members are
    // mutable, so queries on one index must not run at the same time.
    if (++layer.stamp == 0) {
        std::fill(layer.seen.begin(), layer.seen.end(), 0);
        layer.stamp = 1;
    }
    auto take = [&](const Entry &e) {
        std::uint32_t &mark = layer.seen[static_cast<std::size_t>(e.object)];
        if (mark == layer.stamp)
            return;
        mark = layer.stamp;
        // A cell only says that the object may be near; its full bounds are then checked against
        // the area.
        if (scene.bounds(kind, e.object).intersects(area))
            found.push_back(e.object);
    };
    if (m_columns > 0) {
        const QRect cells = area.intersected(m_area);
        if (!cells.isEmpty()) {
            const int c0 = (cells.left() - m_area.left()) / m_cell, c1 = (cells.right() - m_area.left()) / m_cell;
            const int r0 = (cells.top() - m_area.top()) / m_cell, r1 = (cells.bottom() - m_area.top()) / m_cell;
            for (int row = r0; row <= r1; ++row)
                for (int col = c0; col <= c1; ++col)
                    for (const Entry &e : layer.cells[static_cast<std::size_t>(row * m_columns + col)])
                        take(e);
        }
    }
    // Wide entries are checked too, and the same stamp keeps them from being reported twice.
    for (const Entry &e : layer.wide)
        take(e);
    // Sorting restores list order, and the painter draws the objects in the order it is given.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace sardon::sitedoc::planview
