/*
 * Builds ADC data block messages for tests: each helper encodes one ACP record and copies its
 * bytes into a QByteArray. Records built this way can be joined and handed to block(), which wraps
 * them as the sub-records of a single data block message.
 */
#pragma once
// Building the ADC service's data blocks in tests.

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/adc_protocol.h"

#include <QByteArray>

namespace sardon::sensorlog::testing {

template <std::size_t N>
QByteArray bytes(const std::array<std::uint8_t, N> &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(N));
}

inline QByteArray settings(std::uint8_t address, std::uint8_t loop, std::uint8_t state, double time,
                           std::int32_t interval = 60, std::uint8_t threshold = 1)
{
    // AcpSettings takes threshold before interval and state after it, so the fields are reordered
    // here from the parameter order.
    return bytes(encodeAcpRecord(AcpSettings{address, loop, threshold, interval, state, time}));
}

inline QByteArray sample(std::uint8_t address, std::uint8_t loop, std::uint8_t adc, double time)
{
    return bytes(encodeAcpRecord(AcpSample{address, loop, adc, time}));
}

inline QByteArray loopType(std::uint8_t address, std::uint8_t loop, std::uint16_t code, double time)
{
    return bytes(encodeAcpRecord(AcpLoopType{address, loop, code, time}));
}

inline QByteArray block(const QByteArray &subRecords)
{
    return adc::buildDataBlock(adc::bytesOf(subRecords));
}

} // namespace sardon::sensorlog::testing
