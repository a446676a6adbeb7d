#include "sensorlog/core/acp_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace sardon::sensorlog {

EAcpFileError::EAcpFileError(const std::string &text)
    : std::runtime_error(std::string(kAcpFileOperation) + ": " + text)
{
}

namespace {

[[noreturn]] void fail(const char *text) { throw EAcpFileError(text); }

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes and tells whether everything written reached the file.
    bool close()
    {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    void reset() { close(); }

private:
    int fd_;
};

// Reads up to count bytes, fewer only at the end of the file; -1 on error.
ssize_t readUpTo(int fd, void *buffer, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, static_cast<char *>(buffer) + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool writeAll(int fd, const void *data, std::size_t count)
{
    const char *p = static_cast<const char *>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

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
        : fn_(fn), total_(total), minStep_(minStep), last_(Clock::now())
    {
        if (fn_)
            fn_({0, total_});
    }

    void report(std::int64_t done)
    {
        if (!fn_ || done - lastDone_ < minStep_)
            return;
        const auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(kAcpProgressIntervalMs))
            return;
        last_ = now;
        lastDone_ = done;
        fn_({done, total_});
    }

    void finish(std::int64_t done)
    {
        if (fn_)
            fn_({done, total_});
    }

private:
    const AcpProgressFn &fn_;
    std::int64_t total_;
    std::int64_t minStep_;
    std::int64_t lastDone_ = 0;
    Clock::time_point last_;
};

// Turns the records that follow a file's header into store updates. Settings
// and samples update the sensors; loop type records are kept in the histories
// as they stand, so that a file loaded and saved again keeps them; other kinds
// are skipped by their length.
class AcpLoader
{
public:
    explicit AcpLoader(TSensorRecords &store) : store_(store) {}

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
                    store_.UpsertSensor(s->address, s->loop, 0, s->time, s->state, s->interval, s->threshold);
                else
                    ++malformed;
            } else if (r.kind == kAcpSample) {
                if (const auto s = decodeAcpSample(r))
                    store_.AddSample(s->address, s->loop, s->adc, kAcpSample, s->time);
                else
                    ++malformed;
            } else if (r.kind == kAcpLoopType) {
                if (const auto t = decodeAcpLoopType(r)) {
                    const int index = store_.indexOf(t->address, t->loop);
                    if (index >= 0)
                        store_.appendLoopTypeRecord(static_cast<std::size_t>(index), {r.head, r.size()});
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
        const int index = store_.indexOf(address, loop);
        if (index >= 0)
            store_.appendSampleRecords(static_cast<std::size_t>(index), p + i, (j - i) / kAcpSampleSize);
        return j;
    }

    TSensorRecords &store_;
};

void createWithHeader(const QByteArray &name)
{
    FileDescriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd)
        fail(kAcpWriteErrorText);
    const auto header = encodeAcpFileHeader();
    if (!writeAll(fd.get(), header.data(), header.size()) || !fd.close())
        fail(kAcpWriteErrorText);
}

constexpr std::size_t kLoadChunk = 512u << 10;
constexpr std::size_t kLongestRecord = kAcpHeadSize + 0xFFFF;

} // namespace

AcpFileResult LoadAcpFile(TSensorRecords &store, const QString &path, const AcpProgressFn &progress)
{
    AcpFileResult result;
    AcpLoader loader(store);
    const QByteArray name = QFile::encodeName(path);
    try {
        struct stat st;
        if (::stat(name.constData(), &st) != 0 && errno == ENOENT) {
            createWithHeader(name);
            result.created = true;
            return result;
        }
        FileDescriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        if (!fd)
            fail(kAcpReadErrorText);
        store.clear();
        checkHeader(fd.get());
        const std::int64_t total = ::fstat(fd.get(), &st) == 0 ? st.st_size : 0;
        ProgressThrottle throttle(progress, total);

        // A record cut by the end of a chunk moves to the front and is
        // completed by the next read, so the buffer holds one chunk and at
        // most one record.
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kLoadChunk + kLongestRecord);
        std::size_t held = 0;
        std::int64_t done = kAcpFileHeaderSize;
        for (;;) {
            const ssize_t got = readUpTo(fd.get(), buffer.get() + held, kLoadChunk);
            if (got < 0)
                fail(kAcpReadErrorText);
            if (got == 0)
                break;
            held += static_cast<std::size_t>(got);
            const std::size_t used = loader.feed(buffer.get(), held);
            std::memmove(buffer.get(), buffer.get() + used, held - used);
            held -= used;
            done += static_cast<std::int64_t>(used);
            throttle.report(done);
        }
        loader.finish(buffer.get(), held);
        throttle.finish(done + static_cast<std::int64_t>(held));
    } catch (const EAcpFileError &e) {
        result.ok = false;
        result.error = QString::fromUtf8(e.what());
    }
    result.malformedRecords = loader.malformed;
    return result;
}

AcpFileResult LoadAcpBytes(TSensorRecords &store, std::span<const std::uint8_t> bytes)
{
    AcpFileResult result;
    AcpLoader loader(store);
    try {
        store.clear();
        if (bytes.size() < kAcpFileHeaderSize)
            fail(kAcpReadErrorText);
        if (!isAcpFileHeader(bytes))
            fail(kAcpForeignFileText);
        const auto body = bytes.subspan(kAcpFileHeaderSize);
        const std::size_t used = loader.feed(body.data(), body.size());
        loader.finish(body.data() + used, body.size() - used);
    } catch (const EAcpFileError &e) {
        result.ok = false;
        result.error = QString::fromUtf8(e.what());
    }
    result.malformedRecords = loader.malformed;
    return result;
}

AcpFileResult AppendSensorSettings(TSensorRecords &store, const QString &path, std::uint8_t address,
                                   std::uint8_t loop, std::uint8_t state, std::int32_t interval,
                                   std::uint8_t threshold, double time)
{
    AcpFileResult result;
    try {
        FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
        if (!fd)
            fail(kAcpWriteErrorText);
        const auto rec = encodeAcpRecord(AcpSettings{address, loop, threshold, interval, state, time});
        if (!writeAll(fd.get(), rec.data(), rec.size()) || !fd.close())
            fail(kAcpWriteErrorText);
    } catch (const EAcpFileError &e) {
        result.ok = false;
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    store.UpsertSensor(address, loop, 0, time, state, interval, threshold);
    return result;
}

// ------------------------------------------------------------------ saving

namespace {

// Buffered output; large runs of history go to the file directly.
class AcpWriter
{
public:
    explicit AcpWriter(int fd) : fd_(fd), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kSize)) {}

    void write(const std::uint8_t *p, std::size_t n)
    {
        if (n > kSize - used_) {
            flush();
            if (n >= kSize) {
                if (!writeAll(fd_, p, n))
                    fail(kAcpWriteErrorText);
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, p, n);
        used_ += n;
    }

    void flush()
    {
        if (used_ && !writeAll(fd_, buffer_.get(), used_))
            fail(kAcpWriteErrorText);
        used_ = 0;
    }

private:
    static constexpr std::size_t kSize = 1u << 20;
    int fd_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
};

bool savedKind(std::uint8_t kind) { return kind == kAcpSettings || kind == kAcpSample || kind == kAcpLoopType; }

class SensorWalker
{
public:
    SensorWalker(AcpWriter &out, ProgressThrottle &throttle) : out_(out), throttle_(throttle) {}

    // Every record of kinds 1, 2 and 3; neighbouring ones are written as one block.
    void writeAll(const TSensorRecord &s)
    {
        if (s.convertedRecords == 0) {
            // Nothing to leave out: the history is the file's records as they stand.
            out_.write(s.history.data(), s.history.size());
            walked_ += static_cast<std::int64_t>(s.history.size());
            return;
        }
        AcpRecordReader reader(s.history.bytes());
        std::size_t runBegin = 0, runEnd = 0, count = 0;
        while (const auto r = reader.next()) {
            if (savedKind(r->kind)) {
                if (r->offset != runEnd) {
                    out_.write(s.history.data() + runBegin, runEnd - runBegin);
                    runBegin = r->offset;
                }
                runEnd = r->offset + r->size();
            }
            if ((++count & 0xFFF) == 0)
                throttle_.report(walked_ + static_cast<std::int64_t>(reader.offset()));
        }
        out_.write(s.history.data() + runBegin, runEnd - runBegin);
        walked_ += static_cast<std::int64_t>(s.history.size());
    }

    // Records dated inside [begin, end], each sensor started with the latest
    // settings, sample and loop type dated before begin.
    void writePeriod(const TSensorRecord &s, double begin, double end)
    {
        std::optional<AcpRecordView> pending[3];
        const auto writePending = [&] {
            for (auto &p : pending)
                if (p) {
                    out_.write(p->head, p->size());
                    p.reset();
                }
        };
        AcpRecordReader reader(s.history.bytes());
        std::size_t count = 0;
        while (const auto r = reader.next()) {
            if ((++count & 0xFFF) == 0)
                throttle_.report(walked_ + static_cast<std::int64_t>(reader.offset()));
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
            out_.write(r->head, r->size());
        }
        writePending();
        walked_ += static_cast<std::int64_t>(s.history.size());
    }

    std::int64_t walked() const { return walked_; }

private:
    AcpWriter &out_;
    ProgressThrottle &throttle_;
    std::int64_t walked_ = 0;
};

// Name of a fresh file beside the target, for writing a replacement.
QByteArray siblingName(const QByteArray &target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".~" + QByteArray::number(static_cast<qint64>(::getpid())) + "-"
        + QByteArray::number(counter++) + ".tmp";
}

} // namespace

AcpFileResult SaveAcpFile(const TSensorRecords &store, const QString &path, const AcpSaveRequest &request,
                          const AcpProgressFn &progress)
{
    AcpFileResult result;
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

    QByteArray target = QFile::encodeName(path);
    QByteArray temporary; // replacement being written, renamed over the target at the end
    std::int64_t appendedAt = -1; // length to cut an appended file back to on failure
    FileDescriptor fd;
    try {
        struct stat st;
        const bool exists = ::stat(target.constData(), &st) == 0;
        if (request.append && exists) {
            fd = FileDescriptor(::open(target.constData(), O_RDWR | O_CLOEXEC));
            if (!fd)
                fail(kAcpReadErrorText);
            checkHeader(fd.get());
            appendedAt = ::lseek(fd.get(), 0, SEEK_END);
            if (appendedAt < 0)
                fail(kAcpReadErrorText);
        } else {
            if (exists) {
                // Replace what a link points to, not the link.
                const QString canonical = QFileInfo(path).canonicalFilePath();
                if (!canonical.isEmpty())
                    target = QFile::encodeName(canonical);
            }
            temporary = siblingName(target);
            fd = FileDescriptor(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (fd && exists)
                ::fchmod(fd.get(), st.st_mode & 07777);
            if (!fd) {
                // A folder we may not create files in: write the target in place.
                temporary.clear();
                fd = FileDescriptor(::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
                if (!fd)
                    fail(kAcpWriteErrorText);
            }
            const auto header = encodeAcpFileHeader();
            if (!writeAll(fd.get(), header.data(), header.size()))
                fail(kAcpWriteErrorText);
        }

        ProgressThrottle throttle(progress, total, 10000);
        AcpWriter out(fd.get());
        SensorWalker walker(out, throttle);
        for (const auto *s : sensors) {
            if (period)
                walker.writePeriod(*s, request.periodBegin, request.periodEnd);
            else
                walker.writeAll(*s);
            throttle.report(walker.walked());
        }
        out.flush();
        if (!fd.close())
            fail(kAcpWriteErrorText);
        if (!temporary.isEmpty() && ::rename(temporary.constData(), target.constData()) != 0)
            fail(kAcpWriteErrorText);
        throttle.finish(walker.walked());
    } catch (const EAcpFileError &e) {
        result.ok = false;
        result.error = QString::fromUtf8(e.what());
        if (appendedAt >= 0 && fd && ::ftruncate(fd.get(), appendedAt) != 0) {
            // nothing more can be done; the error already says the save failed
        }
        fd.close();
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
    }
    return result;
}

} // namespace sardon::sensorlog
