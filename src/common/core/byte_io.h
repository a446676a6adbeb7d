#pragma once
// Little-endian field-by-field access to the packed records of the suite's
// binary files (graphic base, photo base, .acp records). Records are never
// cast from memory: every field is read or written explicitly, so the layout
// does not depend on the compiler's padding or on the host's byte order.

#include "common/core/text_codec.h"

#include <QByteArray>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace sardon::io {

// One little-endian field of type T (an integer, float or double) at p: a
// single load on little-endian hosts (the compiler does not merge byte loads
// into one on its own).
template <typename T>
T loadLittle(const void *p)
{
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        unsigned char b[sizeof(T)];
        std::memcpy(b, p, sizeof b);
        for (std::size_t i = 0; i < sizeof b / 2; ++i)
            std::swap(b[i], b[sizeof b - 1 - i]);
        T v;
        std::memcpy(&v, b, sizeof v);
        return v;
    }
}

// Stores v at p as a little-endian field.
template <typename T>
void storeLittle(void *p, T v)
{
    static_assert(std::is_arithmetic_v<T>);
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof b);
    if constexpr (std::endian::native == std::endian::big)
        for (std::size_t i = 0; i < sizeof b / 2; ++i)
            std::swap(b[i], b[sizeof b - 1 - i]);
    std::memcpy(p, b, sizeof b);
}

inline std::uint32_t loadLittle32(const char *p) { return loadLittle<std::uint32_t>(p); }

// A fixed-size Windows-1251 text field as UTF-8. Many fields of large files are
// empty; they cost no call.
inline std::string fieldText(const char *field, std::size_t width)
{
    return width == 0 || field[0] == '\0' ? std::string() : sardon::text::readFixedField(field, width);
}

// Reads from a borrowed byte range. A read past the end leaves the target at
// zero, marks the reader failed and keeps it failed: a short file ends cleanly at
// the first record that does not fit, and the caller checks ok() once per record.
class ByteReader
{
public:
    ByteReader(const char *data, std::size_t size) : m_data(data), m_size(size) {}
    explicit ByteReader(const QByteArray &bytes)
        : ByteReader(bytes.constData(), static_cast<std::size_t>(bytes.size())) {}

    bool ok() const { return m_ok; }
    std::size_t pos() const { return m_pos; }
    std::size_t size() const { return m_size; }
    std::size_t remaining() const { return m_ok ? m_size - m_pos : 0; }

    // True when count records of recordSize bytes can still follow; used before
    // sizing a list from a count found in the file.
    bool fits(std::int64_t count, std::size_t recordSize) const
    {
        return count >= 0 && static_cast<std::uint64_t>(count) <= remaining() / (recordSize ? recordSize : 1);
    }

    void seek(std::size_t pos)
    {
        if (pos > m_size)
            m_ok = false;
        else
            m_pos = pos;
    }

    // Marks the reader failed unless n bytes are left; returns the start of them.
    const char *take(std::size_t n)
    {
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return nullptr;
        }
        const char *p = m_data + m_pos;
        m_pos += n;
        return p;
    }

    void skip(std::size_t n) { take(n); }

    std::uint8_t byte()
    {
        const char *p = take(1);
        return p ? static_cast<std::uint8_t>(p[0]) : 0;
    }

    std::uint16_t word() { return field<std::uint16_t>(); }
    std::uint32_t uint32() { return field<std::uint32_t>(); }
    std::int32_t int32() { return field<std::int32_t>(); }
    double float64() { return field<double>(); }

    // One little-endian field of type T; zero past the end.
    template <typename T>
    T field()
    {
        const char *p = take(sizeof(T));
        return p ? loadLittle<T>(p) : T{};
    }

    // Fixed-size Windows-1251 text field, returned as UTF-8.
    std::string text(std::size_t width)
    {
        const char *p = take(width);
        return p ? fieldText(p, width) : std::string();
    }

    // Raw bytes copied out (blocks kept whole).
    template <std::size_t N>
    void bytes(std::uint8_t (&out)[N])
    {
        const char *p = take(N);
        if (p)
            std::memcpy(out, p, N);
        else
            std::memset(out, 0, N);
    }

private:
    const char *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Fields of one record already known to lie whole in memory (taken from a
// ByteReader with take()): the hot paths read a record's bounds once, then
// its fields by offset.
class RecordView
{
public:
    explicit RecordView(const char *record) : m_p(record) {}
    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(m_p[at]); }
    std::uint16_t word(std::size_t at) const { return loadLittle<std::uint16_t>(m_p + at); }
    std::uint32_t uint32(std::size_t at) const { return loadLittle<std::uint32_t>(m_p + at); }
    std::int32_t int32(std::size_t at) const { return loadLittle<std::int32_t>(m_p + at); }
    double float64(std::size_t at) const { return loadLittle<double>(m_p + at); }
    std::string text(std::size_t at, std::size_t width) const { return fieldText(m_p + at, width); }

private:
    const char *m_p;
};

// Appends little-endian fields to a growing buffer.
class ByteWriter
{
public:
    const QByteArray &data() const { return m_data; }
    QByteArray &data() { return m_data; }
    std::size_t size() const { return static_cast<std::size_t>(m_data.size()); }

    void byte(std::uint8_t v) { m_data.append(static_cast<char>(v)); }
    void word(std::uint16_t v) { field(v); }
    void uint32(std::uint32_t v) { field(v); }
    void int32(std::int32_t v) { field(v); }
    void float64(double v) { field(v); }

    template <typename T>
    void field(T v)
    {
        char b[sizeof(T)];
        storeLittle(b, v);
        m_data.append(b, static_cast<qsizetype>(sizeof b));
    }
    void zeros(std::size_t n) { m_data.append(static_cast<qsizetype>(n), '\0'); }
    void raw(const void *p, std::size_t n) { m_data.append(static_cast<const char *>(p), static_cast<qsizetype>(n)); }
    // Fixed-size text field: UTF-8 encoded to Windows-1251, cut and NUL-padded.
    void text(std::string_view utf8, std::size_t width);

    // Overwrites an int32 already written (counts known only later).
    void patchInt32(std::size_t at, std::int32_t v) { storeLittle(m_data.data() + at, v); }

private:
    QByteArray m_data;
};

} // namespace sardon::io
