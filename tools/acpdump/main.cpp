// acpdump: lists the records of an .acp file in readable form.

#include "common/core/date_time_value.h"
#include "common/core/file_io.h"
#include "common/core/program_identity.h"
#include "common/core/standard_options.h"
#include "sensorlog/core/UAcpRecords.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace sardon::sensorlog;

namespace {

// If formatting yields no text, the raw number is shown in parentheses, so a time that cannot be
// formatted still appears.
std::string timeText(double t)
{
    const QString text = sardon::datetime::format(t, QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
    return text.isEmpty() ? "(" + std::to_string(t) + ")" : text.toStdString();
}

std::string sensorText(std::uint8_t address, std::uint8_t loop)
{
    return "device " + std::to_string(address) + " loop " + std::to_string(loop);
}

// At most the first 16 bytes, each as a blank and two upper-case hex digits, followed by " ..."
// when more bytes exist. For example {0x0A, 0xFF} gives " 0A FF".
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

// Returns nullptr for any other kind; the summary then prints "kind N" instead of a name.
const char *kindName(int kind)
{
    switch (kind) {
    case kAcpHeader: return "header";
    case kAcpSettings: return "settings";
    case kAcpSample: return "sample";
    case kAcpLoopType: return "loop type";
    case kAcpConverted: return "converted";
    default: return nullptr;
    }
}

// Each known kind is decoded into its fields. When the decoder yields nothing, or the kind has no
// case here (including kAcpHeader), break falls through to a generic line with kind, length and
// the first payload bytes in hex.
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
            // Type code as at least four hex digits, for example 18 prints as "0x0012".
            std::snprintf(buf, sizeof buf, "0x%04X", s->typeCode);
            return "loop type  " + sensorText(s->address, s->loop) + "  " + timeText(s->time) + "  type " + buf;
        }
        break;
    case kAcpConverted:
        if (const auto s = decodeAcpConverted(r)) {
            // %g gives a short form, for example 2.5 prints as "2.5".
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
    sardon::setProgramIdentity(QStringLiteral("acpdump"));
    QCommandLineParser p;
    sardon::describeProgram(p, QStringLiteral("Lists the records of an .acp file: offset, kind, sensor, time and fields."),
        QStringLiteral("the .acp file to read."),
        QStringLiteral("Exit status: 0 for a well-formed file, 1 for a foreign, unreadable or truncated one,\n"
                       "2 for a wrong command line."));
    sardon::StandardOptions standard(p);
    p.addOption({"summary", "Only count the records of each sensor."});
    p.addPositionalArgument("FILE", "The .acp file.");
    // When parse returns a status (help, version or a bad option), main exits with it at once.
    if (const std::optional<int> status = standard.parse(argc, argv))
        return *status;
    QCoreApplication app(argc, argv);
    // Status 2 marks a wrong command line, as the help text promises.
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "acpdump: give one FILE; see --help\n");
        return 2;
    }
    const QString path = p.positionalArguments().first();
    const sardon::io::FileDescriptor fd = sardon::io::openForReading(path);
    if (!fd) {
        std::fprintf(stderr, "acpdump: %s: cannot be opened: %s\n", qPrintable(path), std::strerror(errno));
        return 1;
    }
    // The file is read in chunks, never whole, so a device or a stream
    // without end costs no memory; one that is not an .acp file is refused
    // at its header.
    std::uint8_t header[kAcpFileHeaderSize];
    const ssize_t got = sardon::io::readUpTo(fd.get(), header, sizeof header);
    if (got < 0) {
        std::fprintf(stderr, "acpdump: %s: could not be read: %s\n", qPrintable(path), std::strerror(errno));
        return 1;
    }
    // A short count is treated as a file too small to hold the header.
    if (static_cast<std::size_t>(got) < kAcpFileHeaderSize) {
        std::fprintf(stderr, "acpdump: %s: not an .acp file: %zd bytes, shorter than the header\n", qPrintable(path), got);
        return 1;
    }
    if (!isAcpFileHeader(header)) {
        std::fprintf(stderr, "acpdump: %s: not an .acp file: the header is%s\n", qPrintable(path),
                     hexBytes(header, kAcpFileHeaderSize).c_str());
        return 1;
    }
    // Offsets are as wide as the largest one the file can have.
    struct stat st;
    // Width 12 is used when the size is unknown, for example for a pipe. For a regular file it is
    // the digit count of its size, but at least 6: a 1234567-byte file gets 7 and a 500-byte file
    // gets 6.
    int width = 12;
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode))
        width = std::max<int>(6, static_cast<int>(std::to_string(st.st_size).size()));

    const bool summary = p.isSet("summary");
    std::map<std::pair<int, int>, std::map<int, long>> counts;
    std::string out;
    char offset[32];
    if (!summary) {
        // Zero-padded offset; with width 6 the header line starts "000000  ".
        std::snprintf(offset, sizeof offset, "%0*d  ", width, 0);
        out = std::string(offset) + "header     signature 0xAF28D4E1\n";
    }
    sardon::io::ChunkedReader in(fd.get(), 1u << 20, kAcpHeadSize + 0xFFFF);
    for (;;) {
        // Negative means a read error and zero means no more input. Unconsumed bytes left when the
        // loop ends belong to an incomplete record.
        const ssize_t n = in.fill();
        if (n < 0) {
            // Lines already collected are written before the error message, so the listing up to
            // the failure is not lost.
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
            std::fprintf(stderr, "acpdump: %s: could not be read: %s\n", qPrintable(path), std::strerror(errno));
            return 1;
        }
        if (n == 0)
            break;
        // File offset of the buffer's first byte: the header plus everything consumed so far.
        // Record offsets are relative to this buffer.
        const std::size_t base = kAcpFileHeaderSize + static_cast<std::size_t>(in.consumed());
        AcpRecordReader reader({in.data(), in.size()});
        while (const auto r = reader.next()) {
            if (summary) {
                // The first two payload bytes are taken as address and loop. Shorter records all
                // share the key (−1, −1), which sorts first in the map.
                const int address = r->length >= 2 ? r->payload()[0] : -1;
                const int loop = r->length >= 2 ? r->payload()[1] : -1;
                ++counts[{address, loop}][r->kind];
                continue;
            }
            std::snprintf(offset, sizeof offset, "%0*zu  ", width, base + r->offset);
            out += offset;
            out += describe(*r);
            out += '\n';
            // Output is flushed in batches of about 64 KiB so memory stays bounded on large files.
            if (out.size() > (1u << 16)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        // Only the bytes of the records the reader returned are consumed. An incomplete record
        // stays in the buffer and is read again with the next fill.
        in.consume(reader.offset());
    }
    // One line per sensor in address-then-loop order, kinds in numeric order, for example "device
    // 3 loop 1: settings x2 sample x500". Without --summary the map is empty and nothing is added.
    for (const auto &[sensor, kinds] : counts) {
        out += sensor.first < 0 ? std::string("records too short to name a sensor:")
                                : sensorText(static_cast<std::uint8_t>(sensor.first),
                                             static_cast<std::uint8_t>(sensor.second)) + ":";
        for (const auto &[kind, n] : kinds) {
            const char *name = kindName(kind);
            out += name ? " " + std::string(name) : " kind " + std::to_string(kind);
            out += " x" + std::to_string(n);
        }
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    // Leftover bytes mean the last record is cut off. The message gives where that record starts
    // and the file length, both counted from the file start.
    if (in.size() > 0) {
        std::fprintf(stderr, "acpdump: %s: truncated: the record at offset %lld runs past the end of the file "
                             "(%lld bytes)\n", qPrintable(path),
                     static_cast<long long>(kAcpFileHeaderSize + in.consumed()),
                     static_cast<long long>(kAcpFileHeaderSize + in.consumed() + static_cast<std::int64_t>(in.size())));
        return 1;
    }
    return 0;
}
