#pragma once
// Reading and writing whole files with plain system calls, the way every
// loader and saver of the suite does it: a file read whole into memory with a
// bound on its size, a file streamed through a buffer that holds one chunk and
// one unfinished record, and a replacement written beside its target and
// renamed over it once complete.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sardon::io {

// An open file descriptor, closed when it goes.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release();
    // Closes and tells whether everything written reached the file.
    bool close();

private:
    int m_fd;
};

// Opens read-only (close-on-exec); an invalid descriptor when it cannot.
FileDescriptor openForReading(const QString &path);

// Opens a regular file read-only; an invalid descriptor when it cannot, or
// when the path names something else (a FIFO, a device, a folder: errno is
// then EINVAL and *notRegular true), which is refused without waiting for a
// writer to come.
FileDescriptor openRegularForReading(const QString &path, bool *notRegular = nullptr);
// The same for appending to a regular file.
FileDescriptor openRegularForAppending(const QString &path, bool *notRegular = nullptr);

// Reads up to count bytes, fewer only at the end of the file; -1 on error.
ssize_t readUpTo(int fd, void *buffer, std::size_t count);
// Writes all count bytes; false on error.
bool writeAll(int fd, const void *data, std::size_t count);

enum class ReadStatus {
    Ok,
    CannotOpen,  // missing, or no right to read it
    TooLarge,    // more than the caller allows: a device or a stream without end, or a damaged file
    Failed,      // a read error part way
};

// Reads the whole file into out, reusing its storage. A regular file is read
// up to the size it has when opened; anything else (a pipe, a device) until
// its end. More than maxBytes is refused, so a path naming /dev/zero or a
// huge file cannot exhaust memory. out holds what was read in every case.
ReadStatus readWholeFile(const QString &path, QByteArray &out, qint64 maxBytes);

// "cannot be opened" / "is larger than 64 MiB" / ... for tools and logs (English).
QString readStatusText(ReadStatus status, qint64 maxBytes);

// Streams a file through one buffer: fill() reads the next chunk after the
// bytes still held, the caller consumes the whole records at the front and
// leaves an unfinished one, which the next fill() completes. The buffer
// therefore holds at most one chunk and one record, whatever the file's size.
class ChunkedReader
{
public:
    ChunkedReader(int fd, std::size_t chunkSize, std::size_t longestRecord);

    // Bytes read, 0 at the end of the file, -1 on a read error.
    ssize_t fill();
    // The same, reading no more than most bytes (at most one chunk).
    ssize_t fill(std::size_t most);
    const std::uint8_t *data() const { return m_buffer.get(); }
    std::size_t size() const { return m_held; }
    // Drops n bytes from the front.
    void consume(std::size_t n);
    // Bytes consumed since the start.
    std::int64_t consumed() const { return m_consumed; }

private:
    int m_fd;
    std::size_t m_chunk;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_held = 0;
    std::int64_t m_consumed = 0;
};

// Who may read a replacement: the target's own permissions (new files get
// 0666 less the umask), or its owner alone (0600 for a new file, and an
// existing file loses every right of group and others).
enum class FileAccess {
    KeepTarget,
    OwnerOnly,
};

// A file that is either written complete or not at all.
//
// A regular target (or a missing one) is written beside itself under
// "NAME.~PID-N.tmp" and renamed over it when complete, so a failed or
// interrupted write never destroys the previous file nor leaves a partial
// one under its name. When that replacement cannot be made (no space, no
// inodes, a name too long, a folder closed to us) open() fails and the
// target stays as it was: there is no fallback that rewrites it in place.
// A link is followed and the file it names is replaced, the link stays.
// Replacements left by a process that died are removed at the next write
// into that folder (a folder is looked at once a minute at most).
//
// Anything else is written where it is, never replaced nor truncated: a
// device, a pipe, a terminal, a socket, and a descriptor named by
// /dev/stdout, /dev/fd/N or /proc/self/fd/N, whose open file (and its
// append mode) is shared. Such a write cannot be undone when it fails part
// way.
class ReplacementFile
{
public:
    explicit ReplacementFile(const QString &target, FileAccess access = FileAccess::KeepTarget);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the replacement (or opens the target in place); false when it
    // cannot, error() telling why.
    bool open();
    int fd() const { return m_fd.get(); }
    // Closes and renames over the target; false when that fails (the replacement is then removed).
    bool commit();
    // Closes and removes the replacement without touching the target.
    void discard();

    // The target is written where it is (see above).
    bool inPlace() const { return m_inPlace; }
    // The name the replacement is written under (empty when writing in place).
    QByteArray temporaryName() const { return m_temporary; }
    // The file the replacement goes to once links are followed.
    QByteArray targetName() const { return m_target; }
    // The errno of the last failure, 0 when none.
    int error() const { return m_error; }

private:
    bool fail();

    QByteArray m_given;
    QByteArray m_target;
    QByteArray m_temporary;
    FileAccess m_access;
    FileDescriptor m_fd;
    bool m_inPlace = false;
    int m_error = 0;
};

// Writes size bytes as the whole new content of path through a
// ReplacementFile. Returns 0, or the errno of the failure, the target then
// being as it was (unless it is written in place).
int replaceFileContents(const QString &path, const void *data, std::size_t size,
                        FileAccess access = FileAccess::KeepTarget);
inline int replaceFileContents(const QString &path, const QByteArray &bytes, FileAccess access = FileAccess::KeepTarget)
{
    return replaceFileContents(path, bytes.constData(), static_cast<std::size_t>(bytes.size()), access);
}

// A replacement for writers that open their file by name themselves (a
// spreadsheet library): it hands them a name to write, and puts what they
// wrote in place of the target like ReplacementFile. For a target written
// in place, the name is that of an unnamed scratch file that is copied to
// the target on commit, since such writers may need to seek.
class NamedReplacement
{
public:
    explicit NamedReplacement(const QString &target, FileAccess access = FileAccess::KeepTarget);
    ~NamedReplacement();
    NamedReplacement(const NamedReplacement &) = delete;
    NamedReplacement &operator=(const NamedReplacement &) = delete;

    bool open();
    // The name to give the writer; valid between open() and commit().
    QByteArray writeName() const { return m_writeName; }
    // A folder where the writer may keep scratch files of its own.
    QByteArray scratchFolder() const { return m_scratchFolder; }
    // Call once the writer has closed its file.
    bool commit();
    void discard();
    int error() const { return m_error ? m_error : m_file.error(); }

private:
    ReplacementFile m_file;
    FileDescriptor m_scratch;
    QByteArray m_writeName;
    QByteArray m_scratchFolder;
    int m_error = 0;
};

// Removes from folder the replacements of our own naming ("NAME.~PID-N.tmp")
// whose process no longer runs: the remains of a write that was killed.
// Returns how many went.
int removeStaleReplacements(const QByteArray &folder);

} // namespace sardon::io
