#pragma once
// Builders for record sequences and small helpers shared by the sensorlog core tests.

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/acp_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace sardon::sensorlog::testing {

using Bytes = std::vector<std::uint8_t>;

class RecordBytes
{
public:
    RecordBytes &header()
    {
        const auto h = encodeAcpFileHeader();
        bytes.insert(bytes.end(), h.begin(), h.end());
        return *this;
    }
    template <typename R>
    RecordBytes &add(const R &record)
    {
        const auto r = encodeAcpRecord(record);
        bytes.insert(bytes.end(), r.begin(), r.end());
        return *this;
    }
    RecordBytes &raw(std::initializer_list<std::uint8_t> b)
    {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    RecordBytes &cut(std::size_t n)
    {
        bytes.resize(bytes.size() - n);
        return *this;
    }
    Bytes bytes;
};

inline Bytes readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = f.readAll();
    return Bytes(a.begin(), a.end());
}

inline bool writeFile(const QString &path, const Bytes &b)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && f.write(reinterpret_cast<const char *>(b.data()), static_cast<qint64>(b.size())) == qint64(b.size());
}

// (kind, time) of every record, for comparing what a history or file holds.
inline std::vector<std::pair<int, double>> kindsAndTimes(std::span<const std::uint8_t> bytes, std::size_t from = 0)
{
    std::vector<std::pair<int, double>> out;
    AcpRecordReader reader(bytes, from);
    while (const auto r = reader.next())
        out.emplace_back(r->kind, acpRecordTime(*r).value_or(-1));
    return out;
}

// What a file operation came to, its error included, so that tables of cases
// can compare success and failure alike.
struct Outcome {
    bool ok = true;
    bool created = false;
    QString error;                      // the message of the EAcpFileError thrown
    std::int64_t malformedRecords = 0;
};

inline Outcome loadOutcome(const std::function<AcpLoadReport()> &load)
{
    try {
        const AcpLoadReport report = load();
        return {true, report.created, {}, report.malformedRecords};
    } catch (const EAcpFileError &e) {
        return {false, false, e.message(), 0};
    }
}

inline Outcome outcome(const std::function<void()> &run)
{
    try {
        run();
        return {};
    } catch (const EAcpFileError &e) {
        return {false, false, e.message(), 0};
    }
}

} // namespace sardon::sensorlog::testing
