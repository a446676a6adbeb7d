/*
 * Applies one data block message to the sensor store and the configuration lists. Its records are
 * read in turn and handed by kind to the settings, loop-type, sample, name and raw-value handlers,
 * and each outcome is counted in the returned report. A table of the newest times per address and
 * loop lasts across calls until forget clears it, and it drops records that earlier blocks already
 * delivered. Plain samples of one sensor that lie back to back in the message are gathered by
 * extendRun and copied to the store in one call. A run is flushed before any other record, so the
 * store sees records in message order.
 */
#include "sensorlog/core/adc_ingest.h"

#include "common/core/text_codec.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/core/adc_protocol.h"
#include "sensorlog/core/config_lists.h"

#include <cstring>
#include <limits>
#include <variant>

namespace sardon::sensorlog {

namespace {

// Starts every newest time below any finite time, so the first record of each kind for a sensor is
// never a repeat.
constexpr double kNever = -std::numeric_limits<double>::infinity();
constexpr std::uint16_t kTypeUnknown = 0xFFFF;
constexpr std::uint16_t kTypeConvertedTemperature = 0x01A5;

QString payloadText(const AcpRecordView &record, std::size_t offset, std::size_t trailing)
{
    // A record too short for the skipped leading bytes plus the trailing ones gives an empty
    // string instead of a negative length.
    if (record.length < offset + trailing)
        return {};
    const std::size_t length = record.length - offset - trailing;
    return text::fromCp1251ToQString(
        std::string_view(reinterpret_cast<const char *>(record.payload() + offset), length));
}

double readTime(const std::uint8_t *p)
{
    // Copies the bytes instead of casting, because a payload time need not be aligned for a
    // double.
    double value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

TAdcIngest::TAdcIngest()
{
    forget();
}

void TAdcIngest::forget()
{
    // One entry for each of the 256 × 256 address and loop pairs, so newest can index with any two
    // bytes and needs no bounds check.
    m_newest.assign(256 * 256, Newest{kNever, kNever, kNever});
}

TAdcIngest::Newest &TAdcIngest::newest(std::uint8_t address, std::uint8_t loop)
{
    return m_newest[std::size_t(address) * 256 + loop];
}

bool TAdcIngest::passes(std::uint8_t address, std::uint8_t loop) const
{
    return !m_filter || (m_filter->address == address && m_filter->loop == loop);
}

namespace {

// An event record of a kind that may arrive again: one older than the newest
// of its kind, or of the same time saying nothing new, is a repeat.
bool repeats(double time, double newestTime, bool sameAsHeld)
{
    // An equal time is a repeat only when the content matches what is held. For example, settings
    // at the newest time with a changed threshold are still applied.
    return time < newestTime || (time == newestTime && sameAsHeld);
}

} // namespace

template <typename Record>
const Record *TAdcIngest::admit(const std::optional<Record> &record, TDataBlockReport &report) const
{
    if (!record) {
        ++report.malformed;
        return nullptr;
    }
    if (!passes(record->address, record->loop)) {
        ++report.filtered;
        return nullptr;
    }
    // The pointer refers into the caller's optional, which the if-statement in applyDataBlock
    // keeps alive while the pointer is used.
    return &*record;
}

void TAdcIngest::applySettings(const AcpSettings &s, TSensorRecords &store, const TConfigLists &lists,
                               TDataBlockReport &report)
{
    Newest &n = newest(s.address, s.loop);
    const TSensorRecord *held = store.find(s.address, s.loop);
    // A sensor not yet in the store never counts as the same, so its first settings are applied
    // even at the newest time.
    const bool same = held && held->state == s.state && held->interval == s.interval && held->threshold == s.threshold;
    if (repeats(s.time, n.settings, same)) {
        ++report.repeated;
        return;
    }
    n.settings = s.time;
    store.UpsertSensor(s.address, s.loop, lists.zoneOf(s.address, s.loop), s.time, s.state,
                       s.interval, s.threshold);
    ++report.applied;
}

void TAdcIngest::applyLoopType(const AcpLoopType &t, TSensorRecords &store, TDataBlockReport &report)
{
    Newest &n = newest(t.address, t.loop);
    if (repeats(t.time, n.loopType, store.LookupLoopType(t.address, t.loop) == t.typeCode)) {
        ++report.repeated;
        return;
    }
    // This check comes after the repeat test, so a repeat is still counted as repeated even when
    // the sensor is missing.
    if (!store.find(t.address, t.loop))
        return; // no sensor yet: the store drops it too, so no time is noted
    n.loopType = t.time;
    store.SetLoopType(t.address, t.loop, t.typeCode, t.time);
    ++report.applied;
}

void TAdcIngest::applySample(std::uint8_t address, std::uint8_t loop, double time, TSensorRecords &store,
                             TDataBlockReport &report, const std::function<bool(std::uint16_t type)> &add)
{
    Newest &n = newest(address, loop);
    // This test is stricter than the one in repeats: a sample at the newest time is a repeat
    // whatever its value. A NaN time also fails the test.
    if (!(time > n.sample)) {
        ++report.repeated;
        return;
    }
    const std::uint16_t type = store.LookupLoopType(address, loop);
    if (type == 0)
        return; // no sensor yet: the store drops it too, so no time is noted
    // When add refuses the sample, its time is not noted, so a later copy of the same sample can
    // still be applied once it converts.
    if (!add(type))
        return;
    n.sample = time;
    ++report.applied;
}

void TAdcIngest::applyRawValue(const AcpRecordView &record, TSensorRecords &store, TDataBlockReport &report)
{
    // address, loop, date-time, then the block: format, count k, k value bytes.
    const std::uint8_t *p = record.payload();
    // The payload layout is address, loop, an 8-byte time at 2, format at 10, count k at 11, then
    // k value bytes from 12. For example, k = 3 needs at least 15 bytes.
    if (record.length < 12 || record.length < 12 + std::size_t(p[11])) {
        ++report.malformed;
        return;
    }
    const std::uint8_t address = p[0];
    const std::uint8_t loop = p[1];
    if (!passes(address, loop)) {
        ++report.filtered;
        return;
    }
    // The converters receive the format byte, the count and the values, without address, loop or
    // time.
    const std::span<const std::uint8_t> block(p + 10, 2 + std::size_t(p[11]));
    const double time = readTime(p + 2);
    applySample(address, loop, time, store, report, [&](std::uint16_t type) {
        if (type == kTypeUnknown) {
            ++report.unconverted; // the loop's type is not known yet
            return false;
        }
        try {
            if (type != kTypeConvertedTemperature) {
                store.AddSample(address, loop, AdcFromRaw(type, block), kAcpSample, time);
                return true;
            }
            const TRawValue value = ValueFromRaw(type, block);
            double physical = 0;
            if (const auto *i = std::get_if<std::int32_t>(&value))
                physical = *i;
            else if (const auto *d = std::get_if<double>(&value))
                physical = *d;
            else {
                ++report.unconverted;
                return false;
            }
            // The last value byte is at 11 + k. With k = 3 the values occupy 12 to 14, so it reads
            // byte 14. With no values it uses 0.
            const std::uint8_t lastValueByte = p[11] > 0 ? p[11 + p[11]] : 0;
            store.AddSample(address, loop, lastValueByte, kAcpConverted, time, float(physical));
            return true;
        } catch (const EConvertError &e) {
            // Only the first conversion message is kept for the report; later failures only raise
            // the count.
            if (report.firstConversionError.isEmpty())
                report.firstConversionError = QString::fromUtf8(e.what());
            ++report.unconverted;
            return false;
        }
    });
}

TDataBlockReport TAdcIngest::applyDataBlock(TSensorRecords &store, TConfigLists &lists,
                                            std::span<const std::uint8_t> message)
{
    TDataBlockReport report;
    // A message with no bytes past the records offset gives an all-zero report.
    if (message.size() <= adc::kDataBlockRecordsOffset)
        return report;
    AcpRecordReader reader(message.subspan(adc::kDataBlockRecordsOffset));
    // Consecutive plain samples of one sensor go to the store as one run:
    // they are byte for byte the records the history keeps.
    SampleRun run;
    auto flush = [&] {
        if (run.count > 0)
            store.appendSampleRecords(std::size_t(run.index), run.first, run.count);
        // An empty run adds 0 here, so flush can be called at any point.
        report.applied += int(run.count);
        run = SampleRun();
    };
    while (const auto record = reader.next()) {
        // Only samples of exactly the plain length join runs. Other sample lengths fall through to
        // be decoded one at a time.
        if (record->kind == kAcpSample && record->length == kAcpSampleLength) {
            if (extendRun(run, *record, store, report))
                continue;
            flush();
            // After the flush the run is empty, and extendRun always takes a record into an empty
            // run or accounts for it.
            extendRun(run, *record, store, report); // starts the next run
            continue;
        }
        flush();
        switch (record->kind) {
        case kAcpSettings:
            if (const auto decoded = decodeAcpSettings(*record); const AcpSettings *s = admit(decoded, report))
                applySettings(*s, store, lists, report);
            break;
        case kAcpSample:
            if (const auto decoded = decodeAcpSample(*record); const AcpSample *s = admit(decoded, report))
                applySample(s->address, s->loop, s->time, store, report, [&](std::uint16_t) {
                    store.AddSample(s->address, s->loop, s->adc, kAcpSample, s->time);
                    return true;
                });
            break;
        case kAcpLoopType:
            if (const auto decoded = decodeAcpLoopType(*record); const AcpLoopType *t = admit(decoded, report))
                applyLoopType(*t, store, report);
            break;
        case adc::kClassName:
            if (record->length < 2) {
                ++report.malformed;
                break;
            }
            // The first payload byte is the class number; the text runs from the next byte up to a
            // trailing byte that is left out. Type names below work the same way with two bytes at
            // each end.
            lists.setClassName(record->payload()[0], payloadText(*record, 1, 1));
            ++report.applied;
            break;
        case adc::kTypeName:
            if (record->length < 4) {
                ++report.malformed;
                break;
            }
            lists.setTypeName(record->payload()[0], record->payload()[1], payloadText(*record, 2, 2));
            ++report.applied;
            break;
        case adc::kRawValue:
            applyRawValue(*record, store, report);
            break;
        default:
            ++report.unknownKinds;
            break;
        }
    }
    flush();
    // A record cut off at the end of the message is counted once as malformed, after the records
    // before it are applied.
    if (reader.truncated())
        ++report.malformed;
    return report;
}

bool TAdcIngest::extendRun(SampleRun &run, const AcpRecordView &record, TSensorRecords &store,
                           TDataBlockReport &report)
{
    const std::uint8_t *p = record.payload();
    const std::uint8_t address = p[0];
    const std::uint8_t loop = p[1];
    const double time = readTime(p + 3);
    // A run holds only one sensor's records whose bytes directly follow the previous one, so the
    // store can copy them as a single span.
    if (run.count > 0 && (address != run.address || loop != run.loop || record.head != run.first + run.count * kAcpSampleSize))
        return false;
    if (!passes(address, loop)) {
        // Returning false ends the run, and the record is seen again alone: then it is counted as
        // filtered.
        if (run.count > 0)
            return false;
        ++report.filtered;
        return true;
    }
    Newest &n = newest(address, loop);
    if (!(time > n.sample)) {
        if (run.count > 0)
            return false; // the run ends here; the record is looked at again alone
        ++report.repeated;
        return true;
    }
    if (run.count == 0) {
        const int index = store.indexOf(address, loop);
        if (index < 0)
            return true; // no sensor yet: dropped, as the store would
        run.index = index;
        run.address = address;
        run.loop = loop;
        run.first = record.head;
    }
    // The time is noted before the run is flushed, so later samples of this sensor in the same
    // block are already checked against it.
    n.sample = time;
    ++run.count;
    return true;
}

} // namespace sardon::sensorlog
