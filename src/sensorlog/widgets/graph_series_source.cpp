/*
 * Answers a graph's requests for points from the sensor store. fill looks up the sensor at the
 * graph's address and loop, tells the graph its data's time extent and the 0..255 position range,
 * then replaces the series with ones built for the graph's period and column count. The series
 * count follows the option's graph type.
 */
#include "sensorlog/widgets/graph_series_source.h"

#include "common/core/date_time_value.h"
#include "sensorlog/widgets/UAcpGraphic.h"

namespace sardon::sensorlog {

TGraphSeriesSource::TGraphSeriesSource(TAcpGraphic *graph, TSensorRecords *store, QObject *parent)
    : QObject(parent), m_graph(graph), m_store(store), m_clock([] { return datetime::now(); })
{
    connect(graph, &TAcpGraphic::OnGetSeries, this, &TGraphSeriesSource::fill);
    graph->setCountSeries(seriesCount(m_options.type));
}

void TGraphSeriesSource::setOptions(const TGraphSeriesOptions &options)
{
    m_options = options;
    m_graph->setCountSeries(seriesCount(options.type));
    m_graph->Refresh();
}

void TGraphSeriesSource::setClock(std::function<double()> clock) { m_clock = std::move(clock); }

void TGraphSeriesSource::fill(TSeries *series)
{
    // Columns come from the first series' point count as the graph sized it; an empty array asks
    // for zero points.
    const int columns = series->empty() ? 0 : static_cast<int>(series->front().points.size());
    TSensorRecord *sensor = m_store->find(m_graph->Address(), m_graph->Loop());
    if (!sensor)
        return; // the graph keeps its empty series
    m_graph->setFirstTime(sensor->settingsTime);
    m_graph->setLastTime(m_clock());
    m_graph->setFirstPos(0);
    m_graph->setLastPos(255);

    TSeriesRequest rq;
    rq.begin = m_graph->PeriodBegin();
    rq.end = m_graph->PeriodEnd();
    rq.points = columns;
    // Bars are wider than one column only in histogram mode.
    rq.histogramWidth = m_graph->histogram() ? m_options.histogramWidth : 1;
    rq.type = m_options.type;
    rq.convert = m_options.convert;
    rq.colors = m_options.colors;
    *series = buildSeries(*sensor, rq);
}

} // namespace sardon::sensorlog
