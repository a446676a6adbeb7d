#pragma once
// Fills a graph's series from the sensor store: what the window that owns a
// TAcpGraphic does whenever the graph asks for points.

#include "sensorlog/core/acp_series.h"

#include <QObject>

#include <functional>

namespace sardon::sensorlog {

class TAcpGraphic;

struct TGraphSeriesOptions {
    TGraphType type = kGraphMinMax;
    int histogramWidth = 3;  // bar width while the graph is in histogram mode
    bool convert = true;     // physical units where the loop type has a set
    TSeriesColors colors;
};

class TGraphSeriesSource : public QObject
{
    Q_OBJECT
public:
    // Serves graph from store; both must outlive this object (the graph is
    // its parent in the usual set-up).
    TGraphSeriesSource(TAcpGraphic *graph, TSensorRecords *store, QObject *parent = nullptr);

    const TGraphSeriesOptions &options() const { return m_options; }
    // New options take effect at once: the graph drops its series and repaints.
    void setOptions(const TGraphSeriesOptions &options);
    void setClock(std::function<double()> clock);

    // The graph's OnGetSeries: finds the graph's sensor, tells the graph the
    // extent of its data and the series count, and builds the series.
    void fill(TSeries *series);

private:
    TAcpGraphic *m_graph;
    TSensorRecords *m_store;
    TGraphSeriesOptions m_options;
    std::function<double()> m_clock;
};

} // namespace sardon::sensorlog
