#pragma once
// Messages of the 8-byte header form (int32 total length, int32 code) in tests.

#include <QByteArray>

#include <cstdint>

namespace sardon::net::test {

inline QByteArray message(std::int32_t code, const QByteArray &body = {})
{
    QByteArray m(8, '\0');
    const auto total = std::uint32_t(8 + body.size());
    for (int i = 0; i < 4; ++i) {
        m[i] = char(total >> (8 * i));
        m[4 + i] = char(std::uint32_t(code) >> (8 * i));
    }
    m.append(body);
    return m;
}

// A header alone, declaring a total length.
inline QByteArray header(std::int32_t total)
{
    QByteArray m(8, '\0');
    for (int i = 0; i < 4; ++i)
        m[i] = char(std::uint32_t(total) >> (8 * i));
    return m;
}

} // namespace sardon::net::test
