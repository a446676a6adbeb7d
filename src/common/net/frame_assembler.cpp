/*
 * Cuts a stream into length-prefixed messages. feed walks each chunk and either passes whole
 * messages straight out of the chunk or stages a header, then the message body, in m_message until
 * the declared total is reached. declaredTotal reads the length field. accepts checks it against
 * the format's bounds and the optional header check, and records a refusal that stays until reset
 * clears the staging and the refusal.
 */
#include "common/net/frame_assembler.h"

#include <algorithm>
#include <cstring>

namespace sardon::net {

namespace {
// At most 16 MiB of room is reserved ahead of the bytes for any one message.
constexpr std::int64_t kRoomAtOnce = 16 << 20;
}

void TFrameAssembler::reset()
{
    m_message.clear();
    m_total = -1;
    m_status = Status::Ok;
    m_refusedLength = 0;
}

std::int64_t TFrameAssembler::declaredTotal(const char *header) const
{
    // The field is little-endian whatever the host: bytes 01 00 00 00 give 1.
    const auto *p = reinterpret_cast<const unsigned char *>(header) + m_format.lengthOffset;
    // Read as signed, so a field of FF FF FF FF is -1 and fails minTotal instead of reading as
    // about 4 GiB.
    const std::int32_t length = std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8
                                             | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    std::int64_t total = length;
    // Example: header 8, field 100 and lengthIncludesHeader false give a total of 108.
    if (!m_format.lengthIncludesHeader)
        total += std::int64_t(m_format.headerSize);
    return total;
}

bool TFrameAssembler::accepts(const char *header, std::int64_t total)
{
    const bool inBounds = total >= m_format.minTotal && total <= m_format.maxTotal;
    if (inBounds && (!m_format.headerCheck || m_format.headerCheck(header)))
        return true;
    // Bounds are checked before headerCheck, so a header is inspected only when its length is
    // acceptable; the status tells which test failed.
    m_status = !inBounds ? (total < m_format.minTotal ? Status::TooShort : Status::TooLong) : Status::BadHeader;
    m_refusedLength = total;
    return false;
}

TFrameAssembler::Status TFrameAssembler::feed(const char *data, std::size_t size,
                                              const std::function<void(QByteArray)> &onMessage)
{
    const std::size_t headerSize = m_format.headerSize;
    // The loop ends on a refusal, when the chunk is used up, or with a partial header staged.
    while (size > 0 && m_status == Status::Ok) {
        if (m_total < 0) {
            // Whole messages lying in the chunk go out without the staging copy.
            if (m_message.isEmpty() && size >= headerSize) {
                // The fast path needs an empty stage and a whole header inside the chunk; a header
                // split across chunks always goes through m_message.
                const std::int64_t total = declaredTotal(data);
                if (!accepts(data, total))
                    return m_status;
                // Example: a 20-byte chunk holding totals 8 and 12 emits both without staging; a
                // message longer than the rest of the chunk falls through and is staged from its
                // first byte.
                if (std::size_t(total) <= size) {
                    onMessage(QByteArray(data, qsizetype(total)));
                    data += total;
                    size -= std::size_t(total);
                    continue;
                }
            }
            // Takes only enough to complete the header: with 3 bytes staged and an 8-byte header,
            // at most 5 are taken.
            const std::size_t take = std::min(size, headerSize - std::size_t(m_message.size()));
            m_message.append(data, qsizetype(take));
            data += take;
            size -= take;
            if (std::size_t(m_message.size()) < headerSize)
                break;
            const std::int64_t total = declaredTotal(m_message.constData());
            // Staged bytes are dropped on refusal; the stream goes no further until reset.
            if (!accepts(m_message.constData(), total)) {
                m_message.clear();
                return m_status;
            }
            m_total = total;
            // A message up to kRoomAtOnce gets its whole room now, so that it
            // is never moved while it grows; beyond that, room grows with what
            // arrives, so a header alone cannot claim the cap.
            m_message.reserve(qsizetype(std::min<std::int64_t>(total, kRoomAtOnce)));
        }
        // Fills the body; a chunk that ends mid-message leaves the rest for the next feed.
        const std::size_t missing = std::size_t(m_total) - std::size_t(m_message.size());
        const std::size_t take = std::min(size, missing);
        m_message.append(data, qsizetype(take));
        data += take;
        size -= take;
        if (std::size_t(m_message.size()) == std::size_t(m_total)) {
            // Swapping hands the filled buffer out without copying and leaves m_message empty for
            // the next header.
            QByteArray message;
            message.swap(m_message);
            // Cleared before the callback, so onMessage runs with the assembler ready for the next
            // header.
            m_total = -1;
            onMessage(std::move(message));
        }
    }
    return m_status;
}

} // namespace sardon::net
