// Fuzzes what a message server client does with received bytes: the stream
// cut into packets (check word first), each packet decoded, and a dispatch
// read from its payload.

#include "common/net/frame_assembler.h"
#include "common/net/sardon_dispatch.h"
#include "common/net/sardon_packet.h"

#include <cstdint>
#include <string>

using namespace sardon::net;

extern "C" size_t SardonFuzzSeedCount()
{
    return 2;
}

extern "C" std::string SardonFuzzSeed(size_t index)
{
    TSardonPacket packet;
    packet.type = packet_type::Dispatch;
    TMervenDispath dispatch;
    dispatch.recipients = {"CPIAvfrzn7"};
    dispatch.data = QByteArray(index == 0 ? 10 : 300, 'd');
    packet.payload = dispatch.encode();
    packet.routeCount = int(index);
    const QByteArray bytes = encodeSardonPacket(packet, kDefaultLengthAddend, 0x21)
        + encodeSardonPacket(TSardonPacket{}, kDefaultLengthAddend, 0);
    return bytes.toStdString();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFrameAssembler assembler(sardonFrameFormat(kDefaultLengthAddend));
    // Split in two so that headers and bodies also arrive across chunks.
    const size_t half = size / 2;
    auto onMessage = [](QByteArray message) {
        QString error;
        if (const auto packet = decodeSardonPacket(message, kDefaultLengthAddend, &error)) {
            (void)TMervenDispath::decode(packet->payload);
            (void)TDispatchNotice::decode(packet->payload);
        }
    };
    const char *bytes = reinterpret_cast<const char *>(data);
    if (assembler.feed(bytes, half, onMessage) == TFrameAssembler::Status::Ok)
        assembler.feed(bytes + half, size - half, onMessage);
    // The payload read as a dispatch directly, whatever framing says.
    const QByteArray whole(bytes, qsizetype(size));
    (void)TMervenDispath::decode(whole);
    return 0;
}
