#pragma once
// Applies the ADC service's data blocks to the sensor store and the
// configuration lists.
//
// After a reconnect the service may send a sensor's history again. The store
// must not hold a sample twice, so per sensor the newest time applied of each
// record kind is kept: a sample not newer than the last one applied is a
// repeat and is dropped; a settings or loop type record older than the last
// one of its kind is dropped, and one of the same time only when it says
// nothing new. Samples of one sensor therefore enter the store in time order.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace sardon::sensorlog {

class TConfigLists;
class TSensorRecords;
struct AcpLoopType;
struct AcpRecordView;
struct AcpSettings;

struct TSensorKey
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    bool operator==(const TSensorKey &) const = default;
};

struct TDataBlockReport
{
    int applied = 0;            // sub-records that changed the store or the lists
    int repeated = 0;           // dropped as already held
    int filtered = 0;           // for another sensor than the embedded graph's
    int unknownKinds = 0;       // skipped by their length
    int malformed = 0;          // too short for their kind, or running past the block
    int unconverted = 0;        // raw values of an unknown type or that failed to convert
    QString firstConversionError; // the conversion's text of the first failure
};

class TAdcIngest
{
public:
    TAdcIngest();

    // Only this sensor's records are taken (the embedded graph); none: all.
    void setFilter(std::optional<TSensorKey> filter) { m_filter = filter; }
    const std::optional<TSensorKey> &filter() const { return m_filter; }

    // A whole data block message, header included. Never throws; what could
    // not be used is counted in the report and the rest of the block is applied.
    TDataBlockReport applyDataBlock(TSensorRecords &store, TConfigLists &lists,
                                    std::span<const std::uint8_t> message);

    // The store was emptied: nothing is known to be held any more.
    void forget();

private:
    struct Newest
    {
        double settings;
        double sample;
        double loopType;
    };
    Newest &newest(std::uint8_t address, std::uint8_t loop);
    bool passes(std::uint8_t address, std::uint8_t loop) const;
    // The decoded record when it is whole and for a sensor taken; counts it otherwise.
    template <typename Record>
    const Record *admit(const std::optional<Record> &record, TDataBlockReport &report) const;
    void applySettings(const AcpSettings &s, TSensorRecords &store, const TConfigLists &lists,
                       TDataBlockReport &report);
    void applyLoopType(const AcpLoopType &t, TSensorRecords &store, TDataBlockReport &report);
    // A sample of kind 2 or 7: add stores it for the sensor's type and says whether it did.
    void applySample(std::uint8_t address, std::uint8_t loop, double time, TSensorRecords &store,
                     TDataBlockReport &report, const std::function<bool(std::uint16_t type)> &add);
    void applyRawValue(const AcpRecordView &record, TSensorRecords &store, TDataBlockReport &report);

    struct SampleRun
    {
        int index = -1;
        std::uint8_t address = 0;
        std::uint8_t loop = 0;
        const std::uint8_t *first = nullptr;
        std::size_t count = 0;
    };
    // Takes a whole kind-2 record into the run (or drops it as filtered,
    // repeated or sensorless); false when it must be handled alone after the
    // run is flushed.
    bool extendRun(SampleRun &run, const AcpRecordView &record, TSensorRecords &store, TDataBlockReport &report);

    std::optional<TSensorKey> m_filter;
    std::vector<Newest> m_newest; // by address * 256 + loop
};

} // namespace sardon::sensorlog
