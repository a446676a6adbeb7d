#pragma once
// Report text on its way to a file that declares windows-1251: UTF-8 texts are
// encoded as they are added and handed on in large blocks.

#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace sardon::sensorlog::reports {

class TEncodedOutput
{
public:
    // write gets each block; false from it stops the output (failed()).
    using WriteFn = std::function<bool(const char *data, std::size_t size)>;
    explicit TEncodedOutput(WriteFn write, std::size_t blockSize = 1 << 20);

    // Bytes that are already Windows-1251 (ASCII markup, digits, texts
    // encoded once beforehand).
    void bytes(std::string_view cp1251) { append(cp1251); }
    // A UTF-8 text, encoded.
    void text(std::string_view utf8);
    void text(const char *utf8) { text(std::string_view(utf8)); }
    void text(const QString &s) { text(std::string_view(s.toStdString())); }
    // A UTF-8 text with the characters that mean markup in HTML and XML escaped.
    void escaped(std::string_view utf8);
    void escaped(const char *utf8) { escaped(std::string_view(utf8)); }
    void escaped(const QString &s);

    // Hands on what is held. False when a write failed, now or before.
    bool flush();
    bool failed() const { return m_failed; }

private:
    void append(std::string_view bytes)
    {
        m_block.append(bytes);
        if (m_block.size() >= m_blockSize)
            flush();
    }

    WriteFn m_write;
    std::size_t m_blockSize;
    std::string m_block;
    bool m_failed = false;
};

} // namespace sardon::sensorlog::reports
