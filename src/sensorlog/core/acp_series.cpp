#include "sensorlog/core/acp_series.h"

#include "sensorlog/core/UCXXConvert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace sardon::sensorlog {
namespace {

template <typename T>
inline T load(const std::uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// What a record means to the series builders: a settings record (value = the
// state) or a sample (value = the ADC byte), with its time.
struct UsedRecord {
    bool settings = false;
    std::uint8_t value = 0;
    double time = 0;
};

// False for kinds the builders skip, payloads too short for their kind and
// times that are not a number: such records have no place on a time axis.
inline bool readUsed(const std::uint8_t *r, std::uint16_t length, UsedRecord &out)
{
    switch (r[0]) {
    case kAcpSettings:
        if (length < kAcpSettingsLength)
            return false;
        out = {true, r[10], load<double>(r + 11)};
        break;
    case kAcpSample:
        if (length < kAcpSampleLength)
            return false;
        out = {false, r[5], load<double>(r + 6)};
        break;
    case kAcpConverted:
        if (length < kAcpConvertedLength)
            return false;
        out = {false, r[5], load<double>(r + 10)};
        break;
    default:
        return false;
    }
    return std::isfinite(out.time);
}

// Calls fn(offset, record, length) for each whole record in [from, to) of the
// bytes; fn returns false to stop. Returns the offset where the walk ended.
template <typename Fn>
inline std::size_t forEachRecord(const std::uint8_t *data, std::size_t from, std::size_t to, Fn &&fn)
{
    std::size_t off = from;
    while (off + kAcpHeadSize <= to) {
        const std::uint8_t *r = data + off;
        const std::uint16_t length = static_cast<std::uint16_t>(r[1] | (r[2] << 8));
        if (off + kAcpHeadSize + length > to)
            break;
        if (!fn(off, r, length))
            break;
        off += kAcpHeadSize + length;
    }
    return off;
}

// Column of a time at or after begin; the last one for times the rounding
// puts at or past the end.
inline int bucketIndex(double time, double begin, double bucketLength, int buckets)
{
    const double k = std::floor((time - begin) / bucketLength);
    if (!(k > 0))
        return 0;
    return k >= buckets - 1 ? buckets - 1 : static_cast<int>(k);
}

struct Bucket {
    std::int64_t sum = 0;
    std::uint32_t count = 0;
    std::int16_t min = -1, max = -1, last = -1;
    std::int8_t mark = -1; // 1 runs, 0 stops, -1 none

    void add(std::uint8_t v)
    {
        if (count == 0 || v < min)
            min = v;
        if (count == 0 || v > max)
            max = v;
        sum += v;
        ++count;
        last = v;
    }
};

// The walk of one build: where it reads, what it has learnt before the period
// and what it has put into the buckets.
class SeriesWalk
{
public:
    SeriesWalk(TSensorRecord &sensor, double begin, double end, int buckets)
        : m_sensor(sensor), m_begin(begin), m_end(end), m_buckets(static_cast<std::size_t>(buckets)),
          m_length((end - begin) / buckets), m_bucketCount(buckets)
    {
        const TResumePoint &rp = sensor.resume;
        const bool reusable = rp.periodBegin <= begin && rp.offset >= 0
                              && static_cast<std::uint64_t>(rp.offset) <= sensor.history.size();
        if (reusable) {
            m_start = static_cast<std::size_t>(rp.offset);
            m_running = rp.running;
            m_last = rp.lastValue;
        }
    }

    std::size_t start() const { return m_start; }
    bool stopped() const { return m_stopped; }
    bool running() const { return m_running; }
    int lastBefore() const { return m_last; }
    const std::vector<Bucket> &buckets() const { return m_buckets; }

    // One record; false once a record at or after the end stops the walk.
    bool record(std::size_t offset, const std::uint8_t *r, std::uint16_t length)
    {
        UsedRecord u;
        if (!readUsed(r, length, u))
            return true;
        if (u.time >= m_end) {
            m_stopped = true;
            return false;
        }
        if (u.time < m_begin) {
            if (u.settings)
                m_running = !acpStateStops(u.value);
            else
                m_last = u.value;
            saveResume(offset);
            return true;
        }
        Bucket &b = m_buckets[bucket(u.time)];
        if (u.settings)
            b.mark = acpStateStops(u.value) ? 0 : 1;
        else
            b.add(u.value);
        return true;
    }

    // A whole block of the index; false once the walk has stopped.
    bool block(const TAcpSeriesIndex::Block &blk, const std::uint8_t *data)
    {
        if (!blk.used)
            return true;
        if (blk.tMax < m_begin) {
            if (blk.mark >= 0)
                m_running = blk.mark == 1;
            if (blk.last >= 0)
                m_last = blk.last;
            saveResume(blk.lastUsed);
            return true;
        }
        if (blk.tMin >= m_begin && blk.tMax < m_end) {
            const std::size_t k = bucket(blk.tMin);
            if (k == bucket(blk.tMax)) {
                Bucket &b = m_buckets[k];
                if (blk.samples) {
                    if (b.count == 0 || blk.min < b.min)
                        b.min = blk.min;
                    if (b.count == 0 || blk.max > b.max)
                        b.max = blk.max;
                    b.sum += blk.sum;
                    b.count += blk.samples;
                    b.last = blk.last;
                }
                if (blk.mark >= 0)
                    b.mark = blk.mark;
                return true;
            }
        }
        return records(data, blk.begin, blk.end);
    }

    bool records(const std::uint8_t *data, std::size_t from, std::size_t to)
    {
        forEachRecord(data, from, to, [this](std::size_t off, const std::uint8_t *r, std::uint16_t length) {
            return record(off, r, length);
        });
        return !m_stopped;
    }

private:
    std::size_t bucket(double t) const
    {
        return static_cast<std::size_t>(bucketIndex(t, m_begin, m_length, m_bucketCount));
    }

    void saveResume(std::size_t offset)
    {
        TResumePoint &rp = m_sensor.resume;
        rp.periodBegin = m_begin;
        rp.offset = static_cast<std::int64_t>(offset);
        rp.running = m_running;
        rp.lastValue = rp.lastMin = rp.lastMax = m_last;
    }

    TSensorRecord &m_sensor;
    double m_begin;
    double m_end;
    std::vector<Bucket> m_buckets;
    double m_length;
    int m_bucketCount;
    std::size_t m_start = 0;
    bool m_running = false;
    int m_last = -1;
    bool m_stopped = false;
};

int bucketCount(int points, int width) { return width <= 1 ? points : points / width + 1; }

TSeries emptySeries(const TSeriesRequest &rq, int points, const TConversionSet *set)
{
    TSeries series(static_cast<std::size_t>(seriesCount(rq.type)));
    for (TSerie &s : series) {
        s.points.assign(static_cast<std::size_t>(points), TSeriePoint{});
        s.conversion = set;
    }
    if (rq.type == kGraphAveraged) {
        series[0].color = rq.colors.main;
    } else {
        series[kSerieMax].color = rq.colors.max;
        series[kSerieMin].color = rq.colors.min;
        series[kSerieFull].color = rq.colors.full;
    }
    return series;
}

// Turns the buckets into columns: each bucket fills its bar's columns (a
// separating empty column after bars wider than two), carrying the last value
// across buckets without samples while the sensor runs.
void fillPoints(TSeries &series, const SeriesWalk &walk, const TSeriesRequest &rq, int width,
                const TConversionSet *set)
{
    const int points = static_cast<int>(series[0].points.size());
    const int bar = width <= 2 ? width : width - 1;
    const auto position = [set](int adc) {
        const auto v = static_cast<std::uint8_t>(adc);
        return set ? set->toScale(v) : v;
    };
    const auto put = [&](int serie, int first, int value) {
        const std::uint8_t p = position(value);
        TValues &pts = series[static_cast<std::size_t>(serie)].points;
        for (int x = first; x < first + bar && x < points; ++x)
            pts[static_cast<std::size_t>(x)] = {1, p, 0};
    };

    const std::vector<Bucket> &buckets = walk.buckets();
    bool running = walk.running();
    int carried = walk.lastBefore();
    for (std::size_t k = 0; k < buckets.size(); ++k) {
        if (k > 0 && buckets[k - 1].count > 0)
            carried = buckets[k - 1].last;
        const int first = static_cast<int>(k) * width;
        if (first >= points)
            break;
        const Bucket &b = buckets[k];
        if (b.count > 0) {
            if (rq.type == kGraphAveraged) {
                put(0, first, static_cast<int>(b.sum / b.count));
            } else {
                put(kSerieMax, first, b.max);
                put(kSerieMin, first, b.min);
                if (b.min == b.max)
                    put(kSerieFull, first, b.min);
            }
        } else if (running && carried >= 0) {
            for (std::size_t s = 0; s < series.size(); ++s)
                put(static_cast<int>(s), first, carried);
        }
        if (b.mark == 1)
            running = true;
        else if (b.mark == 0)
            running = false;
    }
}

TSeries build(TSensorRecord &sensor, const TSeriesRequest &rq, bool indexed)
{
    const int points = std::clamp(rq.points, 0, kMaxSeriesPoints);
    const int width = std::clamp(rq.histogramWidth, 1, kMaxHistogramWidth);
    const TConversionSet *set = rq.convert ? ConversionSetFor(static_cast<std::uint16_t>(sensor.typeCode)) : nullptr;
    TSeries series = emptySeries(rq, points, set);
    const double span = rq.end - rq.begin;
    if (points == 0 || !std::isfinite(rq.begin) || !std::isfinite(rq.end) || !(span > 0))
        return series;

    SeriesWalk walk(sensor, rq.begin, rq.end, bucketCount(points, width));
    const std::uint8_t *data = sensor.history.data();
    const std::size_t size = sensor.history.size();
    std::size_t tail = walk.start();
    if (indexed) {
        // The index grows a slice at a time and each slice is walked at once,
        // while its records are still in the cache; a walk that stops early
        // leaves the rest to be indexed by a later build.
        constexpr std::size_t kSlice = std::size_t(1) << 20;
        TAcpSeriesIndex &index = seriesIndexOf(sensor);
        index.update(sensor.history, tail + kSlice);
        std::size_t bi = index.blockAt(tail);
        if (bi < index.blocks().size() && index.blocks()[bi].begin != tail) {
            walk.records(data, tail, index.blocks()[bi].end);
            ++bi;
        }
        for (;;) {
            const auto &blocks = index.blocks();
            for (; bi < blocks.size() && !walk.stopped(); ++bi)
                walk.block(blocks[bi], data);
            const std::size_t before = index.indexedBytes();
            if (walk.stopped())
                break;
            index.update(sensor.history, before + kSlice);
            if (index.indexedBytes() == before)
                break;
        }
        tail = std::max(tail, index.indexedBytes());
    }
    if (!walk.stopped())
        walk.records(data, tail, size);
    fillPoints(series, walk, rq, width, set);
    return series;
}

} // namespace

int seriesCount(TGraphType type) { return type == kGraphAveraged ? 1 : 3; }

int bucketOf(double time, double begin, double bucketLength, int buckets)
{
    return bucketIndex(time, begin, bucketLength, buckets);
}

TSeries buildSeries(TSensorRecord &sensor, const TSeriesRequest &request) { return build(sensor, request, true); }

TSeries buildSeriesByRecords(TSensorRecord &sensor, const TSeriesRequest &request)
{
    return build(sensor, request, false);
}

// ------------------------------------------------------------------ index

namespace {

// Most blocks are nothing but samples, one after another: summed up in a
// tight loop they cost little more than reading their bytes. False (and blk
// untouched) when the block holds anything else.
bool plainSampleBlock(const std::uint8_t *data, std::size_t offset, std::size_t size, TAcpSeriesIndex::Block &blk)
{
    constexpr std::size_t kRecords = TAcpSeriesIndex::kRecordsPerBlock;
    if (size - offset < kRecords * kAcpSampleSize)
        return false;
    const std::uint8_t *p = data + offset;
    // Branch-free over the block; anything unusual (another kind, times out
    // of order or not numbers) is left to the record-by-record path. Samples
    // arrive in time order, so the block's first and last times are its
    // extremes; checking the order costs one comparison a record where
    // minimum and maximum cost two, and catches NaN as well. The ADC values
    // go into two sets of extremes so that no comparison waits for the last.
    bool plain = true;
    int lowest[2] = {256, 256}, highest[2] = {-1, -1};
    std::uint32_t sum = 0;
    double previous = load<double>(p + 6);
    static_assert(kRecords % 2 == 0);
    for (std::size_t i = 0; i < kRecords; i += 2, p += 2 * kAcpSampleSize) {
        for (int k = 0; k < 2; ++k) {
            const std::uint8_t *r = p + k * kAcpSampleSize;
            const double t = load<double>(r + 6);
            const std::uint32_t head = load<std::uint32_t>(r) & 0x00FFFFFFu; // kind and length, little-endian
            plain &= (head == (kAcpSample | kAcpSampleLength << 8)) & (t >= previous);
            previous = t;
            const int v = r[5];
            lowest[k] = std::min(lowest[k], v);
            highest[k] = std::max(highest[k], v);
            sum += static_cast<std::uint32_t>(v);
        }
    }
    const double tMin = load<double>(data + offset + 6);
    const double tMax = previous;
    // In order and finite at both ends: finite throughout.
    if (!plain || !std::isfinite(tMin) || !std::isfinite(tMax))
        return false;
    const std::size_t samples = kRecords;
    const std::size_t lastUsed = kRecords - 1;
    const int last = data[offset + lastUsed * kAcpSampleSize + 5];
    blk.end = offset + kRecords * kAcpSampleSize;
    blk.used = true;
    blk.tMin = tMin;
    blk.tMax = tMax;
    blk.lastUsed = offset + lastUsed * kAcpSampleSize;
    blk.sum = sum;
    blk.samples = static_cast<std::uint32_t>(samples);
    blk.min = static_cast<std::int16_t>(std::min(lowest[0], lowest[1]));
    blk.max = static_cast<std::int16_t>(std::max(highest[0], highest[1]));
    blk.last = static_cast<std::int16_t>(last);
    return true;
}

} // namespace

void TAcpSeriesIndex::update(const TAcpHistory &history, std::size_t upTo)
{
    if (history.size() < m_indexed) {
        m_blocks.clear();
        m_indexed = 0;
    }
    const std::uint8_t *data = history.data();
    const std::size_t size = history.size();
    m_blocks.reserve((size - m_indexed) / (kRecordsPerBlock * kAcpSampleSize) + m_blocks.size() + 1);
    while (m_indexed < upTo) {
        Block blk;
        blk.begin = m_indexed;
        if (plainSampleBlock(data, m_indexed, size, blk)) {
            m_blocks.push_back(blk);
            m_indexed = blk.end;
            continue;
        }
        std::size_t records = 0;
        blk.tMin = HUGE_VAL;
        blk.tMax = -HUGE_VAL;
        const std::size_t end = forEachRecord(
            data, m_indexed, size, [&](std::size_t off, const std::uint8_t *r, std::uint16_t length) {
                if (records == kRecordsPerBlock)
                    return false;
                ++records;
                UsedRecord u;
                if (!readUsed(r, length, u))
                    return true;
                blk.used = true;
                blk.lastUsed = off;
                blk.tMin = std::min(blk.tMin, u.time);
                blk.tMax = std::max(blk.tMax, u.time);
                if (u.settings) {
                    blk.mark = acpStateStops(u.value) ? 0 : 1;
                } else {
                    if (blk.samples == 0 || u.value < blk.min)
                        blk.min = u.value;
                    if (blk.samples == 0 || u.value > blk.max)
                        blk.max = u.value;
                    blk.sum += u.value;
                    ++blk.samples;
                    blk.last = u.value;
                }
                return true;
            });
        // Only whole blocks are kept; the tail is read record by record until
        // it fills one.
        if (records < kRecordsPerBlock)
            return;
        blk.end = end;
        m_blocks.push_back(blk);
        m_indexed = end;
    }
}

std::size_t TAcpSeriesIndex::blockAt(std::size_t offset) const
{
    if (offset >= m_indexed)
        return m_blocks.size();
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), offset,
                               [](std::size_t off, const Block &b) { return off < b.begin; });
    return static_cast<std::size_t>(it - m_blocks.begin()) - 1;
}

TAcpSeriesIndex &seriesIndexOf(TSensorRecord &sensor)
{
    if (!sensor.seriesIndex)
        sensor.seriesIndex = std::make_shared<TAcpSeriesIndex>();
    return *sensor.seriesIndex;
}

} // namespace sardon::sensorlog
