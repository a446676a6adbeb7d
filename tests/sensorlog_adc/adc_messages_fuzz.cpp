// Feeds arbitrary bytes, cut into chunks, through the message assembly and
// every reader of the ADC service's messages into a store and lists: nothing
// may crash, read out of bounds or allocate beyond the message cap.

#include "common/net/frame_assembler.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/adc_ingest.h"
#include "sensorlog/core/adc_protocol.h"
#include "sensorlog/core/config_lists.h"

#include <cstdint>
#include <cstdlib>

using namespace sardon::sensorlog;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the chunk size, as the network might.
    const std::size_t chunk = 1 + data[0] % 64;
    data += 1;
    size -= 1;

    sardon::net::TFrameFormat format;
    format.maxTotal = adc::kMaxMessageSize;
    sardon::net::TFrameAssembler assembler(format);
    TSensorRecords store;
    TConfigLists lists;
    // The ingest's table of newest times is large; one is kept and emptied.
    static TAdcIngest ingest;
    ingest.forget();
    std::size_t delivered = 0;
    auto handle = [&](QByteArray message) {
        delivered += std::size_t(message.size());
        const auto bytes = adc::bytesOf(message);
        const auto header = adc::readHeader(bytes);
        if (!header || header->total != message.size())
            std::abort();
        switch (header->code) {
        case adc::kZone:
            if (auto z = adc::readZone(bytes))
                lists.addZone(z->number, z->name);
            break;
        case adc::kDevice:
            if (auto d = adc::readDevice(bytes))
                lists.addDevice(d->address, d->name);
            break;
        case adc::kLoop:
            if (auto l = adc::readLoop(bytes))
                lists.addLoop(l->address, l->loop, std::uint16_t(l->zone), l->name);
            break;
        case adc::kClearConfiguration:
            lists.clear();
            break;
        case adc::kConfigurationSize:
            adc::readConfigurationSize(bytes);
            break;
        case adc::kDataBlock:
            ingest.applyDataBlock(store, lists, bytes);
            break;
        default:
            adc::readPassword(bytes);
            adc::readSensorCommand(bytes);
            break;
        }
    };
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        if (assembler.feed(reinterpret_cast<const char *>(data + at), n, handle)
            != sardon::net::TFrameAssembler::Status::Ok)
            break;
        if (assembler.pending() > size)
            std::abort(); // never holds more than it was given
    }
    if (delivered > size)
        std::abort();
    // Every history is a clean record sequence of its own sensor.
    for (const auto &s : store) {
        AcpRecordReader reader(s.history.bytes());
        while (const auto r = reader.next()) {
            if (r->payload()[0] != s.address || r->payload()[1] != s.loop)
                std::abort();
        }
        if (reader.truncated())
            std::abort();
    }
    return 0;
}
