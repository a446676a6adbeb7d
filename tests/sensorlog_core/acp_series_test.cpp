// The series builder over small hand-made histories, and its summary index
// checked against the record-by-record walk.

#include "sensorlog/core/acp_series.h"

#include "sensorlog/core/UCXXConvert.h"
#include "acp_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace sardon::sensorlog;
using sardon::sensorlog::testing::RecordBytes;

namespace {

// Times count days, so a minute is 1/1440. minute(m) turns an offset in minutes from kT0 into such
// a time.
constexpr double kT0 = 46000.0;
constexpr double kMinute = 1.0 / 1440;
double minute(double m) { return kT0 + m * kMinute; }

// A history built in the order given; times in minutes from kT0.
class History
{
public:
    // run writes settings with state 0 by default and stop writes state 2. The cases below show
    // that state 2 ends drawing, for example StoppedBeforePeriod is empty throughout.
    History &run(double m, std::uint8_t state = 0) { return settings(m, state); }
    History &stop(double m) { return settings(m, 2); }
    History &settings(double m, std::uint8_t state)
    {
        r.add(AcpSettings{1, 1, 0, 10, state, minute(m)});
        return *this;
    }
    History &sample(double m, std::uint8_t adc)
    {
        r.add(AcpSample{1, 1, adc, minute(m)});
        return *this;
    }
    History &converted(double m, std::uint8_t adc)
    {
        r.add(AcpConverted{1, 1, adc, 1.5f, minute(m)});
        return *this;
    }
    History &loopType(double m, std::uint16_t code)
    {
        r.add(AcpLoopType{1, 1, code, minute(m)});
        return *this;
    }
    // rawTime takes the time as given, not as minutes, so tests can store NaN, infinities or
    // far-off dates.
    History &rawTime(double t, std::uint8_t adc)
    {
        r.add(AcpSample{1, 1, adc, t});
        return *this;
    }
    TSensorRecord sensor() const
    {
        // Each call builds a fresh sensor with its own resume point and index. Two calls on one
        // History therefore give independent sensors for the indexed and plain paths.
        TSensorRecord s;
        s.address = 1;
        s.loop = 1;
        s.history.append(r.bytes.data(), r.bytes.size());
        return s;
    }
    RecordBytes r;
};

// Ten one-minute columns from kT0.
TSeriesRequest tenMinutes(TGraphType type = kGraphMinMax, int histogramWidth = 1)
{
    // Ten points over ten minutes make column k cover minute k up to minute k + 1.
    TSeriesRequest rq;
    rq.begin = minute(0);
    rq.end = minute(10);
    rq.points = 10;
    rq.histogramWidth = histogramWidth;
    rq.type = type;
    return rq;
}

// A serie as values, -1 where a column is empty.
std::vector<int> values(const TSerie &s)
{
    std::vector<int> v;
    for (const TSeriePoint &p : s.points)
        v.push_back(p.present ? p.value : -1);
    return v;
}

// _ stands for an empty column, so the tables of expected columns line up.
constexpr int _ = -1;
using V = std::vector<int>;

struct SeriesCase {
    const char *name;
    History history;
    int histogramWidth;
    V max, min, full;
};

class SeriesOfHistory : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesOfHistory, MinMaxColumns)
{
    const SeriesCase &c = GetParam();
    // Every case runs through both the indexed builder and the record walk, so both paths must
    // produce exactly the same expected columns.
    for (bool indexed : {true, false}) {
        TSensorRecord s = c.history.sensor();
        const auto rq = tenMinutes(kGraphMinMax, c.histogramWidth);
        const TSeries series = indexed ? buildSeries(s, rq) : buildSeriesByRecords(s, rq);
        // A MinMax graph yields three series, reached by kSerieMax, kSerieMin and kSerieFull.
        ASSERT_EQ(series.size(), 3u);
        EXPECT_EQ(values(series[kSerieMax]), c.max) << "indexed " << indexed;
        EXPECT_EQ(values(series[kSerieMin]), c.min) << "indexed " << indexed;
        EXPECT_EQ(values(series[kSerieFull]), c.full) << "indexed " << indexed;
    }
}

// Ten columns of 50. A running sensor whose last sample before the period was 50 draws this when
// nothing later comes, as FlatFromEarlierSample, HistogramWidth2 and LoopTypeRecordsAreSkipped
// expect.
const V kFlat50(10, 50);
const V kEmpty(10, _);

// In StopInTheMiddleThenRun, column 4 still shows 60 before the stop at 4.5, and columns 5 to 7
// are empty. The run at 7.5 leaves column 7 empty, and 60 is carried into columns 8 and 9. In
// RecordAtTheEndIsNotUsed, the sample at exactly minute 10 is left out, and so is the later record
// dated 9.7. Column 9 therefore holds only 70, not a minimum of 10.
INSTANTIATE_TEST_SUITE_P(
    Edges, SeriesOfHistory,
    ::testing::Values(
        SeriesCase{"StoppedBeforePeriod", History().run(-10).sample(-9, 50).stop(-5), 1, kEmpty, kEmpty, kEmpty},
        SeriesCase{"FlatFromEarlierSample", History().run(-10).sample(-9, 50), 1, kFlat50, kFlat50, kFlat50},
        SeriesCase{"NeverStarted", History().sample(-9, 50).sample(3.5, 60), 1,
                   V{_, _, _, 60, _, _, _, _, _, _}, V{_, _, _, 60, _, _, _, _, _, _},
                   V{_, _, _, 60, _, _, _, _, _, _}},
        SeriesCase{"StopInTheMiddleThenRun",
                   History().run(-10).sample(-9, 50).sample(2.5, 60).stop(4.5).run(7.5), 1,
                   V{50, 50, 60, 60, 60, _, _, _, 60, 60}, V{50, 50, 60, 60, 60, _, _, _, 60, 60},
                   V{50, 50, 60, 60, 60, _, _, _, 60, 60}},
        SeriesCase{"MinAndMaxOfAColumn",
                   History().run(-1).sample(1.1, 30).sample(1.5, 10).sample(1.9, 20).converted(3.2, 40).sample(3.3, 40),
                   1, V{_, 30, 20, 40, 40, 40, 40, 40, 40, 40}, V{_, 10, 20, 40, 40, 40, 40, 40, 40, 40},
                   V{_, _, 20, 40, 40, 40, 40, 40, 40, 40}},
        SeriesCase{"RecordAtTheEndIsNotUsed", History().run(-1).sample(9.5, 70).sample(10, 99).sample(9.7, 10), 1,
                   V{_, _, _, _, _, _, _, _, _, 70}, V{_, _, _, _, _, _, _, _, _, 70},
                   V{_, _, _, _, _, _, _, _, _, 70}},
        SeriesCase{"HistogramWidth3", History().run(-10).sample(-9, 50), 3,
                   V{50, 50, _, 50, 50, _, 50, 50, _, 50}, V{50, 50, _, 50, 50, _, 50, 50, _, 50},
                   V{50, 50, _, 50, 50, _, 50, 50, _, 50}},
        SeriesCase{"HistogramWidth2", History().run(-10).sample(-9, 50), 2, kFlat50, kFlat50, kFlat50},
        SeriesCase{"LoopTypeRecordsAreSkipped", History().run(-10).loopType(-9, 0x5901).sample(-8, 50).loopType(2, 0x5902),
                   1, kFlat50, kFlat50, kFlat50}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Series, AveragedGraphTruncatesTheMean)
{
    // Column 0 holds 10, 20 and 25. Their mean of 18.33 is truncated to 18, and 25 is carried into
    // the later columns.
    TSensorRecord s = History().run(-1).sample(0.1, 10).sample(0.2, 20).sample(0.3, 25).sensor();
    const TSeries series = buildSeries(s, tenMinutes(kGraphAveraged));
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(values(series[0]), (V{18, 25, 25, 25, 25, 25, 25, 25, 25, 25}));
    EXPECT_EQ(series[0].color, TSeriesColors{}.main);
}

// The series take the set of the sensor's type; the sensor's own set is the
// store's business (it follows the loop type records), not the graph's.
TEST(Series, ConversionOfTheTypeReachesEveryPoint)
{
    TSensorRecord s = History().run(-1).sample(-0.5, 10).sensor();
    // With convert set, ADC 10 is drawn at position 138. Without it, the raw 10 is drawn and the
    // series get no conversion set.
    s.typeCode = 0x0128; // temperature: positions are ADC + 128 below 128
    auto rq = tenMinutes();
    rq.convert = true;
    const TSeries series = buildSeries(s, rq);
    ASSERT_NE(series[0].conversion, nullptr);
    EXPECT_EQ(series[0].conversion, ConversionSetFor(0x0128));
    // The min and max series share the same conversion set pointer, the one ConversionSetFor gives
    // for the type.
    EXPECT_EQ(series[2].conversion, series[0].conversion);
    EXPECT_EQ(values(series[kSerieMax]), V(10, 138));

    rq.convert = false;
    const TSeries raw = buildSeries(s, rq);
    EXPECT_EQ(raw[0].conversion, nullptr);
    EXPECT_EQ(values(raw[kSerieMax]), V(10, 10));
}

TEST(Series, ResumePointIsSavedAndReusedForLaterBegins)
{
    // The stop before the period must not matter once a later build resumes
    // past it: the second sensor differs from the first only there.
    const auto make = [](bool stopEarly) {
        History h;
        h.run(-100).sample(-60, 10).sample(-50, 11);
        if (stopEarly)
            h.stop(-40);
        else
            h.run(-40);
        h.sample(-1, 20).sample(0.5, 30).sample(1.5, 40);
        return h.sensor();
    };
    TSensorRecord a = make(false);
    const auto rq = tenMinutes();
    // After this build, the resume point records the period begin, that the sensor is running, the
    // last value 20 from the sample at -1 minute, and that record's offset.
    buildSeries(a, rq);
    EXPECT_DOUBLE_EQ(a.resume.periodBegin, rq.begin);
    EXPECT_TRUE(a.resume.running);
    EXPECT_EQ(a.resume.lastValue, 20);
    // The last record before the begin is the sample at -1 minute.
    const std::size_t expectedOffset = a.history.size() - 3 * kAcpSampleSize;
    EXPECT_EQ(static_cast<std::size_t>(a.resume.offset), expectedOffset);

    TSensorRecord b = make(true);
    // b differs from a only in the stop at -40 minutes, which lies before the copied resume
    // offset. A resumed build never reads it, so b must draw what a draws.
    b.resume = a.resume;
    auto later = rq;
    later.begin = minute(1);
    later.end = minute(11);
    const V resumed = values(buildSeries(b, later)[0]);
    EXPECT_EQ(resumed, values(buildSeries(a, later)[0]));
    TSensorRecord fresh = make(true);
    EXPECT_NE(values(buildSeries(fresh, later)[0]), resumed) << "the stop is read when nothing resumes past it";
    // a resumes as well. Its resume point moves to the later begin, and its last value becomes 30
    // from the sample at 0.5 minutes.
    EXPECT_DOUBLE_EQ(a.resume.periodBegin, later.begin);
    EXPECT_EQ(a.resume.lastValue, 30);

    // An earlier begin reads from the start again.
    auto earlier = rq;
    // A begin of -55 minutes is before the saved one, so the build rereads from the start. The
    // last value known then is 10 from the sample at -60.
    earlier.begin = minute(-55);
    buildSeries(a, earlier);
    EXPECT_DOUBLE_EQ(a.resume.periodBegin, earlier.begin);
    EXPECT_EQ(a.resume.lastValue, 10);
}

TEST(Series, BadPeriodsAndTimesDrawWhatTheyCan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TSensorRecord s = History()
                          .run(-10)
                          .sample(5.5, 40)
                          .rawTime(nan, 200)
                          .rawTime(-700000, 1) // long before 1899
                          .sample(2.5, 30)     // out of order
                          .rawTime(std::numeric_limits<double>::infinity(), 7)
                          .sensor();
    // The columns follow times, not positions. The sample at -700000 gives 1 in columns 0 and 1,
    // the later-stored sample at 2.5 gives 30 from column 2, and the one at 5.5 gives 40 from
    // column 5. The NaN and infinite samples, 200 and 7, show nowhere.
    const TSeries ok = buildSeries(s, tenMinutes());
    // The sample dated long before the period is read as the last value
    // known before it, wherever it lies in the history.
    EXPECT_EQ(values(ok[kSerieMax]), (V{1, 1, 30, 30, 30, 40, 40, 40, 40, 40}));

    // The bad periods tried here are empty, reversed, or with a NaN begin or end. Each must still
    // give three series with every column empty and leave the resume offset where it was.
    for (const auto &[begin, end] : std::vector<std::pair<double, double>>{
             {minute(3), minute(3)}, {minute(5), minute(1)}, {nan, minute(1)}, {minute(0), nan}}) {
        auto rq = tenMinutes();
        rq.begin = begin;
        rq.end = end;
        const TResumePoint before = s.resume;
        const TSeries series = buildSeries(s, rq);
        ASSERT_EQ(series.size(), 3u);
        EXPECT_EQ(values(series[0]), kEmpty);
        EXPECT_EQ(s.resume.offset, before.offset);
    }
    // Zero or negative points, even with a negative histogram width, give series with no points at
    // all.
    auto none = tenMinutes();
    none.points = 0;
    EXPECT_TRUE(buildSeries(s, none)[0].points.empty());
    none.points = -5;
    none.histogramWidth = -3;
    EXPECT_TRUE(buildSeries(s, none)[0].points.empty());
}

TEST(Series, CutShortHistoryStopsAtTheLastWholeRecord)
{
    History h;
    h.run(-10).sample(-9, 50).sample(4.5, 70);
    // Removing four bytes breaks the last record, the 70 at 4.5 minutes. It is ignored, so the
    // columns stay at the 50 carried from before.
    h.r.cut(4);
    TSensorRecord s = h.sensor();
    EXPECT_EQ(values(buildSeries(s, tenMinutes())[0]), kFlat50);
}

// ------------------------------------------------ the index against the walk

// A history with whatever a device, a file or a damaged file may hold.
History randomHistory(std::mt19937 &rng, int records)
{
    History h;
    // Out of 100 kinds: 3 write settings with any of states 0 to 6, 2 write loop types, 2 write
    // converted values, and 1 writes a sample dated up to 100 minutes back. A NaN sample is
    // written only when the kind is 8 and i is a multiple of 7. Everything else is an in-order
    // sample, with times rising 0 to 0.4 minutes per record from -200.
    std::uniform_int_distribution<int> kind(0, 99), adc(0, 255), state(0, 6);
    double m = -200;
    for (int i = 0; i < records; ++i) {
        m += std::uniform_real_distribution<double>(0, 0.4)(rng);
        const int k = kind(rng);
        if (k < 3)
            h.settings(m, static_cast<std::uint8_t>(state(rng)));
        else if (k < 5)
            h.loopType(m, 0x5901);
        else if (k < 7)
            h.converted(m, static_cast<std::uint8_t>(adc(rng)));
        else if (k < 8)
            h.sample(m - std::uniform_real_distribution<double>(0, 100)(rng), static_cast<std::uint8_t>(adc(rng)));
        else if (k < 9 && i % 7 == 0)
            h.rawTime(std::numeric_limits<double>::quiet_NaN(), 9);
        else
            h.sample(m, static_cast<std::uint8_t>(adc(rng)));
    }
    return h;
}

TEST(SeriesIndex, GivesWhatTheRecordWalkGivesForEveryPeriod)
{
    // The fixed seeds make every trial repeatable.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 12; ++trial) {
        const History h = randomHistory(rng, 3000 + trial * 500);
        // The indexed and plain sensors keep separate resume points across all 25 steps. The
        // resume fields are compared after each step, along with the points.
        TSensorRecord indexed = h.sensor(), plain = h.sensor();
        for (int step = 0; step < 25; ++step) {
            TSeriesRequest rq;
            rq.begin = minute(std::uniform_real_distribution<double>(-250, 700)(rng));
            // The end may fall up to 5 minutes before the begin, so reversed periods are part of
            // the comparison. Every third step also uses a histogram width from 1 to 9.
            rq.end = rq.begin + std::uniform_real_distribution<double>(-5, 900)(rng) * kMinute;
            rq.points = std::uniform_int_distribution<int>(1, 700)(rng);
            rq.histogramWidth = step % 3 == 0 ? std::uniform_int_distribution<int>(1, 9)(rng) : 1;
            rq.type = step % 2 ? kGraphAveraged : kGraphMinMax;
            const TSeries a = buildSeries(indexed, rq);
            const TSeries b = buildSeriesByRecords(plain, rq);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ(a[i].points, b[i].points) << "trial " << trial << " step " << step << " serie " << i;
            ASSERT_EQ(indexed.resume.offset, plain.resume.offset);
            ASSERT_EQ(indexed.resume.lastValue, plain.resume.lastValue);
            ASSERT_EQ(indexed.resume.running, plain.resume.running);
        }
    }
}

TEST(SeriesIndex, PlainSampleBlocksWithOddTimesMatchTheRecordWalk)
{
    // Long runs of nothing but samples, as devices send them, with now and
    // then a time that is not a number, infinite or out of order.
    std::mt19937 rng(3);
    History h;
    h.run(-300);
    double m = -299;
    for (int i = 0; i < 20000; ++i) {
        m += 0.05;
        // The odd records stand out by their value, so that taking one in
        // shows in a column's maximum.
        const auto adc = static_cast<std::uint8_t>(50 + rng() % 100);
        constexpr std::uint8_t kOdd = 250;
        // Every 997th record is odd, cycling through NaN, +infinity, -infinity and a time 50
        // minutes back. All other records are samples 0.05 minutes apart.
        switch (i % 997 == 0 ? i / 997 % 4 : 9) {
        case 0: h.rawTime(std::numeric_limits<double>::quiet_NaN(), kOdd); break;
        case 1: h.rawTime(std::numeric_limits<double>::infinity(), kOdd); break;
        case 2: h.rawTime(-std::numeric_limits<double>::infinity(), kOdd); break;
        case 3: h.sample(m - 50, adc); break;
        default: h.sample(m, adc); break;
        }
    }
    TSensorRecord indexed = h.sensor(), plain = h.sensor();
    for (int step = 0; step < 30; ++step) {
        TSeriesRequest rq;
        rq.begin = minute(std::uniform_real_distribution<double>(-320, 600)(rng));
        rq.end = rq.begin + std::uniform_real_distribution<double>(1, 1000)(rng) * kMinute;
        // Few columns make wide ones, which take whole blocks.
        rq.points = std::uniform_int_distribution<int>(1, step % 3 ? 900 : 8)(rng);
        rq.type = step % 2 ? kGraphAveraged : kGraphMinMax;
        const TSeries a = buildSeries(indexed, rq);
        const TSeries b = buildSeriesByRecords(plain, rq);
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i].points, b[i].points) << "step " << step << " serie " << i;
        ASSERT_EQ(indexed.resume.offset, plain.resume.offset);
        ASSERT_EQ(indexed.resume.lastValue, plain.resume.lastValue);
    }
}

TEST(SeriesIndex, FollowsAGrowingHistory)
{
    std::mt19937 rng(11);
    const History first = randomHistory(rng, 1000);
    TSensorRecord s = first.sensor();
    TSeriesRequest rq;
    rq.begin = minute(-200);
    rq.end = minute(600);
    rq.points = 300;
    buildSeries(s, rq);
    // The first build leaves a non-zero number of indexed bytes, which the build after the append
    // must exceed.
    const std::size_t indexed = seriesIndexOf(s).indexedBytes();
    EXPECT_GT(indexed, 0u);

    const History more = randomHistory(rng, 2000);
    s.history.append(more.r.bytes.data(), more.r.bytes.size());
    // plain copies the grown history, so both paths see the same bytes, but plain starts with no
    // index.
    TSensorRecord plain;
    plain.history.append(s.history.data(), s.history.size());
    // Clearing the resume point makes the build read from the start. Only the index is carried
    // over from the first build.
    s.resume = {};
    const TSeries a = buildSeries(s, rq);
    const TSeries b = buildSeriesByRecords(plain, rq);
    EXPECT_GT(seriesIndexOf(s).indexedBytes(), indexed);
    EXPECT_EQ(a[0].points, b[0].points);
    EXPECT_EQ(a[1].points, b[1].points);
}

} // namespace

// The index grows a slice at a time during a build and stops with the walk:
// an early period leaves most of a long history unindexed, and later builds
// (a later period, a resumed one, the whole) extend it and still agree with
// the record walk, out-of-order times included.
TEST(Series, AnIndexLeftPartByAnEarlyPeriodIsExtendedByLaterBuilds)
{
    History h;
    h.run(-1);
    constexpr int kSamples = 200000; // about 2.7 MB: several slices
    for (int i = 0; i < kSamples; ++i)
        h.sample(i * 0.01, std::uint8_t((i * 7) % 251));
    // Samples advance 0.01 minutes each, up to about 2000 minutes. This one record is dated minute
    // 5, far behind those around it.
    h.rawTime(minute(5.0), 3); // out of order, far back
    for (int i = kSamples; i < kSamples + 1000; ++i)
        h.sample(i * 0.01, std::uint8_t(i % 13));
    TSensorRecord indexed = h.sensor();
    const auto request = [](double fromMinute, double toMinute, int points) {
        TSeriesRequest rq;
        rq.begin = minute(fromMinute);
        rq.end = minute(toMinute);
        rq.points = points;
        rq.type = kGraphMinMax;
        return rq;
    };
    const TSeriesRequest requests[] = {request(0, 10, 50), request(900, 1400, 333), request(1000, 1400, 200),
                                       request(-1, 2020, 1000), request(0, 2020, 7)};
    for (const TSeriesRequest &rq : requests) {
        TSensorRecord plain = h.sensor();
        const TSeries a = buildSeries(indexed, rq);
        const TSeries b = buildSeriesByRecords(plain, rq);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(a[std::size_t(s)].points, b[std::size_t(s)].points) << rq.begin << " serie " << s;
        // Only after the first request, minutes 0 to 10, must less than half of the history be
        // indexed.
        if (&rq == &requests[0]) {
            EXPECT_LT(seriesIndexOf(indexed).indexedBytes(), indexed.history.size() / 2) << "indexed beyond the walk";
        }
    }
    // After the whole-history requests, the index must reach within the size of 256 samples of the
    // history's end.
    EXPECT_GE(seriesIndexOf(indexed).indexedBytes() + 256 * kAcpSampleSize, indexed.history.size());
}
