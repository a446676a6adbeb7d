// The ADC service's messages, the loading window's figures and the password scrambler.

#include "sensorlog/core/adc_protocol.h"
#include "sensorlog/core/load_progress.h"

#include <gtest/gtest.h>

using namespace sardon::sensorlog;

// The expected bytes pin the full wire layout of the hello and sensor command messages, and each
// message is read back by its own reader, so builder and reader must agree on the field positions.
TEST(AdcProtocol, ClientMessagesHaveTheirLayout)
{
    EXPECT_EQ(adc::buildHello(), QByteArray("\x08\0\0\0\xFE\x02\0\0", 8));
    const QByteArray command = adc::buildSensorCommand(5, 2, 3, 3600, 1);
    EXPECT_EQ(command, QByteArray("\x10\0\0\0\x02\x0C\0\0\x05\x02\x03\x10\x0E\0\0\x01", 16));
    const auto read = adc::readSensorCommand(adc::bytesOf(command));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->interval, 3600);
    // The built password message is 12 bytes for the three characters, byte 8 holds the text
    // length 3, and readPassword returns the text unchanged.
    const QByteArray password = adc::buildPassword("abc");
    EXPECT_EQ(password.size(), 12);
    EXPECT_EQ(password.at(8), 3);
    EXPECT_EQ(adc::readPassword(adc::bytesOf(password)), QByteArray("abc"));
}

TEST(AdcProtocol, ServiceMessagesReadBackAndShortOnesGiveNothing)
{
    const QByteArray loop = adc::buildLoop(7, 3, 2, QStringLiteral("Склад"));
    const auto entry = adc::readLoop(adc::bytesOf(loop));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->address, 7);
    EXPECT_EQ(entry->loop, 3);
    EXPECT_EQ(entry->zone, 2);
    EXPECT_EQ(entry->name, QStringLiteral("Склад"));
    // The byte is the first byte of the name after encoding, so a reader that decodes the name
    // with any other codec fails the name comparison above.
    EXPECT_EQ(loop.at(13), char(0xD1)); // Windows-1251 on the wire

    EXPECT_EQ(adc::readDevice(adc::bytesOf(adc::buildDevice(4, QStringLiteral("СК-20"))))->name,
              QStringLiteral("СК-20"));
    EXPECT_EQ(adc::readZone(adc::bytesOf(adc::buildZone(300, QStringLiteral("Этаж"))))->number, 300);
    EXPECT_EQ(*adc::readConfigurationSize(adc::bytesOf(adc::buildConfigurationSize(123456))), 123456);

    // A declared text length past the message is cut at its end.
    QByteArray cut = adc::buildZone(1, QStringLiteral("Этаж"));
    // Byte 10 is overwritten with a length of 200, far more than the bytes that follow; the reader
    // clips the name at the message end instead of failing or reading past it.
    cut[10] = char(200);
    EXPECT_EQ(adc::readZone(adc::bytesOf(cut))->name, QStringLiteral("Этаж"));
    // Cutting the loop message to 12 bytes leaves no room for all its fields, so the reader
    // returns nothing, as it does for a configuration size message with no body.
    EXPECT_FALSE(adc::readLoop(adc::bytesOf(loop.left(12))));
    EXPECT_FALSE(adc::readConfigurationSize(adc::bytesOf(adc::buildMessage(adc::kConfigurationSize))));
}

TEST(AdcProtocol, ScramblerLeavesEveryLthCharacterAndUndoesItself)
{
    // With key length 3 a 1-based position i uses key character i mod 3 and is left alone when
    // that is 0: position 4 gives 4 mod 3 = 1 and takes 'K' again.
    const QByteArray key("KEY");
    const QByteArray scrambled = adc::scramblePassword("abcdef", key);
    // Positions 1, 2 use key characters 1, 2; position 3 (3 mod 3 = 0) stays.
    EXPECT_EQ(scrambled.at(0), char('a' ^ 'K'));
    EXPECT_EQ(scrambled.at(1), char('b' ^ 'E'));
    EXPECT_EQ(scrambled.at(2), 'c');
    EXPECT_EQ(scrambled.at(3), char('d' ^ 'K'));
    // Each changed character is an XOR with a fixed key character, so scrambling twice with the
    // same key restores "abcdef".
    EXPECT_EQ(adc::scramblePassword(scrambled, key), QByteArray("abcdef"));
}

// With true and no total known the window opens once; setTotal(100) then counts whole messages: 60
// gives 60 percent, another 60 reaches 120, passes 100 and closes it. A new connection resets
// this, unless noStorageFile() is called.
TEST(LoadProgress, OpensOnceCountsWholeMessagesAndClosesAtTheTotal)
{
    TLoadProgress load;
    load.connectionUp();
    EXPECT_FALSE(load.beforeMessage(false));
    EXPECT_TRUE(load.beforeMessage(true));
    EXPECT_FALSE(load.beforeMessage(true));
    load.setTotal(100);
    EXPECT_FALSE(load.afterMessage(60));
    EXPECT_EQ(load.percent(), 60);
    EXPECT_TRUE(load.afterMessage(60)); // passing the total closes it
    EXPECT_FALSE(load.shown());
    EXPECT_FALSE(load.beforeMessage(true)); // the size is known: not again on this connection

    load.connectionUp();
    load.noStorageFile();
    EXPECT_FALSE(load.beforeMessage(true));
}

TEST(LoadProgress, SizeTexts)
{
    EXPECT_EQ(loadSizeText(1024), QStringLiteral("1024 b"));
    EXPECT_EQ(loadSizeText(1536), QStringLiteral("1.5 Kb"));
    EXPECT_EQ(loadSizeText(1048576), QStringLiteral("1024.0 Kb"));
    EXPECT_EQ(loadSizeText(3 * 1048576 / 2), QStringLiteral("1.5 Mb"));
}
