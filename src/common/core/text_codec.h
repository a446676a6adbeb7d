#pragma once
// The one place where text crosses between UTF-8 (inside the programs) and
// Windows-1251 (fixed character fields of binary files, protocol texts, output
// files that declare windows-1251, password scrambling).

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace sardon::text {

// Byte written for a character that Windows-1251 cannot represent, and for each
// byte of malformed UTF-8. It is what the Windows conversion writes by default.
inline constexpr char kReplacementByte = '?';

// UTF-8 -> Windows-1251. Never fails: unrepresentable characters and malformed
// sequences become kReplacementByte (one per character or bad byte).
std::string toCp1251(std::string_view utf8);
// The same, appended to out (writers of large outputs encode without a copy).
void appendCp1251(std::string &out, std::string_view utf8);
QByteArray toCp1251Bytes(const QString &text);

// Windows-1251 -> UTF-8. Every byte maps to one character (0x98, unassigned in
// the code page, maps to U+0098 so that decoding loses nothing).
std::string fromCp1251(std::string_view cp1251);
QString fromCp1251ToQString(std::string_view cp1251);

// Number of characters (code points) in a UTF-8 text; malformed bytes count one each.
std::size_t charCount(std::string_view utf8);

// The first maxChars characters of a UTF-8 text, never cutting a character.
std::string leftChars(std::string_view utf8, std::size_t maxChars);

// Fixed-size NUL-padded Windows-1251 field of a binary record. Reading stops at
// the first NUL or at the field's end; writing encodes, cuts to the field size
// and pads with NULs. With keepTerminator the last byte is always NUL (fields
// that the reader treats as C strings).
std::string readFixedField(const char *field, std::size_t size);
void writeFixedField(char *field, std::size_t size, std::string_view utf8, bool keepTerminator = false);

} // namespace sardon::text
