#pragma once
// ADC records and the in-memory sensor store.
//
// Everything sensorlog learns about a sensor is kept as a stream of records in
// the same framing that .acp files and the ADC service use: a kind byte, a
// little-endian 16-bit payload length and the payload. Keeping the history in
// that form lets files load and save by copying bytes, and lets the series
// builders resume reading at a byte offset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace sardon::sensorlog {

struct TConversionSet;
class TAcpSeriesIndex;

// ---------------------------------------------------------------- records

enum AcpKind : std::uint8_t {
    kAcpHeader = 0,
    kAcpSettings = 1,
    kAcpSample = 2,
    kAcpLoopType = 3,
    kAcpConverted = 77,
};

inline constexpr std::uint32_t kAcpSignature = 0xAF28D4E1u;
inline constexpr std::size_t kAcpHeadSize = 3;

// Payload lengths the kinds need.
inline constexpr std::uint16_t kAcpHeaderLength = 4;
inline constexpr std::uint16_t kAcpSettingsLength = 16;
inline constexpr std::uint16_t kAcpSampleLength = 11;
inline constexpr std::uint16_t kAcpLoopTypeLength = 12;
inline constexpr std::uint16_t kAcpConvertedLength = 15;

inline constexpr std::size_t kAcpFileHeaderSize = kAcpHeadSize + kAcpHeaderLength;
inline constexpr std::size_t kAcpSettingsSize = kAcpHeadSize + kAcpSettingsLength;
inline constexpr std::size_t kAcpSampleSize = kAcpHeadSize + kAcpSampleLength;
inline constexpr std::size_t kAcpLoopTypeSize = kAcpHeadSize + kAcpLoopTypeLength;
inline constexpr std::size_t kAcpConvertedSize = kAcpHeadSize + kAcpConvertedLength;

// Payload length a known kind needs; nothing for other kinds.
std::optional<std::uint16_t> acpPayloadLength(std::uint8_t kind);

// Sensor states that mean the sensor is not sampling (stopped, lost, deleted).
bool acpStateStops(std::uint8_t state);

struct AcpSettings {
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint8_t threshold = 0;
    std::int32_t interval = 0;
    std::uint8_t state = 0;
    double time = 0;
    bool operator==(const AcpSettings &) const = default;
};

struct AcpSample {
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint8_t adc = 0;
    double time = 0;
    bool operator==(const AcpSample &) const = default;
};

struct AcpLoopType {
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint16_t typeCode = 0;
    double time = 0;
    bool operator==(const AcpLoopType &) const = default;
};

struct AcpConverted {
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint8_t adc = 0;
    float value = 0;
    double time = 0;
    bool operator==(const AcpConverted &) const = default;
};

// Whole records, head included, byte for byte as files and the wire carry them.
std::array<std::uint8_t, kAcpFileHeaderSize> encodeAcpFileHeader();
std::array<std::uint8_t, kAcpSettingsSize> encodeAcpRecord(const AcpSettings &r);
std::array<std::uint8_t, kAcpSampleSize> encodeAcpRecord(const AcpSample &r);
std::array<std::uint8_t, kAcpLoopTypeSize> encodeAcpRecord(const AcpLoopType &r);
std::array<std::uint8_t, kAcpConvertedSize> encodeAcpRecord(const AcpConverted &r);

// True when the 7 bytes are a file header record with our signature.
bool isAcpFileHeader(std::span<const std::uint8_t> bytes);

// One record found in a byte sequence; points into that sequence.
struct AcpRecordView {
    std::uint8_t kind = 0;
    std::uint16_t length = 0;
    const std::uint8_t *head = nullptr; // the kind byte
    std::size_t offset = 0;             // of the head within the sequence

    const std::uint8_t *payload() const { return head + kAcpHeadSize; }
    std::size_t size() const { return kAcpHeadSize + length; }
};

// Field decoders: nothing when the record is of another kind or its payload is
// shorter than the kind needs (a longer payload is read up to what it needs).
std::optional<AcpSettings> decodeAcpSettings(const AcpRecordView &r);
std::optional<AcpSample> decodeAcpSample(const AcpRecordView &r);
std::optional<AcpLoopType> decodeAcpLoopType(const AcpRecordView &r);
std::optional<AcpConverted> decodeAcpConverted(const AcpRecordView &r);

// Date-time of a record of kind 1, 2, 3 or 77 whose payload holds it.
std::optional<double> acpRecordTime(const AcpRecordView &r);

// Walks the records of a byte sequence. Stops at the end, or at a record whose
// head or payload runs past the end (truncated() tells which).
class AcpRecordReader
{
public:
    explicit AcpRecordReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0)
        : m_bytes(bytes), m_offset(offset) {}

    std::optional<AcpRecordView> next();
    std::size_t offset() const { return m_offset; }
    bool truncated() const { return m_truncated; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset;
    bool m_truncated = false;
};

// ------------------------------------------------------------ history stream

// A sensor's history: one contiguous, append-only byte buffer. Large buffers
// live in their own anonymous mappings and grow by remapping, so growing never
// copies the history and reserved but unwritten room costs no resident memory.
class TAcpHistory
{
public:
    TAcpHistory() = default;
    ~TAcpHistory();
    TAcpHistory(TAcpHistory &&other) noexcept;
    TAcpHistory &operator=(TAcpHistory &&other) noexcept;
    TAcpHistory(const TAcpHistory &) = delete;
    TAcpHistory &operator=(const TAcpHistory &) = delete;

    const std::uint8_t *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::span<const std::uint8_t> bytes() const { return {m_data, m_size}; }

    void append(const void *bytes, std::size_t count);
    void reserve(std::size_t capacity);
    void clear();

private:
    void grow(std::size_t needed);

    std::uint8_t *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
};

// --------------------------------------------------------------- the store

// Bits of TSensorRecord::flags.
enum : std::uint8_t {
    kSensorMinValid = 1,
    kSensorCurValid = 2,
    kSensorMaxValid = 4,
};

// Where the series builders resume reading a history for a period.
struct TResumePoint {
    double periodBegin = 0;      // the period begin the point was saved for
    bool running = false;        // whether the sensor was sampling there
    std::int64_t offset = 0;     // history offset of the last record read before that begin
    std::int32_t lastValue = -1; // last ADC value known there; -1 = none
    std::int32_t lastMin = -1;
    std::int32_t lastMax = -1;
};

struct TSensorRecord {
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint16_t zone = 0; // 0 = not set; the service numbers zones in 16 bits
    std::uint8_t threshold = 0;
    std::int32_t interval = 0;
    std::uint8_t minAdc = 0;
    std::uint8_t flags = 0;
    double minTime = 0;
    std::uint8_t curAdc = 0;
    double curValue = 0; // the ADC value, or the physical value of a converted sample
    std::uint8_t maxAdc = 0;
    double maxTime = 0;
    std::uint8_t state = 0;
    std::int16_t typeCode = -1; // -1 until a loop type record arrives
    TAcpHistory history;
    std::int64_t convertedRecords = 0; // kind-77 records in the history, which files never get
    double settingsTime = 0; // time given when the element was created
    TResumePoint resume;
    const TConversionSet *conversion = nullptr; // display conversion, or none
    std::shared_ptr<TAcpSeriesIndex> seriesIndex; // the series builders' summary, made on first use
};

// The sensors sorted ascending by (address, loop), each owning its history.
// Every update sets the changed flag; the window that shows the store clears it
// once it has repainted.
//
// Each sensor lives in its own allocation, so a reference to it stays valid
// until clear() however many sensors are added. Finding a sensor by its
// address and loop is a table lookup. A sensor added out of order (a file
// or a server that lists sensors in descending order) is put in its place
// when positions are next asked for, all such sensors at once, so adding n
// sensors costs n log n whatever their order.
class TSensorRecords
{
public:
    // Walks the sensors in (address, loop) order.
    template <typename Record>
    class Iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TSensorRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = Record *;
        using reference = Record &;

        Iterator() = default;
        explicit Iterator(TSensorRecord *const *at) : m_at(at) {}
        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        Iterator &operator++() { ++m_at; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++m_at; return old; }
        Iterator &operator--() { --m_at; return *this; }
        Iterator operator--(int) { Iterator old = *this; --m_at; return old; }
        Iterator &operator+=(difference_type n) { m_at += n; return *this; }
        Iterator &operator-=(difference_type n) { m_at -= n; return *this; }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator &a, const Iterator &b) { return a.m_at - b.m_at; }
        friend bool operator==(const Iterator &, const Iterator &) = default;
        friend auto operator<=>(const Iterator &, const Iterator &) = default;

    private:
        TSensorRecord *const *m_at = nullptr;
    };
    using iterator = Iterator<TSensorRecord>;
    using const_iterator = Iterator<const TSensorRecord>;

    TSensorRecords() = default;
    TSensorRecords(TSensorRecords &&) noexcept = default;
    TSensorRecords &operator=(TSensorRecords &&) noexcept = default;

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    const TSensorRecord &operator[](std::size_t i) const { return *ordered()[i]; }
    TSensorRecord &operator[](std::size_t i) { return *ordered()[i]; }
    const_iterator begin() const { return const_iterator(ordered().data()); }
    const_iterator end() const { return const_iterator(ordered().data() + m_records.size()); }
    iterator begin() { return iterator(ordered().data()); }
    iterator end() { return iterator(ordered().data() + m_records.size()); }

    // Index of the sensor, or -1.
    int indexOf(std::uint8_t address, std::uint8_t loop) const;
    const TSensorRecord *find(std::uint8_t address, std::uint8_t loop) const;
    TSensorRecord *find(std::uint8_t address, std::uint8_t loop);

    void UpsertSensor(std::uint8_t address, std::uint8_t loop, std::uint16_t zone, double time,
                      std::uint8_t state, std::int32_t interval, std::uint8_t threshold);
    // kind is kAcpSample (value ignored) or kAcpConverted (value = physical value).
    void AddSample(std::uint8_t address, std::uint8_t loop, std::uint8_t adc, std::uint8_t kind,
                   double time, float value = 0);
    void SetLoopType(std::uint8_t address, std::uint8_t loop, std::uint16_t typeCode, double time);
    // The code as records carry it (0xFFFF while unknown), or 0 without such a sensor.
    std::uint16_t LookupLoopType(std::uint8_t address, std::uint8_t loop) const;

    // Adds count well-formed kind-2 records of the sensor, as they lie in a
    // file: the same effect as AddSample for each, with one copy.
    void appendSampleRecords(TSensorRecord &sensor, const std::uint8_t *records, std::size_t count);
    void appendSampleRecords(std::size_t index, const std::uint8_t *records, std::size_t count)
    {
        appendSampleRecords((*this)[index], records, count);
    }
    // Keeps a loop type record read from a file in the sensor's history, byte
    // for byte, so that saving writes it back where it was, and takes its
    // type code: the last one read gives the sensor its display conversion.
    void appendLoopTypeRecord(TSensorRecord &sensor, std::span<const std::uint8_t> record, std::uint16_t typeCode);
    void appendLoopTypeRecord(std::size_t index, std::span<const std::uint8_t> record, std::uint16_t typeCode)
    {
        appendLoopTypeRecord((*this)[index], record, typeCode);
    }

    void clear();
    std::size_t historyBytes() const;

    bool changed() const { return m_changed; }
    void clearChanged() { m_changed = false; }

private:
    static void takeLoopType(TSensorRecord &sensor, std::uint16_t typeCode);
    static std::size_t keyOf(std::uint8_t address, std::uint8_t loop) { return std::size_t(address) << 8 | loop; }
    // The sensors in (address, loop) order, with those added out of order merged in.
    const std::vector<TSensorRecord *> &ordered() const;

    std::vector<std::unique_ptr<TSensorRecord>> m_records; // in the order added
    std::vector<std::int32_t> m_slots;                     // key -> position in m_records, -1 for none
    mutable std::vector<TSensorRecord *> m_order;          // m_records[0, m_order.size()) in key order
    mutable std::size_t m_lastHit = 0;
    bool m_changed = false;
};

} // namespace sardon::sensorlog
