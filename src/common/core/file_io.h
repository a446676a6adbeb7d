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

// A file written beside its target ("NAME.~PID-N.tmp") and renamed over it
// when complete, so that a failed or interrupted write never destroys the
// previous file nor leaves a partial one under the target's name. A target
// that is a link is replaced where it points; an existing target's mode is
// kept. Where the folder does not allow new files the target is rewritten in
// place instead. Not committed, the replacement is removed when it goes.
class ReplacementFile
{
public:
    explicit ReplacementFile(const QString &target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the replacement (or opens the target in place); false when neither can be written.
    bool open();
    int fd() const { return m_fd.get(); }
    // Closes and renames over the target; false when that fails (the replacement is then removed).
    bool commit();
    // Closes and removes the replacement without touching the target.
    void discard();

    // The name the replacement is written under (empty when writing in place).
    QByteArray temporaryName() const { return m_temporary; }

private:
    QByteArray m_target;
    QByteArray m_temporary;
    FileDescriptor m_fd;
};

} // namespace sardon::io
