// Feeds arbitrary text to the start-up argument parser (one argument a line,
// as another program may pass them) and to the period bound parser of the
// settings dialog. Neither may crash, and whatever they accept must be in
// its range.

#include "sensorlog/core/settings_checks.h"
#include "sensorlog/core/startup_arguments.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace sardon::sensorlog;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList arguments = text.split(QLatin1Char('\n'));
    const TStartupArguments start = parseStartupArguments(arguments, 46004.5);
    if (const auto &g = start.embedded) {
        if (g->source < 0 || g->source > 1 || g->periodIndex < 0 || g->periodIndex > 10 || g->graphType < 0
            || g->graphType > 1 || g->height < TEmbeddedGraph::kMinHeight || g->histogramWidth < 0
            || g->histogramWidth > 1000 || g->left.has_value() != g->top.has_value()
            || g->begin.has_value() != g->end.has_value())
            std::abort();
        if (g->begin && (!std::isfinite(*g->begin) || !std::isfinite(*g->end)))
            std::abort();
    }
    if (const auto t = parsePeriodText(arguments.value(0)); t && !std::isfinite(*t))
        std::abort();
    (void)portError(arguments.value(0));
    return 0;
}
