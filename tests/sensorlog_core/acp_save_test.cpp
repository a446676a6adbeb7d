/*
 * Tests SaveAcpFile, which writes the records of a TSensorRecords store into an ACP file. Each
 * case saves into a fresh temporary folder. It then reads the file back as (kind, time) pairs from
 * just after the header and compares them with a table. The store is saved under every scope and
 * period. Other cases cover appending onto a file that starts with our header, refusing to append
 * onto any other content, replacing or creating a file without leaving extra files behind, and
 * reporting a path that cannot be written. The last case counts progress reports over large
 * histories. Errors reach the checks through outcome(), which turns a thrown EAcpFileError into a
 * failed Outcome that carries its message.
 */
#include "sensorlog/core/acp_file.h"
#include "acp_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::testing;

namespace {

using Records = std::vector<std::pair<int, double>>;

// Sensor (1,1): settings 1, loop type 2, sample 3, converted 4, sample 5,
// settings 6, sample 8. Sensor (2,1): settings 1.5, sample 2.5, sample 7.
TSensorRecords fixtureStore()
{
    // Sensor 2 is added before sensor 1. The all-sensors cases expect sensor 1's records first, so
    // they check that the saved order follows the address and not the insertion order. Reading the
    // expected tables against this fixture, kind 1 is settings, 2 is a sample and 3 is a loop
    // type.
    TSensorRecords store;
    store.UpsertSensor(2, 1, 0, 1.5, 0, 60, 1);
    store.AddSample(2, 1, 10, kAcpSample, 2.5);
    store.AddSample(2, 1, 11, kAcpSample, 7);
    store.UpsertSensor(1, 1, 0, 1, 0, 60, 1);
    store.SetLoopType(1, 1, 0x5901, 2);
    store.AddSample(1, 1, 20, kAcpSample, 3);
    // This converted record at time 4 appears in no expected list, whatever the scope or period.
    store.AddSample(1, 1, 21, kAcpConverted, 4, 1.5f);
    store.AddSample(1, 1, 22, kAcpSample, 5);
    // Upserting an existing sensor adds a second settings record at time 6. It does not replace
    // the first one, which is why {1, 6} follows {1, 1} in the expected lists.
    store.UpsertSensor(1, 1, 0, 6, 2, 60, 1);
    store.AddSample(1, 1, 23, kAcpSample, 8);
    return store;
}

// The header check is an EXPECT, not an ASSERT, so a file without a header still gets its records
// compared. Decoding starts at kAcpFileHeaderSize, so the header itself never appears among the
// pairs.
Records savedRecords(const QString &path)
{
    const Bytes b = readFile(path);
    EXPECT_TRUE(isAcpFileHeader(b)) << path.toStdString();
    return kindsAndTimes(b, kAcpFileHeaderSize);
}

} // namespace

TEST(AcpSave, ScopesAndPeriods)
{
    // Trace of the case "period starts with what was known before it" (sensor 1, 4.5 to 7). The
    // latest settings (1), the latest sample (3) and the loop type (2) come first, in that order.
    // Then come the in-period sample 5 and settings 6. The sample at 8 is past the end and is left
    // out. In the case "bounds are inclusive" (3 to 5), sample 3 falls inside the period, so the
    // prelude has no sample.
    const struct {
        const char *name;
        AcpSaveScope scope;
        int address;
        double begin, end;
        Records expected;
    } cases[] = {
        {"all sensors, all data, never converted values", AcpSaveScope::AllSensorsAll, 0, 0, 0,
         {{1, 1}, {3, 2}, {2, 3}, {2, 5}, {1, 6}, {2, 8}, {1, 1.5}, {2, 2.5}, {2, 7}}},
        {"current sensor, all data", AcpSaveScope::CurrentSensorAll, 2, 0, 0, {{1, 1.5}, {2, 2.5}, {2, 7}}},
        {"period starts with what was known before it", AcpSaveScope::CurrentSensorPeriod, 1, 4.5, 7,
         {{1, 1}, {2, 3}, {3, 2}, {2, 5}, {1, 6}}},
        {"whole history before the period", AcpSaveScope::CurrentSensorPeriod, 1, 10, 20,
         {{1, 6}, {2, 8}, {3, 2}}},
        {"whole history after the period", AcpSaveScope::CurrentSensorPeriod, 1, 0, 0.5, {}},
        {"bounds are inclusive", AcpSaveScope::CurrentSensorPeriod, 1, 3, 5, {{1, 1}, {3, 2}, {2, 3}, {2, 5}}},
        {"all sensors for a period", AcpSaveScope::AllSensorsPeriod, 0, 2.6, 6,
         {{1, 1}, {3, 2}, {2, 3}, {2, 5}, {1, 6}, {1, 1.5}, {2, 2.5}}},
        {"current sensor not in the store", AcpSaveScope::CurrentSensorAll, 9, 0, 0, {}},
    };
    const TSensorRecords store = fixtureStore();
    for (const auto &c : cases) {
        // A new temporary folder per case means no case appends onto, or is confused by, an
        // earlier case's file.
        QTemporaryDir dir;
        const QString path = dir.filePath("out.acp");
        AcpSaveRequest request;
        request.scope = c.scope;
        // For the all-sensors scopes the table passes address 0. The loop is 1 in every case,
        // matching every sensor in the fixture.
        request.address = static_cast<std::uint8_t>(c.address);
        request.loop = 1;
        request.periodBegin = c.begin;
        request.periodEnd = c.end;
        // ASSERT_TRUE stops at the first failing case and prints its name with the error message,
        // before the read-back is tried.
        const Outcome r = outcome([&] { SaveAcpFile(store, path, request); });
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(savedRecords(path), c.expected) << c.name;
    }
}

TEST(AcpSave, AppendOntoOurFileAddsRecordsWithoutASecondHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.acp");
    // The existing file is our header followed by one sample at time 0.5. The expected list keeps
    // that sample first, followed directly by the three sensor-2 records.
    const Bytes before = RecordBytes().header().add(AcpSample{5, 5, 5, 0.5}).bytes;
    writeFile(path, before);
    AcpSaveRequest request;
    request.scope = AcpSaveScope::CurrentSensorAll;
    request.append = true;
    request.address = 2;
    request.loop = 1;
    ASSERT_NO_THROW(SaveAcpFile(fixtureStore(), path, request));
    const Records expected{{2, 0.5}, {1, 1.5}, {2, 2.5}, {2, 7}};
    EXPECT_EQ(savedRecords(path), expected);
}

TEST(AcpSave, AppendOntoAnythingElseFailsAndLeavesItUntouched)
{
    // A file that does not start with our header gets one message. A file too short to hold a
    // header, including an empty one, gets the read error instead. The request is default apart
    // from append.
    const struct {
        const char *name;
        Bytes content;
        QString error;
    } cases[] = {
        {"foreign file", {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0}, QStringLiteral("CreateOrOpenAcpFile: Не наш файл")},
        {"shorter than a header", {0, 4, 0}, QStringLiteral("CreateOrOpenAcpFile: Ошибка чтения")},
        {"empty file", {}, QStringLiteral("CreateOrOpenAcpFile: Ошибка чтения")},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("other.bin");
        writeFile(path, c.content);
        AcpSaveRequest request;
        request.append = true;
        const Outcome r = outcome([&] { SaveAcpFile(fixtureStore(), path, request); });
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // The byte-for-byte comparison shows that a refused append neither writes nor truncates
        // the file.
        EXPECT_EQ(readFile(path), c.content) << c.name;
    }
}

TEST(AcpSave, ReplacingOrCreatingWritesAFreshFileAndNothingElse)
{
    const struct {
        const char *name;
        bool existing;
        bool append;
    } cases[] = {
        {"replace an existing file", true, false},
        {"create with append set", false, true},
        {"create", false, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.acp");
        // The 5000 bytes of 0x55 are far longer than the new content. A save that overwrote
        // without truncating would leave some of these bytes after the new records.
        if (c.existing)
            writeFile(path, Bytes(5000, 0x55));
        AcpSaveRequest request;
        request.append = c.append;
        request.scope = AcpSaveScope::CurrentSensorAll;
        request.address = 2;
        request.loop = 1;
        ASSERT_NO_THROW(SaveAcpFile(fixtureStore(), path, request)) << c.name;
        const Records expected{{1, 1.5}, {2, 2.5}, {2, 7}};
        EXPECT_EQ(savedRecords(path), expected) << c.name;
        // The folder must hold only the target, so any other file left behind by the save fails
        // the case.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.acp"}) << c.name << ": no leftovers";
    }
}

TEST(AcpSave, UnwritableTargetReportsAndLeavesNoFile)
{
    QTemporaryDir dir;
    // The folders on this path do not exist. The save is called with a default request.
    const QString path = dir.filePath("no/such/folder/out.acp");
    const Outcome r = outcome([&] { SaveAcpFile(fixtureStore(), path, {}); });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("CreateOrOpenAcpFile: Ошибка записи"));
    // Dirs is included in the listing so that creating the missing folders would also fail the
    // check.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// The progress test uses four sensors with 50000 samples each. The third argument to AddSample
// wraps every 256 values, which does not matter here, because only the size of the history is
// measured.
TEST(AcpSave, ProgressCountsTheHistoriesWalked)
{
    TSensorRecords store;
    for (int a = 1; a <= 4; ++a) {
        store.UpsertSensor(static_cast<std::uint8_t>(a), 1, 0, 0, 0, 60, 1);
        for (int i = 0; i < 50000; ++i)
            store.AddSample(static_cast<std::uint8_t>(a), 1, static_cast<std::uint8_t>(i), kAcpSample, i);
    }
    QTemporaryDir dir;
    std::vector<AcpProgress> reports;
    ASSERT_NO_THROW(SaveAcpFile(store, dir.filePath("out.acp"), {}, [&](const AcpProgress &p) { reports.push_back(p); }));
    // At least one report at the start and one at the end are required. Progress is counted in
    // history bytes walked across all sensors, from 0 up to exactly historyBytes().
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().done, 0);
    EXPECT_EQ(reports.back().done, static_cast<std::int64_t>(store.historyBytes()));
    EXPECT_EQ(reports.back().total, static_cast<std::int64_t>(store.historyBytes()));
}
