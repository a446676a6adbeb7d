#include "common/core/text_codec.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace sardon::text;

TEST(TextCodec, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = fromCp1251(all);
    EXPECT_EQ(toCp1251(utf8), all);
    EXPECT_EQ(charCount(utf8), 256u);
    EXPECT_EQ(toCp1251Bytes(fromCp1251ToQString(all)), QByteArray(all.data(), 256));
}

TEST(TextCodec, KnownCharacters)
{
    struct Case { const char *utf8; std::string cp1251; };
    const Case cases[] = {
        {"Адрес", "\xC0\xE4\xF0\xE5\xF1"},
        {"Ёё", "\xA8\xB8"},
        {"№ €", "\xB9 \x88"},
        {"«»—", "\xAB\xBB\x97"},
        {"abc", "abc"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toCp1251(c.utf8), c.cp1251) << c.utf8;
        EXPECT_EQ(fromCp1251(c.cp1251), c.utf8) << c.utf8;
    }
}

TEST(TextCodec, UnrepresentableAndMalformedBecomeReplacement)
{
    EXPECT_EQ(toCp1251("a\xE4\xB8\xAD" "b"), "a?b");          // CJK character
    EXPECT_EQ(toCp1251("\xF0\x9F\x98\x80"), "?");             // emoji, one character
    EXPECT_EQ(toCp1251("x\xC0\xAFy"), "x??y");                // overlong, two bad bytes
    EXPECT_EQ(toCp1251("\xD0"), "?");                         // truncated sequence
    EXPECT_EQ(toCp1251Bytes(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("?"));
}

TEST(TextCodec, CharCountsAndCuts)
{
    EXPECT_EQ(charCount("Прибор 1"), 8u);
    EXPECT_EQ(leftChars("Прибор", 3), "При");
    EXPECT_EQ(leftChars("Пр", 10), "Пр");
    EXPECT_EQ(leftChars("", 3), "");
}

TEST(TextCodec, FixedFields)
{
    char field[6];
    writeFixedField(field, sizeof field, "Зона");
    EXPECT_EQ(std::string(field, 6), std::string("\xC7\xEE\xED\xE0\0\0", 6));
    EXPECT_EQ(readFixedField(field, sizeof field), "Зона");

    writeFixedField(field, sizeof field, "Коридор");   // 7 characters into 6 bytes
    EXPECT_EQ(readFixedField(field, sizeof field), "Корид" "о");
    writeFixedField(field, sizeof field, "Коридор", true);
    EXPECT_EQ(field[5], '\0');
    EXPECT_EQ(readFixedField(field, sizeof field), "Корид");

    const char full[3] = {'a', 'b', 'c'};              // no terminator inside the field
    EXPECT_EQ(readFixedField(full, 3), "abc");
}

TEST(TextCodec, DecodingDoesNotDependOnTextLength)
{
    // Every prefix of a text mixing one-, two- and three-byte characters decodes
    // to the characters decoded one by one: the decoder takes different routes
    // for short and long results and must not lose or pad the last character.
    // Repeated past the longest fixed field (256 bytes), where the route changes.
    const std::string once = "\xB9 12 \xC7\xEE\xED\xE0 \x88\x85 abc \xD8\xEB\xE5\xE9\xF4 7 \xF0\xE0\xE7\xE4\xE5\xEB\xE0 \x99!";
    std::string mixed;
    while (mixed.size() < 300)
        mixed += once;
    for (std::size_t n = 0; n <= mixed.size(); ++n) {
        std::string expected;
        for (std::size_t i = 0; i < n; ++i)
            expected += fromCp1251(mixed.substr(i, 1));
        const std::string decoded = fromCp1251(std::string_view(mixed).substr(0, n));
        ASSERT_EQ(decoded, expected) << n;
        ASSERT_EQ(decoded.size(), expected.size()) << n;
        ASSERT_EQ(decoded.c_str()[decoded.size()], '\0') << n;
    }
    EXPECT_EQ(fromCp1251("\xB9\x88"), "№€");
}
