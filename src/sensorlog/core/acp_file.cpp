#include "sensorlog/core/acp_file.h"

#include "common/core/file_io.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

namespace sardon::sensorlog {

EAcpFileError::EAcpFileError(const char *text)
    : sardon::Error(QString::fromLatin1(kAcpFileOperation), QString::fromUtf8(text))
{
}

namespace {

using io::FileDescriptor;
using io::readUpTo;
using io::writeAll;

[[noreturn]] void fail(const char *text) { throw EAcpFileError(text); }

// Reads and checks the header record at the start of an open file.
void checkHeader(int fd)
{
    std::uint8_t header[kAcpFileHeaderSize];
    if (readUpTo(fd, header, sizeof header) != static_cast<ssize_t>(sizeof header))
        fail(kAcpReadErrorText);
    if (!isAcpFileHeader(header))
        fail(kAcpForeignFileText);
}

// Reports progress at most every kAcpProgressIntervalMs and only after at
// least minStep more bytes, so that a window repaints smoothly without the
// repaint costing more than the work.
class ProgressThrottle
{
public:
    using Clock = std::chrono::steady_clock;

    ProgressThrottle(const AcpProgressFn &fn, std::int64_t total, std::int64_t minStep = 0)
        : m_fn(fn), m_total(total), m_minStep(minStep), m_last(Clock::now())
    {
        if (m_fn)
            m_fn({0, m_total});
    }

    void report(std::int64_t done)
    {
        if (!m_fn || done - m_lastDone < m_minStep)
            return;
        const auto now = Clock::now();
        if (now - m_last < std::chrono::milliseconds(kAcpProgressIntervalMs))
            return;
        m_last = now;
        m_lastDone = done;
        m_fn({done, m_total});
    }

    void finish(std::int64_t done)
    {
        if (m_fn)
            m_fn({done, m_total});
    }

private:
    const AcpProgressFn &m_fn;
    std::int64_t m_total;
    std::int64_t m_minStep;
    std::int64_t m_lastDone = 0;
    Clock::time_point m_last;
};

// Turns the records that follow a file's header into store updates. Settings
// and samples update the sensors; loop type records are kept in the histories
// as they stand, so that a file loaded and saved again keeps them, and give
// the sensor its type, so that recorded values show in physical units like
// live ones; other kinds are skipped by their length.
class AcpLoader
{
public:
    explicit AcpLoader(TSensorRecords &store) : m_store(store) {}

    // Handles the whole records at the start of the bytes; returns the bytes they take.
    std::size_t feed(const std::uint8_t *p, std::size_t n)
    {
        std::size_t i = 0;
        while (n - i >= kAcpHeadSize) {
            const std::uint8_t *h = p + i;
            const std::uint16_t length = static_cast<std::uint16_t>(h[1] | h[2] << 8);
            if (n - i - kAcpHeadSize < length)
                break;
            if (h[0] == kAcpSample && length == kAcpSampleLength) {
                i = feedSampleRun(p, n, i);
                continue;
            }
            const AcpRecordView r{h[0], length, h, i};
            if (r.kind == kAcpSettings) {
                if (const auto s = decodeAcpSettings(r))
                    m_store.UpsertSensor(s->address, s->loop, 0, s->time, s->state, s->interval, s->threshold);
                else
                    ++malformed;
            } else if (r.kind == kAcpSample) {
                if (const auto s = decodeAcpSample(r))
                    m_store.AddSample(s->address, s->loop, s->adc, kAcpSample, s->time);
                else
                    ++malformed;
            } else if (r.kind == kAcpLoopType) {
                if (const auto t = decodeAcpLoopType(r)) {
                    if (TSensorRecord *sensor = m_store.find(t->address, t->loop))
                        m_store.appendLoopTypeRecord(*sensor, {r.head, r.size()}, t->typeCode);
                } else {
                    ++malformed;
                }
            }
            i += r.size();
        }
        return i;
    }

    // The bytes after the last whole record when the file ends: a cut head
    // ends the load quietly, a cut settings or sample payload is a read error.
    void finish(const std::uint8_t *p, std::size_t n)
    {
        if (n >= kAcpHeadSize && (p[0] == kAcpSettings || p[0] == kAcpSample))
            fail(kAcpReadErrorText);
    }

    std::int64_t malformed = 0;

private:
    // Samples of one sensor come in long runs; each run is added with one copy.
    std::size_t feedSampleRun(const std::uint8_t *p, std::size_t n, std::size_t i)
    {
        const std::uint8_t address = p[i + 3];
        const std::uint8_t loop = p[i + 4];
        std::size_t j = i + kAcpSampleSize;
        while (n - j >= kAcpSampleSize && p[j] == kAcpSample && p[j + 1] == kAcpSampleLength && p[j + 2] == 0
               && p[j + 3] == address && p[j + 4] == loop)
            j += kAcpSampleSize;
        if (TSensorRecord *sensor = m_store.find(address, loop))
            m_store.appendSampleRecords(*sensor, p + i, (j - i) / kAcpSampleSize);
        return j;
    }

    TSensorRecords &m_store;
};

// The samples of a mark at offset, from the open file.
std::optional<AcpReadMark> markAt(int fd, std::int64_t offset)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    AcpReadMark mark;
    mark.offset = offset;
    mark.device = static_cast<std::uint64_t>(st.st_dev);
    mark.inode = static_cast<std::uint64_t>(st.st_ino);
    const auto sample = [fd](std::int64_t from, std::int64_t to, QByteArray &out) {
        out.resize(static_cast<qsizetype>(to - from));
        std::int64_t got = 0;
        while (got < to - from) {
            const ssize_t n = ::pread(fd, out.data() + got, static_cast<std::size_t>(to - from - got), from + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    };
    if (!sample(0, std::min<std::int64_t>(offset, kAcpMarkSample), mark.head)
        || !sample(std::max<std::int64_t>(0, offset - kAcpMarkSample), offset, mark.tail))
        return std::nullopt;
    return mark;
}

FileDescriptor openDataFile(const QString &path)
{
    bool notRegular = false;
    FileDescriptor fd = io::openRegularForReading(path, &notRegular);
    if (!fd)
        fail(notRegular ? kAcpNotRegularText : kAcpReadErrorText);
    return fd;
}

AcpReadMark createWithHeader(const QByteArray &name)
{
    FileDescriptor fd(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd)
        fail(kAcpWriteErrorText);
    const auto header = encodeAcpFileHeader();
    if (!writeAll(fd.get(), header.data(), header.size()))
        fail(kAcpWriteErrorText);
    std::optional<AcpReadMark> mark = markAt(fd.get(), kAcpFileHeaderSize);
    if (!fd.close() || !mark)
        fail(kAcpWriteErrorText);
    return *mark;
}

constexpr std::size_t kLoadChunk = 512u << 10;
constexpr std::size_t kLongestRecord = kAcpHeadSize + 0xFFFF;

} // namespace

AcpLoadReport LoadAcpFile(TSensorRecords &store, const QString &path, const AcpProgressFn &progress)
{
    AcpLoadReport report;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 && errno == ENOENT) {
        report.mark = createWithHeader(name);
        report.created = true;
        report.endOffset = kAcpFileHeaderSize;
        return report;
    }
    const FileDescriptor fd = openDataFile(path);
    store.clear();
    checkHeader(fd.get());
    const std::int64_t total = ::fstat(fd.get(), &st) == 0 ? st.st_size : 0;
    ProgressThrottle throttle(progress, total);

    AcpLoader loader(store);
    io::ChunkedReader in(fd.get(), kLoadChunk, kLongestRecord);
    for (;;) {
        const ssize_t got = in.fill();
        if (got < 0)
            fail(kAcpReadErrorText);
        if (got == 0)
            break;
        in.consume(loader.feed(in.data(), in.size()));
        throttle.report(kAcpFileHeaderSize + in.consumed());
    }
    loader.finish(in.data(), in.size());
    throttle.finish(kAcpFileHeaderSize + in.consumed() + static_cast<std::int64_t>(in.size()));
    report.malformedRecords = loader.malformed;
    report.endOffset = kAcpFileHeaderSize + in.consumed();
    if (std::optional<AcpReadMark> mark = markAt(fd.get(), report.endOffset))
        report.mark = std::move(*mark);
    return report;
}

bool readAcpFileFrom(TSensorRecords &store, const QString &path, AcpReadMark &mark, std::int64_t upTo)
{
    const FileDescriptor fd = openDataFile(path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        fail(kAcpReadErrorText);
    if (mark.offset < std::int64_t(kAcpFileHeaderSize) || st.st_size < mark.offset)
        return false;
    // Another file under the name, or this one rewritten: what was read is
    // not what it holds now.
    const std::optional<AcpReadMark> now = markAt(fd.get(), mark.offset);
    if (!now || now->device != mark.device || now->inode != mark.inode || now->head != mark.head
        || now->tail != mark.tail || !isAcpFileHeader(std::span(reinterpret_cast<const std::uint8_t *>(now->head.constData()),
                                                                  std::size_t(now->head.size()))))
        return false;
    const std::int64_t end = upTo >= 0 ? std::min<std::int64_t>(upTo, st.st_size) : st.st_size;
    if (end <= mark.offset)
        return true;
    if (::lseek(fd.get(), mark.offset, SEEK_SET) != mark.offset)
        fail(kAcpReadErrorText);

    AcpLoader loader(store);
    io::ChunkedReader in(fd.get(), kLoadChunk, kLongestRecord);
    std::int64_t left = end - mark.offset;
    while (left > 0) {
        // Never past `end`: what lies beyond is not ours to take yet.
        const ssize_t got = in.fill(static_cast<std::size_t>(std::min<std::int64_t>(left, kLoadChunk)));
        if (got < 0)
            fail(kAcpReadErrorText);
        if (got == 0)
            break;
        left -= got;
        in.consume(loader.feed(in.data(), in.size()));
    }
    // What is left is a record the writer has not finished: read it next time.
    if (std::optional<AcpReadMark> moved = markAt(fd.get(), mark.offset + in.consumed()))
        mark = std::move(*moved);
    else
        fail(kAcpReadErrorText);
    return true;
}

AcpLoadReport loadAcpBytes(TSensorRecords &store, std::span<const std::uint8_t> bytes)
{
    AcpLoader loader(store);
    store.clear();
    if (bytes.size() < kAcpFileHeaderSize)
        fail(kAcpReadErrorText);
    if (!isAcpFileHeader(bytes))
        fail(kAcpForeignFileText);
    const auto body = bytes.subspan(kAcpFileHeaderSize);
    const std::size_t used = loader.feed(body.data(), body.size());
    loader.finish(body.data() + used, body.size() - used);
    return {false, loader.malformed};
}

void AppendSensorSettings(TSensorRecords &store, const QString &path, std::uint8_t address, std::uint8_t loop,
                          std::uint8_t state, std::int32_t interval, std::uint8_t threshold, double time,
                          AcpReadMark *readMark)
{
    bool notRegular = false;
    FileDescriptor fd = io::openRegularForAppending(path, &notRegular);
    if (!fd)
        fail(notRegular ? kAcpNotRegularText : kAcpWriteErrorText);
    const auto rec = encodeAcpRecord(AcpSettings{address, loop, threshold, interval, state, time});
    if (!writeAll(fd.get(), rec.data(), rec.size()))
        fail(kAcpWriteErrorText);
    // Appending, the offset is now the end of our record.
    const off_t end = ::lseek(fd.get(), 0, SEEK_CUR);
    if (!fd.close())
        fail(kAcpWriteErrorText);
    if (readMark && end > 0) {
        try {
            // Taken now, or (after a record someone left unfinished) at the next read.
            if (readAcpFileFrom(store, path, *readMark, end))
                return;
        } catch (const EAcpFileError &) {
            // read back or not, the record is in the file: the store takes it below
        }
    }
    store.UpsertSensor(address, loop, 0, time, state, interval, threshold);
}

// ------------------------------------------------------------------ saving

namespace {

// Buffered output; large runs of history go to the file directly.
class AcpWriter
{
public:
    explicit AcpWriter(int fd) : m_fd(fd), m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kSize)) {}

    void write(const std::uint8_t *p, std::size_t n)
    {
        if (n > kSize - m_used) {
            flush();
            if (n >= kSize) {
                if (!writeAll(m_fd, p, n))
                    fail(kAcpWriteErrorText);
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, p, n);
        m_used += n;
    }

    void flush()
    {
        if (m_used && !writeAll(m_fd, m_buffer.get(), m_used))
            fail(kAcpWriteErrorText);
        m_used = 0;
    }

private:
    static constexpr std::size_t kSize = 1u << 20;
    int m_fd;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_used = 0;
};

bool savedKind(std::uint8_t kind) { return kind == kAcpSettings || kind == kAcpSample || kind == kAcpLoopType; }

class SensorWalker
{
public:
    SensorWalker(AcpWriter &out, ProgressThrottle &throttle) : m_out(out), m_throttle(throttle) {}

    // Every record of kinds 1, 2 and 3; neighbouring ones are written as one block.
    void writeAll(const TSensorRecord &s)
    {
        if (s.convertedRecords == 0) {
            // Nothing to leave out: the history is the file's records as they stand.
            m_out.write(s.history.data(), s.history.size());
            m_walked += static_cast<std::int64_t>(s.history.size());
            return;
        }
        AcpRecordReader reader(s.history.bytes());
        std::size_t runBegin = 0, runEnd = 0, count = 0;
        while (const auto r = reader.next()) {
            if (savedKind(r->kind)) {
                if (r->offset != runEnd) {
                    m_out.write(s.history.data() + runBegin, runEnd - runBegin);
                    runBegin = r->offset;
                }
                runEnd = r->offset + r->size();
            }
            if ((++count & 0xFFF) == 0)
                m_throttle.report(m_walked + static_cast<std::int64_t>(reader.offset()));
        }
        m_out.write(s.history.data() + runBegin, runEnd - runBegin);
        m_walked += static_cast<std::int64_t>(s.history.size());
    }

    // Records dated inside [begin, end], each sensor started with the latest
    // settings, sample and loop type dated before begin.
    void writePeriod(const TSensorRecord &s, double begin, double end)
    {
        std::optional<AcpRecordView> pending[3];
        const auto writePending = [&] {
            for (auto &p : pending)
                if (p) {
                    m_out.write(p->head, p->size());
                    p.reset();
                }
        };
        AcpRecordReader reader(s.history.bytes());
        std::size_t count = 0;
        while (const auto r = reader.next()) {
            if ((++count & 0xFFF) == 0)
                m_throttle.report(m_walked + static_cast<std::int64_t>(reader.offset()));
            if (!savedKind(r->kind))
                continue;
            const auto time = acpRecordTime(*r);
            if (!time)
                continue;
            if (*time > end)
                break;
            if (*time < begin) {
                pending[r->kind - 1] = r;
                continue;
            }
            writePending();
            m_out.write(r->head, r->size());
        }
        writePending();
        m_walked += static_cast<std::int64_t>(s.history.size());
    }

    std::int64_t walked() const { return m_walked; }

private:
    AcpWriter &m_out;
    ProgressThrottle &m_throttle;
    std::int64_t m_walked = 0;
};

// Where a save writes: the file of ours appended to, or a replacement of the
// target. An append that fails is cut back to the file's old length.
class SaveTarget
{
public:
    SaveTarget(const QString &path, bool append)
        : m_replacement(path)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        // Only a regular file is appended to; anything else (a device, a
        // pipe) gets a whole file written where it is.
        if (append && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            m_appended = FileDescriptor(::open(name.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
            if (!m_appended)
                fail(kAcpReadErrorText);
            checkHeader(m_appended.get());
            m_appendedAt = ::lseek(m_appended.get(), 0, SEEK_END);
            if (m_appendedAt < 0)
                fail(kAcpReadErrorText);
            return;
        }
        if (!m_replacement.open())
            fail(kAcpWriteErrorText);
        const auto header = encodeAcpFileHeader();
        if (!writeAll(fd(), header.data(), header.size()))
            fail(kAcpWriteErrorText);
    }

    ~SaveTarget()
    {
        if (m_appended && m_appendedAt >= 0 && ::ftruncate(m_appended.get(), m_appendedAt) != 0) {
            // nothing more can be done; the error already says the save failed
        }
    }

    int fd() const { return m_appended ? m_appended.get() : m_replacement.fd(); }

    void commit()
    {
        const bool done = m_appended ? m_appended.close() : m_replacement.commit();
        if (!done)
            fail(kAcpWriteErrorText);
        m_appendedAt = -1;
    }

private:
    io::ReplacementFile m_replacement;
    FileDescriptor m_appended;
    off_t m_appendedAt = -1;
};

} // namespace

void SaveAcpFile(const TSensorRecords &store, const QString &path, const AcpSaveRequest &request,
                 const AcpProgressFn &progress)
{
    std::vector<const TSensorRecord *> sensors;
    const bool current = request.scope == AcpSaveScope::CurrentSensorPeriod
        || request.scope == AcpSaveScope::CurrentSensorAll;
    const bool period = request.scope == AcpSaveScope::CurrentSensorPeriod
        || request.scope == AcpSaveScope::AllSensorsPeriod;
    if (current) {
        if (const TSensorRecord *s = store.find(request.address, request.loop))
            sensors.push_back(s);
    } else {
        for (const auto &s : store)
            sensors.push_back(&s);
    }
    std::int64_t total = 0;
    for (const auto *s : sensors)
        total += static_cast<std::int64_t>(s->history.size());

    SaveTarget target(path, request.append);
    ProgressThrottle throttle(progress, total, 10000);
    AcpWriter out(target.fd());
    SensorWalker walker(out, throttle);
    for (const auto *s : sensors) {
        if (period)
            walker.writePeriod(*s, request.periodBegin, request.periodEnd);
        else
            walker.writeAll(*s);
        throttle.report(walker.walked());
    }
    out.flush();
    target.commit();
    throttle.finish(walker.walked());
}

} // namespace sardon::sensorlog
