// report-all: the all-plans report in HTML with JPEG plan images for a base of
// 50 plans carrying 500 loops each, against encoding the same plan images as
// JPEG alone, in the same run.

#include "bench/bench_smoke.h"
#include "plan_bench_support.h"
#include "plan_drawing.h"

#include "sitedoc/reports/image_encoding.h"
#include "sitedoc/reports/plan_image.h"
#include "sitedoc/reports/report_run.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::reports;

// Times the all-plans HTML report against JPEG-encoding the same plan images alone.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!gen::writeSymbolSheets(dir.path())) {
        std::fprintf(stderr, "report-all: cannot write the symbol sheets\n");
        return 1;
    }
    const QString sheets = dir.path() + QStringLiteral("/sensors.bmp");
    const int kPlans = sardon::BenchSize(50, 3);
    constexpr int kQuality = 50;
    const int kRounds = sardon::BenchSize(2, 1);

    PlanModel model;
    // One plan of 50 zones, 500 loops of 3 marks, 20 devices and 10 links is copied kPlans times,
    // and each copy gets its own name and 1-based number.
    const TMapRec plan = bench::benchPlan({50, 500, 3, 20, 10});
    for (int i = 0; i < kPlans; ++i) {
        model.plans.push_back(plan);                // the picture's pixels are shared, not copied
        model.plans.back().name = "План " + std::to_string(i + 1);
        model.plans.back().planNumber = i + 1;
    }

    // The baseline's input: the very images the report draws.
    std::vector<QImage> images;
    {
        // The painter lives only in this block, and the images it draws are all made before any
        // timing.
        PlanImagePainter painter(sheets);
        for (const TMapRec &p : model.plans)
            images.push_back(painter.wholePlan(p, ReportSection::All, model.planColors));
    }

    ReportSettings settings;
    settings.mode = OutputKind::Html;
    settings.jpeg = true;
    settings.jpegQuality = kQuality;
    settings.outputFolder = dir.path() + QStringLiteral("/out");
    settings.symbolSheetPath = sheets;
    // One runner serves every round.
    ReportRunner runner(model, settings);

    double baseline = 1e9, report = 1e9;
    qint64 jpegBytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double t0 = bench::cpuSeconds();
        // The count is reset each round, so the printed size is one round's JPEG output.
        jpegBytes = 0;
        for (const QImage &image : images)
            jpegBytes += encodeJpeg(image, kQuality).size();
        const double t1 = bench::cpuSeconds();
        // Only the report run falls between t1 and t2.
        runner.run({ReportTargetKind::AllPlans, -1, -1});
        const double t2 = bench::cpuSeconds();
        // Each side keeps its best round, and the printed ratio is report time over encoding time.
        baseline = std::min(baseline, t1 - t0);
        report = std::min(report, t2 - t1);
    }
    std::printf("report-all: ratio %.2f (all-plans report %.0f ms, JPEG encoding alone %.0f ms; %d plans of "
                "%d x %d with %zu loops each, %.1f MB of JPEG, best of %d)\n",
                report / baseline, report * 1e3, baseline * 1e3, kPlans, plan.picture.size.width(),
                plan.picture.size.height(), plan.loopPlaces.size(), jpegBytes / 1e6, kRounds);
    return 0;
}
