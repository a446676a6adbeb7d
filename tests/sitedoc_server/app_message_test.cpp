// Application messages, the message counter, file lists, received file names,
// the server address and the client name.

#include "sitedoc/server/app_message.h"
#include "sitedoc/server/base_file_writer.h"
#include "sitedoc/server/client_identity.h"
#include "sitedoc/server/server_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon::sitedoc::server;

namespace {

// Encodes a message with every header field set and decodes it back. A 143-byte input is one byte
// short of the fixed header, so decoding it must fail and must not read part of a header.
TEST(AppMessage, HeaderRoundTripAt144Bytes)
{
    TAppMessage message;
    message.number = {5, 2};
    message.kind = message_kind::Acknowledgement;
    message.reference = 77;
    message.senderName = "G0123456789ABC";
    message.payload = kHaveRec;
    const QByteArray bytes = message.encode();
    ASSERT_EQ(bytes.size(), 144 + kHaveRec.size());
    // The five int32 fields fill bytes 0..19 and the 53-byte text fills bytes 20..72, so the
    // sender name starts at byte 73.
    EXPECT_EQ(bytes.mid(73, 14), QByteArray("G0123456789ABC"));
    // The total length is a little-endian int32 at bytes 16..19. Comparing only its low byte at 16
    // is enough while the total stays below 256.
    EXPECT_EQ(std::uint8_t(bytes[16]), 144 + kHaveRec.size());
    const auto decoded = TAppMessage::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->number, message.number);
    EXPECT_EQ(decoded->kind, message.kind);
    EXPECT_EQ(decoded->reference, 77);
    // The decoder reports the total length it read from the header, and here that equals the
    // number of bytes encoded.
    EXPECT_EQ(decoded->totalLength, bytes.size());
    EXPECT_EQ(decoded->senderName, message.senderName);
    EXPECT_EQ(decoded->payload, kHaveRec);
    const QByteArray cut = bytes.left(143);
    EXPECT_FALSE(TAppMessage::decode(cut));
}

// Headers worked out by hand from the message layout: number low, number
// high, kind, reference, total length (payload + 144) as little-endian
// int32; a 53-byte text and a 71-byte sender name, zero-terminated and
// zero-filled; then the payload.
struct HeaderCase
{
    const char *name;
    TMessageNumber number;
    std::int32_t kind;
    std::int32_t reference;
    QByteArray sender;
    QByteArray payload;
    // Five little-endian int32 fields, each written out as eight hex digits.
    QByteArray first20; // bytes 0..19 as worked out
};

// The adjacent string literals in the table are joined into one hex string before fromHex parses
// it.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

class HandWorkedHeader : public ::testing::TestWithParam<HeaderCase> {};

// Builds the expected bytes from the table by hand, then checks that both encode overloads produce
// exactly those bytes.
TEST_P(HandWorkedHeader, BothEncodingsGiveTheBytesOfTheTable)
{
    const HeaderCase &c = GetParam();
    QByteArray expected = c.first20;
    expected += QByteArray(53, '\0');                                   // text, empty
    // The sender name is zero-filled to its 71-byte field. The table's names are 14 and 10 bytes
    // long, which leaves room for a terminator.
    expected += c.sender + QByteArray(71 - c.sender.size(), '\0');      // sender at 73
    expected += c.payload;                                              // payload at 144
    // 20 + 53 + 71 = 144, so the layout adds up to the header size before any payload.
    ASSERT_EQ(expected.size(), 144 + c.payload.size());

    TAppMessage message;
    message.number = c.number;
    message.kind = c.kind;
    message.reference = c.reference;
    message.senderName = c.sender;
    message.payload = c.payload;
    // The const & overload leaves `message` intact, so it can still be moved into the && overload
    // below.
    const QByteArray copied = message.encode();
    EXPECT_EQ(copied.toHex(), expected.toHex()) << "encode() const &";
    // What every request, acknowledgement and keeper message travels as.
    const QByteArray moved = std::move(message).encode();
    // Comparing the header as hex first makes a failure show which header bytes differ, before the
    // whole comparison.
    EXPECT_EQ(moved.left(144).toHex(), expected.left(144).toHex()) << "encode() &&";
    EXPECT_EQ(moved, expected);
}

// Each case takes its test name from its `name` field. A reference of -1 is written as ffffffff,
// its two's-complement int32 form.
INSTANTIATE_TEST_SUITE_P(
    Table, HandWorkedHeader,
    ::testing::Values(
        // "DataBase Requierest": 19 bytes, total 163 = A3.
        HeaderCase{"baseRequest", {1, 0}, 1, -1, "G0123456789ABC", "DataBase Requierest",
                   hex("01000000" "00000000" "01000000" "ffffffff" "a3000000")},
        // "HaveRec" acknowledging message 0x12345678 / 2 with reference 123: total 151 = 97.
        HeaderCase{"acknowledgement", {0x12345678, 2}, 2, 123, "G0123456789ABC", "HaveRec",
                   hex("78563412" "02000000" "02000000" "7b000000" "97000000")},
        // A keeper's file list of 70000 bytes: total 70144 = 0x00011200.
        HeaderCase{"fileList", {3, 0}, 4, -1, "CPIAvfrzn7", QByteArray(70000, 'f'),
                   hex("03000000" "00000000" "04000000" "ffffffff" "00120100")},
        // Kind 2201 (0x899) without payload: total 144 = 90.
        HeaderCase{"serverClosed", {9, 0}, 2201, -1, "CPIAvfrzn7", QByteArray(),
                   hex("09000000" "00000000" "99080000" "ffffffff" "90000000")}),
    [](const auto &info) { return std::string(info.param.name); });

// A 200-byte sender name does not fit the 71-byte field. It comes back as 70 bytes because the
// last byte of the field stays the zero terminator.
TEST(AppMessage, LongSenderNameKeepsItsTerminator)
{
    TAppMessage message;
    message.senderName = QByteArray(200, 'n');
    const QByteArray bytes = message.encode();
    const auto decoded = TAppMessage::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->senderName.size(), 70);
}

// The first next() gives {1,0}, so the counter starts at zero and steps before it returns.
// Overflow of the low word carries into the high word: {0xFFFFFFFF,7} gives {0,8}. At the limit
// {0xFFFFFFFF,0x0FFFFFFF}, it wraps back to {1,0} instead of growing the high word.
TEST(MessageCounter, CountsCarriesAndWraps)
{
    TMessageCounter counter;
    EXPECT_EQ(counter.next(), (TMessageNumber{1, 0}));
    EXPECT_EQ(counter.next(), (TMessageNumber{2, 0}));
    counter.setCurrent({0xFFFFFFFF, 7});
    EXPECT_EQ(counter.next(), (TMessageNumber{0, 8}));
    counter.setCurrent({0xFFFFFFFF, 0x0FFFFFFF});
    EXPECT_EQ(counter.next(), (TMessageNumber{1, 0}));
}

// Each entry is a 14-byte name, a 4-byte size and then the data. Offset and size index the data
// within the payload.
TEST(FileList, ListedFilesComeBackInOrder)
{
    QByteArray payload;
    appendListedFile(payload, "ghbase.dat", "index");
    appendListedFile(payload, "averyveryverylongname.dat", "");
    appendListedFile(payload, "m1.dat", QByteArray(70000, 'm'));
    const TFileList list = parseFileList(payload);
    ASSERT_EQ(list.files.size(), 3);
    EXPECT_EQ(list.files[0].name, QByteArray("ghbase.dat"));
    EXPECT_EQ(payload.mid(list.files[0].offset, list.files[0].size), QByteArray("index"));
    // A 25-character name comes back as its first 14 bytes, the width of the name field.
    EXPECT_EQ(list.files[1].name, QByteArray("averyveryveryl")); // cut to 14
    EXPECT_EQ(list.files[2].size, 70000);
    EXPECT_FALSE(list.cutShort);
}

// Dropping the last byte leaves the second entry one byte short of its declared size of 3. The
// parse keeps the first entry, stops there and flags the list as cut short.
TEST(FileList, SizeRunningPastTheEndStopsTheList)
{
    QByteArray payload;
    appendListedFile(payload, "m1.dat", "one");
    appendListedFile(payload, "m2.dat", "two");
    const TFileList cut = parseFileList(payload.left(payload.size() - 1));
    EXPECT_EQ(cut.files.size(), 1);
    EXPECT_TRUE(cut.cutShort);

    QByteArray negative;
    appendListedFile(negative, "m1.dat", "one");
    // Bytes 14..17 are the first entry's size field. Four 0xFF bytes read as -1, and a negative
    // size ends the list before any entry is kept.
    negative[14] = char(0xFF); negative[15] = char(0xFF); negative[16] = char(0xFF); negative[17] = char(0xFF);
    const TFileList minus = parseFileList(negative);
    EXPECT_TRUE(minus.files.isEmpty());
    EXPECT_TRUE(minus.cutShort);
}

// Each empty entry takes only 18 bytes, so a small payload could list a huge number of files. The
// parse stops at kMaxFilesPerMessage and sets tooMany.
TEST(FileList, MillionsOfEmptyEntriesAreCapped)
{
    QByteArray payload;
    for (int i = 0; i < kMaxFilesPerMessage + 10; ++i)
        appendListedFile(payload, "m1.dat", {});
    const TFileList list = parseFileList(payload);
    EXPECT_EQ(list.files.size(), kMaxFilesPerMessage);
    EXPECT_TRUE(list.tooMany);
}

// `kind`, `plan` and `written` are compared only when `accepted` is true.
struct NameCase
{
    const char *name;
    QByteArray received;
    bool accepted;
    TBaseFileName::Kind kind;
    int plan;
    const char *written; // the file name written (UTF-8), when accepted
};

class ReceivedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReceivedName, IsClassifiedOrRefused)
{
    const auto name = classifyBaseFileName(GetParam().received);
    // ASSERT stops the test here, so the fields of a refused name are never read.
    ASSERT_EQ(name.has_value(), GetParam().accepted);
    if (name) {
        EXPECT_EQ(name->kind, GetParam().kind);
        EXPECT_EQ(name->plan, GetParam().plan);
        EXPECT_EQ(name->fileName, QString::fromUtf8(GetParam().written));
    }
}

using K = TBaseFileName::Kind;
// Index and plan names are written in lower case, so M12.DAT becomes m12.dat with plan 12. Plain
// names keep their case. A 14-byte name fits and a 15-byte one is refused. The non-ASCII bytes of
// the cyrillic case are converted to the UTF-8 name shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceivedName,
    ::testing::Values(NameCase{"index", "ghbase.dat", true, K::Index, 0, "ghbase.dat"},
                      NameCase{"photoIndex", "fotbase.dat", true, K::Index, 0, "fotbase.dat"},
                      NameCase{"plan", "m3.dat", true, K::Plan, 3, "m3.dat"},
                      NameCase{"upperCase", "M12.DAT", true, K::Plan, 12, "m12.dat"},
                      NameCase{"pPlan", "p2.dat", true, K::Plan, 2, "p2.dat"},
                      NameCase{"picture", "g1.emf", true, K::Other, 0, "g1.emf"},
                      NameCase{"extension", "k7.dat", true, K::Other, 0, "k7.dat"},
                      // Plain names the base does not use are written as sent.
                      NameCase{"otherFile", "svlog.txt", true, K::Plain, 0, "svlog.txt"},
                      NameCase{"noNumber", "m.dat", true, K::Plain, 0, "m.dat"},
                      NameCase{"blank", "m1 .dat", true, K::Plain, 0, "m1 .dat"},
                      NameCase{"mixedCase", "ReadMe.TXT", true, K::Plain, 0, "ReadMe.TXT"},
                      NameCase{"cyrillic", QByteArray("\xCF\xEB\xE0\xED.txt"), true, K::Plain, 0, "План.txt"},
                      NameCase{"fullField", "abcdefghij.txt", true, K::Plain, 0, "abcdefghij.txt"},
                      NameCase{"dotInside", "a..b", true, K::Plain, 0, "a..b"},
                      // Names that could mean something other than a file of the folder.
                      NameCase{"parent", "../m1.dat", false, K::Other, 0, ""},
                      NameCase{"dotDot", "..", false, K::Other, 0, ""},
                      NameCase{"dot", ".", false, K::Other, 0, ""},
                      NameCase{"slash", "/etc/passwd", false, K::Other, 0, ""},
                      NameCase{"innerSlash", "a/b", false, K::Other, 0, ""},
                      NameCase{"backslash", "..\\m1.dat", false, K::Other, 0, ""},
                      NameCase{"innerBackslash", "a\\b.dat", false, K::Other, 0, ""},
                      NameCase{"hidden", ".m1.dat", false, K::Other, 0, ""},
                      NameCase{"controlByte", QByteArray("m1\x01.dat"), false, K::Other, 0, ""},
                      NameCase{"newline", QByteArray("m1\n.dat"), false, K::Other, 0, ""},
                      NameCase{"delete", QByteArray("m1\x7F.dat"), false, K::Other, 0, ""},
                      NameCase{"overLong", "abcdefghijk.txt", false, K::Other, 0, ""},
                      NameCase{"empty", "", false, K::Other, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// m1.dat starts as a link to a file outside the base folder. Writing 120000 bytes must replace the
// link with a regular file, leave the target empty and leave no other entry in the folder.
TEST(BaseFolderWriter, WritesWholeFilesAndReplacesALinkNotItsTarget)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("gbase"));
    const QString outside = dir.filePath(QStringLiteral("outside.dat"));
    // Creates the link target empty, so its size can be checked as 0 afterwards.
    QFile(outside).open(QIODevice::WriteOnly);
    QDir().mkpath(base);
    ASSERT_TRUE(QFile::link(outside, base + QStringLiteral("/m1.dat")));
    const TBaseFolderWriter writer(base);
    const QByteArray bytes(120000, 'x');
    writer.write(*classifyBaseFileName("m1.dat"), bytes.constData(), bytes.size());
    QFile written(base + QStringLiteral("/m1.dat"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    EXPECT_EQ(QFileInfo(outside).size(), 0);
    EXPECT_EQ(QDir(base).entryList(QDir::Files | QDir::Hidden).size(), 1); // nothing left beside it
}

struct AddressCase
{
    const char *name;
    const char *text;
    const char *address;
};

class ServerAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddress, IsNormalised)
{
    EXPECT_EQ(normalizeServerAddress(QString::fromLatin1(GetParam().text)), QString::fromLatin1(GetParam().address));
}

// Blanks and leading zeros inside groups are removed. An empty group, a value above 255, three
// groups or letters turn the whole address into 0.0.0.0.
INSTANTIATE_TEST_SUITE_P(Cases, ServerAddress,
                         ::testing::Values(AddressCase{"plain", "10.0.0.7", "10.0.0.7"},
                                           AddressCase{"maskBlanks", "192.168.  1. 20", "192.168.1.20"},
                                           AddressCase{"leadingZeros", "010.000.000.001", "10.0.0.1"},
                                           AddressCase{"emptyGroup", "10..0.1", "0.0.0.0"},
                                           AddressCase{"above255", "10.0.0.256", "0.0.0.0"},
                                           AddressCase{"threeGroups", "10.0.1", "0.0.0.0"},
                                           AddressCase{"letters", "10.a.0.1", "0.0.0.0"},
                                           AddressCase{"emptyMask", "   .   .   .   ", "0.0.0.0"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ClientIdentity, AddressFromNumberAndRandomNames)
{
    // The number is read most significant byte first: 0x7F, 0x00, 0x00, 0x01 gives 127.0.0.1.
    EXPECT_EQ(serverAddressFromNumber(0x7F000001), QStringLiteral("127.0.0.1"));
    const QString a = randomClientName();
    const QString b = randomClientName();
    EXPECT_EQ(a.size(), 14);
    EXPECT_TRUE(a.startsWith(QLatin1Char('G')));
    // Two calls in a row must not give the same name.
    EXPECT_NE(a, b);
}

TEST(ServerLog, WritesEvery800LinesAndTheRestAtTheEnd)
{
    QTemporaryDir dir;
    {
        // The block ends the log's life before svlog1.txt is read. Only that ending writes the one
        // line still held in memory.
        TServerLog log(dir.path());
        for (int i = 0; i < 801; ++i)
            log.add(QStringLiteral("Получено: %1").arg(i));
        QFile first(dir.filePath(QStringLiteral("svlog.txt")));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        // Lines end in CR LF, so splitting at LF leaves a CR at the end of each line.
        const QList<QByteArray> lines = first.readAll().split('\n');
        EXPECT_EQ(lines.size(), 801); // 800 lines and the empty rest after the last line end
        EXPECT_TRUE(lines.first().endsWith("\xCF\xEE\xEB\xF3\xF7\xE5\xED\xEE: 0\r")); // Windows-1251
        // After the 800 lines were written out, only the 801st line is still held in memory.
        EXPECT_EQ(log.lines().size(), 1);
    }
    QFile last(dir.filePath(QStringLiteral("svlog1.txt")));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_TRUE(last.readAll().endsWith(": 800\r\n"));
}

} // namespace
