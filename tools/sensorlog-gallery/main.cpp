// The sensor graph over a generated fortnight of readings, in each of its
// looks, for looking at by hand and for screenshots.

#include "common/core/program_identity.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/acp_generator.h"
#include "sensorlog/core/acp_periods.h"
#include "sensorlog/core/acp_series.h"
#include "sensorlog/widgets/UAcpGraphic.h"
#include "sensorlog/widgets/graph_series_source.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

using namespace sardon::sensorlog;

namespace {

// One graph setup of the gallery: name becomes part of the screenshot file name, caption the label
// above the graph.
struct Look {
    const char *name;
    const char *caption;
    int sensor;        // index in the store
    TGraphType type;
    int histogram;     // bar width; 0 = line
    TGridMode grid;
    // Passed on as the series option convert; the captions pair true with volts or temperature and
    // false with raw ADC.
    bool convert;
    bool scaleY;
    int period;        // period index
    bool readout;      // show the pointer readout in the title line
};

// makeGraph indexes the store with sensor directly, so every sensor index here must stay below the
// 8 sensors generatedStore asks for.
const Look kLooks[] = {
    {"minmax-auto", "minimum-maximum, automatic grid, volts", 0, kGraphMinMax, 0, kGridAuto, true, false, kPeriodLastWeek, false},
    {"averaged-auto", "averaged, automatic grid, volts, scaled", 0, kGraphAveraged, 0, kGridAuto, true, true, kPeriodLastWeek, true},
    {"minmax-histogram", "minimum-maximum histogram, bars of 3", 3, kGraphMinMax, 3, kGridAuto, true, true, kPeriodLastDay, false},
    {"averaged-histogram", "averaged histogram, bars of 2, raw ADC", 1, kGraphAveraged, 2, kGridAuto, false, false, kPeriodLastDay, false},
    {"grid-manual", "manual grid step 5, scaled, temperature", 3, kGraphMinMax, 0, kGridManual, true, true, kPeriodLast30Days, false},
    {"grid-none", "no grid, raw ADC, last hour", 2, kGraphMinMax, 0, kGridNone, false, false, kPeriodLastHour, true},
};

// Gives the same store on every run: a fixed seed, 8 sensors of 4032 samples over 14 days,
// generated into memory and then loaded as ACP bytes. Through lastTime it also returns the latest
// time seen.
std::unique_ptr<TSensorRecords> generatedStore(double *lastTime)
{
    AcpGeneratorOptions o;
    o.sensors = 8;
    o.samplesPerSensor = 4032;
    o.spanDays = 14;
    o.stateChanges = 3;
    o.seed = 7700;
    std::vector<std::uint8_t> bytes;
    generateAcp(o, [&](const std::uint8_t *p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); });
    auto store = std::make_unique<TSensorRecords>();
    loadAcpBytes(*store, bytes);
    *lastTime = 0;
    for (std::size_t i = 0; i < store->size(); ++i) {
        TSensorRecord &s = (*store)[i];
        s.typeCode = static_cast<std::int16_t>(acpGeneratedLoopType(static_cast<int>(i)));
        *lastTime = std::max(*lastTime, s.maxTime);
        // Besides maxTime, every history record that carries a time is scanned, and the largest of
        // all of them ends up in lastTime.
        AcpRecordReader reader(s.history.bytes());
        while (const auto r = reader.next())
            if (const auto t = acpRecordTime(*r))
                *lastTime = std::max(*lastTime, *t);
    }
    return store;
}

// Graph and series source get the same fixed clock, so periods such as the last hour are taken
// back from the newest generated reading.
TAcpGraphic *makeGraph(TSensorRecords &store, const Look &look, double now, QWidget *parent)
{
    auto *g = new TAcpGraphic(parent);
    g->resize(760, 320);
    g->setClock([now] { return now; });
    const TSensorRecord &sensor = store[static_cast<std::size_t>(look.sensor)];
    g->SetSensor(sensor.address, sensor.loop);
    g->setHistogram(look.histogram > 0);
    g->setGridMode(look.grid);
    // Step 5 is set on every graph, though only the manual-grid look is captioned as using it.
    g->setGridStep(5);
    g->setSCALE_Y(look.scaleY);
    auto *source = new TGraphSeriesSource(g, &store, g);
    source->setClock([now] { return now; });
    TGraphSeriesOptions options;
    options.type = look.type;
    // Kept at least 1 for line looks too (histogram 0), where setHistogram(false) is set on the
    // graph.
    options.histogramWidth = std::max(1, look.histogram);
    options.convert = look.convert;
    source->setOptions(options);
    // periodFor turns the period index into begin and end around now; note SetPeriod takes the end
    // first.
    const TPeriod period = periodFor(look.period, now, {});
    g->SetPeriod(period.end, period.begin);
    return g;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    sardon::setProgramIdentity(QStringLiteral("sensorlog-gallery"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The sensor graph in each of its looks."));
    parser.addHelpOption();
    const QCommandLineOption versionOption = sardon::addVersionOption(parser);
    const QCommandLineOption shots(QStringLiteral("shots"), QStringLiteral("Save PREFIX-NAME.png for each look and exit."),
                                   QStringLiteral("PREFIX"));
    parser.addOption(shots);
    parser.process(app);
    sardon::answerVersion(parser, versionOption);

    double now = 0;
    const auto store = generatedStore(&now);
    // Times are in days, so 1/1440 of a day is one minute.
    now += 1.0 / 1440; // a minute after the last reading

    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    std::vector<std::pair<const Look *, TAcpGraphic *>> graphs;
    for (const Look &look : kLooks) {
        layout->addWidget(new QLabel(QString::fromUtf8(look.caption)));
        TAcpGraphic *g = makeGraph(*store, look, now, window);
        g->setMinimumWidth(760);
        layout->addWidget(g);
        // Points into the static kLooks array, so it stays valid for the whole run.
        graphs.emplace_back(&look, g);
    }

    if (parser.isSet(shots)) {
        const QString prefix = parser.value(shots);
        int failures = 0;
        for (auto [look, g] : graphs) {
            // Taken out of the window so each graph is shown and grabbed alone at 760 by 320; in
            // this mode the window itself is never shown.
            g->setParent(nullptr);
            g->resize(760, 320);
            g->show();
            if (look->readout) {
                g->grab(); // paints, so the pointer sees the scale and the series
                // The pointer goes 60% of the way across the plot from its left edge, at height
                // 120 of the 320-pixel graph.
                QMouseEvent move(QEvent::MouseMove, QPointF(g->LeftZeroPos() + g->plotWidth() * 0.6, 120),
                                 QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(g, &move);
            }
            const QString path = prefix + QLatin1Char('-') + QString::fromUtf8(look->name) + QStringLiteral(".png");
            // This grab also holds the readout left by the move event for looks that set readout.
            if (!g->grab().save(path)) {
                std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(path));
            }
        }
        // A failed save does not stop the later looks; the status is 1 if any of them failed.
        return failures ? 1 : 0;
    }
    // Without --shots all looks are shown one above another in a scrolling window.
    auto *scroll = new QScrollArea;
    scroll->setWidget(window);
    scroll->resize(820, 900);
    scroll->show();
    return app.exec();
}
