// Highlighting decisions for a long script against the bare cost of cutting
// its lines into words. Last line: "highlight: ratio R (...)" with
// R = time(highlight) / time(split).

#include "bench/bench_smoke.h"
#include "bench_timing.h"
#include "devtune/widgets_core/color_words.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// Each line carries its number in two places but otherwise repeats the same words, so every line
// costs about the same.
QStringList Script(int lines)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("select name, zone_%1 from devices where (state is null) and zone > %1 order by zone")
                   .arg(i);
    return out;
}

} // namespace

int main()
{
    const QStringList script = Script(sardon::BenchSize(20000, 500));
    // The default set is extended with a second word set that also marks brackets, so each line is
    // checked against both.
    sardon::devtune::TCollectionColorWords words = sardon::devtune::TCollectionColorWords::MemoDefault();
    sardon::devtune::TColorWords second;
    second.SetWords(QStringLiteral("begin,end,if,then,else,while,do,repeat,until,for,to,downto"));
    second.OpenBracket = second.CloseBracket = true;
    words.Add(second);

    std::size_t spans = 0;
    const int samples = sardon::BenchSize(7, 1);
    // spans is reset inside the work, so only the last sample's count survives; every sample
    // counts the same script, so the figure is the same.
    const double highlight = BestSeconds(samples, [&] {
        spans = 0;
        for (const QString &line : script)
            spans += words.HighlightLine(line).size();
    });
    std::size_t pieces = 0;
    // The baseline cuts at single spaces and drops empty pieces, with no word lookup at all.
    const double split = BestSeconds(samples, [&] {
        pieces = 0;
        for (const QString &line : script)
            pieces += line.split(u' ', Qt::SkipEmptyParts).size();
    });
    // A run that produced no spans or no words prints no ratio.
    if (spans == 0 || pieces == 0)
        std::abort();
    std::printf("20000 lines: highlight %.3f ms (%zu spans), split %.3f ms (%zu words)\n", highlight * 1e3, spans,
                split * 1e3, pieces);
    std::printf("highlight: ratio %.2f (highlight %.3f ms / split at blanks %.3f ms)\n", highlight / split,
                highlight * 1e3, split * 1e3);
    return 0;
}
