// Feeds arbitrary bytes to the .acp loader and checks what it built: every
// history must be a well-formed record sequence of its own sensor, and saving
// must walk it without trouble. Also feeds raw value blocks to the conversion.

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/acp_generator.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace sardon::sensorlog;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TSensorRecords store;
    QString error;
    try {
        loadAcpBytes(store, {data, size});
    } catch (const EAcpFileError &e) {
        error = e.message();
    }
    std::size_t bytes = 0;
    for (const auto &s : store) {
        AcpRecordReader reader(s.history.bytes());
        while (const auto r = reader.next()) {
            if (r->kind != kAcpSettings && r->kind != kAcpSample && r->kind != kAcpLoopType)
                std::abort();
            if (r->payload()[0] != s.address || r->payload()[1] != s.loop)
                std::abort();
        }
        if (reader.truncated() || reader.offset() != s.history.size())
            std::abort();
        bytes += s.history.size();
    }
    if (bytes > size) // the store can never hold more than the input
        std::abort();
    if (!error.isEmpty() && !error.startsWith(QLatin1String(kAcpFileOperation)))
        std::abort();

    if (size >= 2) {
        const std::uint16_t type = static_cast<std::uint16_t>(data[0] | data[1] << 8);
        const std::span<const std::uint8_t> block(data + 2, size - 2);
        try {
            (void)AdcFromRaw(type, block);
        } catch (const EConvertError &) {
        }
        (void)ValueFromRaw(type, block);
        if (const TConversionSet *set = ConversionSetFor(type))
            for (int a = 0; a < 256; ++a) {
                (void)set->toScale(static_cast<std::uint8_t>(a));
                (void)set->formatAdc(static_cast<std::uint8_t>(a));
            }
    }
    return 0;
}

extern "C" size_t SardonFuzzSeedCount() { return 3; }

extern "C" std::string SardonFuzzSeed(size_t index)
{
    std::string out;
    AcpGeneratorOptions o;
    o.sensors = static_cast<int>(1 + index * 2);
    o.samplesPerSensor = static_cast<std::int64_t>(3 + index * 4);
    o.stateChanges = static_cast<int>(index);
    o.loopTypes = index != 1;
    generateAcp(o, [&](const std::uint8_t *p, std::size_t n) { out.append(reinterpret_cast<const char *>(p), n); });
    return out;
}
