#include "sensorlog/core/health_review.h"

#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/core/acp_series.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

namespace sardon::sensorlog {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSecondsPerDay = 86400;
constexpr double kPeakDays = 7;

template <typename T>
inline T load(const std::uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

using ValueTable = std::array<double, 256>;

// The value of each ADC byte as the reports show it (the conversion's text of
// the byte), made once per conversion and kept.
const ValueTable &valuesOf(const TConversionSet *set)
{
    static std::mutex guard;
    static std::map<const TConversionSet *, ValueTable> tables;
    const std::lock_guard lock(guard);
    auto [it, made] = tables.try_emplace(set);
    if (made)
        for (int a = 0; a < 256; ++a)
            it->second[std::size_t(a)] = set ? set->formatAdc(std::uint8_t(a)).toDouble() : double(a);
    return it->second;
}

enum StateClass { kRunning, kStopped, kDeleted, kUnknown };

StateClass classOf(int state)
{
    switch (state & 0x7F) {
    case 2:
    case 4: return kStopped;
    case 5: return kDeleted;
    case 0:
    case 1:
    case 3:
    case 6: return kRunning;
    default: return kUnknown;
    }
}

// Everything the review learns from the records, fed in history order. Both
// walks (indexed and record by record) feed the same calls, so they can only
// differ in which records they hand over.
class Accumulator
{
public:
    Accumulator(const THealthRequest &rq, const ValueTable &values, bool physical)
        : m_begin(rq.begin), m_end(rq.end), m_peakFrom(rq.end - kPeakDays),
          m_trendLength((rq.end - rq.begin) / kHealthTrendPoints), m_values(values), m_physical(physical),
          m_lastChange(rq.begin)
    {
    }

    double end() const { return m_end; }
    double begin() const { return m_begin; }

    // A settings record at t (t < end).
    void settings(double t, std::uint8_t state, std::int32_t interval)
    {
        if (t < m_begin)
            m_intervalAtBegin = interval;
        const double at = std::max(t, m_begin);
        if (at > m_lastChange) {
            m_stateDays[classOf(m_state)] += at - m_lastChange;
            m_lastChange = at;
        }
        m_state = state;
        m_interval = interval;
        m_intervalDays = interval > 0 ? interval / kSecondsPerDay : 0;
    }

    double valueOfAdc(std::uint8_t adc) const { return m_values[adc]; }
    double valueOfConverted(std::uint8_t adc, float value) const { return m_physical ? double(value) : double(adc); }

    // A sample at t (t < end).
    inline void sample(double t, double v)
    {
        if (t < m_begin) {
            m_before = true;
            m_beforeTime = t;
            return;
        }
        if (m_count == 0) {
            // A gap of nothing to itself: the first sample adds no change.
            m_first = t;
            m_firstValue = v;
            m_run.longest = t - m_begin;
            m_run.previousTime = t;
            m_run.previousValue = v;
        }
        advance(m_run, t, v, m_previousInterval, m_peakFrom);
        m_previousInterval = m_intervalDays;
        m_intervalUnknown |= m_interval <= 0;
        ++m_count;
        // Samples come in time order: the day and the part of the trend are
        // looked up only when a sample leaves the current ones.
        if (!(t >= m_segmentFrom && t < m_segmentTo))
            enterSegment(t);
        m_segmentSum += v;
        ++m_segmentCount;
    }

    // Plain samples (kind 2, 14 bytes each) all dated inside the period and
    // under one read interval: the same steps as sample(), with the running
    // figures held in registers rather than members.
    void plainSamples(const std::uint8_t *r, const std::uint8_t *e)
    {
        if (r >= e)
            return;
        sample(load<double>(r + 6), m_values[r[5]]);
        r += kAcpSampleSize;
        const double interval = m_previousInterval, peakFrom = m_peakFrom;
        const double *values = m_values.data();
        Running run = m_run;
        double segmentSum = m_segmentSum, segmentFrom = m_segmentFrom, segmentTo = m_segmentTo;
        const std::uint8_t *segmentStart = r;
        m_count += std::int64_t(e - r) / std::int64_t(kAcpSampleSize);
        for (; r < e; r += kAcpSampleSize) {
            const double t = load<double>(r + 6);
            const double v = values[r[5]];
            advance(run, t, v, interval, peakFrom);
            if (!(t >= segmentFrom && t < segmentTo)) {
                m_segmentSum = segmentSum;
                m_segmentCount += std::int64_t(r - segmentStart) / std::int64_t(kAcpSampleSize);
                enterSegment(t);
                segmentSum = m_segmentSum;
                segmentFrom = m_segmentFrom;
                segmentTo = m_segmentTo;
                segmentStart = r;
            }
            segmentSum += v;
        }
        m_segmentSum = segmentSum;
        m_segmentCount += std::int64_t(e - segmentStart) / std::int64_t(kAcpSampleSize);
        m_run = run;
    }

    void finish(THealthRow &row, const THealthSettings &settings)
    {
        flushSegment();
        const double span = m_end - m_begin;
        if (m_end > m_lastChange)
            m_stateDays[classOf(m_state)] += m_end - m_lastChange;
        row.running = m_stateDays[kRunning];
        row.stopped = m_stateDays[kStopped];
        row.deleted = m_stateDays[kDeleted];
        row.unknown = m_stateDays[kUnknown];

        const double intervalAtBegin = m_intervalAtBegin > 0 ? m_intervalAtBegin / kSecondsPerDay : 0;
        const double dataUntil = m_count > 0 ? m_first : m_end;
        double covered = m_run.covered;
        if (m_before)
            covered += std::clamp(m_beforeTime + intervalAtBegin - m_begin, 0.0, dataUntil - m_begin);
        if (m_count > 0) {
            m_run.longest = std::max(m_run.longest, m_end - m_run.previousTime);
            covered += std::clamp(m_end - m_run.previousTime, 0.0, m_previousInterval);
        } else {
            m_run.longest = span;
        }
        row.samples = m_count;
        row.longestGap = m_run.longest;
        row.coverage = m_intervalUnknown ? kNaN : std::clamp(covered / span, 0.0, 1.0);

        row.min = m_count ? m_run.min : kNaN;
        row.max = m_count ? m_run.max : kNaN;
        row.mean = m_count ? m_run.sum / double(m_count) : kNaN;
        row.peak7 = m_run.peak > -HUGE_VAL ? m_run.peak : kNaN;
        if (m_count >= 2) {
            const double n = double(m_count - 1);
            const double mean = (m_run.previousValue - m_firstValue) / n; // the changes add up to last - first
            row.noise = std::sqrt(std::max(0.0, m_run.diffSquares / n - mean * mean));
        } else {
            row.noise = kNaN;
        }
        for (int k = 0; k < kHealthTrendPoints; ++k)
            row.trend[std::size_t(k)] =
                m_trendCount[std::size_t(k)] ? float(m_trendSum[std::size_t(k)] / double(m_trendCount[std::size_t(k)]))
                                             : std::numeric_limits<float>::quiet_NaN();
        trendLine(row, settings);
        judge(row, settings.thresholds);
    }

private:
    // What every sample in the period moves.
    struct Running {
        double previousTime = 0, previousValue = 0;
        double longest = 0, covered = 0, diffSquares = 0;
        double sum = 0, min = HUGE_VAL, max = -HUGE_VAL, peak = -HUGE_VAL;
    };

    // One sample's share: its gap from the one before (covered up to the
    // read interval in force at that one), its change, and the levels.
    static inline void advance(Running &r, double t, double v, double previousInterval, double peakFrom)
    {
        const double gap = t - r.previousTime;
        r.longest = std::max(r.longest, gap);
        r.covered += std::clamp(gap, 0.0, previousInterval);
        const double d = v - r.previousValue;
        r.diffSquares += d * d;
        r.previousTime = t;
        r.previousValue = v;
        r.sum += v;
        r.min = std::min(r.min, v);
        r.max = std::max(r.max, v);
        if (t >= peakFrom)
            r.peak = std::max(r.peak, v);
    }

    // The samples of one day and one part of the trend are summed together
    // and handed to both when a sample leaves them.
    void flushSegment()
    {
        if (m_segmentCount == 0)
            return;
        m_days.back().sum += m_segmentSum;
        m_days.back().count += m_segmentCount;
        m_trendSum[m_part] += m_segmentSum;
        m_trendCount[m_part] += m_segmentCount;
        m_segmentSum = 0;
        m_segmentCount = 0;
    }

    void enterSegment(double t)
    {
        flushSegment();
        if (!(t >= m_dayFrom && t < m_dayTo))
            enterDay(t);
        if (!(t >= m_partFrom && t < m_partTo))
            enterPart(t);
        m_segmentFrom = std::max(m_dayFrom, m_partFrom);
        m_segmentTo = std::min(m_dayTo, m_partTo);
    }

    void enterDay(double t)
    {
        const double day = std::floor(t);
        m_dayFrom = day;
        m_dayTo = day + 1;
        if (m_days.empty() || m_days.back().day != day)
            m_days.push_back({day, 0, 0});
    }

    // Part k holds the times from begin + k * length to the next part's
    // start; the last part runs to the end.
    double partStart(std::size_t k) const
    {
        return k == 0 ? -HUGE_VAL : k >= std::size_t(kHealthTrendPoints) ? HUGE_VAL : m_begin + double(k) * m_trendLength;
    }
    void enterPart(double t)
    {
        std::size_t k = std::size_t(std::clamp(int((t - m_begin) / m_trendLength), 0, kHealthTrendPoints - 1));
        while (k > 0 && t < partStart(k))
            --k;
        while (k + 1 < std::size_t(kHealthTrendPoints) && t >= partStart(k + 1))
            ++k;
        m_part = k;
        m_partFrom = partStart(k);
        m_partTo = partStart(k + 1);
    }

    struct Day {
        double day;
        double sum;
        std::int64_t count;
    };

    void trendLine(THealthRow &row, const THealthSettings &settings)
    {
        // Times out of order can split a day; bring its parts together.
        if (!std::is_sorted(m_days.begin(), m_days.end(), [](const Day &a, const Day &b) { return a.day < b.day; })) {
            std::sort(m_days.begin(), m_days.end(), [](const Day &a, const Day &b) { return a.day < b.day; });
            std::vector<Day> merged;
            for (const Day &d : m_days) {
                if (!merged.empty() && merged.back().day == d.day) {
                    merged.back().sum += d.sum;
                    merged.back().count += d.count;
                } else {
                    merged.push_back(d);
                }
            }
            m_days.swap(merged);
        }
        row.slopePerDay = kNaN;
        row.daysToBand = kNaN;
        if (m_days.size() < 2)
            return;
        // Least squares through (midday, daily mean); x relative to the
        // first day keeps the sums small.
        const double x0 = m_days.front().day;
        double sx = 0, sy = 0;
        for (const Day &d : m_days) {
            sx += d.day - x0 + 0.5;
            sy += d.sum / double(d.count);
        }
        const double n = double(m_days.size());
        const double mx = sx / n, my = sy / n;
        double sxx = 0, sxy = 0;
        for (const Day &d : m_days) {
            const double dx = d.day - x0 + 0.5 - mx;
            sxx += dx * dx;
            sxy += dx * (d.sum / double(d.count) - my);
        }
        const double slope = sxy / sxx;
        row.slopePerDay = slope;
        const THealthBand *band = settings.bandFor(row.typeCode);
        if (!band)
            return;
        const double atEnd = my + slope * (m_end - x0 - mx);
        if (atEnd < band->lower || atEnd > band->upper)
            row.daysToBand = 0;
        else if (slope > 0)
            row.daysToBand = (band->upper - atEnd) / slope;
        else if (slope < 0)
            row.daysToBand = (atEnd - band->lower) / -slope;
    }

    void judge(THealthRow &row, const THealthThresholds &t)
    {
        row.verdictDays = 0;
        if (row.samples == 0 || (!std::isnan(row.coverage) && row.coverage * 100 < t.minCoverage)) {
            row.verdict = THealthVerdict::NoData;
        } else if (!std::isnan(row.daysToBand) && row.daysToBand <= t.forecastDays) {
            row.verdict = THealthVerdict::LeavesBand;
            row.verdictDays = int(std::ceil(row.daysToBand));
        } else if (!std::isnan(row.noise) && row.noise > t.noise) {
            row.verdict = THealthVerdict::Noise;
        } else if (!std::isnan(row.slopePerDay) && std::abs(row.slopePerDay) > t.driftPerDay) {
            row.verdict = THealthVerdict::Drift;
        } else {
            row.verdict = THealthVerdict::Normal;
        }
    }

    double m_begin, m_end, m_peakFrom, m_trendLength;
    const ValueTable &m_values;
    bool m_physical;

    int m_state = -1;
    double m_lastChange;
    double m_stateDays[4] = {0, 0, 0, 0};
    std::int32_t m_interval = 0;
    double m_intervalDays = 0;
    std::int32_t m_intervalAtBegin = 0;
    bool m_intervalUnknown = false;

    bool m_before = false;
    double m_beforeTime = 0;

    std::int64_t m_count = 0;
    Running m_run;
    double m_first = 0, m_firstValue = 0, m_previousInterval = 0;
    std::vector<Day> m_days;
    double m_dayFrom = 0, m_dayTo = 0; // of m_days.back()
    std::size_t m_part = 0;
    double m_partFrom = 0, m_partTo = 0;
    double m_segmentFrom = 0, m_segmentTo = 0, m_segmentSum = 0;
    std::int64_t m_segmentCount = 0;
    std::array<double, kHealthTrendPoints> m_trendSum{};
    std::array<std::int64_t, kHealthTrendPoints> m_trendCount{};
};

// Hands the records of [from, to) to the accumulator; false when a record
// dated at or after the period's end stopped the walk. Records the review
// does not use (other kinds, short payloads, times that are not numbers) are
// passed over.
bool feedRecords(const std::uint8_t *data, std::size_t from, std::size_t to, Accumulator &acc)
{
    std::size_t off = from;
    while (off + kAcpHeadSize <= to) {
        const std::uint8_t *r = data + off;
        const std::uint16_t length = std::uint16_t(r[1] | (r[2] << 8));
        if (off + kAcpHeadSize + length > to)
            break;
        off += kAcpHeadSize + length;
        double t;
        switch (r[0]) {
        case kAcpSettings:
            if (length < kAcpSettingsLength || !std::isfinite(t = load<double>(r + 11)))
                continue;
            if (t >= acc.end())
                return false;
            acc.settings(t, r[10], load<std::int32_t>(r + 6));
            break;
        case kAcpSample:
            if (length < kAcpSampleLength || !std::isfinite(t = load<double>(r + 6)))
                continue;
            if (t >= acc.end())
                return false;
            acc.sample(t, acc.valueOfAdc(r[5]));
            break;
        case kAcpConverted:
            if (length < kAcpConvertedLength || !std::isfinite(t = load<double>(r + 10)))
                continue;
            if (t >= acc.end())
                return false;
            acc.sample(t, acc.valueOfConverted(r[5], load<float>(r + 6)));
            break;
        default:
            break;
        }
    }
    return true;
}

// Feeds only the records of one kind: what the blocks jumped over leave
// behind is the last settings record and the last sample before the period.
void feedKind(const std::uint8_t *data, const TAcpSeriesIndex::Block &b, std::uint8_t kind, Accumulator &acc)
{
    std::size_t off = b.begin;
    while (off + kAcpHeadSize <= b.end) {
        const std::uint8_t *r = data + off;
        const std::uint16_t length = std::uint16_t(r[1] | (r[2] << 8));
        if (off + kAcpHeadSize + length > b.end)
            break;
        off += kAcpHeadSize + length;
        if (r[0] != kind && !(kind == kAcpSample && r[0] == kAcpConverted))
            continue;
        // The block lies before the period: no record here can stop the walk.
        feedRecords(r, 0, kAcpHeadSize + length, acc);
    }
}

struct Setup {
    THealthRow row;
    const ValueTable *values;
};

Setup setUp(const TSensorRecord &sensor, const THealthRequest &rq)
{
    Setup s;
    s.row.address = sensor.address;
    s.row.loop = sensor.loop;
    s.row.zone = sensor.zone;
    s.row.typeCode = std::uint16_t(sensor.typeCode);
    const TConversionSet *set = rq.convert && sensor.typeCode != -1 ? ConversionSetFor(s.row.typeCode) : nullptr;
    s.row.physical = set != nullptr;
    if (set)
        s.row.unit = set->unitText();
    s.values = &valuesOf(set);
    return s;
}

// Whether the first record the review uses is dated before begin.
bool startsBefore(const TAcpHistory &history, double begin)
{
    AcpRecordReader reader(history.bytes());
    while (const auto r = reader.next()) {
        if (r->kind != kAcpSettings && r->kind != kAcpSample && r->kind != kAcpConverted)
            continue;
        if (const auto t = acpRecordTime(*r); t && std::isfinite(*t))
            return *t < begin;
    }
    return false;
}

bool periodUsable(const THealthRequest &rq)
{
    return std::isfinite(rq.begin) && std::isfinite(rq.end) && rq.end > rq.begin;
}

} // namespace

bool THealthFilter::accepts(const TSensorRecord &sensor) const
{
    return (!zone || sensor.zone == *zone) && (!address || sensor.address == *address) &&
           (!typeCode || std::uint16_t(sensor.typeCode) == *typeCode);
}

THealthRow reviewSensorByRecords(const TSensorRecord &sensor, const THealthRequest &rq)
{
    Setup s = setUp(sensor, rq);
    if (!periodUsable(rq))
        return s.row;
    Accumulator acc(rq, *s.values, s.row.physical);
    feedRecords(sensor.history.data(), 0, sensor.history.size(), acc);
    acc.finish(s.row, rq.settings);
    return s.row;
}

THealthRow reviewSensor(TSensorRecord &sensor, const THealthRequest &rq)
{
    Setup s = setUp(sensor, rq);
    if (!periodUsable(rq))
        return s.row;
    // The index serves to jump over what lies before the period. Without
    // one yet and with the history starting inside the period there is
    // nothing to jump over, and making it would cost more than it saves.
    if (!sensor.seriesIndex && !startsBefore(sensor.history, rq.begin))
        return reviewSensorByRecords(sensor, rq);
    Accumulator acc(rq, *s.values, s.row.physical);
    TAcpSeriesIndex &index = seriesIndexOf(sensor);
    index.update(sensor.history);
    const std::uint8_t *data = sensor.history.data();
    const auto &blocks = index.blocks();

    // Blocks wholly before the period: only their last settings record and
    // last sample matter.
    std::size_t first = 0;
    while (first < blocks.size() && (!blocks[first].used || blocks[first].tMax < rq.begin))
        ++first;
    for (std::size_t j = first; j-- > 0;)
        if (blocks[j].mark >= 0) {
            feedKind(data, blocks[j], kAcpSettings, acc);
            break;
        }
    for (std::size_t j = first; j-- > 0;)
        if (blocks[j].samples > 0) {
            feedKind(data, blocks[j], kAcpSample, acc);
            break;
        }

    bool going = true;
    for (std::size_t j = first; going && j < blocks.size(); ++j) {
        const TAcpSeriesIndex::Block &b = blocks[j];
        const bool plainSamples = b.mark < 0 && b.end - b.begin == std::size_t(b.samples) * kAcpSampleSize;
        if (plainSamples && b.tMin >= rq.begin && b.tMax < rq.end) {
            acc.plainSamples(data + b.begin, data + b.end);
        } else {
            going = feedRecords(data, b.begin, b.end, acc);
        }
    }
    if (going)
        feedRecords(data, index.indexedBytes(), sensor.history.size(), acc);
    acc.finish(s.row, rq.settings);
    return s.row;
}

std::vector<THealthRow> reviewHealth(TSensorRecords &store, const THealthRequest &request)
{
    std::vector<THealthRow> rows;
    for (TSensorRecord &sensor : store)
        if (request.filter.accepts(sensor))
            rows.push_back(reviewSensor(sensor, request));
    return rows;
}

QString healthVerdictText(const THealthRow &row)
{
    switch (row.verdict) {
    case THealthVerdict::Normal: return QStringLiteral("в норме");
    case THealthVerdict::Drift: return QStringLiteral("дрейф");
    case THealthVerdict::Noise: return QStringLiteral("шум");
    case THealthVerdict::NoData: return QStringLiteral("нет данных");
    case THealthVerdict::LeavesBand: return QStringLiteral("выйдет за пределы через %1 дн.").arg(row.verdictDays);
    }
    return {};
}

int healthVerdictRank(THealthVerdict verdict)
{
    switch (verdict) {
    case THealthVerdict::NoData: return 0;
    case THealthVerdict::LeavesBand: return 1;
    case THealthVerdict::Noise: return 2;
    case THealthVerdict::Drift: return 3;
    case THealthVerdict::Normal: return 4;
    }
    return 5;
}

} // namespace sardon::sensorlog
