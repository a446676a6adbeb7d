/*
 * Checks the .acp record layer in two halves: how single records are encoded, decoded and read,
 * and how TSensorRecords keeps its sensors. The encoder tests pin exact byte layouts, and the
 * decoder tests read those same bytes back through AcpRecordReader. The store tests insert sensors
 * in many orders and check three things: that iteration and indexOf follow (address, loop), that
 * UpsertSensor, AddSample and SetLoopType append records to each sensor's history while updating
 * its summary fields, and that every update raises the changed flag. RecordBytes and kindsAndTimes
 * come from acp_test_util.h and build or list expected record runs.
 */
#include "sensorlog/core/UAcpRecords.h"
#include "acp_test_util.h"

#include <gtest/gtest.h>

#include <random>

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::testing;

namespace {

// Copies whatever begin/end range an encoder returns into Bytes, so each case compares two values
// of the same type.
Bytes toBytes(auto array) { return Bytes(array.begin(), array.end()); }

} // namespace

// ------------------------------------------------------------- AcpRecords

TEST(AcpRecords, EachKindEncodesByteForByte)
{
    // The expected bytes show the layout: one kind byte, a 16-bit little-endian payload length,
    // then the payload. Settings is 16 bytes: address, loop, threshold, a 32-bit interval, state
    // and a double time. Sample is 11 bytes: address, loop, adc and time. Loop type is 12 bytes,
    // with the type in 16 bits. Converted is 15 bytes and adds a float. For example, interval 60
    // becomes 3C 00 00 00, and -2 becomes FE FF FF FF in two's complement.
    const struct {
        const char *name;
        Bytes actual;
        Bytes expected;
    } cases[] = {
        {"header", toBytes(encodeAcpFileHeader()), {0x00, 0x04, 0x00, 0xE1, 0xD4, 0x28, 0xAF}},
        {"settings", toBytes(encodeAcpRecord(AcpSettings{5, 2, 3, 60, 1, 1.5})),
         {0x01, 0x10, 0x00, 0x05, 0x02, 0x03, 0x3C, 0x00, 0x00, 0x00, 0x01,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}},
        {"settings, negative interval", toBytes(encodeAcpRecord(AcpSettings{1, 1, 255, -2, 7, 0})),
         {0x01, 0x10, 0x00, 0x01, 0x01, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x07, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"sample", toBytes(encodeAcpRecord(AcpSample{7, 1, 200, 2.0})),
         {0x02, 0x0B, 0x00, 0x07, 0x01, 0xC8, 0, 0, 0, 0, 0, 0, 0x00, 0x40}},
        {"loop type", toBytes(encodeAcpRecord(AcpLoopType{7, 1, 0x5901, 0.25})),
         {0x03, 0x0C, 0x00, 0x07, 0x01, 0x01, 0x59, 0, 0, 0, 0, 0, 0, 0xD0, 0x3F}},
        {"converted", toBytes(encodeAcpRecord(AcpConverted{7, 1, 12, 1.5f, 1.0})),
         {0x4D, 0x0F, 0x00, 0x07, 0x01, 0x0C, 0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(AcpRecords, DecodersRefuseShortPayloadsAndReadLongOnes)
{
    const auto sample = encodeAcpRecord(AcpSample{9, 4, 33, 45000.5});
    Bytes longer(sample.begin(), sample.end());
    // The length becomes 13, which is 11 payload bytes plus two trailing 0xEE bytes, so the
    // "longer" case has extra data to ignore.
    longer[1] = 13; // two bytes more than a sample needs
    longer.push_back(0xEE);
    longer.push_back(0xEE);

    const struct {
        const char *name;
        std::uint16_t length;
        bool decodes;
    } cases[] = {{"exact", 11, true}, {"longer", 13, true}, {"one short", 10, false}, {"empty", 0, false}};
    for (const auto &c : cases) {
        const AcpRecordView r{kAcpSample, c.length, longer.data(), 0};
        const auto s = decodeAcpSample(r);
        ASSERT_EQ(s.has_value(), c.decodes) << c.name;
        if (s) {
            EXPECT_EQ(*s, (AcpSample{9, 4, 33, 45000.5})) << c.name;
        }
        EXPECT_EQ(acpRecordTime(r).has_value(), c.decodes) << c.name;
    }
    // A record of another kind is not decoded as a sample.
    EXPECT_FALSE(decodeAcpSample(AcpRecordView{kAcpSettings, 16, longer.data(), 0}));
}

TEST(AcpRecords, RoundTripThroughDecoders)
{
    // Encodes a record, reads it back as the reader's first view, and checks three things: the
    // view spans the whole encoding (head plus payload), the decoder returns the same record, and
    // acpRecordTime finds the same time.
    const auto check = [](auto record, auto decode) {
        const auto bytes = encodeAcpRecord(record);
        AcpRecordReader reader(bytes);
        const auto view = reader.next();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->size(), bytes.size());
        EXPECT_EQ(decode(*view), record);
        EXPECT_EQ(acpRecordTime(*view), record.time);
    };
    // Edge values: loop types of 0xFFFF, a day-long interval, and negative or large times and
    // values.
    check(AcpSettings{127, 127, 1, 86400, 5, 45678.75}, decodeAcpSettings);
    check(AcpSample{1, 2, 255, -3.25}, decodeAcpSample);
    check(AcpLoopType{3, 4, 0xFFFF, 1e6}, decodeAcpLoopType);
    check(AcpConverted{5, 6, 0, -12.5f, 45000}, decodeAcpConverted);
}

TEST(AcpRecords, ReaderStopsAtTheEndOrAtACutRecord)
{
    // Each sample record is 3 head bytes plus 11 payload bytes, so 14 bytes, and the two together
    // are 28.
    const Bytes two = RecordBytes().add(AcpSample{1, 1, 1, 1}).add(AcpSample{1, 1, 2, 2}).bytes;
    const struct {
        const char *name;
        std::size_t keep;
        std::size_t records;
        bool truncated;
    } cases[] = {
        {"whole", two.size(), 2, false},
        {"nothing", 0, 0, false},
        {"cut inside the second head", 14 + 2, 1, true},
        {"cut inside the second payload", 14 + 5, 1, true},
        {"cut inside the first payload", 13, 0, true},
    };
    for (const auto &c : cases) {
        AcpRecordReader reader(std::span(two.data(), c.keep));
        std::size_t n = 0;
        while (reader.next())
            ++n;
        EXPECT_EQ(n, c.records) << c.name;
        EXPECT_EQ(reader.truncated(), c.truncated) << c.name;
    }
}

TEST(AcpRecords, HistoryKeepsItsBytesWhileGrowingPastTheHeap)
{
    // Crosses from heap storage to a mapping and then remaps several times.
    TAcpHistory h;
    Bytes expected;
    // A fixed seed makes the piece sizes (1 to 5000 bytes) and their contents the same on every
    // run. The loop stops once past 3 MiB.
    std::mt19937 rng(5);
    while (expected.size() < 3u << 20) {
        Bytes piece(1 + rng() % 5000);
        for (auto &b : piece)
            b = static_cast<std::uint8_t>(rng());
        h.append(piece.data(), piece.size());
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    ASSERT_EQ(h.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), h.data()));

    TAcpHistory moved = std::move(h);
    EXPECT_EQ(moved.size(), expected.size());
    // After the move the source reports empty, and clear() also empties.
    EXPECT_TRUE(h.empty());
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

// --------------------------------------------------------------- AcpStore

TEST(AcpStore, SensorsStaySortedByAddressThenLoop)
{
    // Sensors are kept ordered by address first and loop second. Inserting an existing pair again
    // adds nothing, and indexOf returns the position seen when iterating.
    const struct {
        const char *name;
        std::vector<std::pair<int, int>> inserts;
        std::vector<std::pair<int, int>> order;
    } cases[] = {
        {"ascending", {{1, 1}, {1, 2}, {2, 1}}, {{1, 1}, {1, 2}, {2, 1}}},
        {"smaller address goes first", {{5, 1}, {9, 1}, {2, 7}}, {{2, 7}, {5, 1}, {9, 1}}},
        {"same address ordered by loop", {{4, 3}, {4, 1}, {4, 2}}, {{4, 1}, {4, 2}, {4, 3}}},
        {"mixed", {{3, 1}, {1, 9}, {3, 0}, {2, 2}, {1, 1}}, {{1, 1}, {1, 9}, {2, 2}, {3, 0}, {3, 1}}},
        {"repeats do not duplicate", {{2, 2}, {1, 1}, {2, 2}, {1, 1}}, {{1, 1}, {2, 2}}},
    };
    for (const auto &c : cases) {
        TSensorRecords store;
        for (auto [a, l] : c.inserts)
            store.UpsertSensor(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(l), 0, 1.0, 0, 60, 1);
        std::vector<std::pair<int, int>> order;
        for (const auto &s : store)
            order.emplace_back(s.address, s.loop);
        EXPECT_EQ(order, c.order) << c.name;
        for (std::size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(store.indexOf(static_cast<std::uint8_t>(c.order[i].first),
                                    static_cast<std::uint8_t>(c.order[i].second)),
                      static_cast<int>(i))
                << c.name;
    }
}

TEST(AcpStore, EverySensorInDescendingOrderWithPositionsAskedBetween)
{
    // All 65 536 sensors a store can hold, added from the last to the first,
    // with positions asked for part way: the order and the indexes hold, and a
    // reference taken early still names its sensor.
    TSensorRecords store;
    store.UpsertSensor(255, 255, 0, 1.0, 0, 60, 1);
    const TSensorRecord &last = *store.find(255, 255);
    // The key is address << 8 | loop. Counting down makes each new sensor the smallest so far, so
    // its index must be 0.
    for (int key = 0xFFFE; key >= 0; --key) {
        store.UpsertSensor(static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key), 0, 1.0, 0, 60, 1);
        if (key % 4096 == 0)
            ASSERT_EQ(store.indexOf(static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)), 0);
    }
    ASSERT_EQ(store.size(), 65536u);
    int expected = 0;
    for (const TSensorRecord &s : store) {
        ASSERT_EQ(s.address << 8 | s.loop, expected);
        ++expected;
    }
    EXPECT_EQ(store.indexOf(0x12, 0x34), 0x1234);
    // The reference taken to (255, 255) still points at the last element after 65 535 sensors were
    // inserted ahead of it, so inserting does not move existing sensors in memory.
    EXPECT_EQ(&store[65535], &last);
    EXPECT_EQ(last.address, 255);
    EXPECT_EQ(store.end() - store.begin(), 65536);
}

TEST(AcpStore, UpsertCreatesThenOverwritesAndAlwaysRecords)
{
    TSensorRecords store;
    store.UpsertSensor(3, 2, 7, 100.0, 0, 60, 5);
    const TSensorRecord *s = store.find(3, 2);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->zone, 7);
    // A new sensor has no loop type (-1) and no valid flags. Its history already holds one
    // settings record.
    EXPECT_EQ(s->typeCode, -1);
    EXPECT_EQ(s->flags, 0);
    EXPECT_EQ(s->settingsTime, 100.0);
    EXPECT_EQ(s->history.size(), kAcpSettingsSize);

    store.UpsertSensor(3, 2, 0, 200.0, 2, 30, 9);
    s = store.find(3, 2);
    EXPECT_EQ(s->zone, 0);
    EXPECT_EQ(s->state, 2);
    EXPECT_EQ(s->interval, 30);
    EXPECT_EQ(s->threshold, 9);
    // A second upsert overwrites zone, state, interval and threshold but keeps the first settings
    // time. It still appends a settings record stamped 200.
    EXPECT_EQ(s->settingsTime, 100.0) << "the creation time stays";
    const Bytes expected = RecordBytes()
                               .add(AcpSettings{3, 2, 5, 60, 0, 100.0})
                               .add(AcpSettings{3, 2, 9, 30, 2, 200.0})
                               .bytes;
    EXPECT_TRUE(std::ranges::equal(s->history.bytes(), expected));
}

TEST(AcpStore, MinimumAndMaximumFollowTheSamples)
{
    struct Sample {
        int adc;
        double time;
    };
    // A sample equal to the current minimum or maximum replaces that extreme's time, so the latest
    // equal sample wins. A sample of 0 counts as a valid minimum.
    const struct {
        const char *name;
        std::vector<Sample> samples;
        int minAdc;
        double minTime;
        int maxAdc;
        double maxTime;
    } cases[] = {
        {"first sample sets all three", {{50, 1}}, 50, 1, 50, 1},
        {"lower and higher", {{50, 1}, {20, 2}, {90, 3}, {60, 4}}, 20, 2, 90, 3},
        {"tie with minimum moves its time", {{50, 1}, {20, 2}, {20, 5}}, 20, 5, 50, 1},
        {"tie with maximum moves its time", {{50, 1}, {80, 2}, {80, 6}}, 50, 1, 80, 6},
        {"equal samples move both", {{7, 1}, {7, 2}, {7, 3}}, 7, 3, 7, 3},
        {"zero is a valid minimum", {{0, 1}, {255, 2}, {0, 3}}, 0, 3, 255, 2},
    };
    for (const auto &c : cases) {
        TSensorRecords store;
        store.UpsertSensor(1, 1, 0, 0.5, 0, 60, 1);
        for (const auto &smp : c.samples)
            store.AddSample(1, 1, static_cast<std::uint8_t>(smp.adc), kAcpSample, smp.time);
        const TSensorRecord &s = store[0];
        // After the first sample, the min, current and max valid flags are all set.
        EXPECT_EQ(s.flags, kSensorMinValid | kSensorCurValid | kSensorMaxValid) << c.name;
        EXPECT_EQ(s.minAdc, c.minAdc) << c.name;
        EXPECT_EQ(s.minTime, c.minTime) << c.name;
        EXPECT_EQ(s.maxAdc, c.maxAdc) << c.name;
        EXPECT_EQ(s.maxTime, c.maxTime) << c.name;
        EXPECT_EQ(s.curAdc, c.samples.back().adc) << c.name;
        EXPECT_EQ(s.curValue, c.samples.back().adc) << c.name;
    }
}

TEST(AcpStore, SamplesOfEachKindAndStrangers)
{
    TSensorRecords store;
    store.UpsertSensor(1, 1, 0, 0, 0, 60, 1);
    store.clearChanged();

    // A sample for an unknown sensor is dropped without setting changed. A loop-type kind passed
    // to AddSample appends nothing.
    store.AddSample(9, 9, 10, kAcpSample, 1.0); // no such sensor
    EXPECT_FALSE(store.changed());
    store.AddSample(1, 1, 10, kAcpLoopType, 1.0); // not a sample kind
    EXPECT_EQ(store[0].history.size(), kAcpSettingsSize);

    store.AddSample(1, 1, 42, kAcpConverted, 2.0, 23.5f);
    EXPECT_TRUE(store.changed());
    EXPECT_EQ(store[0].curAdc, 42);
    EXPECT_EQ(store[0].curValue, 23.5);
    // Only a converted sample uses the float it is given. A raw sample's 99.0 is ignored, and its
    // current value is the ADC byte, 43.
    store.AddSample(1, 1, 43, kAcpSample, 3.0, 99.0f);
    EXPECT_EQ(store[0].curValue, 43) << "a raw sample's value is its ADC byte";

    const auto records = kindsAndTimes(store[0].history.bytes());
    const std::vector<std::pair<int, double>> expected{{kAcpSettings, 0}, {kAcpConverted, 2.0}, {kAcpSample, 3.0}};
    EXPECT_EQ(records, expected);
}

TEST(AcpStore, LoopTypesAreRecordedAndLookedUp)
{
    TSensorRecords store;
    store.UpsertSensor(4, 1, 0, 0, 0, 60, 1);
    // LookupLoopType gives 0xFFFF for a known sensor whose loop type is not yet set, and 0 when no
    // sensor matches.
    EXPECT_EQ(store.LookupLoopType(4, 1), 0xFFFF) << "unknown until a loop type arrives";
    EXPECT_EQ(store.LookupLoopType(4, 2), 0) << "no such sensor";

    store.SetLoopType(4, 1, 0x01A5, 1.0);
    EXPECT_EQ(store.LookupLoopType(4, 1), 0x01A5);
    EXPECT_EQ(store[0].typeCode, 0x01A5);
    // SetLoopType for an unknown sensor neither creates a sensor nor records anything.
    store.SetLoopType(4, 2, 0x5901, 1.0); // no such sensor: nothing
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(kindsAndTimes(store[0].history.bytes()).back(), std::pair(int(kAcpLoopType), 1.0));
}

TEST(AcpStore, EveryUpdateSetsTheChangedFlag)
{
    TSensorRecords store;
    // Each of the five updates sets changed, including clear() and the first upsert. The flag is
    // reset before each one.
    const std::function<void()> updates[] = {
        [&] { store.UpsertSensor(1, 1, 0, 0, 0, 60, 1); },
        [&] { store.AddSample(1, 1, 5, kAcpSample, 1); },
        [&] { store.AddSample(1, 1, 5, kAcpConverted, 1, 2.0f); },
        [&] { store.SetLoopType(1, 1, 0x5901, 1); },
        [&] { store.clear(); },
    };
    for (const auto &update : updates) {
        store.clearChanged();
        update();
        EXPECT_TRUE(store.changed());
    }
}

TEST(AcpStore, BulkSamplesMatchOneByOne)
{
    std::mt19937 rng(11);
    // 500 sample records for sensor (2, 3), encoded back to back into one run.
    Bytes run;
    std::vector<AcpSample> samples;
    for (int i = 0; i < 500; ++i) {
        const AcpSample s{2, 3, static_cast<std::uint8_t>(100 + rng() % 20), 10.0 + i};
        samples.push_back(s);
        const auto r = encodeAcpRecord(s);
        run.insert(run.end(), r.begin(), r.end());
    }
    TSensorRecords one, bulk;
    for (auto *store : {&one, &bulk})
        store->UpsertSensor(2, 3, 0, 1.0, 0, 60, 1);
    for (const auto &s : samples)
        one.AddSample(s.address, s.loop, s.adc, kAcpSample, s.time);
    // The bulk call reads the whole run at once. It must leave the same extremes, current values,
    // flags and history bytes as 500 separate AddSample calls.
    bulk.appendSampleRecords(0, run.data(), samples.size());

    const TSensorRecord &a = one[0], &b = bulk[0];
    EXPECT_EQ(std::tuple(a.minAdc, a.minTime, a.maxAdc, a.maxTime, a.curAdc, a.curValue, a.flags),
              std::tuple(b.minAdc, b.minTime, b.maxAdc, b.maxTime, b.curAdc, b.curValue, b.flags));
    EXPECT_TRUE(std::ranges::equal(a.history.bytes(), b.history.bytes()));
}
