// Painting a 1000 x 800 grid scrolled to the middle of 1 000 000 rows must cost
// what painting the same grid with 100 rows costs: only visible cells are
// asked for and drawn.

#include "bench/bench_smoke.h"
#include "common/widgets/UYSGrid.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>

using namespace sardon;

namespace {

constexpr int kColumns = 12;
const int kRounds = BenchSize(15, 1);
const int kPaintsPerRound = BenchSize(10, 2);

// A grid of the given rows with the selection (and so the view) in the middle.
struct Subject {
    explicit Subject(int rows)
    {
        grid.resize(1000, 800);
        grid.SetColCount(kColumns);
        grid.OnGetColumnName = [](int col, QColor &, QString &data) { data = QStringLiteral("Столбец %1").arg(col); };
        grid.OnGetCellData = [this](int row, int col, QColor &color, QString &data) {
            ++callbacks;
            data = QStringLiteral("Строка %1, столбец %2, длинный текст для обрезки").arg(row).arg(col);
            if (row % 5 == 0)
                color = Qt::red;
        };
        grid.SetWheelSelected(false);
        grid.SetRowCount(rows);
        grid.show();
        QApplication::processEvents();
        grid.SelectRow(rows / 2);
        QApplication::processEvents();
    }

    // CPU milliseconds of this thread per paint over one batch: painting is
    // all on this thread, and CPU time is not stretched by other processes.
    double paintBatch()
    {
        const double start = threadCpuMs();
        for (int i = 0; i < kPaintsPerRound; ++i)
            grid.render(&image);
        return (threadCpuMs() - start) / kPaintsPerRound;
    }

    static double threadCpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }

    TYSGrid grid;
    QImage image{QSize(1000, 800), QImage::Format_ARGB32_Premultiplied};
    long callbacks = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Subject small(100);
    Subject large(1000000);
    small.paintBatch(); // warm-up: fonts, glyph caches
    large.paintBatch();
    small.callbacks = large.callbacks = 0;

    // Interleaved batches, best of each: the machine is shared, and the best
    // batch is the one least disturbed by others.
    double smallBest = 1e300;
    double largeBest = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        smallBest = std::min(smallBest, small.paintBatch());
        largeBest = std::min(largeBest, large.paintBatch());
    }
    const long paints = long(kRounds) * kPaintsPerRound;
    const double ratio = largeBest / smallBest;
    std::printf("100 rows: %.3f CPU ms per paint, %ld cells asked per paint\n", smallBest, small.callbacks / paints);
    std::printf("1000000 rows (middle): %.3f CPU ms per paint, %ld cells asked per paint\n", largeBest,
                large.callbacks / paints);
    std::printf("grid-paint: ratio %.3f (1000000 rows %.3f vs 100 rows %.3f CPU ms per 1000x800 paint, best of 15 interleaved batches)\n", ratio,
                largeBest, smallBest);
    return 0;
}
