// The graph's owner side: series built from the store for the sensor shown.

#include "sensorlog/widgets/graph_series_source.h"

#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/widgets/UAcpGraphic.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace sardon::sensorlog;

namespace {

class SeriesSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graph.resize(500, graph::kHeight);
        // Sensor 5/2 exists from kT0 - 1, and its only sample is 60, half a day before the period
        // begins.
        store.UpsertSensor(5, 2, 0, kT0 - 1, 0, 10, 1);
        store.AddSample(5, 2, 60, kAcpSample, kT0 - 0.5);
        store.SetLoopType(5, 2, 0x5902, kT0 - 0.4); // current: a set that keeps positions
        // The source's clock sets the graph's LastTime, which the first test checks as kT0 + 2.
        source.setClock([] { return kT0 + 2; });
        graph.SetPeriod(kT0 + 1, kT0);
    }
    int present(const TSerie &s)
    {
        int n = 0;
        for (const TSeriePoint &p : s.points)
            n += p.present;
        return n;
    }
    static constexpr double kT0 = 46000;
    TSensorRecords store;
    TAcpGraphic graph;
    TGraphSeriesSource source{&graph, &store};
};

TEST_F(SeriesSource, FillsTheShownSensorAndTellsTheGraphItsExtent)
{
    graph.SetSensor(5, 2);
    const TSeries &series = graph.series();
    ASSERT_EQ(series.size(), 3u);
    // The sample comes before the period, yet every column of the maximum series holds 60.
    EXPECT_EQ(present(series[kSerieMax]), graph.plotWidth());
    EXPECT_EQ(series[kSerieMax].points.front().value, 60);
    EXPECT_EQ(series[kSerieMax].conversion, ConversionSetFor(0x5902));
    EXPECT_DOUBLE_EQ(graph.FirstTime(), kT0 - 1);
    EXPECT_DOUBLE_EQ(graph.LastTime(), kT0 + 2);

    TGraphSeriesOptions averaged;
    averaged.type = kGraphAveraged;
    averaged.convert = false;
    // A single averaged series without conversion replaces the three, and CountSeries follows.
    source.setOptions(averaged);
    EXPECT_EQ(graph.CountSeries(), 1);
    ASSERT_EQ(graph.series().size(), 1u);
    EXPECT_EQ(graph.series()[0].conversion, nullptr);
}

TEST_F(SeriesSource, ReadoutAndLabelsSpeakTheSensorsUnits)
{
    graph.SetSensor(5, 2);
    graph.show();
    graph.repaint();
    // Current loops: position 102 is 102 x 0.0196 = 2.00 A.
    QTest::mouseMove(&graph, {graph.LeftZeroPos() + 10, graph::yOfValue(102, 0, 255)});
    EXPECT_TRUE(graph.titleLine().startsWith(QStringLiteral("Значение: 2.00 A Время: "))) << graph.titleLine().toStdString();
}

TEST_F(SeriesSource, UnknownSensorLeavesTheSeriesEmpty)
{
    graph.SetSensor(9, 9);
    const TSeries &series = graph.series();
    ASSERT_EQ(series.size(), 3u);
    // Even an unknown sensor gets three series, each sized to the plot, with no point present.
    EXPECT_EQ(series[0].points.size(), static_cast<std::size_t>(graph.plotWidth()));
    EXPECT_EQ(present(series[0]), 0);
}

TEST_F(SeriesSource, HistogramBarsFollowTheGraphsMode)
{
    graph.SetSensor(5, 2);
    // The series read next already follow the histogram mode.
    graph.setHistogram(true);
    const TSeries &series = graph.series();
    // Bars of 3: two painted columns and an empty one.
    EXPECT_TRUE(series[0].points[0].present);
    EXPECT_TRUE(series[0].points[1].present);
    EXPECT_FALSE(series[0].points[2].present);
}

} // namespace
