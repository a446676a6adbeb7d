/*
 * Exercises ACP data files end to end: loading from memory and through a file, creating missing
 * files, saving whole stores or periods, appending settings, generating files and reading on from
 * a mark as a file grows. Test files are built record by record with RecordBytes and checked
 * either field by field or by comparing the sensors' history bytes with an expected store. Each
 * load passes through loadOutcome, so errors arrive as texts in an Outcome. Both load paths must
 * agree: every loading case runs once in memory and once through a temporary file.
 */
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/acp_generator.h"
#include "sensorlog/core/acp_series.h"
#include "sensorlog/core/UCXXConvert.h"
#include "acp_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::testing;

namespace {

// Loader error texts, compared exactly: the read error covers empty, short and truncated files;
// the foreign one covers a header that is not this format's.
const QString kReadError = QStringLiteral("CreateOrOpenAcpFile: Ошибка чтения");
const QString kForeign = QStringLiteral("CreateOrOpenAcpFile: Не наш файл");

// Loads the bytes both from memory and through a file; the two must agree.
struct Loaded {
    Outcome result;
    TSensorRecords store;
};

// The temporary folder lives only for this call; the file is fully loaded into the store before it
// and the file are removed.
Loaded loadThroughFile(const Bytes &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.acp");
    writeFile(path, bytes);
    Loaded l;
    l.result = loadOutcome([&] { return LoadAcpFile(l.store, path); });
    return l;
}

Loaded loadFromMemory(const Bytes &bytes)
{
    Loaded l;
    l.result = loadOutcome([&] { return loadAcpBytes(l.store, bytes); });
    return l;
}

// Joins every sensor's history bytes in store order, so two stores match only if they hold the
// same records in the same order for the same sensors.
Bytes allHistories(const TSensorRecords &store)
{
    Bytes out;
    for (const auto &s : store)
        out.insert(out.end(), s.history.bytes().begin(), s.history.bytes().end());
    return out;
}

// The generator hands over its output in pieces; they are joined into one buffer.
Bytes generated(const AcpGeneratorOptions &o)
{
    Bytes out;
    generateAcp(o, [&](const std::uint8_t *p, std::size_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

} // namespace

// The expected sizes follow from the sums: a settings record takes 19 bytes, a sample 14, a loop
// type 15. A cut inside a settings or sample payload fails with the read error but keeps what came
// before. A cut inside a loop type payload or inside a record head is not an error. A short
// payload of a known kind counts as one malformed record and is skipped.
TEST(AcpFile, LoadingCases)
{
    const AcpSettings s1{1, 1, 3, 60, 0, 10.0};
    const AcpSample a1{1, 1, 77, 11.0};
    const struct {
        const char *name;
        Bytes bytes;
        QString error; // empty: success
        std::size_t sensors;
        std::size_t historyBytes;
        // Most cases have no malformed records, so the field defaults to 0.
        std::int64_t malformed = 0;
    } cases[] = {
        {"header only", RecordBytes().header().bytes, {}, 0, 0},
        {"empty file", {}, kReadError, 0, 0},
        {"shorter than the header", RecordBytes().header().cut(1).bytes, kReadError, 0, 0},
        {"wrong first byte", RecordBytes().raw({1, 4, 0, 0xE1, 0xD4, 0x28, 0xAF}).bytes, kForeign, 0, 0},
        {"wrong header length", RecordBytes().raw({0, 5, 0, 0xE1, 0xD4, 0x28, 0xAF}).bytes, kForeign, 0, 0},
        {"wrong signature", RecordBytes().raw({0, 4, 0, 0xE1, 0xD4, 0x28, 0xAE}).bytes, kForeign, 0, 0},
        {"settings and a sample", RecordBytes().header().add(s1).add(a1).bytes, {}, 1, 19 + 14},
        {"ends inside a head", RecordBytes().header().add(s1).raw({2, 11}).bytes, {}, 1, 19},
        {"ends inside a sample payload", RecordBytes().header().add(s1).add(a1).cut(1).bytes, kReadError, 1, 19},
        {"ends inside a settings payload",
         RecordBytes().header().add(s1).add(AcpSettings{2, 1, 1, 1, 0, 12.0}).cut(8).bytes, kReadError, 1, 19},
        {"ends inside a loop type payload",
         RecordBytes().header().add(s1).add(AcpLoopType{1, 1, 0x5901, 11}).cut(3).bytes, {}, 1, 19},
        {"converted and unknown kinds are skipped, loop types kept",
         RecordBytes()
             .header()
             .add(s1)
             .add(AcpLoopType{1, 1, 0x5901, 10.5})
             .add(AcpConverted{1, 1, 5, 2.5f, 10.7})
             .raw({9, 2, 0, 0xAA, 0xBB})
             .add(a1)
             .bytes,
         {}, 1, 19 + 15 + 14},
        {"a loop type too short for its kind is skipped",
         RecordBytes().header().add(s1).raw({3, 5, 0, 1, 1, 0x01, 0x59, 0}).add(a1).bytes, {}, 1, 19 + 14, 1},
        {"loop types before their sensor are dropped",
         RecordBytes().header().add(AcpLoopType{1, 1, 0x5901, 9}).add(s1).bytes, {}, 1, 19},
        {"a long loop type payload is kept whole",
         RecordBytes()
             .header()
             .add(s1)
             .raw({3, 14, 0, 1, 1, 0x01, 0x59, 0, 0, 0, 0, 0, 0, 0x24, 0x40, 0xEE, 0xEE})
             .bytes,
         {}, 1, 19 + 17},
        {"a sample too short for its kind is skipped",
         RecordBytes().header().add(s1).raw({2, 5, 0, 1, 1, 9, 9, 9}).add(a1).bytes, {}, 1, 19 + 14, 1},
        {"samples before their sensor are dropped", RecordBytes().header().add(a1).add(s1).bytes, {}, 1, 19},
        {"a long settings payload is read up to what it needs",
         RecordBytes().header().raw({1, 18, 0, 1, 1, 3, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x24, 0x40, 0xEE, 0xEE})
             .bytes,
         {}, 1, 19},
    };
    // Each case runs through both loaders, and the failure message names which one.
    for (const auto &c : cases) {
        for (const auto &[how, loaded] : {std::pair("memory", loadFromMemory(c.bytes)),
                                          std::pair("file", loadThroughFile(c.bytes))}) {
            const std::string name = std::string(c.name) + " (" + how + ")";
            EXPECT_EQ(loaded.result.ok, c.error.isEmpty()) << name;
            EXPECT_EQ(loaded.result.error, c.error) << name;
            EXPECT_EQ(loaded.store.size(), c.sensors) << name;
            EXPECT_EQ(loaded.store.historyBytes(), c.historyBytes) << name;
            EXPECT_EQ(loaded.result.malformedRecords, c.malformed) << name;
        }
    }
}

// A file carries no zone, so the loaded sensor gets zone 0. Least, current and greatest values are
// 30, 30 and 40, since the last sample is the lowest, and the loop type record sets the sensor's
// type code.
TEST(AcpFile, LoadedSensorTakesZoneZeroAndTheRecordsFields)
{
    const Loaded l = loadThroughFile(RecordBytes()
                                         .header()
                                         .add(AcpSettings{7, 3, 9, 120, 3, 45000.25})
                                         .add(AcpLoopType{7, 3, 0x01A5, 45000.3})
                                         .add(AcpSample{7, 3, 40, 45000.5})
                                         .add(AcpSample{7, 3, 30, 45000.75})
                                         .bytes);
    ASSERT_TRUE(l.result.ok);
    const TSensorRecord &s = l.store[0];
    EXPECT_EQ(std::tuple(s.address, s.loop, s.zone, s.threshold, s.interval, s.state),
              std::tuple(7, 3, 0, 9, 120, 3));
    EXPECT_EQ(s.settingsTime, 45000.25);
    EXPECT_EQ(std::tuple(s.minAdc, s.curAdc, s.maxAdc), std::tuple(30, 30, 40));
    EXPECT_EQ(s.typeCode, 0x01A5) << "the file's loop type is the sensor's type";
}

TEST(AcpFile, RecordedSensorsShowInPhysicalUnitsByTheirLastLoopType)
{
    // (1,1) changed type while recorded: the later record wins. (2,1) never
    // got one and stays raw; a type record before the sensor's settings
    // belongs to no sensor.
    Loaded l = loadThroughFile(RecordBytes()
                                         .header()
                                         .add(AcpLoopType{2, 1, 0x0128, 0.5})
                                         .add(AcpSettings{1, 1, 3, 60, 0, 1})
                                         .add(AcpLoopType{1, 1, 0x5901, 1.5})
                                         .add(AcpSample{1, 1, 10, 2})
                                         .add(AcpLoopType{1, 1, 0x0128, 2.5})
                                         .add(AcpSample{1, 1, 10, 3})
                                         .add(AcpSettings{2, 1, 3, 60, 0, 1.2})
                                         .add(AcpSample{2, 1, 10, 3})
                                         .bytes);
    ASSERT_TRUE(l.result.ok);
    ASSERT_EQ(l.store.size(), 2u);
    EXPECT_EQ(l.store.LookupLoopType(1, 1), 0x0128);
    // 0xFFFF is what the lookup gives for a sensor with no loop type; the type record at 0.5 came
    // before 2/1 existed and was dropped.
    EXPECT_EQ(l.store.LookupLoopType(2, 1), 0xFFFF);

    TSensorRecords &store = l.store;
    TSeriesRequest rq;
    rq.begin = 2.75;
    rq.end = 3.5;
    rq.points = 4;
    // With convert set, the series of 1/1 uses the conversion of its last type 0x0128, while 2/1
    // has no type and gets no conversion.
    rq.convert = true;
    const TSeries typed = buildSeries(*store.find(1, 1), rq);
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed[0].conversion, ConversionSetFor(0x0128));
    const TSeries raw = buildSeries(*store.find(2, 1), rq);
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw[0].conversion, nullptr);
}

// A missing file is created holding just the header, and the store is not emptied. The mark of a
// new file sits at the header size, so reading on works at once. A file in a missing folder cannot
// be created and gives the write error.
TEST(AcpFile, MissingFileIsCreatedAndTheStoreKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.acp");
    TSensorRecords store;
    store.UpsertSensor(1, 1, 0, 1, 0, 60, 1);
    const Outcome r = loadOutcome([&] { return LoadAcpFile(store, path); });
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.created);
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(readFile(path), RecordBytes().header().bytes);
    // A new file is read on from its header, not loaded again at every refresh.
    const QString other = dir.filePath("other.acp");
    AcpReadMark created = LoadAcpFile(store, other).mark;
    EXPECT_TRUE(readAcpFileFrom(store, other, created));
    EXPECT_EQ(created.offset, std::int64_t(kAcpFileHeaderSize));

    const Outcome inMissingFolder = loadOutcome([&] { return LoadAcpFile(store, dir.filePath("no/such/folder.acp")); });
    EXPECT_FALSE(inMissingFolder.ok);
    EXPECT_EQ(inMissingFolder.error, QStringLiteral("CreateOrOpenAcpFile: Ошибка записи"));
}

// Cutting four bytes ends the file inside the sample payload: the load fails, sensor 1 from the
// old store is gone, and sensor 2 loaded before the cut stays.
TEST(AcpFile, ErrorKeepsWhatWasLoadedAndEmptiesTheOldStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.acp");
    writeFile(path, RecordBytes().header().add(AcpSettings{2, 2, 1, 60, 0, 1}).add(AcpSample{2, 2, 5, 2}).cut(4).bytes);
    TSensorRecords store;
    store.UpsertSensor(1, 1, 0, 1, 0, 60, 1);
    const Outcome r = loadOutcome([&] { return LoadAcpFile(store, path); });
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store[0].address, 2) << "the old sensors went, the loaded one stays";
}

// Every prefix of a generated file, from 0 bytes to the whole, is loaded and compared with what an
// independent reading of the same prefix gives, both in success and in history bytes.
TEST(AcpFile, FileCutAnywhereLoadsWhatPrecedesTheCut)
{
    AcpGeneratorOptions o;
    o.sensors = 3;
    o.samplesPerSensor = 6;
    o.stateChanges = 3;
    const Bytes full = generated(o);
    for (std::size_t keep = 0; keep <= full.size(); ++keep) {
        const Bytes cut(full.begin(), full.begin() + static_cast<long>(keep));
        const Loaded l = loadFromMemory(cut);

        // What a careful reader of the prefix sees: the whole records, and
        // whether the cut fell inside a settings or sample payload.
        TSensorRecords expected;
        bool cutInsidePayload = false;
        if (keep >= kAcpFileHeaderSize) {
            AcpRecordReader reader(cut, kAcpFileHeaderSize);
            while (const auto r = reader.next()) {
                if (const auto s = decodeAcpSettings(*r))
                    expected.UpsertSensor(s->address, s->loop, 0, s->time, s->state, s->interval, s->threshold);
                if (const auto s = decodeAcpSample(*r))
                    expected.AddSample(s->address, s->loop, s->adc, kAcpSample, s->time);
                if (const auto t = decodeAcpLoopType(*r)) {
                    // As the loader does, a loop type record is kept only for a sensor that
                    // already exists.
                    if (const int i = expected.indexOf(t->address, t->loop); i >= 0)
                        expected.appendLoopTypeRecord(static_cast<std::size_t>(i), {r->head, r->size()}, t->typeCode);
                }
            }
            const std::size_t rest = keep - reader.offset();
            // The remaining bytes are a cut inside a payload only if a whole head remains and its
            // kind is 1 or 2 (settings or sample); a shorter remainder or another kind is not an
            // error.
            cutInsidePayload = rest >= kAcpHeadSize && (cut[reader.offset()] == 1 || cut[reader.offset()] == 2);
        }
        EXPECT_EQ(l.result.ok, keep >= kAcpFileHeaderSize && !cutInsidePayload) << "cut at " << keep;
        EXPECT_EQ(allHistories(l.store), allHistories(expected)) << "cut at " << keep;
    }
}

// 20 sensors with 16000 samples each give over 4 MiB, so records cross the loader's read chunks;
// the result must match a load from memory.
TEST(AcpFile, LargeFileLoadsAcrossReadChunks)
{
    // Over 4 MiB, so that records straddle the loader's chunks.
    AcpGeneratorOptions o;
    o.sensors = 20;
    o.samplesPerSensor = 16000;
    o.stateChanges = 5;
    const Bytes bytes = generated(o);
    ASSERT_GT(bytes.size(), 4u << 20);

    QTemporaryDir dir;
    const QString path = dir.filePath("big.acp");
    writeFile(path, bytes);
    std::vector<AcpProgress> reports;
    TSensorRecords fromFile;
    const Outcome r = loadOutcome([&] { return LoadAcpFile(fromFile, path, [&](const AcpProgress &p) { reports.push_back(p); }); });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const Loaded fromMemory = loadFromMemory(bytes);
    EXPECT_EQ(fromFile.size(), 20u);
    EXPECT_EQ(allHistories(fromFile), allHistories(fromMemory.store));

    // Progress starts at 0, ends at the file size with 100 percent, and never goes back.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().done, 0);
    EXPECT_EQ(reports.back().done, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(reports.back().percent(), 100);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].done, reports[i].done);
}

// Generating, loading and saving with a default request must give the same bytes, with and without
// loop types, and the generated file must have the size the generator predicts.
TEST(AcpFile, GenerateLoadSaveAllIsByteIdentical)
{
    const struct {
        const char *name;
        int sensors;
        std::int64_t samples;
        int stateChanges;
    } cases[] = {
        {"one sensor", 1, 50, 0},
        {"many sensors with pauses", 40, 300, 4},
        {"ends stopped", 9, 100, 3},
        {"over the read chunk", 8, 40000, 2},
    };
    for (const auto &c : cases) {
        for (const bool loopTypes : {false, true}) {
            const std::string name = std::string(c.name) + (loopTypes ? ", with loop types" : "");
            AcpGeneratorOptions o;
            o.sensors = c.sensors;
            o.samplesPerSensor = c.samples;
            o.stateChanges = c.stateChanges;
            o.loopTypes = loopTypes;
            QTemporaryDir dir;
            const QString in = dir.filePath("in.acp"), out = dir.filePath("out.acp");
            ASSERT_NO_THROW(writeGeneratedAcpFile(in, o));
            EXPECT_EQ(static_cast<std::int64_t>(readFile(in).size()), generatedAcpSize(o)) << name;
            TSensorRecords store;
            ASSERT_NO_THROW(LoadAcpFile(store, in)) << name;
            ASSERT_NO_THROW(SaveAcpFile(store, out, {})) << name;
            EXPECT_EQ(readFile(out), readFile(in)) << name;
        }
    }
}

// The loaded histories keep every record in file order, loop types included, so saving everything
// gives back the original file.
TEST(AcpFile, LoadedLoopTypesStayInTheirPlaceForSaving)
{
    // Sensor (1,1): settings 1, loop type 1.5, sample 2, sample 3, loop type
    // 3.5; sensor (2,1) after it.
    const Bytes original = RecordBytes()
                               .header()
                               .add(AcpSettings{1, 1, 3, 60, 0, 1})
                               .add(AcpLoopType{1, 1, 0x5901, 1.5})
                               .add(AcpSample{1, 1, 40, 2})
                               .add(AcpSample{1, 1, 41, 3})
                               .add(AcpLoopType{1, 1, 0x01A5, 3.5})
                               .add(AcpSettings{2, 1, 3, 60, 0, 1.2})
                               .add(AcpLoopType{2, 1, 0xFFFF, 1.3})
                               .bytes;
    const Loaded l = loadThroughFile(original);
    ASSERT_TRUE(l.result.ok);
    ASSERT_EQ(l.store.size(), 2u);
    EXPECT_EQ(allHistories(l.store), Bytes(original.begin() + kAcpFileHeaderSize, original.end()));
    EXPECT_EQ(l.store.LookupLoopType(1, 1), 0x01A5) << "the last loop type of the sensor";
    EXPECT_EQ(l.store.LookupLoopType(2, 1), 0xFFFF);

    const struct {
        const char *name;
        AcpSaveScope scope;
        double begin, end;
        std::vector<std::pair<int, double>> expected;
    } cases[] = {
        {"everything", AcpSaveScope::AllSensorsAll, 0, 0,
         {{1, 1}, {3, 1.5}, {2, 2}, {2, 3}, {3, 3.5}, {1, 1.2}, {3, 1.3}}},
        {"period after the history keeps the last loop type", AcpSaveScope::CurrentSensorPeriod, 10, 20,
         {{1, 1}, {2, 3}, {3, 3.5}}},
        {"period starts with the loop type known before it", AcpSaveScope::CurrentSensorPeriod, 2.5, 3.6,
         {{1, 1}, {2, 2}, {3, 1.5}, {2, 3}, {3, 3.5}}},
    };
    // In kindsAndTimes, kind 1 is settings, 2 a sample and 3 a loop type. For a period, saving
    // writes the sensor's settings, then the last sample before the period, then the loop type in
    // force at its start, then the records inside: for 2.5 to 3.6 that is settings 1, sample 2,
    // loop type 1.5, sample 3, loop type 3.5.
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.acp");
        AcpSaveRequest request;
        request.scope = c.scope;
        request.address = 1;
        request.loop = 1;
        request.periodBegin = c.begin;
        request.periodEnd = c.end;
        ASSERT_NO_THROW(SaveAcpFile(l.store, path, request)) << c.name;
        const Bytes saved = readFile(path);
        EXPECT_EQ(kindsAndTimes(saved, kAcpFileHeaderSize), c.expected) << c.name;
        if (c.scope == AcpSaveScope::AllSensorsAll) {
            EXPECT_EQ(saved, original) << c.name;
        }
    }
}

// The arguments 4, 2, 1, 30, 7 are address, loop, state, interval and threshold, which the encoded
// record shows as threshold 7, interval 30, state 1. The file gets the record first, then the
// store gets or updates the sensor with zone 0.
TEST(AcpFile, AppendSensorSettingsWritesTheRecordThenUpdatesTheStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.acp");
    const Bytes before = RecordBytes().header().add(AcpSettings{1, 1, 1, 60, 0, 1}).bytes;
    writeFile(path, before);
    TSensorRecords store;
    ASSERT_NO_THROW(LoadAcpFile(store, path));

    ASSERT_NO_THROW(AppendSensorSettings(store, path, 4, 2, 1, 30, 7, 45100.5));
    Bytes expected = before;
    const auto rec = encodeAcpRecord(AcpSettings{4, 2, 7, 30, 1, 45100.5});
    expected.insert(expected.end(), rec.begin(), rec.end());
    EXPECT_EQ(readFile(path), expected);
    const TSensorRecord *s = store.find(4, 2);
    ASSERT_TRUE(s);
    EXPECT_EQ(std::tuple(s->zone, s->state, s->interval, s->threshold), std::tuple(0, 1, 30, 7));

    // No header check: a foreign file gets the record too.
    const QString foreign = dir.filePath("foreign.bin");
    writeFile(foreign, {'a', 'b'});
    EXPECT_NO_THROW(AppendSensorSettings(store, foreign, 4, 2, 1, 30, 7, 1));
    EXPECT_EQ(readFile(foreign).size(), 2 + kAcpSettingsSize);

    // A file that cannot be opened leaves the store alone.
    TSensorRecords untouched;
    // The missing file cannot be opened, so the call fails and adds no sensor.
    const Outcome missing = outcome([&] { AppendSensorSettings(untouched, dir.filePath("missing.acp"), 4, 2, 1, 30, 7, 1); });
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(untouched.empty());
}

// The progress callback allows one step and stops at the second, which raises sardon::Error; the
// target keeps its old contents and no other file is left in the folder. An unstopped run
// afterwards replaces the file in full.
TEST(AcpFile, GeneratorStoppedPartWayLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gen.acp");
    writeFile(path, RecordBytes().header().bytes);
    AcpGeneratorOptions o;
    o.sensors = 4;
    o.samplesPerSensor = 200000;   // several chunks of output
    std::vector<std::int64_t> seen;
    EXPECT_THROW(writeGeneratedAcpFile(path, o,
                                       [&](std::int64_t done, std::int64_t total) {
                                           seen.push_back(done);
                                           EXPECT_EQ(total, generatedAcpSize(o));
                                           return seen.size() < 2;
                                       }),
                 sardon::Error);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(readFile(path), RecordBytes().header().bytes) << "the old file stays";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("gen.acp")}) << "nothing is left beside it";

    ASSERT_NO_THROW(writeGeneratedAcpFile(path, o));
    EXPECT_EQ(static_cast<std::int64_t>(readFile(path).size()), generatedAcpSize(o));
}

// The mark remembers how far the file was read. Reading on takes only whole records: with 5 bytes
// of s4 written, the offset moves past s3 only, and once s4 is complete it comes in and becomes
// the current value 40.
TEST(AcpFile, ReReadTakesOnlyWhatTheFileGained)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.acp");
    const Bytes first = RecordBytes().header().add(AcpSettings{1, 1, 3, 60, 0, 1}).add(AcpSample{1, 1, 10, 2}).bytes;
    writeFile(path, first);
    TSensorRecords store;
    const AcpLoadReport report = LoadAcpFile(store, path);
    EXPECT_EQ(report.endOffset, std::int64_t(first.size()));
    const auto sampleTimes = [&] { return kindsAndTimes(store.find(1, 1)->history.bytes()); };

    AcpReadMark mark = report.mark;
    EXPECT_TRUE(readAcpFileFrom(store, path, mark));
    EXPECT_EQ(mark.offset, report.endOffset) << "nothing new";

    // The writer is part-way through the second sample: only the first is taken.
    const auto s3 = encodeAcpRecord(AcpSample{1, 1, 30, 3});
    const auto s4 = encodeAcpRecord(AcpSample{1, 1, 40, 4});
    Bytes grown = first;
    grown.insert(grown.end(), s3.begin(), s3.end());
    grown.insert(grown.end(), s4.begin(), s4.begin() + 5);
    writeFile(path, grown);
    ASSERT_TRUE(readAcpFileFrom(store, path, mark));
    EXPECT_EQ(mark.offset, std::int64_t(first.size() + s3.size()));
    EXPECT_EQ(sampleTimes(), (std::vector<std::pair<int, double>>{{1, 1}, {2, 2}, {2, 3}}));

    grown.insert(grown.end(), s4.begin() + 5, s4.end());
    writeFile(path, grown);
    ASSERT_TRUE(readAcpFileFrom(store, path, mark));
    EXPECT_EQ(mark.offset, std::int64_t(grown.size()));
    EXPECT_EQ(sampleTimes(), (std::vector<std::pair<int, double>>{{1, 1}, {2, 2}, {2, 3}, {2, 4}}));
    EXPECT_EQ(store.find(1, 1)->curAdc, 40);

    // A file cut below what was read, or replaced by a foreign one, must be loaded afresh.
    const AcpReadMark before = mark;
    writeFile(path, first);
    EXPECT_FALSE(readAcpFileFrom(store, path, mark));
    EXPECT_EQ(mark.offset, before.offset) << "the mark stays where it was";
    writeFile(path, Bytes(grown.size(), 'x'));
    EXPECT_FALSE(readAcpFileFrom(store, path, mark));
}

// A data file that is rewritten in place by a longer one, or replaced by
// another under the same name, is not read on as if it had grown: the reader
// is told to load it afresh, so sensors and records of two files never mix.
TEST(AcpFile, ReReadTellsARewrittenOrReplacedFileFromAGrownOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.acp");
    RecordBytes oldFile = RecordBytes().header().add(AcpSettings{1, 1, 3, 60, 0, 1}).add(AcpSample{1, 1, 10, 2});
    RecordBytes newFile = RecordBytes().header().add(AcpSettings{2, 2, 3, 60, 0, 5});
    for (int i = 0; i < 8; ++i)
        newFile.add(AcpSample{2, 2, std::uint8_t(20 + i), 6.0 + i});
    // Large files: the bytes before the old end differ only in the middle.
    RecordBytes big = RecordBytes().header().add(AcpSettings{3, 3, 3, 60, 0, 1});
    for (int i = 0; i < 2000; ++i)
        big.add(AcpSample{3, 3, std::uint8_t(i), 2.0 + i});
    Bytes bigChanged = big.bytes;
    // Flipping one byte in the middle leaves the head and the old end intact, so only a check of
    // the whole old content can tell the two files apart.
    bigChanged[bigChanged.size() / 2] ^= 0x55;
    const auto s = encodeAcpRecord(AcpSample{3, 3, 1, 9000});
    bigChanged.insert(bigChanged.end(), s.begin(), s.end());

    // Writes the new content to another name and renames it over the data file, so the path names
    // a different file than before.
    const auto replaceByRename = [&](const Bytes &bytes) {
        const QString other = dir.filePath("other.acp");
        return writeFile(other, bytes) && std::rename(QFile::encodeName(other).constData(),
                                                      QFile::encodeName(path).constData()) == 0;
    };
    const struct {
        const char *name;
        Bytes first;
        std::function<bool()> change;
    } cases[] = {
        {"rewritten in place, longer", oldFile.bytes, [&] { return writeFile(path, newFile.bytes); }},
        {"replaced under the name, longer", oldFile.bytes, [&] { return replaceByRename(newFile.bytes); }},
        {"replaced, same head and tail, other middle", big.bytes, [&] { return replaceByRename(bigChanged); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path, c.first));
        TSensorRecords store;
        AcpReadMark mark = LoadAcpFile(store, path).mark;
        const std::size_t sensors = store.size();
        const Bytes history(store[0].history.bytes().begin(), store[0].history.bytes().end());
        // After the change, reading on returns false, and the store keeps the old file's sensors
        // and history.
        ASSERT_TRUE(c.change());
        EXPECT_FALSE(readAcpFileFrom(store, path, mark));
        EXPECT_EQ(store.size(), sensors) << "nothing of the new file is taken";
        EXPECT_EQ(Bytes(store[0].history.bytes().begin(), store[0].history.bytes().end()), history);
    }
}

// A FIFO or a folder as the data file is refused at once with a message,
// rather than waiting for a writer that never comes.
TEST(AcpFile, WhatIsNotARegularFileIsRefused)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("data.acp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Should anything wait on the FIFO after all, the other end comes and
    // goes now and then, so that the test fails instead of hanging.
    std::atomic<bool> done{false};
    // After about one second (20 × 50 ms) the guard keeps opening and closing both ends of the
    // FIFO without blocking, so a load that waited on the FIFO would end and fail instead of
    // hanging.
    std::thread guard([&] {
        for (int i = 0; !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (i < 20)
                continue;
            for (const int mode : {O_WRONLY, O_RDONLY}) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), mode | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    });
    const QString refused = QStringLiteral("CreateOrOpenAcpFile: Это не обычный файл (канал, устройство или каталог)");
    TSensorRecords store;
    for (const QString &path : {fifo, dir.path()}) {
        const Outcome r = loadOutcome([&] { return LoadAcpFile(store, path); });
        EXPECT_FALSE(r.ok) << path.toStdString();
        EXPECT_EQ(r.error, refused) << path.toStdString();
    }
    AcpReadMark mark;
    mark.offset = kAcpFileHeaderSize;
    // Reading on and appending also refuse the FIFO, and nothing reaches the store.
    EXPECT_EQ(outcome([&] { readAcpFileFrom(store, fifo, mark); }).error, refused);
    EXPECT_FALSE(outcome([&] { AppendSensorSettings(store, fifo, 4, 2, 1, 30, 7, 1); }).ok);
    done = true;
    guard.join();
    EXPECT_EQ(store.size(), 0u);
}
