#include "common/core/file_io.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace sardon::io {

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}

bool FileDescriptor::close()
{
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

FileDescriptor openForReading(const QString &path)
{
    return FileDescriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
}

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

ReadStatus readWholeFile(const QString &path, QByteArray &out, qint64 maxBytes)
{
    out.resize(0);
    const FileDescriptor fd = openForReading(path);
    if (!fd)
        return ReadStatus::CannotOpen;
    maxBytes = std::clamp<qint64>(maxBytes, 0, std::numeric_limits<qsizetype>::max() / 2);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return ReadStatus::Failed;
    if (S_ISREG(st.st_mode)) {
        if (st.st_size > maxBytes)
            return ReadStatus::TooLarge;
        out.resize(static_cast<qsizetype>(st.st_size));
        const ssize_t got = readUpTo(fd.get(), out.data(), static_cast<std::size_t>(st.st_size));
        out.resize(got < 0 ? 0 : static_cast<qsizetype>(got));
        return got < 0 ? ReadStatus::Failed : ReadStatus::Ok;
    }
    // A pipe or a device tells no size: read in steps, one byte past the
    // limit telling a stream at the limit from a longer one.
    constexpr qsizetype kStep = 64 * 1024;
    qsizetype held = 0;
    for (;;) {
        const qsizetype want = std::min<qint64>(kStep, maxBytes + 1 - held);
        out.resize(held + want);
        const ssize_t got = readUpTo(fd.get(), out.data() + held, static_cast<std::size_t>(want));
        if (got < 0) {
            out.resize(held);
            return ReadStatus::Failed;
        }
        held += got;
        out.resize(held);
        if (held > maxBytes) {
            out.resize(maxBytes);
            return ReadStatus::TooLarge;
        }
        if (got < want)
            return ReadStatus::Ok;
    }
}

QString readStatusText(ReadStatus status, qint64 maxBytes)
{
    switch (status) {
    case ReadStatus::Ok: return {};
    case ReadStatus::CannotOpen: return QStringLiteral("cannot be opened");
    case ReadStatus::TooLarge:
        return maxBytes >= (1 << 20) && maxBytes % (1 << 20) == 0
            ? QStringLiteral("is larger than %1 MiB").arg(maxBytes >> 20)
            : QStringLiteral("is larger than %1 bytes").arg(maxBytes);
    case ReadStatus::Failed: return QStringLiteral("could not be read");
    }
    return {};
}

ChunkedReader::ChunkedReader(int fd, std::size_t chunkSize, std::size_t longestRecord)
    : m_fd(fd)
    , m_chunk(chunkSize)
    , m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(chunkSize + longestRecord))
{
}

ssize_t ChunkedReader::fill()
{
    const ssize_t got = readUpTo(m_fd, m_buffer.get() + m_held, m_chunk);
    if (got > 0)
        m_held += static_cast<std::size_t>(got);
    return got;
}

void ChunkedReader::consume(std::size_t n)
{
    n = std::min(n, m_held);
    std::memmove(m_buffer.get(), m_buffer.get() + n, m_held - n);
    m_held -= n;
    m_consumed += static_cast<std::int64_t>(n);
}

namespace {

QByteArray siblingName(const QByteArray &target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".~" + QByteArray::number(static_cast<qint64>(::getpid())) + "-"
        + QByteArray::number(counter++) + ".tmp";
}

} // namespace

ReplacementFile::ReplacementFile(const QString &target)
    : m_target(QFile::encodeName(target))
{
    // Replace what a link points to, not the link.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    if (!canonical.isEmpty())
        m_target = QFile::encodeName(canonical);
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

bool ReplacementFile::open()
{
    struct stat st;
    const bool exists = ::stat(m_target.constData(), &st) == 0;
    m_temporary = siblingName(m_target);
    m_fd = FileDescriptor(::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (m_fd) {
        if (exists)
            ::fchmod(m_fd.get(), st.st_mode & 07777);
        return true;
    }
    // A folder we may not create files in: write the target in place.
    m_temporary.clear();
    m_fd = FileDescriptor(::open(m_target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return bool(m_fd);
}

bool ReplacementFile::commit()
{
    const bool closed = m_fd.close();
    if (m_temporary.isEmpty())
        return closed;
    if (!closed || ::rename(m_temporary.constData(), m_target.constData()) != 0) {
        discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

void ReplacementFile::discard()
{
    m_fd.close();
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

} // namespace sardon::io
