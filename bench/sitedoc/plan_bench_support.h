/*
 * Builds synthetic plans for the plan benchmarks and reads thread CPU time. wallsPicture rules a
 * white bitmap into 25 x 20 rooms, and benchPlan puts that picture in a TMapRec and spreads zones,
 * loops, devices and links evenly over the 500 rooms. Zones and loops keep 1-based inclusive
 * ranges into the plan's shared points and marks vectors, so each range is recorded around the
 * pushes that fill it.
 */
#pragma once
// Plans for the plan view benchmarks: a 4000 x 3000 bitmap plan with walls,
// carrying zones, loops with marks, routes and captions, devices and links laid
// out room by room, in any number.

#include "sitedoc/model/plan_model.h"

#include <QPainter>

#include <ctime>

namespace sardon::sitedoc::bench {

struct PlanSize
{
    int zones;
    int loops;
    int marksPerLoop;
    int devices;
    int links;
};

// 4000 / 160 = 25 and 3000 / 150 = 20, so the rooms that room() addresses tile the bitmap exactly.
inline constexpr int kPlanWidth = 4000;
inline constexpr int kPlanHeight = 3000;

inline PlanPicture wallsPicture()
{
    PlanPicture picture;
    picture.bitmap = QImage(kPlanWidth, kPlanHeight, QImage::Format_RGB32);
    picture.bitmap.fill(Qt::white);
    QPainter p(&picture.bitmap);
    p.setPen(QPen(Qt::black, 3));
    for (int x = 0; x <= kPlanWidth; x += 160)
        p.drawLine(x, 0, x, kPlanHeight);
    for (int y = 0; y <= kPlanHeight; y += 150)
        p.drawLine(0, y, kPlanWidth, y);
    p.end();
    picture.size = picture.bitmap.size();
    return picture;
}

// Room r of the 25 x 20 rooms of 160 x 150.
inline QPoint room(int r) { return QPoint((r % 25) * 160, ((r / 25) % 20) * 150); }

inline TMapRec benchPlan(const PlanSize &size)
{
    TMapRec plan;
    plan.picture = wallsPicture();
    for (int z = 0; z < size.zones; ++z) {
        // z * 500 / zones spreads the zones evenly over the 500 rooms: with 5 zones they land in
        // rooms 0, 100, 200, 300 and 400, and room(100) is (0, 600).
        const QPoint o = room(z * 500 / std::max(1, size.zones));
        RazdRec zone;
        // firstPoint is the vector size before pushing plus one, and lastPoint is the size after,
        // giving a 1-based inclusive range.
        zone.firstPoint = static_cast<std::int32_t>(plan.points.size()) + 1;
        // Even zones get a five-corner outline copied into a polygon; odd zones instead add two
        // rectangles as corner pairs and leave the polygon empty.
        if (z % 2 == 0) {
            zone.outlinePresent = 1;
            for (QPoint p : {QPoint(8, 8), QPoint(150, 8), QPoint(150, 140), QPoint(80, 140), QPoint(8, 70)})
                plan.points.push_back({o.x() + p.x(), o.y() + p.y(), 0, 0});
            zone.lastPoint = static_cast<std::int32_t>(plan.points.size());
            for (std::size_t i = static_cast<std::size_t>(zone.firstPoint - 1); i < plan.points.size(); ++i)
                zone.polygon.push_back({plan.points[i].x1, plan.points[i].y1});
            // Repeating the first vertex closes the polygon, so it holds six points.
            zone.polygon.push_back(zone.polygon.front());
        } else {
            plan.points.push_back({o.x() + 8, o.y() + 8, o.x() + 150, o.y() + 70});
            plan.points.push_back({o.x() + 8, o.y() + 72, o.x() + 90, o.y() + 140});
            zone.lastPoint = static_cast<std::int32_t>(plan.points.size());
        }
        plan.zoneOutlines.push_back(std::move(zone));
    }
    for (int l = 0; l < size.loops; ++l) {
        // With more loops than rooms, two loops share a room; l % 2 shifts every other one 60 px
        // right so they do not overlap.
        const QPoint o = room(l * 500 / std::max(1, size.loops)) + QPoint(20 + (l % 2) * 60, 20);
        ShlRec loop;
        loop.firstMark = static_cast<std::int32_t>(plan.marks.size()) + 1;
        // Marks lie in rows of three, 18 px apart; every third mark gets a value in 100..129 and
        // the others one in 0..29.
        for (int m = 0; m < size.marksPerLoop; ++m)
            plan.marks.push_back({static_cast<std::uint8_t>(m % 3 == 2 ? 100 + (l + m) % 30 : (l + m) % 30),
                                  o.x() + (m % 3) * 18, o.y() + (m / 3) * 18});
        loop.lastMark = static_cast<std::int32_t>(plan.marks.size());
        loop.anchorX = o.x();
        loop.anchorY = o.y();
        LoopExtraItem a;
        a.head[1] = l % 5;
        a.head[2] = o.x();
        a.head[3] = o.y() + 90;
        a.head[4] = o.x() + 50;
        a.head[5] = o.y() + 90;
        LoopExtraItem b = a;
        b.head[1] = 11;
        b.head[2] = o.x() + 50;
        b.head[5] = o.y() + 110;
        b.points[0] = {4, 0};
        b.caption = {o.x() + 52, o.y() + 100};
        loop.items = {a, b};
        // Only every fifth loop gets a caption: loops 0 and 5 become "ШС 1" and "ШС 6".
        if (l % 5 == 0)
            loop.caption = "ШС " + std::to_string(l + 1);
        plan.loopPlaces.push_back(std::move(loop));
    }
    for (int d = 0; d < size.devices; ++d) {
        const QPoint o = room(d * 500 / std::max(1, size.devices)) + QPoint(125, 110);
        plan.devicePlaces.push_back(DevicePlace{20 + d % 4, 0, o.x(), o.y(), (d % 4) * 20, 100, 20, 20, 0});
    }
    for (int k = 0; k < size.links; ++k) {
        const QPoint o = room(k * 500 / std::max(1, size.links)) + QPoint(100, 10);
        LabelObjRec link;
        link.rects = {{o.x(), o.y(), o.x() + 40, o.y() + 12}};
        link.rectCount = 1;
        plan.links.push_back(std::move(link));
    }
    return plan;
}

// The thread's own CPU time: steadier than wall time on a shared machine.
inline double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are folded into one double of seconds.
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace sardon::sitedoc::bench
