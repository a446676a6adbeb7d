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

constexpr double kNever = -std::numeric_limits<double>::infinity();
constexpr std::uint16_t kTypeUnknown = 0xFFFF;
constexpr std::uint16_t kTypeConvertedTemperature = 0x01A5;

QString payloadText(const AcpRecordView &record, std::size_t offset, std::size_t trailing)
{
    if (record.length < offset + trailing)
        return {};
    const std::size_t length = record.length - offset - trailing;
    return text::fromCp1251ToQString(
        std::string_view(reinterpret_cast<const char *>(record.payload() + offset), length));
}

double readTime(const std::uint8_t *p)
{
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

TDataBlockReport TAdcIngest::applyDataBlock(TSensorRecords &store, TConfigLists &lists,
                                            std::span<const std::uint8_t> message)
{
    TDataBlockReport report;
    if (message.size() <= adc::kDataBlockRecordsOffset)
        return report;
    AcpRecordReader reader(message.subspan(adc::kDataBlockRecordsOffset));
    while (const auto record = reader.next()) {
        switch (record->kind) {
        case kAcpSettings: {
            const auto s = decodeAcpSettings(*record);
            if (!s) {
                ++report.malformed;
                break;
            }
            if (!passes(s->address, s->loop)) {
                ++report.filtered;
                break;
            }
            Newest &n = newest(s->address, s->loop);
            const TSensorRecord *held = store.find(s->address, s->loop);
            const bool same = held && held->state == s->state && held->interval == s->interval
                && held->threshold == s->threshold;
            if (s->time < n.settings || (s->time == n.settings && same)) {
                ++report.repeated;
                break;
            }
            n.settings = s->time;
            store.UpsertSensor(s->address, s->loop, std::uint8_t(lists.zoneOf(s->address, s->loop)),
                               s->time, s->state, s->interval, s->threshold);
            ++report.applied;
            break;
        }
        case kAcpSample: {
            const auto s = decodeAcpSample(*record);
            if (!s) {
                ++report.malformed;
                break;
            }
            if (!passes(s->address, s->loop)) {
                ++report.filtered;
                break;
            }
            Newest &n = newest(s->address, s->loop);
            if (!(s->time > n.sample)) {
                ++report.repeated;
                break;
            }
            if (!store.find(s->address, s->loop))
                break; // no sensor yet: the store drops it too, so no time is noted
            n.sample = s->time;
            store.AddSample(s->address, s->loop, s->adc, kAcpSample, s->time);
            ++report.applied;
            break;
        }
        case kAcpLoopType: {
            const auto t = decodeAcpLoopType(*record);
            if (!t) {
                ++report.malformed;
                break;
            }
            if (!passes(t->address, t->loop)) {
                ++report.filtered;
                break;
            }
            Newest &n = newest(t->address, t->loop);
            const bool same = store.LookupLoopType(t->address, t->loop) == t->typeCode;
            if (t->time < n.loopType || (t->time == n.loopType && same)) {
                ++report.repeated;
                break;
            }
            if (!store.find(t->address, t->loop))
                break;
            n.loopType = t->time;
            store.SetLoopType(t->address, t->loop, t->typeCode, t->time);
            ++report.applied;
            break;
        }
        case adc::kClassName:
            if (record->length < 2) {
                ++report.malformed;
                break;
            }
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
        case adc::kRawValue: {
            // address, loop, date-time, then the block: format, count k, k value bytes.
            const std::uint8_t *p = record->payload();
            if (record->length < 12 || record->length < 12 + std::size_t(p[11])) {
                ++report.malformed;
                break;
            }
            const std::uint8_t address = p[0];
            const std::uint8_t loop = p[1];
            if (!passes(address, loop)) {
                ++report.filtered;
                break;
            }
            const double time = readTime(p + 2);
            const std::span<const std::uint8_t> block(p + 10, 2 + std::size_t(p[11]));
            Newest &n = newest(address, loop);
            if (!(time > n.sample)) {
                ++report.repeated;
                break;
            }
            const std::uint16_t type = store.LookupLoopType(address, loop);
            if (type == 0 || type == kTypeUnknown) {
                ++report.unconverted; // no sensor, or its type is not known yet
                break;
            }
            try {
                if (type == kTypeConvertedTemperature) {
                    const TRawValue value = ValueFromRaw(type, block);
                    double physical = 0;
                    if (const auto *i = std::get_if<std::int32_t>(&value))
                        physical = *i;
                    else if (const auto *d = std::get_if<double>(&value))
                        physical = *d;
                    else {
                        ++report.unconverted;
                        break;
                    }
                    const std::uint8_t lastValueByte = p[11] > 0 ? p[11 + p[11]] : 0;
                    store.AddSample(address, loop, lastValueByte, kAcpConverted, time, float(physical));
                } else {
                    store.AddSample(address, loop, AdcFromRaw(type, block), kAcpSample, time);
                }
                n.sample = time;
                ++report.applied;
            } catch (const EConvertError &e) {
                if (report.firstConversionError.isEmpty())
                    report.firstConversionError = QString::fromUtf8(e.what());
                ++report.unconverted;
            }
            break;
        }
        default:
            ++report.unknownKinds;
            break;
        }
    }
    if (reader.truncated())
        ++report.malformed;
    return report;
}

} // namespace sardon::sensorlog
