#pragma once
// Cuts a TCP byte stream into length-prefixed messages. Chunks arrive however
// the network splits them: a header may be split, a message may span many
// chunks, one chunk may end several messages and begin the next.
//
// A declared length outside the format's bounds cannot be resynchronised (the
// stream has no markers), so it ends the stream: the messages completed before
// it are delivered, the rest is refused and the connection should be dropped.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sardon::net {

struct TFrameFormat
{
    std::size_t headerSize = 8;     // bytes of the header, length field included
    std::size_t lengthOffset = 0;   // of the little-endian int32 total length
    bool lengthIncludesHeader = true;
    std::int64_t minTotal = 8;      // smallest acceptable total length
    std::int64_t maxTotal = 4 << 20; // largest acceptable total length
    // Optional check of a complete header (a length check word, a marker):
    // false refuses the stream like a length out of bounds does.
    std::function<bool(const char *header)> headerCheck;
    // What the connection reports when headerCheck refuses a header.
    QString badHeaderText;
};

class TFrameAssembler
{
public:
    enum class Status { Ok, TooShort, TooLong, BadHeader };

    explicit TFrameAssembler(TFrameFormat format = {}) : m_format(format) {}

    // Adds a chunk and hands every message it completes to onMessage, in
    // order, whole (header included). After a refused length the assembler
    // stays refused until reset().
    Status feed(const char *data, std::size_t size, const std::function<void(QByteArray)> &onMessage);

    void reset();
    Status status() const { return m_status; }
    // The total length the refused header declared.
    std::int64_t refusedLength() const { return m_refusedLength; }
    // Bytes held towards the next message.
    std::size_t pending() const { return std::size_t(m_message.size()); }

    const TFrameFormat &format() const { return m_format; }

private:
    std::int64_t declaredTotal(const char *header) const;
    bool accepts(const char *header, std::int64_t total); // false: refused, status set

    TFrameFormat m_format;
    QByteArray m_message;        // the header, then the whole message as it fills
    std::int64_t m_total = -1;   // known once the header is complete
    Status m_status = Status::Ok;
    std::int64_t m_refusedLength = 0;
};

} // namespace sardon::net
