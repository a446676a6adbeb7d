// plan-hover: the work of one mouse move in the plan view (hit-testing and
// repainting the objects that lost and gained the highlight) on a plan with
// 11 000 objects, against the same on a plan with 100 objects, in the same run.
// The mouse visits the same objects in the same first room of both plans.

#include "bench/bench_smoke.h"
#include "plan_bench_support.h"
#include "plan_drawing.h"

#include "sitedoc/widgets/GAbdPlan.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

using namespace sardon::sitedoc;

namespace {

// Seconds per mouse move, best of several rounds.
double hoverCost(const TMapRec &plan, const QString &sheetPath, std::size_t *objects)
{
    TGAbdPlan view;
    view.SetGIzvStr(sheetPath);
    view.SetZones(plan.zoneOutlines, plan.points);
    view.SetLoops(plan.loopPlaces, plan.marks);
    view.SetDevicePlacements(plan.devicePlaces);
    view.SetLinks(plan.links);
    view.ShowBitmapPicture(plan.picture);
    for (int i = 0; i < static_cast<int>(plan.zoneOutlines.size()); ++i)
        view.SetZoneColors(i, QColor(105, 146, 255), QColor(20, 98, 255));
    for (int i = 0; i < static_cast<int>(plan.loopPlaces.size()); ++i)
        view.SetLoopColors(i, QColor(0, 255, 0), QColor(255, 237, 0));
    for (int i = 0; i < static_cast<int>(plan.devicePlaces.size()); ++i)
        view.SetDeviceColors(i, Qt::white, QColor(255, 255, 0));
    for (int i = 0; i < static_cast<int>(plan.links.size()); ++i)
        view.SetLinkColors(i, Qt::red, Qt::magenta);
    view.Repaint(true, true, true, true);
    *objects = plan.zoneOutlines.size() + plan.marks.size() + plan.devicePlaces.size() + plan.links.size();

    // A mark of the first loop, the device, the link, the zone, and a bare wall spot.
    const QPoint points[] = {{24, 24}, {135, 120}, {110, 15}, {60, 60}, {155, 145}};
    const int kMoves = sardon::BenchSize(2000, 50);
    const int kRounds = sardon::BenchSize(5, 1);
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double t0 = bench::cpuSeconds();
        for (int m = 0; m < kMoves; ++m) {
            const QPointF at(points[m % std::size(points)]);
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
        }
        best = std::min(best, (bench::cpuSeconds() - t0) / kMoves);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!gen::writeSymbolSheets(dir.path())) {
        std::fprintf(stderr, "plan-hover: cannot write the symbol sheets\n");
        return 1;
    }
    const QString sheets = dir.path() + QStringLiteral("/sensors.bmp");
    std::size_t largeCount = 0, smallCount = 0;
    const double large = hoverCost(bench::benchPlan({500, 1000, 10, 300, 200}), sheets, &largeCount);
    const double small = hoverCost(bench::benchPlan({5, 6, 10, 25, 10}), sheets, &smallCount);
    std::printf("plan-hover: ratio %.2f (one move %.1f us with %zu objects, %.1f us with %zu objects)\n",
                large / small, large * 1e6, largeCount, small * 1e6, smallCount);
    return 0;
}
