// Data blocks of the ADC service into the store and the lists.

#include "adc_test_util.h"

#include "sensorlog/core/adc_ingest.h"
#include "sensorlog/core/config_lists.h"
#include "sensorlog/core/sensor_lists.h"
#include "sensorlog/core/UCXXConvert.h"

#include <gtest/gtest.h>

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::testing;

namespace {

// The store, lists and ingest live for the whole test, so each apply sees what earlier applies
// kept; the duplicate test relies on that.
class AdcIngestTest : public ::testing::Test
{
protected:
    TDataBlockReport apply(const QByteArray &subRecords)
    {
        // The sub-records are wrapped in one data block, and the report counts what happened to
        // each record.
        const QByteArray message = block(subRecords);
        return ingest.applyDataBlock(store, lists, adc::bytesOf(message));
    }

    // Temperature in 1/256 degrees as the 0x01A5 loops send it.
    static QByteArray rawTemperature(std::uint8_t address, std::uint8_t loop, int word, double time)
    {
        // Two leading bytes, then the word little-endian. Example: 25 * 256 = 6400 gives 0x00,
        // 0x19.
        const std::uint8_t raw[] = {4, 2, std::uint8_t(word & 0xFF), std::uint8_t(word >> 8)};
        return adc::encodeRawValue(address, loop, time, raw);
    }

    TSensorRecords store;
    TConfigLists lists;
    TAdcIngest ingest;
};

} // namespace

TEST_F(AdcIngestTest, SettingsSampleAndLoopTypeReachTheStoreWithTheLoopsZone)
{
    lists.addDevice(5, QStringLiteral("СК-20"));
    lists.addLoop(5, 2, 3, QStringLiteral("Коридор"));
    const auto report = apply(settings(5, 2, 3, 100.0, 120, 4) + loopType(5, 2, 0x0103, 100.1) + sample(5, 2, 97, 100.2));
    EXPECT_EQ(report.applied, 3);
    const TSensorRecord *s = store.find(5, 2);
    ASSERT_NE(s, nullptr);
    // The zone comes from the loop added to the lists, not from the block.
    EXPECT_EQ(s->zone, 3);
    EXPECT_EQ(s->interval, 120);
    EXPECT_EQ(s->threshold, 4);
    EXPECT_EQ(s->state, 3);
    EXPECT_EQ(s->typeCode, 0x0103);
    EXPECT_EQ(s->curAdc, 97);
    // History keeps the bytes of all three applied records, one after another.
    EXPECT_EQ(s->history.size(), kAcpSettingsSize + kAcpLoopTypeSize + kAcpSampleSize);
}

TEST_F(AdcIngestTest, ClassAndTypeNamesReplaceKnownEntriesOrLeadTheList)
{
    const auto report = apply(adc::encodeClassName(1, QStringLiteral("Дымовые оптические"))
                              + adc::encodeClassName(9, QStringLiteral("Газовые"))
                              + adc::encodeTypeName(1, 3, QStringLiteral("ИДА-1М"))
                              + adc::encodeTypeName(0, 200, QStringLiteral("Новый")));
    EXPECT_EQ(report.applied, 4);
    // Class 9 was not in the list, so it is placed at the front.
    EXPECT_EQ(lists.classes().front().name, QStringLiteral("Газовые"));
    EXPECT_EQ(lists.findType(3)->name, QStringLiteral("ИДА-1М"));
    // Type 3 was already in the list: its name is replaced but it is not marked as from the
    // server.
    EXPECT_FALSE(lists.findType(3)->fromServer);
    EXPECT_EQ(lists.types().front().typeCode, 200);
    // Unknown type 200 is added at the front and marked as from the server.
    EXPECT_TRUE(lists.types().front().fromServer);
    EXPECT_EQ(lists.types().size(), 32u);
}

TEST_F(AdcIngestTest, RawValuesWaitForTheLoopTypeThenConvert)
{
    apply(settings(2, 1, 3, 10.0));
    auto report = apply(rawTemperature(2, 1, 25 * 256, 10.1));
    // With no loop type known yet, the raw value cannot be converted, so it is counted as
    // unconverted and leaves flags unchanged.
    EXPECT_EQ(report.unconverted, 1);
    EXPECT_EQ(store.find(2, 1)->flags, 0);

    apply(loopType(2, 1, 0x01A5, 10.2));
    report = apply(rawTemperature(2, 1, 25 * 256, 10.3));
    EXPECT_EQ(report.applied, 1);
    const TSensorRecord *s = store.find(2, 1);
    // Under 0x01A5, 6400 / 256 gives 25.0 degrees.
    EXPECT_DOUBLE_EQ(s->curValue, 25.0);
    // 0x19, the last value byte, is 25.
    EXPECT_EQ(s->curAdc, 25); // the last value byte
    EXPECT_EQ(s->convertedRecords, 1);

    // Another type converts to an ADC byte (format 4, heat detector: b1).
    apply(settings(2, 2, 3, 10.0) + loopType(2, 2, 0x0128, 10.0));
    const std::uint8_t raw[] = {4, 2, 0x11, 0x22};
    report = apply(adc::encodeRawValue(2, 2, 10.4, raw));
    EXPECT_EQ(report.applied, 1);
    // Under 0x0128 the ADC value is the high byte 0x22, not a scaled value.
    EXPECT_EQ(store.find(2, 2)->curAdc, 0x22);
}

TEST_F(AdcIngestTest, FailedConversionKeepsTheRestOfTheBlock)
{
    apply(settings(2, 1, 3, 10.0) + loopType(2, 1, 0x0104, 10.0));
    const std::uint8_t unsupported[] = {3, 2, 1, 2}; // format 3 does not take subtype 4
    const auto report = apply(adc::encodeRawValue(2, 1, 10.1, unsupported) + sample(2, 1, 50, 10.2));
    EXPECT_EQ(report.unconverted, 1);
    // Only the first conversion error's text is kept in the report.
    EXPECT_EQ(report.firstConversionError, QStringLiteral("C87F3ToByte: Unsupported format type"));
    EXPECT_EQ(report.applied, 1);
    // The sample after the failed record is still applied.
    EXPECT_EQ(store.find(2, 1)->curAdc, 50);
}

TEST_F(AdcIngestTest, UnknownKindsAreSkippedAndBrokenRecordsEndOnlyThemselves)
{
    QByteArray unknown;
    unknown.append(char(9));
    unknown.append(char(2));
    unknown.append(char(0));
    // Kind 9, a 16-bit little-endian length of 2, then two payload bytes.
    unknown.append("ab", 2);
    QByteArray shortSample = sample(1, 1, 5, 1.0).left(6);
    // Six bytes: a 3-byte record header and the 3 payload bytes that its length now claims.
    shortSample[1] = char(3); // a kind-2 record with only 3 payload bytes
    const auto report = apply(settings(1, 1, 3, 1.0) + unknown + shortSample + sample(1, 1, 7, 1.1));
    EXPECT_EQ(report.unknownKinds, 1);
    EXPECT_EQ(report.malformed, 1);
    // The short record is counted as malformed, yet the walk goes on to the next sample, because
    // its length stays inside the block.
    EXPECT_EQ(store.find(1, 1)->curAdc, 7);

    // A record whose length runs past the block ends the walk there.
    QByteArray overrun = sample(1, 1, 9, 2.0);
    // A length of 0xFF runs past the end of the block, so the walk stops there and only the sample
    // before it counts.
    overrun[1] = char(0xFF);
    const auto cut = apply(sample(1, 1, 8, 1.5) + overrun);
    EXPECT_EQ(cut.applied, 1);
    EXPECT_EQ(cut.malformed, 1);
    EXPECT_EQ(store.find(1, 1)->curAdc, 8);

    QByteArray onlyUnknown = unknown + unknown;
    const std::size_t before = store.find(1, 1)->history.size();
    EXPECT_EQ(apply(onlyUnknown).applied, 0);
    // A block of only unknown records adds nothing to history.
    EXPECT_EQ(store.find(1, 1)->history.size(), before);
}

TEST_F(AdcIngestTest, EmbeddedFilterKeepsOnlyItsSensor)
{
    ingest.setFilter(TSensorKey{3, 2});
    const auto report = apply(settings(3, 2, 3, 1.0) + settings(3, 1, 3, 1.0) + settings(4, 2, 3, 1.0)
                              + sample(3, 2, 10, 1.1) + sample(3, 1, 10, 1.1) + loopType(4, 2, 0x0103, 1.1));
    // Of the six records, four belong to other sensors and are dropped.
    EXPECT_EQ(report.filtered, 4);
    EXPECT_EQ(store.size(), 1u);
    EXPECT_NE(store.find(3, 2), nullptr);
}

TEST_F(AdcIngestTest, HistorySentAgainAfterAReconnectIsNotStoredTwice)
{
    const QByteArray history = settings(1, 1, 0, 1.0) + loopType(1, 1, 0x0103, 1.0) + settings(1, 1, 3, 1.0)
        + sample(1, 1, 10, 1.1) + sample(1, 1, 11, 1.2) + settings(1, 1, 2, 1.25) + sample(1, 1, 12, 1.3);
    apply(history);
    const std::size_t held = store.find(1, 1)->history.size();
    const auto again = apply(history + sample(1, 1, 13, 1.4));
    // The resent history is all older than or equal to what is held, so only the new sample at 1.4
    // is applied.
    EXPECT_EQ(again.applied, 1);
    EXPECT_EQ(store.find(1, 1)->history.size(), held + kAcpSampleSize);
    EXPECT_EQ(store.find(1, 1)->curAdc, 13);
    EXPECT_EQ(store.find(1, 1)->state, 2); // the older settings did not roll the state back

    // A new settings record at the same time as the last one still counts.
    apply(settings(1, 1, 5, 1.25));
    EXPECT_EQ(store.find(1, 1)->state, 5);

    // Once the store is emptied everything is taken again.
    store.clear();
    // The ingest's own memory of what it has seen must be cleared along with the store, or the
    // history would be skipped as already held.
    ingest.forget();
    // After the clear, the same history rebuilds the same history size as the first time.
    apply(history);
    EXPECT_EQ(store.find(1, 1)->history.size(), held);
}

// The service numbers zones in 16 bits: zone 300 is not zone 44, in the grid
// and in the sort by zone; the loop type gives the sensor its conversion at once.
TEST_F(AdcIngestTest, ZonesAbove255AndTheConversionArriveWhole)
{
    // 300 mod 256 is 44, so a zone cut to 8 bits would land on zone 44.
    lists.addZone(44, QStringLiteral("Не тот"));
    lists.addZone(300, QStringLiteral("Трёхсотый"));
    lists.addDevice(5, QStringLiteral("СК-20"));
    lists.addLoop(5, 2, 300, QStringLiteral("Коридор"));
    apply(settings(5, 2, 3, 100.0) + loopType(5, 2, 0x01A5, 100.1));
    const TSensorRecord *s = store.find(5, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->zone, 300);
    // Column 2 of the grid shows the full zone number.
    EXPECT_EQ(sensorGridCell(*s, lists, 2), QStringLiteral("300"));
    TVisibleOptions byZone;
    byZone.remoteSource = true;
    // sortType 1 sorts by zone; the one sensor must be listed, as index 0.
    byZone.sortType = 1;
    EXPECT_EQ(buildVisibleSensors(store, lists, byZone), std::vector<int>{0});
    // The loop type alone sets the conversion, before any raw value arrives.
    EXPECT_EQ(s->conversion, ConversionSetFor(0x01A5));
    EXPECT_NE(s->conversion, nullptr);
}
