/*
 * Writes and parses the dispatch payload: kind, a counted list of length-prefixed blocks, a
 * counted list of names with one-byte lengths, then a length-prefixed attached data, with every
 * integer stored as 32-bit little-endian. Encoding builds that prefix and either copies the data
 * after it or, on an rvalue, reuses the data's buffer. Decoding walks the bytes with a
 * bounds-checked reader and stops with a reason at the first count that runs past the end. The
 * notice is a number followed by raw text.
 */
#include "common/net/sardon_dispatch.h"

#include "common/core/byte_io.h"

#include <QtEndian>

namespace sardon::net {

namespace {

void appendInt(QByteArray &out, std::int32_t value)
{
    char b[4];
    io::storeLittle<std::int32_t>(b, value);
    out.append(b, 4);
}

// Reads from a received payload; every count is checked against the bytes left.
class Reader
{
public:
    // Holds a reference, so the bytes must outlive the reader.
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    qsizetype left() const { return m_bytes.size() - m_pos; }
    bool readInt(std::int32_t &value)
    {
        if (left() < 4)
            return false;
        value = io::loadLittle<std::int32_t>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool readBytes(qsizetype count, QByteArray &out)
    {
        if (count < 0 || left() < count)
            return false;
        out = m_bytes.mid(m_pos, count);
        m_pos += count;
        return true;
    }
    // The bytes without copying them: valid while the reader's bytes live.
    bool viewBytes(qsizetype count, QByteArray &out)
    {
        if (count < 0 || left() < count)
            return false;
        out = QByteArray::fromRawData(m_bytes.constData() + m_pos, count);
        m_pos += count;
        return true;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray TMervenDispath::encode() const &
{
    QByteArray out = prefix();
    if (data)
        out.append(*data);
    return out;
}

QByteArray TMervenDispath::encode() &&
{
    if (!data)
        return prefix();
    const QByteArray head = prefix(); // before the data is taken: it holds the data's length
    QByteArray out = std::move(*data);
    out.prepend(head);
    return out;
}

QByteArray TMervenDispath::prefix() const
{
    QByteArray out;
    // The 16 bytes are the four fixed integers: kind, block count, recipient count and data
    // length.
    qsizetype size = 16;
    for (const QByteArray &block : blocks)
        size += 4 + block.size();
    for (const QByteArray &name : recipients)
        size += 1 + qMin<qsizetype>(name.size(), 255);
    out.reserve(size);
    appendInt(out, kind);
    appendInt(out, std::int32_t(blocks.size()));
    for (const QByteArray &block : blocks) {
        // The stored length counts its own field: a 10-byte block is written as 14.
        appendInt(out, std::int32_t(block.size() + 4));
        out.append(block);
    }
    appendInt(out, std::int32_t(recipients.size()));
    for (const QByteArray &name : recipients) {
        // The length is one byte, so longer names are cut to 255.
        const QByteArray cut = name.left(255);
        out.append(char(cut.size()));
        out.append(cut);
    }
    // Zero means no data; present but empty data is written as 4, so the two stay distinct.
    appendInt(out, data ? std::int32_t(data->size() + 4) : 0);
    return out;
}

std::optional<TMervenDispath> TMervenDispath::decode(const QByteArray &bytes, QString *error)
{
    auto fail = [&](const char *why) -> std::optional<TMervenDispath> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    Reader in(bytes);
    TMervenDispath dispatch;
    std::int32_t count = 0;
    if (!in.readInt(dispatch.kind) || !in.readInt(count))
        return fail("dispatch header cut short");
    // A block takes at least its length field, so the count cannot claim more than the bytes hold.
    if (count < 0 || count > in.left() / 4)
        return fail("block count out of range");
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t length = 0;
        QByteArray block;
        // A length below 4 cannot cover its own field; exactly 4 gives an empty block.
        if (!in.readInt(length) || length < 4 || !in.readBytes(length - 4, block))
            return fail("block runs past the dispatch");
        dispatch.blocks.append(block);
    }
    // Each name takes at least its length byte, so the count cannot exceed the bytes left.
    if (!in.readInt(count) || count < 0 || count > in.left())
        return fail("recipient count out of range");
    for (std::int32_t i = 0; i < count; ++i) {
        QByteArray lengthByte, name;
        // The cast to uint8_t keeps a length byte above 127 from turning negative.
        if (!in.readBytes(1, lengthByte) || !in.readBytes(std::uint8_t(lengthByte[0]), name))
            return fail("recipient name runs past the dispatch");
        dispatch.recipients.append(name);
    }
    std::int32_t dataLength = 0;
    if (!in.readInt(dataLength))
        return fail("attached data length missing");
    // Zero means the dispatch carries no data, mirroring what prefix writes.
    if (dataLength != 0) {
        QByteArray data;
        if (dataLength < 4 || !in.viewBytes(dataLength - 4, data))
            return fail("attached data runs past the dispatch");
        dispatch.data = std::move(data);
    }
    return dispatch;
}

QByteArray TDispatchNotice::encode() const
{
    QByteArray out;
    appendInt(out, number);
    out.append(text);
    return out;
}

std::optional<TDispatchNotice> TDispatchNotice::decode(const QByteArray &bytes)
{
    // Fewer than 4 bytes cannot hold the number; exactly 4 gives an empty text.
    if (bytes.size() < 4)
        return std::nullopt;
    TDispatchNotice notice;
    notice.number = io::loadLittle<std::int32_t>(bytes.constData());
    notice.text = bytes.mid(4);
    return notice;
}

} // namespace sardon::net
