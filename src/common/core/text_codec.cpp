#include "common/core/text_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sardon::text {
namespace {

// Unicode code points of bytes 0x80..0xFF.
constexpr char16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Reverse lookup, built once: index = code point, value = byte or 0 when absent.
// Only the low 0x2200 code points are ever mapped (highest is U+2122).
struct EncodeTable {
    static constexpr char32_t kLimit = 0x2200;
    std::array<unsigned char, kLimit> bytes{};
    constexpr EncodeTable()
    {
        for (char32_t c = 0; c < 0x80; ++c)
            bytes[c] = static_cast<unsigned char>(c);
        for (int i = 0; i < 128; ++i)
            bytes[kHighHalf[i]] = static_cast<unsigned char>(0x80 + i);
    }
};
constexpr EncodeTable kEncode;

// UTF-8 form of every byte: bytes[0..2] hold its sequence (zero-padded) and
// bytes[3] the sequence's length, so that a decoder can store three bytes for
// any character and step by the length, with no branch on the kind of byte.
struct Utf8Form {
    char bytes[4] = {};
};
struct Utf8Table {
    std::array<Utf8Form, 256> forms{};
    constexpr Utf8Table()
    {
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = b < 0x80 ? char32_t(b) : kHighHalf[b - 0x80];
            char *out = forms[static_cast<std::size_t>(b)].bytes;
            if (cp < 0x80) {
                out[0] = static_cast<char>(cp);
                out[3] = 1;
            } else if (cp < 0x800) {
                out[0] = static_cast<char>(0xC0 | (cp >> 6));
                out[1] = static_cast<char>(0x80 | (cp & 0x3F));
                out[3] = 2;
            } else {
                out[0] = static_cast<char>(0xE0 | (cp >> 12));
                out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out[2] = static_cast<char>(0x80 | (cp & 0x3F));
                out[3] = 3;
            }
        }
    }
    constexpr const Utf8Form &operator[](char c) const { return forms[static_cast<unsigned char>(c)]; }
};
constexpr Utf8Table kUtf8;

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i.
// A malformed sequence yields char32_t(-1) and advances by one byte.
char32_t decodeUtf8(std::string_view s, std::size_t &i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else { ++i; return char32_t(-1); }
    if (i + len > s.size()) { ++i; return char32_t(-1); }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return char32_t(-1); }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return char32_t(-1); }
    i += len;
    return cp;
}

char encodeChar(char32_t cp)
{
    if (cp < EncodeTable::kLimit) {
        const unsigned char b = kEncode.bytes[cp];
        if (b != 0 || cp == 0)
            return static_cast<char>(b);
    }
    return kReplacementByte;
}

// Stores the UTF-8 form of every byte at out, which must have room for two
// bytes past the result: each character stores three bytes, whatever its length.
char *decodeInto(std::string_view cp1251, char *out)
{
    for (const char c : cp1251) {
        const Utf8Form &form = kUtf8[c];
        out[0] = form.bytes[0];
        out[1] = form.bytes[1];
        out[2] = form.bytes[2];
        out += form.bytes[3];
    }
    return out;
}

} // namespace

std::string toCp1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendCp1251(out, utf8);
    return out;
}

void appendCp1251(std::string &out, std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();)
        out += encodeChar(decodeUtf8(utf8, i));
}

QByteArray toCp1251Bytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t cp = it->unicode();
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        out += encodeChar(cp);
    }
    return out;
}

std::string fromCp1251(std::string_view cp1251)
{
    // Fixed fields of large binary files come through here by the hundred
    // thousand, mostly Cyrillic mixed with digits and spaces: filled without
    // a branch per character (one mispredicted at every change of script).
    // A field (up to 256 bytes) is decoded in one pass on the stack and
    // copied once; longer texts are sized exactly first.
    constexpr std::size_t kStackBytes = 3 * 256 + 2;
    if (cp1251.size() <= (kStackBytes - 2) / 3) {
        char buffer[kStackBytes];
        return std::string(buffer, decodeInto(cp1251, buffer));
    }
    std::size_t size = 0;
    for (const char c : cp1251)
        size += static_cast<unsigned char>(kUtf8[c].bytes[3]);
    if (size == cp1251.size())
        return std::string(cp1251);
    std::string out(size + 2, '\0');
    decodeInto(cp1251, out.data());
    out.resize(size);
    return out;
}

QString fromCp1251ToQString(std::string_view cp1251)
{
    QString out;
    out.reserve(static_cast<qsizetype>(cp1251.size()));
    for (const char c : cp1251) {
        const auto b = static_cast<unsigned char>(c);
        out += QChar(b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80]);
    }
    return out;
}

std::size_t charCount(std::string_view utf8)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n)
        decodeUtf8(utf8, i);
    return n;
}

std::string leftChars(std::string_view utf8, std::size_t maxChars)
{
    std::size_t i = 0;
    for (std::size_t n = 0; n < maxChars && i < utf8.size(); ++n)
        decodeUtf8(utf8, i);
    return std::string(utf8.substr(0, i));
}

std::string readFixedField(const char *field, std::size_t size)
{
    const void *end = std::memchr(field, '\0', size);
    const std::size_t len = end ? static_cast<std::size_t>(static_cast<const char *>(end) - field) : size;
    return fromCp1251(std::string_view(field, len));
}

void writeFixedField(char *field, std::size_t size, std::string_view utf8, bool keepTerminator)
{
    if (size == 0)
        return;
    const std::string bytes = toCp1251(utf8);
    const std::size_t room = keepTerminator ? size - 1 : size;
    const std::size_t n = bytes.size() < room ? bytes.size() : room;
    std::copy_n(bytes.data(), n, field);
    std::fill(field + n, field + size, '\0');
}

} // namespace sardon::text
