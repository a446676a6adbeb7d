// Drawing 1 000 consecutive rows of a filtered journal view, as the journal
// grid paints them (four cells per row), over a journal of 1 000 000 records
// against the same over 10 000. Rows come by cursor steps, so the time
// follows the rows drawn, not the journal's length: the ratio stays near 1.

#include "bench/bench_smoke.h"
#include "devtune/core/prog_journal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace sardon::devtune;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 1000;

// Two devices in turn; device 2's loop 2 changes every other time it comes,
// so a quarter of the records pass the filter.
void fill(TProgJournal &journal, int records)
{
    for (int i = 0; i < records; ++i) {
        TProgEventRecord r;
        r.Date = "01.02.2025";
        r.Time = "10:00:00";
        r.Name = "Программирование";
        r.Address = static_cast<std::uint8_t>(1 + i % 2);
        r.Change = (i / 2) % 2 ? "Шлейфы.Шлейф 2.Задержка=" + std::to_string(i % 100)
                               : "Шлейфы.Шлейф 1.Тип=Охранный";
        if (!journal.Record(std::move(r)))
            std::abort();
    }
}

struct Figures
{
    double drawMs = 1e300;
    int rowCount = 0;
    std::size_t bytes = 0;
};

Figures measure(int records, int runs)
{
    TProgJournal journal;
    fill(journal, records);
    TJournalView view(journal);
    view.SetFilter(2, "Шлейфы.Шлейф 2");
    Figures f;
    f.rowCount = view.RowCount();
    const int first = (f.rowCount - kRows) / 2;
    for (int run = 0; run < runs; ++run) {
        // The grid scrolled to the middle before the drawing starts.
        if (!view.Row(first))
            std::abort();
        const auto t0 = Clock::now();
        for (int row = first; row < first + kRows; ++row) {
            const TProgEventRecord *record = view.Row(row);
            if (!record)
                std::abort();
            for (int col = 0; col < 4; ++col)
                f.bytes += view.CellText(*record, col).size();
        }
        f.drawMs = std::min(f.drawMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return f;
}

} // namespace

int main()
{
    measure(10000, 3); // warm-up
    const Figures small = measure(10000, sardon::BenchSize(50, 2));
    const Figures large = measure(sardon::BenchSize(1000000, 20000), sardon::BenchSize(50, 2));
    std::printf("10 000 records:    %d rows pass, 1000 rows drawn in %.3f ms\n", small.rowCount, small.drawMs);
    std::printf("1 000 000 records: %d rows pass, 1000 rows drawn in %.3f ms\n", large.rowCount, large.drawMs);
    std::printf("journal-rows: ratio %.2f (1000 rows of a filtered view over 1 000 000 records %.3f ms vs "
                "over 10 000 records %.3f ms; target <= 1.5)\n",
                large.drawMs / small.drawMs, large.drawMs, small.drawMs);
    return 0;
}
