// The loop health review over histories made for the purpose: every figure
// and verdict worked out by hand, and the indexed walk against the plain one.

#include "sensorlog/core/acp_generator.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/health_review.h"
#include "sensorlog/core/sensorlog_settings.h"
#include "common/core/registry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

using namespace sardon::sensorlog;

namespace {

constexpr double D = 46000.0; // a midnight; the review period is [D, D + 10)
// Times are counted in days, so one hour is a twenty-fourth of a day and the cases place samples
// at D + h * kHour.
constexpr double kHour = 1.0 / 24;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint8_t A = 7, L = 2;
constexpr std::uint16_t kTemperature = 0x01A5; // signed degrees, one per ADC step
constexpr std::uint16_t kRawType = 0x0101;     // no conversion: ADC steps

// These are the hand-worked figures for one case, in the order of the review row's fields. A NaN
// means the figure has no value for that history, and the review must give NaN too. verdictDays
// and physical default to 0 and false, so only the temperature cases spell them out.
struct Expected {
    std::int64_t samples;
    double coverage, longestGap;
    double min, mean, max, peak7;
    double noise, slope, daysToBand;
    double running, stopped, deleted, unknown;
    THealthVerdict verdict;
    int verdictDays = 0;
    bool physical = false;
};

// The name also becomes the test's instance name, and build fills an empty store with exactly one
// sensor's history.
struct Case {
    const char *name;
    std::function<void(TSensorRecords &)> build;
    Expected expected;
};

// Each call records a state for the sensor from time t, so several calls make a timeline of state
// changes. By the StateChanges comments, 3 is working, 2 stopped and 5 deleted. The default
// interval of 3600 seconds makes each sample cover one hour, and the coverage figures rely on
// that.
void running(TSensorRecords &s, double t, std::int32_t interval = 3600, std::uint8_t state = 3)
{
    s.UpsertSensor(A, L, 4, t, state, interval, 1);
}

// Hourly samples from the first hour to the last (not included), value of hour h.
void hourly(TSensorRecords &s, double from, double to, const std::function<std::uint8_t(int)> &value)
{
    // Each time is computed as from + h * kHour rather than as a running sum, so rounding does not
    // pile up over many steps. The 1e-9 margin leaves out a time equal to `to` give or take
    // rounding. From D to D + 10 this gives h = 0..239, which is 240 samples.
    int h = 0;
    for (double t = from; t < to - 1e-9; t = from + ++h * kHour)
        s.AddSample(A, L, value(h), kAcpSample, t);
}

// SD of n diffs of which `plus` are +b, `minus` are -b and the rest 0.
double spread(double n, double plus, double minus, double b)
{
    // This is the population SD, dividing by n. For KnownSlopeIsDrift, the 239 diffs hold nine +2
    // steps at the day boundaries, so the mean is 18/239 and the noise is sqrt(36/239 −
    // (18/239)²), about 0.38.
    const double mean = (plus - minus) * b / n;
    return std::sqrt((plus + minus) * b * b / n - mean * mean);
}

// Every case reviews [D, D + 10), and only kTemperature has a band (−10..40). One sample with a
// one-hour interval covers kHour / 10 of ten days. The longest gap runs between consecutive
// samples or from a period edge, e.g. 5 days from D to a lone sample at D + 5. peak7 looks only at
// [D + 3, D + 10), so a history with no samples there has a NaN peak7.
const Case kCases[] = {
    {"NoSamples", [](TSensorRecords &s) { running(s, D - 1); },
     {0, 0, 10, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 10, 0, 0, 0, THealthVerdict::NoData}},
    {"OneSample",
     [](TSensorRecords &s) {
         running(s, D - 1);
         s.AddSample(A, L, 100, kAcpSample, D + 5);
     },
     {1, kHour / 10, 5, 100, 100, 100, 100, kNaN, kNaN, kNaN, 10, 0, 0, 0, THealthVerdict::NoData}},
    {"PeriodBeforeTheFirstSample",
     [](TSensorRecords &s) {
         running(s, D + 20);
         s.AddSample(A, L, 100, kAcpSample, D + 21);
     },
     {0, 0, 10, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 0, 0, 0, 10, THealthVerdict::NoData}},
    {"SteadyIsNormal",
     [](TSensorRecords &s) {
         running(s, D - 1);
         hourly(s, D, D + 10, [](int) { return 50; });
     },
     {240, 1, kHour, 50, 50, 50, 50, 0, 0, kNaN, 10, 0, 0, 0, THealthVerdict::Normal}},
    {"KnownSlopeIsDrift",
     [](TSensorRecords &s) {
         running(s, D - 1);
         // Day d holds 100 + 2d, so the values run 100..118 with mean 109 and a slope of 2 a day,
         // which the default thresholds call drift.
         hourly(s, D, D + 10, [](int h) { return std::uint8_t(100 + 2 * (h / 24)); });
     },
     {240, 1, kHour, 100, 109, 118, 118, spread(239, 9, 0, 2), 2, kNaN, 10, 0, 0, 0, THealthVerdict::Drift}},
    {"AlternatingIsNoise",
     [](TSensorRecords &s) {
         running(s, D - 1);
         // Even hours read 100 and odd hours 110. Of the 239 diffs, 120 are +10 (h even) and 119
         // are −10, so the noise is about 10 while the mean stays 105 and the slope 0.
         hourly(s, D, D + 10, [](int h) { return std::uint8_t(h % 2 ? 110 : 100); });
     },
     {240, 1, kHour, 100, 105, 110, 110, spread(239, 120, 119, 10), 0, kNaN, 10, 0, 0, 0, THealthVerdict::Noise}},
    {"GapsCutTheCoverage",
     [](TSensorRecords &s) {
         running(s, D - 1);
         hourly(s, D, D + 4, [](int) { return 50; });
         // Days 4 and 5 have no samples, leaving 192 of 240 hours and a coverage of 0.8. The
         // longest gap runs from the last sample at D + 4 − kHour to D + 6, which is 2 + kHour.
         hourly(s, D + 6, D + 10, [](int) { return 50; });
     },
     {192, 0.8, 2 + kHour, 50, 50, 50, 50, 0, 0, kNaN, 10, 0, 0, 0, THealthVerdict::Normal}},
    {"PeakOfTheLastSevenDays",
     [](TSensorRecords &s) {
         running(s, D - 1);
         // The first 72 hours read 200 and the rest 100, so the mean is (3·200 + 7·100)/10 = 130.
         // peak7 is 100 because the last seven days hold only 100. The single −100 diff gives a
         // noise of about 6.45, reported as Noise.
         hourly(s, D, D + 10, [](int h) { return std::uint8_t(h < 72 ? 200 : 100); });
     },
     // daily means 200 x3, 100 x7 at x = 0.5..9.5: Sxy = -1050, Sxx = 82.5
     {240, 1, kHour, 100, 130, 200, 100, spread(239, 0, 1, 100), -100.0 * 10.5 / 82.5, kNaN, 10, 0, 0, 0,
      THealthVerdict::Noise}},
    {"StateChanges",
     [](TSensorRecords &s) {
         running(s, D - 1);
         // The sensor works over D..D + 2 and D + 5..D + 8, giving 5 running days. It is stopped
         // over D + 2..D + 5 for 3 days and deleted from D + 8 to the end for 2. With no samples,
         // the verdict is NoData.
         running(s, D + 2, 3600, 2); // stopped
         running(s, D + 5, 3600, 3); // working again
         running(s, D + 8, 3600, 5); // deleted
     },
     {0, 0, 10, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 5, 3, 2, 0, THealthVerdict::NoData}},
    {"SamplesAtThePeriodsEdges",
     [](TSensorRecords &s) {
         running(s, D - 1);
         s.AddSample(A, L, 10, kAcpSample, D - kHour / 2); // covers the period's first half hour
         // Only this sample lies inside the period. Its hour plus the half hour covered by the
         // sample before D makes 1.5 hours of coverage. Its gap to the sample at D + 10 is 10 − 2
         // hours, and since it falls before D + 3, peak7 stays NaN.
         s.AddSample(A, L, 20, kAcpSample, D + 2 * kHour);
         s.AddSample(A, L, 30, kAcpSample, D + 10); // at the end: not in the period, stops the walk
     },
     {1, 1.5 * kHour / 10, 10 - 2 * kHour, 20, 20, 20, kNaN, kNaN, kNaN, kNaN, 10, 0, 0, 0, THealthVerdict::NoData}},
    {"ConvertedTemperatureLeavesItsBand",
     [](TSensorRecords &s) {
         running(s, D - 1);
         s.SetLoopType(A, L, kTemperature, D - 1);
         // Day d reads 20 + d degrees, giving 20..29 with mean 24.5 and a rise of one degree a
         // day. The 10.5 days to reach 40 are reported as 11 verdict days.
         hourly(s, D, D + 10, [](int h) { return std::uint8_t(20 + h / 24); });
     },
     // line through (d + 0.5, 20 + d): 29.5 at the end, 40 reached 10.5 days later
     {240, 1, kHour, 20, 24.5, 29, 29, spread(239, 9, 0, 1), 1, 10.5, 10, 0, 0, 0, THealthVerdict::LeavesBand, 11,
      true}},
    {"NegativeTemperaturesAndStoredValues",
     [](TSensorRecords &s) {
         // The three samples are a day apart. The mean is (−6 + 4.5 + 0)/3 = −0.5, and the diffs
         // 10.5 and −4.5 give a noise of 7.5. Only the 0 at D + 3 falls within the last seven
         // days. Three hours out of ten days is too little coverage, so the verdict is NoData
         // despite the forecast.
         running(s, D - 1);
         s.SetLoopType(A, L, kTemperature, D - 1);
         s.AddSample(A, L, 250, kAcpSample, D + 1);          // -6 degrees
         s.AddSample(A, L, 5, kAcpConverted, D + 2, 4.5f);   // the stored value counts
         s.AddSample(A, L, 0, kAcpSample, D + 3);            // 0 degrees
     },
     // the line through (1.5, -6), (2.5, 4.5), (3.5, 0) is at 22 at the end: 6 days to 40
     {3, 3 * kHour / 10, 7, -6, -0.5, 4.5, 0, 7.5, 3, 6, 10, 0, 0, 0, THealthVerdict::NoData, 0, true}},
    {"UnknownTypeInAdcSteps",
     [](TSensorRecords &s) {
         running(s, D - 1);
         s.SetLoopType(A, L, kRawType, D - 1);
         // Without conversion, the raw bytes 250 and 5 are the values. That gives a mean of 127.5,
         // a slope of −245 over the one day between them and a noise of 0 from a single diff. No
         // band is set for this type, so daysToBand is NaN.
         s.AddSample(A, L, 250, kAcpSample, D + 1);
         s.AddSample(A, L, 5, kAcpConverted, D + 2, 4.5f); // its ADC byte, not the stored value
     },
     {2, 2 * kHour / 10, 8, 5, 127.5, 250, kNaN, 0, -245, kNaN, 10, 0, 0, 0, THealthVerdict::NoData}},
};

// An expected NaN asks for a NaN result, since NaN never equals itself. Any other value must match
// within 1e-9.
void expectFigure(double actual, double expected, const char *what)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-9) << what;
}

// gtest prints a failing parameter through this, showing the case name instead of the struct's
// bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class HealthFigures : public ::testing::TestWithParam<Case>
{
};

TEST_P(HealthFigures, EveryFigureAndTheVerdict)
{
    const Case &c = GetParam();
    TSensorRecords store;
    c.build(store);
    THealthRequest rq;
    rq.begin = D;
    rq.end = D + 10;
    // Only kTemperature gets a band, so the cases of other types, or with no type, have no days to
    // band.
    rq.settings.setBand({kTemperature, -10, 40});
    // Each case builds a single sensor, so reviewHealth must give exactly one row.
    const std::vector<THealthRow> rows = reviewHealth(store, rq);
    ASSERT_EQ(rows.size(), 1u);
    const THealthRow &r = rows[0];
    const Expected &e = c.expected;
    EXPECT_EQ(r.samples, e.samples);
    expectFigure(r.coverage, e.coverage, "coverage");
    expectFigure(r.longestGap, e.longestGap, "longest gap");
    expectFigure(r.min, e.min, "min");
    expectFigure(r.mean, e.mean, "mean");
    expectFigure(r.max, e.max, "max");
    expectFigure(r.peak7, e.peak7, "peak of 7 days");
    expectFigure(r.noise, e.noise, "noise");
    expectFigure(r.slopePerDay, e.slope, "slope");
    expectFigure(r.daysToBand, e.daysToBand, "days to band");
    expectFigure(r.running, e.running, "running");
    expectFigure(r.stopped, e.stopped, "stopped");
    expectFigure(r.deleted, e.deleted, "deleted");
    expectFigure(r.unknown, e.unknown, "unknown");
    EXPECT_EQ(int(r.verdict), int(e.verdict)) << healthVerdictText(r).toStdString();
    EXPECT_EQ(r.verdictDays, e.verdictDays);
    EXPECT_EQ(r.physical, e.physical);
    // A unit is given only for a physical value and is empty otherwise.
    EXPECT_EQ(r.unit, e.physical ? QStringLiteral("C°") : QString());

    // The walk without the index gives the same.
    const THealthRow plain = reviewSensorByRecords(store[0], rq);
    // Only three figures are compared here; IndexedWalkEqualsTheRecordWalk compares all of them
    // over a large generated file.
    EXPECT_EQ(plain.samples, r.samples);
    expectFigure(plain.noise, r.noise, "noise (plain)");
    expectFigure(plain.coverage, r.coverage, "coverage (plain)");
}

INSTANTIATE_TEST_SUITE_P(Table, HealthFigures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST(HealthVerdicts, ThresholdsDecideAndTextsAreExact)
{
    TSensorRecords store;
    running(store, D - 1);
    // This is the KnownSlopeIsDrift history: a slope of 2 a day, a noise of about 0.38 and full
    // coverage.
    hourly(store, D, D + 10, [](int h) { return std::uint8_t(100 + 2 * (h / 24)); });
    THealthRequest rq;
    rq.begin = D;
    rq.end = D + 10;
    // Each call works on a copy of rq, so a setting changed in one call does not carry into the
    // next.
    const auto verdictWith = [&](const std::function<void(THealthSettings &)> &set) {
        THealthRequest q = rq;
        set(q.settings);
        return healthVerdictText(reviewSensor(store[0], q)).toStdString();
    };
    EXPECT_EQ(verdictWith([](THealthSettings &) {}), "дрейф");
    // A drift threshold equal to the slope is not passed, so the same history counts as normal.
    EXPECT_EQ(verdictWith([](THealthSettings &s) { s.thresholds.driftPerDay = 2; }), "в норме");
    // A noise threshold of 0.1 lies below this history's noise of about 0.38.
    EXPECT_EQ(verdictWith([](THealthSettings &s) { s.thresholds.noise = 0.1; }), "шум");
    // A minCoverage of 100.5 lies above any coverage the history can reach.
    EXPECT_EQ(verdictWith([](THealthSettings &s) { s.thresholds.minCoverage = 100.5; }), "нет данных");
    // Rising 2 a day, 119 at the end (line through the daily means): 2 days to 123.
    EXPECT_EQ(verdictWith([](THealthSettings &s) { s.setBand({kRawType, 0, 123}); }), "дрейф"); // no type: no band
    // The band for kRawType applies only once the sensor has that loop type.
    store.SetLoopType(A, L, kRawType, D - 1);
    EXPECT_EQ(verdictWith([](THealthSettings &s) { s.setBand({kRawType, 0, 123}); }), "выйдет за пределы через 2 дн.");
    // 110 already lies below the 119 the line reaches at the end, so the days to the band are 0.
    EXPECT_EQ(verdictWith([](THealthSettings &s) { s.setBand({kRawType, 0, 110}); }), "выйдет за пределы через 0 дн.");
    // The band is (200 − 119)/2 = 40.5 days away, reported as 41. forecastDays is raised to 41 so
    // the forecast falls within it.
    EXPECT_EQ(verdictWith([](THealthSettings &s) {
                  s.setBand({kRawType, 0, 200});
                  s.thresholds.forecastDays = 41;
              }),
              "выйдет за пределы через 41 дн.");
}

TEST(HealthReview, FilterAndBadPeriods)
{
    TSensorRecords store;
    // The third argument of UpsertSensor is what filter.zone matches: two sensors are in zone 3
    // and one is in zone 4.
    store.UpsertSensor(1, 1, 3, D, 3, 60, 1);
    store.UpsertSensor(1, 2, 4, D, 3, 60, 1);
    store.UpsertSensor(2, 1, 3, D, 3, 60, 1);
    store.SetLoopType(2, 1, kTemperature, D);
    THealthRequest rq;
    rq.begin = D;
    rq.end = D + 1;
    EXPECT_EQ(reviewHealth(store, rq).size(), 3u);
    rq.filter.zone = 3;
    EXPECT_EQ(reviewHealth(store, rq).size(), 2u);
    // The type filter works together with the zone filter, and of the two zone-3 sensors only
    // address 2 has kTemperature.
    rq.filter.typeCode = kTemperature;
    ASSERT_EQ(reviewHealth(store, rq).size(), 1u);
    EXPECT_EQ(reviewHealth(store, rq)[0].address, 2);
    rq.filter = {};
    // The filter is cleared first, so address 1 alone matches both of its loops.
    rq.filter.address = 1;
    EXPECT_EQ(reviewHealth(store, rq).size(), 2u);

    // An empty period, a reversed one, a NaN begin and an infinite end each give no samples and
    // NoData.
    for (const auto &[b, e] : {std::pair{D, D}, {D + 1, D}, {kNaN, D}, {D, HUGE_VAL}}) {
        THealthRequest bad;
        bad.begin = b;
        bad.end = e;
        const THealthRow r = reviewSensor(store[0], bad);
        EXPECT_EQ(r.samples, 0);
        EXPECT_EQ(int(r.verdict), int(THealthVerdict::NoData));
    }
}

// The index jumps over what lies before the period and takes plain blocks
// whole; whatever the period, it must give what reading every record gives.
TEST(HealthReview, IndexedWalkEqualsTheRecordWalk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.acp"));
    AcpGeneratorOptions o;
    o.sensors = 3;
    // Three sensors of 20000 samples, 30 seconds apart, span close to seven days from start. That
    // gives the index blocks to jump over.
    o.samplesPerSensor = 20000;
    o.intervalSeconds = 30;
    o.stateChanges = 5;
    o.seed = 7;
    writeGeneratedAcpFile(path, o);
    TSensorRecords store;
    LoadAcpFile(store, path);
    // Converted samples and a record with a time that is no number in the middle.
    store.AddSample(store[0].address, store[0].loop, 9, kAcpConverted, 45900, 1.5f);
    store.AddSample(store[0].address, store[0].loop, 9, kAcpSample, kNaN);
    const double start = 45717; // 01.03.2025, where the generator starts
    // The spans cover the whole of the data, odd times inside it, a window of 0.01 day (14.4
    // minutes), a stretch wholly before the first record, one running past the data, and one from
    // the very start.
    const double spans[][2] = {{start - 1, start + 30}, {start + 1.234, start + 2.5}, {start + 3, start + 3.01},
                               {start - 5, start - 1},  {start + 6.5, start + 100},   {start, start + 0.3}};
    for (TSensorRecord &sensor : store)
        for (const auto &s : spans) {
            THealthRequest rq;
            rq.begin = s[0];
            rq.end = s[1];
            // Each sensor gets a band for its own type so the days to band are compared too. A
            // type code of −1 takes band type 0 instead of being cast.
            rq.settings.setBand({sensor.typeCode == -1 ? std::uint16_t(0) : std::uint16_t(sensor.typeCode), 0, 60});
            for (int pass = 0; pass < 2; ++pass) { // index made, then reused
                const THealthRow a = reviewSensor(sensor, rq);
                const THealthRow b = reviewSensorByRecords(sensor, rq);
                SCOPED_TRACE(::testing::Message() << int(sensor.address) << "/" << int(sensor.loop) << " ["
                                                  << s[0] << ", " << s[1] << ") pass " << pass);
                EXPECT_EQ(a.samples, b.samples);
                for (auto [x, y] : {std::pair{a.coverage, b.coverage}, {a.longestGap, b.longestGap}, {a.min, b.min},
                                    {a.mean, b.mean}, {a.max, b.max}, {a.peak7, b.peak7}, {a.noise, b.noise},
                                    {a.slopePerDay, b.slopePerDay}, {a.daysToBand, b.daysToBand},
                                    {a.running, b.running}, {a.stopped, b.stopped}, {a.deleted, b.deleted},
                                    {a.unknown, b.unknown}})
                    EXPECT_TRUE((std::isnan(x) && std::isnan(y)) || x == y) << x << " vs " << y;
                // The trend is compared byte by byte, so NaN entries match where == would fail
                // them.
                EXPECT_EQ(0, std::memcmp(a.trend.data(), b.trend.data(), sizeof a.trend));
                EXPECT_EQ(int(a.verdict), int(b.verdict));
            }
        }
}

TEST(HealthSettings, BandsAsStored)
{
    const std::vector<THealthBand> bands{{0x01A5, -10, 40.5}, {0x5901, 11, 14.2}};
    // Types are written as lower-case hex with four digits, and entries are joined with
    // semicolons.
    EXPECT_EQ(formatHealthBands(bands), QStringLiteral("0x01a5:-10:40.5;0x5901:11:14.2"));
    // Upper-case hex is read as well. The skipped entries below are text, a type beyond 16 bits, a
    // band with equal ends, a bound that is not a number and an empty entry.
    EXPECT_EQ(parseHealthBands(QStringLiteral("0x01a5:-10:40.5;0x5901:11:14.2")), bands);
    // Entries that cannot be read are skipped, the rest kept.
    EXPECT_EQ(parseHealthBands(QStringLiteral("junk;0x01A5:-10:40.5;0x10000:1:2;0x1:5:5;0x2:x:3;;0x5901:11:14.2")),
              bands);
}

TEST(HealthSettings, StoredBesideTheProgramsValuesBadOnesKeepTheirDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.ini"));
    {
        // A value of the program's own is written first, so the end of the test can check that
        // saving the health settings leaves it alone.
        sardon::Registry registry(file);
        sardon::RegistryKey key = registry.openKey(kSettingsKeyPath, true);
        key.writeInteger(QStringLiteral("GRAPHTYPE"), 1);
        THealthSettings s;
        s.setBand({kTemperature, -10, 40});
        s.thresholds = {80, 2.5, 0.5, 14};
        s.save(key);
        THealthSettings back;
        back.load(key);
        EXPECT_EQ(back, s);
        // Unreadable or out-of-range values reset to the defaults, not to what the earlier load
        // gave. forecastDays, still readable, stays 14.
        key.writeString(QStringLiteral("HEALTH_MIN_COVERAGE"), QStringLiteral("150")); // out of range
        key.writeString(QStringLiteral("HEALTH_NOISE"), QStringLiteral("nan"));
        key.writeString(QStringLiteral("HEALTH_DRIFT"), QStringLiteral("x"));
        back.load(key);
        EXPECT_EQ(back.thresholds.minCoverage, 50);
        EXPECT_EQ(back.thresholds.noise, 5);
        EXPECT_EQ(back.thresholds.driftPerDay, 1);
        EXPECT_EQ(back.thresholds.forecastDays, 14);
        EXPECT_EQ(back.bands, s.bands);
    }
    // The program's own values are left as they were.
    sardon::Registry registry(file);
    // A new Registry on the same file reads what the first one left there.
    EXPECT_EQ(registry.openKey(kSettingsKeyPath, false).readInteger(QStringLiteral("GRAPHTYPE"), 0), 1);
}

} // namespace
