/*
 * Wraps POSIX file calls: an owning descriptor, reads and writes that retry on EINTR, whole-file
 * reads under a size limit, and a chunked reader that carries a partial record over. Files are
 * replaced by writing a sibling temporary and renaming it over the target. ReplacementFile first
 * follows links, and writes in place to process descriptors and non-regular files; otherwise it
 * creates NAME.~PID-N.tmp beside the target, after sweeping up temporaries left by processes that
 * are gone. NamedReplacement adds a name the writer can open; for in-place targets that name leads
 * to an unnamed scratch file, which is copied onto the target at commit. Callers open(), write to
 * fd(), then commit() or discard().
 */
#include "common/core/file_io.h"

#include <QFile>
#include <QDateTime>
#include <QHash>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <utility>

namespace sardon::io {

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    // A self-move is skipped; otherwise close() would drop the very descriptor being taken.
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    // Leaves -1 behind, so a later close() of this holder does nothing.
    return std::exchange(m_fd, -1);
}

bool FileDescriptor::close()
{
    const int fd = release();
    // An empty holder closes successfully; the descriptor counts as released even when ::close
    // fails.
    return fd < 0 || ::close(fd) == 0;
}

FileDescriptor openForReading(const QString &path)
{
    return FileDescriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
}

namespace {

// Opening never waits (a FIFO without a writer or reader would stall here),
// and only a regular file is kept; it is then made blocking again.
FileDescriptor openRegular(const QString &path, int flags, bool *notRegular)
{
    if (notRegular)
        *notRegular = false;
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return fd;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return FileDescriptor();
    if (!S_ISREG(st.st_mode)) {
        if (notRegular)
            *notRegular = true;
        // Callers see EINVAL as for any failed open, while notRegular tells them the reason.
        errno = EINVAL;
        return FileDescriptor();
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // Once the type is known, O_NONBLOCK has been cleared, so later reads and writes wait as
    // usual.
    return fd;
}

} // namespace

FileDescriptor openRegularForReading(const QString &path, bool *notRegular)
{
    return openRegular(path, O_RDONLY, notRegular);
}

FileDescriptor openRegularForAppending(const QString &path, bool *notRegular)
{
    return openRegular(path, O_WRONLY | O_APPEND, notRegular);
}

ssize_t readUpTo(int fd, void *buffer, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, static_cast<char *>(buffer) + got, count - got);
        // EINTR retries and short reads continue, so less than count comes back only at end of
        // file: asking 100 bytes of a 60-byte file gives 60.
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
        // A zero-byte write counts as failure rather than looping; callers that reset errno first
        // read an untouched errno as EIO.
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
    // Clamping to half the qsizetype range keeps maxBytes + 1 and held + want from overflowing; a
    // negative limit becomes 0.
    maxBytes = std::clamp<qint64>(maxBytes, 0, std::numeric_limits<qsizetype>::max() / 2);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return ReadStatus::Failed;
    if (S_ISREG(st.st_mode)) {
        // A regular file is judged by its stat size, so a file over the limit is refused without
        // being read.
        if (st.st_size > maxBytes)
            return ReadStatus::TooLarge;
        out.resize(static_cast<qsizetype>(st.st_size));
        const ssize_t got = readUpTo(fd.get(), out.data(), static_cast<std::size_t>(st.st_size));
        // The file may shrink between stat and read; the buffer is cut to what actually arrived.
        out.resize(got < 0 ? 0 : static_cast<qsizetype>(got));
        return got < 0 ? ReadStatus::Failed : ReadStatus::Ok;
    }
    // A pipe or a device tells no size: read in steps, one byte past the
    // limit telling a stream at the limit from a longer one.
    constexpr qsizetype kStep = 64 * 1024;
    qsizetype held = 0;
    for (;;) {
        // With maxBytes 100 the first step asks for 101 bytes: a 100-byte stream gives 100 < 101
        // and Ok, while a longer one gives 101, which is cut to 100 and reported as TooLarge.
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
        // A short step means end of stream, since readUpTo stops early only there.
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
        // Whole mebibytes print in MiB: 33554432 gives "is larger than 32 MiB", while 1000000
        // stays in bytes.
        return maxBytes >= (1 << 20) && maxBytes % (1 << 20) == 0
            ? QStringLiteral("is larger than %1 MiB").arg(maxBytes >> 20)
            : QStringLiteral("is larger than %1 bytes").arg(maxBytes);
    case ReadStatus::Failed: return QStringLiteral("could not be read");
    }
    return {};
}

// The buffer holds one chunk plus the longest record. fill() reads up to a chunk after the held
// bytes, so callers consume down to at most longestRecord bytes before each fill.
ChunkedReader::ChunkedReader(int fd, std::size_t chunkSize, std::size_t longestRecord)
    : m_fd(fd)
    , m_chunk(chunkSize)
    , m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(chunkSize + longestRecord))
{
}

ssize_t ChunkedReader::fill()
{
    return fill(m_chunk);
}

ssize_t ChunkedReader::fill(std::size_t most)
{
    const ssize_t got = readUpTo(m_fd, m_buffer.get() + m_held, std::min(most, m_chunk));
    if (got > 0)
        m_held += static_cast<std::size_t>(got);
    return got;
}

void ChunkedReader::consume(std::size_t n)
{
    n = std::min(n, m_held);
    // Unread bytes move to the front, and m_consumed keeps the file offset of the buffer's start;
    // an n above m_held is cut to m_held.
    std::memmove(m_buffer.get(), m_buffer.get() + n, m_held - n);
    m_held -= n;
    m_consumed += static_cast<std::int64_t>(n);
}

namespace {

constexpr char kTemporaryMark[] = ".~";
constexpr char kTemporarySuffix[] = ".tmp";

QByteArray siblingName(const QByteArray &target)
{
    // The PID and a per-process counter give each temporary its own name: a.dat in process 4242
    // gets a.dat.~4242-0.tmp, then a.dat.~4242-1.tmp.
    static std::atomic<unsigned> counter{0};
    return target + kTemporaryMark + QByteArray::number(static_cast<qint64>(::getpid())) + "-"
        + QByteArray::number(counter++) + kTemporarySuffix;
}

// The PID of a name "NAME.~PID-N.tmp", 0 when the name is not of that form.
pid_t replacementOwner(std::string_view name)
{
    // The name is parsed from its end: a.dat.~4242-7.tmp loses .tmp, the counter 7 and the dash,
    // which leaves the PID 4242 before .~. Nothing before .~ or a PID over nine digits gives 0.
    constexpr std::string_view suffix(kTemporarySuffix);
    if (name.size() <= suffix.size() || !name.ends_with(suffix))
        return 0;
    name.remove_suffix(suffix.size());
    const auto digitsBack = [&name]() -> std::string_view {
        std::size_t n = 0;
        while (n < name.size() && name[name.size() - 1 - n] >= '0' && name[name.size() - 1 - n] <= '9')
            ++n;
        const std::string_view digits = name.substr(name.size() - n);
        name.remove_suffix(n);
        return digits;
    };
    if (digitsBack().empty() || !name.ends_with('-'))
        return 0;
    name.remove_suffix(1);
    const std::string_view pid = digitsBack();
    if (pid.empty() || pid.size() > 9 || !name.ends_with(kTemporaryMark) || name.size() <= 2)
        return 0;
    pid_t value = 0;
    for (const char c : pid)
        value = value * 10 + (c - '0');
    return value;
}

bool processGone(pid_t pid)
{
    // Signal 0 only probes. ESRCH means no such process; any other failure, or success, keeps the
    // file, and this process's own PID never counts as gone.
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

QByteArray folderOf(const QByteArray &path)
{
    // "a.dat" gives ".", "/a.dat" gives "/", and "x/y/a.dat" gives "x/y".
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray realFolder(const QByteArray &path)
{
    char buffer[PATH_MAX];
    // Links in the folder are followed, so /proc/self/fd/1 yields /proc/PID/fd; a folder that
    // cannot be resolved gives an empty name.
    return ::realpath(folderOf(path).constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

// Where a write to `given` goes once links are followed. A link that is an
// open descriptor of a process (the entries of /proc/PID/fd, reached by
// /dev/stdout and /dev/fd/N too) ends the walk: following it would name the
// file behind the descriptor and replace it, where the caller meant the
// descriptor (`--output /dev/stdout >> log.txt`).
struct WriteTarget
{
    // The last path reached: the end of the link chain, or the descriptor entry where the walk
    // stopped.
    QByteArray path;
    int ownDescriptor = -1;  // a descriptor of this process to write to
    bool descriptor = false; // an open descriptor of some process
    // An errno value, set only when the walk gave up.
    int error = 0;
};

WriteTarget resolveWriteTarget(QByteArray path)
{
    const QByteArray ownFds = "/proc/" + QByteArray::number(static_cast<qint64>(::getpid())) + "/fd";
    // Forty steps bound a cycle of links; past them the result carries ELOOP.
    for (int step = 0; step < 40; ++step) {
        struct stat st;
        // A missing path or one that is not a link ends the walk, and the write goes to it.
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {path};
        const QByteArray folder = realFolder(path);
        if (folder.startsWith("/proc/") && folder.endsWith("/fd")) {
            WriteTarget t{path, -1, true};
            bool ok = false;
            const int fd = path.mid(path.lastIndexOf('/') + 1).toInt(&ok);
            // Only an entry of this process's own fd folder gives a descriptor to duplicate;
            // another process's descriptor is opened by its path.
            if (folder == ownFds && ok && fd >= 0)
                t.ownDescriptor = fd;
            return t;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer - 1);
        if (n < 0)
            return {path};
        QByteArray next(buffer, n);
        // A relative link is read against the link's own folder.
        if (!next.startsWith('/'))
            next = folderOf(path) + '/' + next;
        path = next;
    }
    return {path, -1, false, ELOOP};
}

} // namespace

int removeStaleReplacements(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const pid_t owner = replacementOwner(entry->d_name);
        // Only names of the temporary form whose process is gone are removed, and only when they
        // are regular files; links are not followed.
        if (!owner || !processGone(owner))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

namespace {

// Once a minute per folder at most: a received base writes thousands of
// files into one folder in a few seconds, and one look is enough for them.
void removeStaleReplacementsNow(const QByteArray &folder)
{
    // The table is shared between threads, so it is guarded by the mutex; the sweep itself runs
    // outside the lock.
    static std::mutex mutex;
    static QHash<QByteArray, qint64> lastLook;
    constexpr qint64 kLookEveryMs = 60 * 1000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        const std::lock_guard lock(mutex);
        const auto it = lastLook.constFind(folder);
        // The now >= last test lets a clock set backwards allow a new look instead of blocking
        // looks until it catches up.
        if (it != lastLook.constEnd() && now - it.value() < kLookEveryMs && now >= it.value())
            return;
        // Past 1024 folders the table is emptied rather than grown, which costs at most one extra
        // sweep per folder.
        if (lastLook.size() > 1024)
            lastLook.clear();
        lastLook.insert(folder, now);
    }
    removeStaleReplacements(folder);
}

} // namespace

// m_target starts as the given path and becomes the resolved one in open().
ReplacementFile::ReplacementFile(const QString &target, FileAccess access)
    : m_given(QFile::encodeName(target))
    , m_target(m_given)
    , m_access(access)
{
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

bool ReplacementFile::fail()
{
    // An errno of 0 still yields a nonzero error (EIO), so error() always marks a failure.
    m_error = errno ? errno : EIO;
    m_fd.close();
    m_temporary.clear();
    return false;
}

bool ReplacementFile::open()
{
    // Reopening first drops any earlier temporary.
    discard();
    m_error = 0;
    m_inPlace = false;
    const WriteTarget where = resolveWriteTarget(m_given);
    m_target = where.path;
    if (where.error) {
        errno = where.error;
        return fail();
    }
    if (where.ownDescriptor >= 0) {
        m_inPlace = true;
        // The descriptor is duplicated, so closing m_fd leaves this process's original descriptor
        // open.
        m_fd = FileDescriptor(::fcntl(where.ownDescriptor, F_DUPFD_CLOEXEC, 0));
        return m_fd ? true : fail();
    }
    struct stat st;
    const bool exists = ::stat(m_target.constData(), &st) == 0;
    // Devices, FIFOs and other non-regular targets cannot be renamed over, so they are written in
    // place, without O_CREAT or O_TRUNC.
    if (where.descriptor || (exists && !S_ISREG(st.st_mode))) {
        m_inPlace = true;
        m_fd = FileDescriptor(::open(m_target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        return m_fd ? true : fail();
    }

    removeStaleReplacementsNow(folderOf(m_target));
    m_temporary = siblingName(m_target);
    // A file that replaces one starts private and takes the target's rights
    // once it is ours, so it is never readable by more than the target was.
    const bool fresh = !exists && m_access == FileAccess::KeepTarget;
    m_fd = FileDescriptor(
        ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fresh ? 0666 : 0600));
    if (!m_fd)
        return fail();
    if (exists) {
        // OwnerOnly keeps only the owner's bits: a target at 0644 gives 0600, so no fchmod is
        // needed. KeepTarget copies every mode bit, including setuid, setgid and sticky.
        const mode_t mode = m_access == FileAccess::OwnerOnly ? (st.st_mode & 0700) : (st.st_mode & 07777);
        if (mode != 0600 && ::fchmod(m_fd.get(), mode) != 0) {
            // errno is saved because the close and unlink in discard() may change it.
            const int e = errno;
            discard();
            errno = e;
            return fail();
        }
    }
    return true;
}

bool ReplacementFile::commit()
{
    // errno is reset so that a failure which leaves it untouched still reads as EIO.
    errno = 0;
    const bool closed = m_fd.close();
    if (m_temporary.isEmpty()) {
        if (!m_inPlace)
            return false; // not open
        m_inPlace = false;
        if (!closed)
            m_error = errno ? errno : EIO;
        return closed;
    }
    // rename replaces the target in one step. A failed close or rename removes the temporary and
    // leaves the target as it was.
    if (!closed || ::rename(m_temporary.constData(), m_target.constData()) != 0) {
        m_error = errno ? errno : EIO;
        discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

void ReplacementFile::discard()
{
    m_fd.close();
    // Only a temporary is unlinked; an in-place target keeps whatever was written to it.
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

// Returns 0 on success or an errno value; a failed write discards the temporary.
int replaceFileContents(const QString &path, const void *data, std::size_t size, FileAccess access)
{
    ReplacementFile file(path, access);
    if (!file.open())
        return file.error();
    errno = 0;
    if (!writeAll(file.fd(), data, size)) {
        const int error = errno ? errno : EIO;
        file.discard();
        return error;
    }
    return file.commit() ? 0 : file.error();
}

namespace {

// A file with no name in the folder for temporary files, gone with its last
// descriptor.
FileDescriptor unnamedScratchFile(QByteArray &folder)
{
    const char *tmp = ::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    folder = tmp && *tmp ? QByteArray(tmp) : QByteArrayLiteral("/tmp");
    FileDescriptor fd;
#ifdef O_TMPFILE
    // O_TMPFILE makes a file with no name at all; where that is refused, a named file is made and
    // unlinked at once.
    fd = FileDescriptor(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd)
        return fd;
#endif
    QByteArray name = folder + "/sardon-scratch-XXXXXX";
    fd = FileDescriptor(::mkostemp(name.data(), O_CLOEXEC));
    if (fd)
        ::unlink(name.constData());
    return fd;
}

bool copyFile(int from, int to)
{
    // Copying starts at the source's beginning, whatever its current offset.
    if (::lseek(from, 0, SEEK_SET) != 0)
        return false;
    constexpr std::size_t kBlock = 256 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
    for (;;) {
        const ssize_t got = readUpTo(from, buffer.get(), kBlock);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(to, buffer.get(), static_cast<std::size_t>(got)))
            return false;
    }
}

} // namespace

NamedReplacement::NamedReplacement(const QString &target, FileAccess access)
    : m_file(target, access)
{
}

NamedReplacement::~NamedReplacement()
{
    discard();
}

bool NamedReplacement::open()
{
    discard();
    m_error = 0;
    if (!m_file.open())
        return false;
    // A temporary beside the target already has a name the writer can open.
    if (!m_file.inPlace()) {
        m_writeName = m_file.temporaryName();
        m_scratchFolder = folderOf(m_file.targetName());
        return true;
    }
    m_scratch = unnamedScratchFile(m_scratchFolder);
    if (!m_scratch) {
        m_error = errno ? errno : EIO;
        m_file.discard();
        return false;
    }
    // The writer opens the scratch file again through its descriptor's name.
    m_writeName = "/proc/self/fd/" + QByteArray::number(m_scratch.get());
    return true;
}

bool NamedReplacement::commit()
{
    m_writeName.clear();
    if (m_scratch) {
        errno = 0;
        // The scratch content goes onto the in-place target. m_file.commit() still runs after a
        // failed copy so its descriptor is closed, and both steps must succeed.
        const bool copied = copyFile(m_scratch.get(), m_file.fd());
        if (!copied)
            m_error = errno ? errno : EIO;
        m_scratch.close();
        const bool committed = m_file.commit();
        return copied && committed;
    }
    return m_file.commit();
}

void NamedReplacement::discard()
{
    m_writeName.clear();
    m_scratch.close();
    m_file.discard();
}

} // namespace sardon::io
