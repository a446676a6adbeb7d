#pragma once
// The series a graph shows for one sensor over a period: one point per pixel
// column (or per histogram bar), built from the sensor's record history.
//
// A minimum-maximum graph has three series (maximum, minimum, and the exact
// value where both agree); an averaged graph has one (the mean). Columns where
// the sensor was not running stay empty, and a running sensor without new
// samples carries its last value forward.
//
// Every sample counts: a column's minimum and maximum are exact at every zoom.
// To keep that cheap over years of history, each sensor gets a summary index
// (TAcpSeriesIndex) of fixed-size blocks of records; a block whose records all
// fall into one column is taken as a whole, and only the blocks that straddle
// a column edge are read record by record.

#include "sensorlog/core/UAcpRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sardon::sensorlog {

struct TConversionSet;

// One point per pixel column; the layout (present flag, graph position, spare
// byte) is the one the graph component has always exchanged with its owner.
struct TSeriePoint {
    std::uint8_t present = 0;
    std::uint8_t value = 0;
    std::uint8_t spare = 0;
    bool operator==(const TSeriePoint &) const = default;
};
using TValues = std::vector<TSeriePoint>;

struct TSerie {
    TValues points;
    std::uint32_t color = 0xFF000000u;              // ARGB
    const TConversionSet *conversion = nullptr;     // display conversion, or none
};
using TSeries = std::vector<TSerie>;

enum TGraphType : int {
    kGraphMinMax = 0,   // three series: maximum, minimum, exact value
    kGraphAveraged = 1, // one series: the mean
};

// Series indexes of a minimum-maximum graph.
enum : int { kSerieMax = 0, kSerieMin = 1, kSerieFull = 2 };

struct TSeriesColors {
    std::uint32_t max = 0xFFFF0000u;  // red
    std::uint32_t min = 0xFF0000FFu;  // blue
    std::uint32_t full = 0xFF000000u; // black
    std::uint32_t main = 0xFF000000u; // black
};

struct TSeriesRequest {
    double begin = 0;
    double end = 0;
    int points = 0;          // pixel columns of the plot
    int histogramWidth = 1;  // bar width in columns; 1 = line graph
    TGraphType type = kGraphMinMax;
    bool convert = false;    // show physical units where the loop type has a set
    TSeriesColors colors;
};

// Widest plot the builder fills; wider requests are cut to it.
inline constexpr int kMaxSeriesPoints = 1 << 16;
inline constexpr int kMaxHistogramWidth = 1000;

// Number of series a graph type has.
int seriesCount(TGraphType type);

// Builds the series for the sensor. Reads the history from the sensor's resume
// point when it was saved for this begin or an earlier one, and saves a new
// one; with the conversion option sets the sensor's display conversion.
// A period that is empty, reversed or not a number gives series without
// points present and leaves the resume point alone.
TSeries buildSeries(TSensorRecord &sensor, const TSeriesRequest &request);

// The same walk without the summary index: every record read one by one.
// Kept as the reference the indexed walk is checked against.
TSeries buildSeriesByRecords(TSensorRecord &sensor, const TSeriesRequest &request);

// Column of the plot that a time falls into, as the builder counts them.
int bucketOf(double time, double begin, double bucketLength, int buckets);

// Summary of fixed-size blocks of a history, extended as the history grows.
class TAcpSeriesIndex
{
public:
    static constexpr std::size_t kRecordsPerBlock = 256;

    struct Block {
        std::size_t begin = 0;        // offset of the block's first record
        std::size_t end = 0;          // offset just past its last record
        double tMin = 0;              // over the records the builders use
        double tMax = 0;
        std::size_t lastUsed = 0;     // offset of the last such record
        std::int64_t sum = 0;         // of the samples' ADC bytes
        std::uint32_t samples = 0;
        std::int16_t min = -1, max = -1, last = -1;
        std::int8_t mark = -1;        // last settings record: 1 runs, 0 stops, -1 none
        bool used = false;            // holds any record the builders use
    };

    // Brings the index up to the history's whole blocks, or at least to upTo
    // bytes when that comes first; starts over when the history is shorter
    // than what was indexed (it was replaced).
    void update(const TAcpHistory &history, std::size_t upTo = SIZE_MAX);
    const std::vector<Block> &blocks() const { return m_blocks; }
    std::size_t indexedBytes() const { return m_indexed; }
    // Index of the block that starts at offset or holds it; blocks().size() past the end.
    std::size_t blockAt(std::size_t offset) const;

private:
    std::vector<Block> m_blocks;
    std::size_t m_indexed = 0;
    const std::uint8_t *m_data = nullptr;
};

// The index kept for a sensor, made on first use.
TAcpSeriesIndex &seriesIndexOf(TSensorRecord &sensor);

} // namespace sardon::sensorlog
