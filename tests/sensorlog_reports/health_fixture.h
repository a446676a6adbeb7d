#pragma once
// Two sensors for the health review's reports: a temperature loop rising a
// degree a day for ten days (it leaves its band of -10..40 C° in 11 days) and
// a loop of unknown type that sent nothing.

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/health_review.h"

#include <QByteArray>

namespace sardon::sensorlog::testing {

inline constexpr double kHealthBegin = 46000.0; // 09.12.2025 00:00
inline constexpr double kHealthEnd = 46010.0;   // 19.12.2025 00:00
inline constexpr std::uint16_t kHealthTemperature = 0x01A5;

// The records as a file holds them (header included).
inline QByteArray healthFileBytes()
{
    QByteArray b;
    const auto add = [&b](const auto &bytes) { b.append(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())); };
    add(encodeAcpFileHeader());
    add(encodeAcpRecord(AcpSettings{5, 2, 1, 3600, 3, kHealthBegin - 1}));
    add(encodeAcpRecord(AcpLoopType{5, 2, kHealthTemperature, kHealthBegin - 1}));
    for (int h = 0; h < 240; ++h)
        add(encodeAcpRecord(AcpSample{5, 2, std::uint8_t(20 + h / 24), kHealthBegin + h / 24.0}));
    add(encodeAcpRecord(AcpSettings{6, 1, 1, 3600, 3, kHealthBegin - 1}));
    return b;
}

inline THealthRequest healthRequest()
{
    THealthRequest rq;
    rq.begin = kHealthBegin;
    rq.end = kHealthEnd;
    rq.settings.setBand({kHealthTemperature, -10, 40});
    return rq;
}

} // namespace sardon::sensorlog::testing
