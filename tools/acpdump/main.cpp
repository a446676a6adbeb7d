// acpdump: lists the records of an .acp file in readable form.

#include "sensorlog/core/UAcpRecords.h"
#include "common/core/date_time_value.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>

using namespace sardon::sensorlog;

namespace {

std::string timeText(double t)
{
    const QString text = sardon::datetime::format(t, QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
    return text.isEmpty() ? "(" + std::to_string(t) + ")" : text.toStdString();
}

std::string sensorText(std::uint8_t address, std::uint8_t loop)
{
    return "device " + std::to_string(address) + " loop " + std::to_string(loop);
}

std::string hexBytes(const std::uint8_t *p, std::size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n && i < 16; ++i) {
        s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    if (n > 16)
        s += " ...";
    return s;
}

std::string describe(const AcpRecordView &r)
{
    char buf[64];
    switch (r.kind) {
    case kAcpSettings:
        if (const auto s = decodeAcpSettings(r))
            return "settings   " + sensorText(s->address, s->loop) + "  " + timeText(s->time) + "  state "
                + std::to_string(s->state) + " interval " + std::to_string(s->interval) + " threshold "
                + std::to_string(s->threshold);
        break;
    case kAcpSample:
        if (const auto s = decodeAcpSample(r))
            return "sample     " + sensorText(s->address, s->loop) + "  " + timeText(s->time) + "  adc "
                + std::to_string(s->adc);
        break;
    case kAcpLoopType:
        if (const auto s = decodeAcpLoopType(r)) {
            std::snprintf(buf, sizeof buf, "0x%04X", s->typeCode);
            return "loop type  " + sensorText(s->address, s->loop) + "  " + timeText(s->time) + "  type " + buf;
        }
        break;
    case kAcpConverted:
        if (const auto s = decodeAcpConverted(r)) {
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s->value));
            return "converted  " + sensorText(s->address, s->loop) + "  " + timeText(s->time) + "  adc "
                + std::to_string(s->adc) + " value " + buf;
        }
        break;
    default:
        break;
    }
    return "kind " + std::to_string(r.kind) + " length " + std::to_string(r.length) + ":"
        + hexBytes(r.payload(), r.length);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("acpdump"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Lists the records of an .acp file: offset, kind, sensor, time and fields.\n"
        "Exit status: 0 for a well-formed file, 1 for a foreign, unreadable or truncated one."));
    p.addHelpOption();
    p.addOption({"summary", "Only count the records of each sensor."});
    p.addPositionalArgument("FILE", "The .acp file.");
    p.process(app);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "acpdump: give one FILE; see --help\n");
        return 2;
    }
    const QString path = p.positionalArguments().first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "acpdump: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 1;
    }
    std::size_t size = static_cast<std::size_t>(file.size());
    const std::uint8_t *data = size > 0 ? file.map(0, file.size()) : nullptr;
    QByteArray copy;
    if (!data) { // not mappable (a pipe, a special file): read it
        copy = file.readAll();
        data = reinterpret_cast<const std::uint8_t *>(copy.constData());
        size = static_cast<std::size_t>(copy.size());
    }
    const std::span<const std::uint8_t> bytes(data, size);

    if (bytes.size() < kAcpFileHeaderSize) {
        std::printf("not an .acp file: %zu bytes, shorter than the header\n", bytes.size());
        return 1;
    }
    if (!isAcpFileHeader(bytes)) {
        std::printf("not an .acp file: the header is%s\n", hexBytes(bytes.data(), kAcpFileHeaderSize).c_str());
        return 1;
    }
    const bool summary = p.isSet("summary");
    std::map<std::pair<int, int>, std::map<int, long>> counts;
    std::string out;
    if (!summary)
        out = "000000  header     signature 0xAF28D4E1\n";
    AcpRecordReader reader(bytes, kAcpFileHeaderSize);
    char offset[24];
    while (const auto r = reader.next()) {
        if (summary) {
            const int address = r->length >= 2 ? r->payload()[0] : -1;
            const int loop = r->length >= 2 ? r->payload()[1] : -1;
            ++counts[{address, loop}][r->kind];
            continue;
        }
        std::snprintf(offset, sizeof offset, "%06zu  ", r->offset);
        out += offset;
        out += describe(*r);
        out += '\n';
        if (out.size() > (1u << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    for (const auto &[sensor, kinds] : counts) {
        out += sensor.first < 0 ? std::string("records too short to name a sensor:")
                                : sensorText(static_cast<std::uint8_t>(sensor.first),
                                             static_cast<std::uint8_t>(sensor.second)) + ":";
        for (const auto &[kind, n] : kinds)
            out += " kind " + std::to_string(kind) + " x" + std::to_string(n);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (reader.truncated()) {
        std::printf("truncated: the record at offset %zu runs past the end of the file (%zu bytes)\n",
                    reader.offset(), bytes.size());
        return 1;
    }
    return 0;
}
