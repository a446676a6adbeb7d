/*
 * Encodes and decodes records framed as a kind byte, a little-endian length and a payload, and
 * walks them in a byte buffer. It also keeps each sensor's history of such records in memory.
 * Encoders and decoders share fixed byte offsets per kind, and AcpRecordReader yields the views
 * that the decoders read. TSensorRecords gives each sensor its own allocation and finds it through
 * a 65536-slot table. It also keeps a lazily sorted pointer list for ordered access. Each update
 * appends an encoded record to the sensor's TAcpHistory.
 */
#include "sensorlog/core/UAcpRecords.h"

#include "common/core/byte_io.h"
#include "sensorlog/core/UCXXConvert.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace sardon::sensorlog {
namespace {

using io::loadLittle;
using io::storeLittle;

// Byte 0 is the kind and bytes 1-2 are the payload length, so every encoder and decoder below puts
// the payload at byte 3.
void putHead(std::uint8_t *p, std::uint8_t kind, std::uint16_t length)
{
    p[0] = kind;
    storeLittle<std::uint16_t>(p + 1, length);
}

// A longer payload passes, since the decoders read only their fixed offsets.
bool fits(const AcpRecordView &r, std::uint8_t kind, std::uint16_t needed)
{
    return r.kind == kind && r.length >= needed;
}

} // namespace

std::optional<std::uint16_t> acpPayloadLength(std::uint8_t kind)
{
    switch (kind) {
    case kAcpHeader: return kAcpHeaderLength;
    case kAcpSettings: return kAcpSettingsLength;
    case kAcpSample: return kAcpSampleLength;
    case kAcpLoopType: return kAcpLoopTypeLength;
    case kAcpConverted: return kAcpConvertedLength;
    default: return std::nullopt;
    }
}

bool acpStateStops(std::uint8_t state) { return state == 2 || state == 4 || state == 5; }

std::array<std::uint8_t, kAcpFileHeaderSize> encodeAcpFileHeader()
{
    // The header payload is the 4-byte signature alone, so the record is 3 + 4 = 7 bytes.
    std::array<std::uint8_t, kAcpFileHeaderSize> b{};
    putHead(b.data(), kAcpHeader, kAcpHeaderLength);
    storeLittle<std::uint32_t>(b.data() + 3, kAcpSignature);
    return b;
}

std::array<std::uint8_t, kAcpSettingsSize> encodeAcpRecord(const AcpSettings &r)
{
    // Offsets 3..18 hold address, loop and threshold, a 4-byte interval at 6, state at 10 and the
    // 8-byte time at 11. Together they fill 3 + 16 bytes exactly.
    std::array<std::uint8_t, kAcpSettingsSize> b{};
    putHead(b.data(), kAcpSettings, kAcpSettingsLength);
    b[3] = r.address;
    b[4] = r.loop;
    b[5] = r.threshold;
    storeLittle<std::int32_t>(b.data() + 6, r.interval);
    b[10] = r.state;
    storeLittle<double>(b.data() + 11, r.time);
    return b;
}

std::array<std::uint8_t, kAcpSampleSize> encodeAcpRecord(const AcpSample &r)
{
    std::array<std::uint8_t, kAcpSampleSize> b{};
    putHead(b.data(), kAcpSample, kAcpSampleLength);
    b[3] = r.address;
    b[4] = r.loop;
    b[5] = r.adc;
    storeLittle<double>(b.data() + 6, r.time);
    return b;
}

std::array<std::uint8_t, kAcpLoopTypeSize> encodeAcpRecord(const AcpLoopType &r)
{
    std::array<std::uint8_t, kAcpLoopTypeSize> b{};
    putHead(b.data(), kAcpLoopType, kAcpLoopTypeLength);
    b[3] = r.address;
    b[4] = r.loop;
    storeLittle<std::uint16_t>(b.data() + 5, r.typeCode);
    storeLittle<double>(b.data() + 7, r.time);
    return b;
}

std::array<std::uint8_t, kAcpConvertedSize> encodeAcpRecord(const AcpConverted &r)
{
    std::array<std::uint8_t, kAcpConvertedSize> b{};
    putHead(b.data(), kAcpConverted, kAcpConvertedLength);
    b[3] = r.address;
    b[4] = r.loop;
    b[5] = r.adc;
    storeLittle<float>(b.data() + 6, r.value);
    storeLittle<double>(b.data() + 10, r.time);
    return b;
}

// The length field is checked as well as kind and signature, so a kind-0 record of another length
// is not taken for a header.
bool isAcpFileHeader(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= kAcpFileHeaderSize && bytes[0] == kAcpHeader
        && loadLittle<std::uint16_t>(bytes.data() + 1) == kAcpHeaderLength
        && loadLittle<std::uint32_t>(bytes.data() + 3) == kAcpSignature;
}

std::optional<AcpSettings> decodeAcpSettings(const AcpRecordView &r)
{
    if (!fits(r, kAcpSettings, kAcpSettingsLength))
        return std::nullopt;
    // The fits check keeps every offset read here inside the record's own length.
    const std::uint8_t *h = r.head;
    return AcpSettings{h[3], h[4], h[5], loadLittle<std::int32_t>(h + 6), h[10], loadLittle<double>(h + 11)};
}

std::optional<AcpSample> decodeAcpSample(const AcpRecordView &r)
{
    if (!fits(r, kAcpSample, kAcpSampleLength))
        return std::nullopt;
    const std::uint8_t *h = r.head;
    return AcpSample{h[3], h[4], h[5], loadLittle<double>(h + 6)};
}

std::optional<AcpLoopType> decodeAcpLoopType(const AcpRecordView &r)
{
    if (!fits(r, kAcpLoopType, kAcpLoopTypeLength))
        return std::nullopt;
    const std::uint8_t *h = r.head;
    return AcpLoopType{h[3], h[4], loadLittle<std::uint16_t>(h + 5), loadLittle<double>(h + 7)};
}

std::optional<AcpConverted> decodeAcpConverted(const AcpRecordView &r)
{
    if (!fits(r, kAcpConverted, kAcpConvertedLength))
        return std::nullopt;
    const std::uint8_t *h = r.head;
    return AcpConverted{h[3], h[4], h[5], loadLittle<float>(h + 6), loadLittle<double>(h + 10)};
}

std::optional<double> acpRecordTime(const AcpRecordView &r)
{
    std::size_t at = 0;
    switch (r.kind) {
    case kAcpSettings: at = 11; break;
    case kAcpSample: at = 6; break;
    case kAcpLoopType: at = 7; break;
    case kAcpConverted: at = 10; break;
    default: return std::nullopt;
    }
    // A short payload gives nothing. A kind-2 record needs size 6 + 8 = 14, so one with length 10
    // (size 13) has no time.
    if (r.size() < at + sizeof(double))
        return std::nullopt;
    return loadLittle<double>(r.head + at);
}

std::optional<AcpRecordView> AcpRecordReader::next()
{
    // The min keeps an offset past the end from wrapping, and left is then 0.
    const std::size_t left = m_bytes.size() - std::min(m_offset, m_bytes.size());
    if (left < kAcpHeadSize) {
        // A clean end with 0 bytes left is not truncation, but 1 or 2 stray bytes are.
        m_truncated = left != 0;
        return std::nullopt;
    }
    const std::uint8_t *h = m_bytes.data() + m_offset;
    AcpRecordView r{h[0], loadLittle<std::uint16_t>(h + 1), h, m_offset};
    // The offset is not advanced here, so further calls keep stopping at the same place. Take 20
    // bytes holding a 14-byte sample: the first call returns it and moves to 14. The second finds
    // 6 bytes and stops if their length field asks for more than 3.
    if (left - kAcpHeadSize < r.length) {
        m_truncated = true;
        return std::nullopt;
    }
    m_offset += r.size();
    return r;
}

// ------------------------------------------------------------ history stream

namespace {

// Below this a history lives on the ordinary heap; above it in its own mapping.
constexpr std::size_t kMapThreshold = 256 * 1024;

std::size_t pageRound(std::size_t n)
{
    // The page size is queried once and then cached. With 4096-byte pages, 300000 rounds up to
    // 303104.
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

} // namespace

TAcpHistory::~TAcpHistory() { clear(); }

TAcpHistory::TAcpHistory(TAcpHistory &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_mapped(std::exchange(other.m_mapped, false))
{
}

TAcpHistory &TAcpHistory::operator=(TAcpHistory &&other) noexcept
{
    if (this != &other) {
        clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void TAcpHistory::clear()
{
    // The buffer is released the way it was obtained: a mapping with munmap over its full
    // capacity, heap memory with free.
    if (m_mapped)
        munmap(m_data, m_capacity);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_mapped = false;
}

void TAcpHistory::append(const void *bytes, std::size_t count)
{
    if (count == 0)
        return;
    if (m_capacity - m_size < count)
        grow(m_size + count);
    std::memcpy(m_data + m_size, bytes, count);
    m_size += count;
}

void TAcpHistory::reserve(std::size_t capacity)
{
    if (capacity > m_capacity)
        grow(capacity);
}

void TAcpHistory::grow(std::size_t needed)
{
    if (needed < m_size) // overflow of m_size + count
        throw std::bad_alloc();
    // Growth at least doubles, with 64 bytes as the floor. Appending 19 bytes to an empty history
    // reserves 64, and 128 once those run out. Each failure throws before any member changes, so
    // the old buffer stays usable.
    std::size_t want = std::max<std::size_t>({needed, m_capacity * 2, 64});
    if (want < kMapThreshold) {
        void *p = std::realloc(m_data, want);
        if (!p)
            throw std::bad_alloc();
        m_data = static_cast<std::uint8_t *>(p);
        m_capacity = want;
        return;
    }
    want = pageRound(want);
    void *p;
    if (m_mapped) {
        p = mremap(m_data, m_capacity, want, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
    } else {
        // Crossing the threshold copies the heap bytes into the new mapping once and frees the
        // heap block. Later growth only remaps.
        p = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        if (m_size)
            std::memcpy(p, m_data, m_size);
        std::free(m_data);
        m_mapped = true;
    }
    m_data = static_cast<std::uint8_t *>(p);
    m_capacity = want;
}

// --------------------------------------------------------------- the store

const std::vector<TSensorRecord *> &TSensorRecords::ordered() const
{
    // The first placed entries of m_order are already in key order, so equal sizes mean no sensor
    // is waiting.
    const std::size_t placed = m_order.size();
    if (placed == m_records.size())
        return m_order;
    // Sensors added out of order since positions were last asked for: sorted
    // among themselves, then merged with the ordered ones in one pass.
    const auto byKey = [](const TSensorRecord *a, const TSensorRecord *b) {
        return keyOf(a->address, a->loop) < keyOf(b->address, b->loop);
    };
    // Placed keys 0x0101 and 0x0203 with new keys 0x0102 and 0x0100: the new ones sort to 0x0100,
    // 0x0102 and merge to 0x0100, 0x0101, 0x0102, 0x0203.
    for (std::size_t i = placed; i < m_records.size(); ++i)
        m_order.push_back(m_records[i].get());
    std::sort(m_order.begin() + static_cast<std::ptrdiff_t>(placed), m_order.end(), byKey);
    std::inplace_merge(m_order.begin(), m_order.begin() + static_cast<std::ptrdiff_t>(placed), m_order.end(), byKey);
    return m_order;
}

int TSensorRecords::indexOf(std::uint8_t address, std::uint8_t loop) const
{
    // ordered() runs first, so pending sensors are merged before the cached index is compared.
    const std::vector<TSensorRecord *> &order = ordered();
    // Records of one sensor come in long runs; try the last one found first.
    if (m_lastHit < order.size() && order[m_lastHit]->address == address && order[m_lastHit]->loop == loop)
        return static_cast<int>(m_lastHit);
    // Checking the table first means the lower_bound below lands on the sensor itself, not on a
    // neighbour.
    if (!find(address, loop))
        return -1;
    const std::size_t key = keyOf(address, loop);
    const auto it = std::lower_bound(order.begin(), order.end(), key, [](const TSensorRecord *s, std::size_t k) {
        return keyOf(s->address, s->loop) < k;
    });
    m_lastHit = static_cast<std::size_t>(it - order.begin());
    return static_cast<int>(m_lastHit);
}

const TSensorRecord *TSensorRecords::find(std::uint8_t address, std::uint8_t loop) const
{
    if (m_slots.empty())
        return nullptr;
    // The key is address << 8 | loop, so each pair has its own slot: address 3 with loop 7 reads
    // slot 775.
    const std::int32_t at = m_slots[keyOf(address, loop)];
    return at < 0 ? nullptr : m_records[static_cast<std::size_t>(at)].get();
}

TSensorRecord *TSensorRecords::find(std::uint8_t address, std::uint8_t loop)
{
    return const_cast<TSensorRecord *>(std::as_const(*this).find(address, loop));
}

void TSensorRecords::UpsertSensor(std::uint8_t address, std::uint8_t loop, std::uint16_t zone, double time,
                                  std::uint8_t state, std::int32_t interval, std::uint8_t threshold)
{
    m_changed = true;
    TSensorRecord *s = find(address, loop);
    if (!s) {
        // The table is made on the first sensor, which is why find checks for an empty table.
        if (m_slots.empty())
            m_slots.assign(std::size_t(1) << 16, -1);
        auto fresh = std::make_unique<TSensorRecord>();
        fresh->address = address;
        fresh->loop = loop;
        // settingsTime is set only at creation, and later calls leave it alone.
        fresh->settingsTime = time;
        s = fresh.get();
        // This is computed before the push. The sensor is appended to m_order in place only when
        // none is waiting to be merged and its key exceeds the last ordered one. Otherwise
        // ordered() places it later.
        const bool inOrder = m_order.size() == m_records.size()
            && (m_order.empty() || keyOf(m_order.back()->address, m_order.back()->loop) < keyOf(address, loop));
        m_slots[keyOf(address, loop)] = static_cast<std::int32_t>(m_records.size());
        m_records.push_back(std::move(fresh));
        // A sensor that follows every other one keeps the order as it is.
        if (inOrder)
            m_order.push_back(s);
    }
    s->zone = zone;
    s->threshold = threshold;
    s->interval = interval;
    s->state = state;
    // A settings record is appended on every call, both creation and update. The zone is kept on
    // the sensor only, because the record has no field for it.
    const auto rec = encodeAcpRecord(AcpSettings{address, loop, threshold, interval, state, time});
    s->history.append(rec.data(), rec.size());
}

namespace {

// Min/max bookkeeping of one sample; ties move the time to the newest sample.
inline void noteSample(TSensorRecord &s, std::uint8_t adc, double time)
{
    // With neither bound valid, the first sample sets both. After that, ties move the time: min 10
    // at t1 followed by 10 at t2 makes minTime t2.
    if (!(s.flags & (kSensorMinValid | kSensorMaxValid))) {
        s.minAdc = s.maxAdc = adc;
        s.minTime = s.maxTime = time;
    } else {
        if (adc <= s.minAdc) {
            s.minAdc = adc;
            s.minTime = time;
        }
        if (adc >= s.maxAdc) {
            s.maxAdc = adc;
            s.maxTime = time;
        }
    }
    s.flags = kSensorMinValid | kSensorCurValid | kSensorMaxValid;
    s.curAdc = adc;
}

} // namespace

void TSensorRecords::AddSample(std::uint8_t address, std::uint8_t loop, std::uint8_t adc, std::uint8_t kind,
                               double time, float value)
{
    // Other kinds, and sensors not yet made by UpsertSensor, are ignored without setting the
    // changed flag.
    if (kind != kAcpSample && kind != kAcpConverted)
        return;
    TSensorRecord *s = find(address, loop);
    if (!s)
        return;
    m_changed = true;
    noteSample(*s, adc, time);
    if (kind == kAcpSample) {
        // A raw sample's current value is its ADC reading. A converted one keeps the physical
        // value and adds to convertedRecords.
        s->curValue = adc;
        const auto rec = encodeAcpRecord(AcpSample{address, loop, adc, time});
        s->history.append(rec.data(), rec.size());
    } else {
        s->curValue = value;
        ++s->convertedRecords;
        const auto rec = encodeAcpRecord(AcpConverted{address, loop, adc, value, time});
        s->history.append(rec.data(), rec.size());
    }
}

void TSensorRecords::appendSampleRecords(TSensorRecord &s, const std::uint8_t *records, std::size_t count)
{
    if (count == 0)
        return;
    m_changed = true;
    for (std::size_t i = 0; i < count; ++i) {
        // Each record is kAcpSampleSize = 14 bytes, with the ADC at 5 and the time at 6.
        const std::uint8_t *r = records + i * kAcpSampleSize;
        noteSample(s, r[5], loadLittle<double>(r + 6));
    }
    // The current value becomes the last record's ADC, and the whole run goes into the history in
    // one append.
    s.curValue = s.curAdc;
    s.history.append(records, count * kAcpSampleSize);
}

void TSensorRecords::takeLoopType(TSensorRecord &sensor, std::uint16_t typeCode)
{
    // The conversion follows the type as soon as it is known, so that the
    // graph, the window's exports and the command line all see the same set.
    sensor.typeCode = static_cast<std::int16_t>(typeCode);
    sensor.conversion = ConversionSetFor(typeCode);
}

void TSensorRecords::appendLoopTypeRecord(TSensorRecord &sensor, std::span<const std::uint8_t> record,
                                          std::uint16_t typeCode)
{
    m_changed = true;
    takeLoopType(sensor, typeCode);
    sensor.history.append(record.data(), record.size());
}

void TSensorRecords::SetLoopType(std::uint8_t address, std::uint8_t loop, std::uint16_t typeCode, double time)
{
    TSensorRecord *s = find(address, loop);
    if (!s)
        return;
    m_changed = true;
    takeLoopType(*s, typeCode);
    const auto rec = encodeAcpRecord(AcpLoopType{address, loop, typeCode, time});
    s->history.append(rec.data(), rec.size());
}

std::uint16_t TSensorRecords::LookupLoopType(std::uint8_t address, std::uint8_t loop) const
{
    const TSensorRecord *s = find(address, loop);
    return s ? static_cast<std::uint16_t>(s->typeCode) : 0;
}

void TSensorRecords::clear()
{
    m_records.clear();
    m_slots.clear();
    m_order.clear();
    // m_lastHit is reset because it indexes the emptied order. The changed flag is set so the
    // showing window repaints.
    m_lastHit = 0;
    m_changed = true;
}

std::size_t TSensorRecords::historyBytes() const
{
    std::size_t n = 0;
    for (const auto &s : m_records)
        n += s->history.size();
    return n;
}

} // namespace sardon::sensorlog
