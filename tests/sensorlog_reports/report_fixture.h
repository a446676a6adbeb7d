#pragma once
// Small hand-made histories of one sensor (address 5, loop 2, zone 3) around
// a period of 10 March 2026 12:00 to 13:00.

#include "common/core/date_time_value.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/reports/report_walk.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <vector>

namespace sardon::sensorlog::testing {

inline double at(int hour, int minute, int second = 0, int day = 10)
{
    return datetime::fromQDateTime(QDateTime(QDate(2026, 3, day), QTime(hour, minute, second)));
}

inline constexpr std::uint16_t kTemperatureType = 0x01A5;
inline constexpr std::uint16_t kHumidityType = 0x01A0;

class History
{
public:
    History &state(double t, std::uint8_t s, std::uint8_t address = 5, std::uint8_t loop = 2)
    {
        return put(encodeAcpRecord(AcpSettings{address, loop, 10, 60, s, t}));
    }
    History &sample(double t, std::uint8_t adc, std::uint8_t address = 5, std::uint8_t loop = 2)
    {
        return put(encodeAcpRecord(AcpSample{address, loop, adc, t}));
    }
    History &converted(double t, std::uint8_t adc, float value)
    {
        return put(encodeAcpRecord(AcpConverted{5, 2, adc, value, t}));
    }
    History &type(double t, std::uint16_t code)
    {
        return put(encodeAcpRecord(AcpLoopType{5, 2, code, t}));
    }
    std::vector<std::uint8_t> bytes;

private:
    template <typename A>
    History &put(const A &a)
    {
        bytes.insert(bytes.end(), a.begin(), a.end());
        return *this;
    }
};

// Before the period: working, ADC 20, temperature type. Inside: a change of
// state, samples (one carrying its physical value), a type record and a
// stop; one record of another sensor; after the end: a sample.
inline History periodHistory()
{
    History h;
    h.type(at(11, 0), kTemperatureType).state(at(11, 0), 3).sample(at(11, 30), 20);
    h.state(at(12, 0), 1).sample(at(12, 5), 25).sample(at(12, 6), 7, 6, 1).converted(at(12, 10), 26, 21.5f);
    h.type(at(12, 20), kTemperatureType).sample(at(12, 30), 0xF6).state(at(12, 59, 59), 2);
    h.sample(at(13, 0), 30);
    return h;
}

// Everything lies before the period.
inline History beforeHistory()
{
    History h;
    h.type(at(9, 0), kTemperatureType).state(at(9, 0), 4).sample(at(9, 30), 33);
    return h;
}

// Nothing at all before the end; a record after it.
inline History emptyHistory()
{
    History h;
    h.sample(at(14, 0), 1);
    return h;
}

inline reports::TReportRequest requestFor(const History &h, int valueType, bool withConversion = true)
{
    reports::TReportRequest r;
    r.subject.address = 5;
    r.subject.loop = 2;
    r.subject.zone = 3;
    r.subject.currentTypeCode = withConversion ? kTemperatureType : -1;
    r.subject.conversion = withConversion ? ConversionSetFor(kTemperatureType) : nullptr;
    r.subject.history = h.bytes;
    r.begin = at(12, 0);
    r.end = at(13, 0);
    r.now = at(15, 4, 5);
    r.valueType = reports::effectiveValueType(r.subject, valueType);
    return r;
}

} // namespace sardon::sensorlog::testing
