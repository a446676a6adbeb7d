// plan-paint: a full repaint of a 4000 x 3000 plan carrying 10 000 detector
// marks, 500 zones, 300 devices and 200 links, against drawing the plan picture
// alone at the same size, in the same run.

#include "bench/bench_smoke.h"
#include "plan_bench_support.h"
#include "plan_drawing.h"

#include "sitedoc/planview/plan_painter.h"
#include "sitedoc/planview/symbol_sheets.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::planview;

// Times the plan painter against drawing only the picture on a large plan, with all setup done
// before the timed loops.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // The symbol sheets are generated into a temporary folder that lives until main returns; if
    // they cannot be written, the benchmark exits with status 1.
    if (!gen::writeSymbolSheets(dir.path())) {
        std::fprintf(stderr, "plan-paint: cannot write the symbol sheets\n");
        return 1;
    }
    SymbolSheets sheets;
    sheets.load(dir.path() + QStringLiteral("/sensors.bmp"));

    // 1000 loops of 10 marks give the 10 000 marks, alongside 500 zones, 300 devices and 200
    // links.
    const TMapRec plan = bench::benchPlan({500, 1000, 10, 300, 200});
    PlanScene scene;
    // The scene keeps pointers into plan, which stays alive and unchanged for the rest of main.
    scene.setZones(&plan.zoneOutlines, &plan.points);
    scene.setLoops(&plan.loopPlaces, &plan.marks);
    scene.setDevicePlacements(&plan.devicePlaces);
    scene.setLinks(&plan.links);
    // Every look of every kind is set to the same value.
    for (ObjectKind kind : {ObjectKind::Zone, ObjectKind::Loop, ObjectKind::Device, ObjectKind::Link})
        for (ObjectLook &look : scene.looks(kind))
            look = {QColor(105, 146, 255), QColor(20, 98, 255), 0};
    // The picture is prepared once, outside every timed region.
    const PictureLayer picture = preparePictureLayer(plan.picture);
    PaintContext context;
    context.picture = &picture;
    context.sheets = &sheets;

    QImage surface(bench::kPlanWidth, bench::kPlanHeight, QImage::Format_RGB32);
    const int kRounds = sardon::BenchSize(7, 1);
    // Where the time goes: each kind alone (over the background and the picture).
    const std::pair<const char *, PaintLayers> parts[] = {{"zones", {true, false, false, false}},
                                                          {"loops", {false, true, false, false}},
                                                          {"devices", {false, false, false, true}},
                                                          {"links", {false, false, true, false}}};
    // The flags follow PaintLayers' field order, so devices set the fourth flag and links the
    // third; each kind reports its best of kRounds.
    for (const auto &[name, layers] : parts) {
        double best = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const double t0 = bench::cpuSeconds();
            QPainter p(&surface);
            PlanPainter(p, scene, context).paintAll(layers);
            p.end();
            best = std::min(best, bench::cpuSeconds() - t0);
        }
        std::printf("  %s with background and picture: %.1f ms\n", name, best * 1e3);
    }
    {
        // Turning routes off leaves only the marks in the loop layer; the flag is restored after
        // these rounds so the full repaint below draws routes again.
        scene.options.routes = false;
        double best = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const double t0 = bench::cpuSeconds();
            QPainter p(&surface);
            PlanPainter(p, scene, context).paintAll({false, true, false, false});
            p.end();
            best = std::min(best, bench::cpuSeconds() - t0);
        }
        scene.options.routes = true;
        std::printf("  marks alone with background and picture: %.1f ms\n", best * 1e3);
    }
    // Baseline and full repaint are timed back to back in each round, and each keeps its own best.
    double baseline = 1e9, full = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double t0 = bench::cpuSeconds();
        {
            QPainter p(&surface);
            p.fillRect(surface.rect(), Qt::white);
            p.drawImage(0, 0, picture.image);
        }
        // The painter above is destroyed at the end of its scope, before t1 is read, so its
        // teardown counts toward the baseline.
        const double t1 = bench::cpuSeconds();
        {
            QPainter p(&surface);
            // A default PaintLayers is what the printed line reports as the full repaint.
            PlanPainter(p, scene, context).paintAll(PaintLayers{});
        }
        const double t2 = bench::cpuSeconds();
        baseline = std::min(baseline, t1 - t0);
        full = std::min(full, t2 - t1);
    }
    // The ratio is full repaint time over baseline time, both best of kRounds.
    std::printf("plan-paint: ratio %.2f (full repaint %.1f ms, picture alone %.1f ms; %zu marks, %zu zones, "
                "%zu devices, %zu links, best of %d)\n",
                full / baseline, full * 1e3, baseline * 1e3, plan.marks.size(), plan.zoneOutlines.size(),
                plan.devicePlaces.size(), plan.links.size(), kRounds);
    return 0;
}
