/*
 * Encodes and decodes the application message's fixed 144-byte little-endian header and numbers
 * messages. It also reads and writes the file-list payload, in which each entry is a 14-byte name
 * field, a 32-bit size and that many bytes. encode builds the header from the fields and the
 * current payload size, and decode reverses it without copying the payload. parseFileList walks
 * the entries from the start and stops at the first one that does not fit, setting a flag for why.
 */
#include "sitedoc/server/app_message.h"

#include "common/core/byte_io.h"

#include <cstring>

namespace sardon::sitedoc::server {

namespace {
constexpr std::uint32_t kHighWrap = 0x0FFFFFFF;

QByteArray zeroTerminated(const char *field, int width)
{
    // The field is read up to its first zero byte. A field filled to its full width with no zero
    // is kept whole.
    const void *end = std::memchr(field, 0, size_t(width));
    return QByteArray(field, end ? int(static_cast<const char *>(end) - field) : width);
}
} // namespace

TMessageNumber TMessageCounter::next()
{
    // The low word carries into the high word, so {0xFFFFFFFF, 5} becomes {0, 6}. Starting from
    // the default {0, 0}, the first number is {1, 0}.
    if (++m_current.low == 0)
        ++m_current.high;
    if (m_current.high > kHighWrap)
        m_current = {1, 0};
    return m_current;
}

QByteArray TAppMessage::encode() const &
{
    return header() + payload;
}

QByteArray TAppMessage::encode() &&
{
    // The header states the payload's length: it is made before the payload moves out.
    const QByteArray head = header();
    QByteArray bytes = std::move(payload);
    bytes.prepend(head);
    return bytes;
}

QByteArray TAppMessage::header() const
{
    // The zero fill leaves every unused byte of the text and sender fields as terminator or
    // padding.
    QByteArray bytes(kAppHeaderSize, '\0');
    char *p = bytes.data();
    io::storeLittle<std::uint32_t>(p + 0, number.low);
    io::storeLittle<std::uint32_t>(p + 4, number.high);
    io::storeLittle<std::int32_t>(p + 8, kind);
    io::storeLittle<std::int32_t>(p + 12, reference);
    // The length covers header and payload, so a 100-byte payload gives 244.
    io::storeLittle<std::int32_t>(p + 16, std::int32_t(payload.size() + kAppHeaderSize));
    // At most 52 bytes go into the 53-byte text field and 70 into the 71-byte sender field, so
    // each keeps at least one zero byte.
    std::memcpy(p + 20, text.constData(), size_t(qMin<qsizetype>(text.size(), kAppTextWidth - 1)));
    std::memcpy(p + 73, senderName.constData(), size_t(qMin<qsizetype>(senderName.size(), kAppSenderWidth - 1)));
    return bytes;
}

std::optional<TAppMessage> TAppMessage::decode(const QByteArray &bytes)
{
    if (bytes.size() < kAppHeaderSize)
        return std::nullopt;
    const char *p = bytes.constData();
    TAppMessage message;
    message.number.low = io::loadLittle<std::uint32_t>(p + 0);
    message.number.high = io::loadLittle<std::uint32_t>(p + 4);
    message.kind = io::loadLittle<std::int32_t>(p + 8);
    message.reference = io::loadLittle<std::int32_t>(p + 12);
    message.totalLength = io::loadLittle<std::int32_t>(p + 16);
    message.text = zeroTerminated(p + 20, kAppTextWidth);
    message.senderName = zeroTerminated(p + 73, kAppSenderWidth);
    // The payload is a view of the input bytes rather than a copy.
    message.payload = QByteArray::fromRawData(p + kAppHeaderSize, bytes.size() - kAppHeaderSize);
    return message;
}

TFileList parseFileList(const QByteArray &payload)
{
    TFileList list;
    const char *p = payload.constData();
    const qsizetype size = payload.size();
    qsizetype at = 0;
    while (at < size) {
        // The limit is checked before each entry is read, so an oversized list keeps exactly 4096
        // files.
        if (list.files.size() >= kMaxFilesPerMessage) {
            list.tooMany = true;
            break;
        }
        // An entry needs at least 18 bytes for its name field and size before any file bytes.
        if (size - at < kListedNameWidth + 4) {
            list.cutShort = true;
            break;
        }
        TListedFile file;
        file.name = zeroTerminated(p + at, kListedNameWidth);
        file.size = io::loadLittle<std::int32_t>(p + at + kListedNameWidth);
        file.offset = at + kListedNameWidth + 4;
        // A negative size or one running past the end stops parsing. The entries before it are
        // kept.
        if (file.size < 0 || file.size > size - file.offset) {
            list.cutShort = true;
            break;
        }
        list.files.append(file);
        // The next entry starts right after this file's bytes. A first file of 10 bytes has offset
        // 18, so the next entry begins at 28.
        at = file.offset + file.size;
    }
    return list;
}

void appendListedFile(QByteArray &payload, const QByteArray &name, const QByteArray &bytes)
{
    char head[kListedNameWidth + 4] = {};
    // A name of 14 bytes or more fills the field with no terminator; the reader then keeps it at
    // full width.
    std::memcpy(head, name.constData(), size_t(qMin<qsizetype>(name.size(), kListedNameWidth)));
    io::storeLittle<std::int32_t>(head + kListedNameWidth, std::int32_t(bytes.size()));
    payload.append(head, sizeof head);
    payload.append(bytes);
}

} // namespace sardon::sitedoc::server
