/*
 * Tests PhotoBase's file storage: the fotbase.dat index, person records pN.dat, device lists,
 * key-holder records oN.dat, the three-part save counter, scrambling of the person code, and the
 * codes and messages carried by EPhotoBaseError. readAll and writeAll read files back for checks
 * at fixed offsets with ByteReader, or plant damaged and wrong-sized files for the read paths.
 * File names use the record index plus one, so index 2 is stored as p3.dat. errorOf turns a thrown
 * EPhotoBaseError into a code and text, so that failures can be listed in tables.
 */
#include "sitedoc/model/photo_base.h"

#include "common/core/byte_io.h"
#include "common/core/date_time_value.h"
#include "common/core/text_codec.h"

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace sardon::sitedoc;

namespace {

// Returns an empty array when the file cannot be opened, so a size assertion fails instead of the
// test reading missing data.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns true only if every byte was written.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every text field gets a distinct value so that offset checks can tell the fields apart, and
// numbers includes INT32_MAX to test the top of the range.
TPeopleData samplePerson()
{
    TPeopleData p;
    for (int i = 0; i < TPeopleData::kTextCount; ++i)
        p.texts[static_cast<std::size_t>(i)] = "поле " + std::to_string(i);
    p.texts[1] = std::string(101, 'x');   // fills its field exactly, no terminator
    p.numbers = {-1, 2, 0x7FFFFFFF};
    p.code = "Код-1234 абв";
    p.keyShortTexts = {"a", "бв", "где"};
    p.keyTexts = {"один", "два", "три", "четыре"};
    p.keyNumbers = {1, 2, 3, 4, 5, -6};
    p.keyExtra = 4242;
    return p;
}

// The code and text of the error an operation throws; {0, ""} when it succeeds.
std::pair<int, QString> errorOf(const std::function<void()> &run)
{
    // Only EPhotoBaseError is caught here, so any other exception escapes and fails the test.
    try {
        run();
    } catch (const EPhotoBaseError &e) {
        return {e.code(), e.message()};
    }
    return {0, QString()};
}

// The low part rolls over to 0 at 4294967000 and carries into mid. For example {0,5,4294967000}
// becomes {0,6,0}, and any low value above that limit is treated the same way. Mid carries into
// high at 2147483000. When high is also at its limit, all three parts restart at {1,1,1}, so no
// part ever overflows.
TEST(PhotoBase, SaveCounter)
{
    struct Case { std::int32_t high, mid; std::uint32_t low; std::int32_t high2, mid2; std::uint32_t low2; };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1},
        {0, 0, 4294967000u - 1, 0, 0, 4294967000u},
        {0, 5, 4294967000u, 0, 6, 0},
        {0, 5, 0xFFFFFFFFu, 0, 6, 0},                        // damaged value past the top
        {3, 2147483000, 4294967000u, 4, 0, 0},
        {2147483000, 2147483000, 4294967000u, 1, 1, 1},
        {0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFFu, 1, 1, 1},        // no signed overflow
    };
    for (const Case &c : cases) {
        PhotoBaseHeader h;
        h.counterHigh = c.high;
        h.counterMid = c.mid;
        h.counterLow = c.low;
        advanceSaveCounter(h);
        EXPECT_EQ(h.counterHigh, c.high2) << c.high << "/" << c.mid << "/" << c.low;
        EXPECT_EQ(h.counterMid, c.mid2) << c.high << "/" << c.mid << "/" << c.low;
        EXPECT_EQ(h.counterLow, c.low2) << c.high << "/" << c.mid << "/" << c.low;
    }
}

// The index holds a 220-byte header followed by a fixed 1956-byte field for each division, so two
// divisions give 4132 bytes.
TEST(PhotoBase, IndexFileLayoutAndCounts)
{
    QTemporaryDir dir;
    PhotoBase base;
    base.header.baseId = 77;
    base.header.counterLow = 9;
    const std::vector<QByteArray> divisions = {QByteArray("first"), QByteArray(3000, 'z')};
    ASSERT_NO_THROW(base.writeIndex(dir.path(), divisions, true, 12));
    const QByteArray bytes = readAll(dir.path() + "/fotbase.dat");
    ASSERT_EQ(bytes.size(), 220 + 2 * 1956);
    sardon::io::ByteReader r(bytes);
    EXPECT_EQ(r.int32(), 77);
    r.seek(12);
    // The stored counter is 10 rather than the 9 that was set, so writeIndex advances the counter
    // once before saving.
    EXPECT_EQ(r.uint32(), 10u);
    const double saved = r.float64();
    // The save time is written as a double and must lie within 1/24 of a unit of now().
    EXPECT_NEAR(saved, sardon::datetime::now(), 1.0 / 24);
    EXPECT_EQ(r.int32(), 0);
    EXPECT_EQ(r.int32(), 2);     // divisions
    EXPECT_EQ(r.int32(), 12);    // persons
    EXPECT_EQ(r.int32(), 721518);
    // The short division is padded with a zero byte, while the 3000-byte one is cut to exactly the
    // 1956 bytes of its field with no terminator.
    EXPECT_EQ(bytes.mid(220, 6), QByteArray("first\0", 6));
    EXPECT_EQ(bytes.mid(220 + 1956, 1956), QByteArray(1956, 'z'));

    // A save without the person list keeps the counts.
    ASSERT_NO_THROW(base.writeIndex(dir.path(), {}, false, 99));
    PhotoBase reread;
    ASSERT_TRUE(reread.readIndex(dir.path()));
    EXPECT_EQ(reread.header.divisionCount, 2);
    EXPECT_EQ(reread.header.personCount, 12);
    EXPECT_EQ(reread.header.counterLow, 11u);
    EXPECT_EQ(reread.header.baseId, 77);

    // An unreadable index gives zero counts.
    ASSERT_TRUE(writeAll(dir.path() + "/fotbase.dat", QByteArray(100, '\1')));
    EXPECT_FALSE(reread.readIndex(dir.path()));
    EXPECT_EQ(reread.header.divisionCount, 0);
    EXPECT_EQ(reread.header.personCount, 0);
}

TEST(PhotoBase, IndexThatCannotBeCreated)
{
    PhotoBase base;
    const auto [code, text] = errorOf([&] { base.writeIndex(QStringLiteral("/nonexistent/folder/"), {}, true, 0); });
    EXPECT_EQ(code, 211);
    // The message carries the full path built from the folder and fotbase.dat.
    EXPECT_EQ(text, QStringLiteral("Error 211. Невозможно создать файл: /nonexistent/folder/fotbase.dat"));
}

TEST(PhotoBase, PersonRoundTripHidesTheCode)
{
    QTemporaryDir dir;
    PhotoBase base;
    base.header.baseId = 5;
    const TPeopleData person = samplePerson();
    ASSERT_NO_THROW(base.writePerson(dir.path(), 2, person));
    const QByteArray bytes = readAll(dir.path() + "/p3.dat");
    // A person record is 1897 bytes. The first text field starts at 52, the last at 1642, and
    // numbers[2] sits at 1294.
    ASSERT_EQ(bytes.size(), 1897);
    sardon::io::ByteReader r(bytes);
    EXPECT_EQ(r.int32(), 5);
    r.seek(28);
    EXPECT_EQ(r.int32(), 721518);
    r.seek(52);
    EXPECT_EQ(r.text(15), "поле 0");
    r.seek(1642);
    EXPECT_EQ(r.text(201), "поле 19");
    r.seek(1294);
    EXPECT_EQ(r.int32(), 0x7FFFFFFF);
    // The code is not in the record in plain.
    const std::string codeBytes = sardon::text::toCp1251(person.code);
    EXPECT_EQ(bytes.indexOf(QByteArray::fromStdString(codeBytes)), -1);
    EXPECT_EQ(bytes.indexOf(QByteArray::fromStdString(codeBytes.substr(0, 4))), -1);

    TPeopleData read;
    ASSERT_NO_THROW(base.readPerson(dir.path(), 2, read));
    EXPECT_EQ(read.texts, person.texts);
    EXPECT_EQ(read.numbers, person.numbers);
    EXPECT_EQ(read.code, person.code);

    // Two saves of the same code differ: the filler and key are random.
    ASSERT_NO_THROW(base.writePerson(dir.path(), 3, person));
    // Bytes 1843 to 1892 must differ between two saves of the same person, which is where the
    // random filler and key show up.
    EXPECT_NE(readAll(dir.path() + "/p4.dat").mid(1843, 50), bytes.mid(1843, 50));
}

TEST(PhotoBase, CodeLengths)
{
    for (const std::string &code : {std::string(), std::string("1"), std::string(40, '7'), std::string(55, 'q'),
                                    std::string("ключ")}) {
        std::vector<char> record(1897, '\0');
        hidePersonCode(record.data(), code);
        // Codes of up to 40 bytes come back unchanged, and longer ones come back cut to 40, so 55
        // 'q's read back as 40.
        const std::string expected = code.size() > 40 ? code.substr(0, 40) : code;
        EXPECT_EQ(revealPersonCode(record.data()), expected) << code;
    }
    // A record that was never scrambled reads as no code or as a short one,
    // never out of its 40 bytes.
    std::vector<char> zeros(1897, '\0');
    EXPECT_LE(revealPersonCode(zeros.data()).size(), 40u);
}

TEST(PhotoBase, DevicesRoundTripAndShortFile)
{
    QTemporaryDir dir;
    PhotoBase base;
    std::vector<TDevicePeople> devices(3);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        devices[i].name = "прибор " + std::to_string(i);
        devices[i].values = {static_cast<std::int32_t>(i), -1, 2, 3};
        devices[i].text1 = "один";
        devices[i].text2 = std::string(201, 'y');
    }
    ASSERT_NO_THROW(base.writeDevices(dir.path(), 0, devices, QStringLiteral("ivanov")));
    const QByteArray bytes = readAll(dir.path() + "/ivanov.d");
    // The file is named from the stem "ivanov" with a .d suffix and holds a 92-byte header plus
    // 551 bytes per device, so three devices give 1745 bytes.
    ASSERT_EQ(bytes.size(), 92 + 3 * 551);
    std::vector<TDevicePeople> read;
    ASSERT_NO_THROW(base.readDevices(dir.path(), 0, read, QStringLiteral("ivanov")));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].name, "прибор 2");
    EXPECT_EQ(read[2].values, devices[2].values);
    EXPECT_EQ(read[1].text2, devices[1].text2);

    // A count larger than the file is a short file.
    ASSERT_TRUE(writeAll(dir.path() + "/ivanov.d", bytes.left(92 + 551)));
    EXPECT_EQ(errorOf([&] { base.readDevices(dir.path(), 0, read, QStringLiteral("ivanov")); }).first, 317);
}

TEST(PhotoBase, KeyHolderMarkerRule)
{
    QTemporaryDir dir;
    PhotoBase base;
    const TPeopleData person = samplePerson();
    ASSERT_NO_THROW(base.writeKeyHolder(dir.path(), 0, person));
    const QString path = dir.path() + "/o1.dat";
    QByteArray bytes = readAll(path);
    // A key-holder record is 4422 bytes, and byte 4018 is the marker that readKeyHolder checks
    // before taking keyExtra.
    ASSERT_EQ(bytes.size(), 4422);
    TPeopleData read;
    ASSERT_NO_THROW(base.readKeyHolder(dir.path(), 0, read));
    EXPECT_EQ(read.keyShortTexts, person.keyShortTexts);
    EXPECT_EQ(read.keyTexts, person.keyTexts);
    EXPECT_EQ(read.keyNumbers, person.keyNumbers);
    EXPECT_EQ(read.keyExtra, 4242);

    bytes[4018] = 0;   // marker broken: the value is not taken
    ASSERT_TRUE(writeAll(path, bytes));
    read.keyExtra = 99;
    ASSERT_NO_THROW(base.readKeyHolder(dir.path(), 0, read));
    // With the marker zeroed, keyExtra is reset to 0 rather than keeping 99 or taking the stored
    // 4242.
    EXPECT_EQ(read.keyExtra, 0);
}

TEST(PhotoBase, ErrorCodes)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    PhotoBase base;
    TPeopleData person = samplePerson();

    struct Case { const char *name; std::function<void()> run; int code; QString text; };
    const QString missing = QStringLiteral("/nonexistent/");
    TPeopleData tooLong = person;
    // Sixteen letters overflow the short key-text field and give 575, while a character with no
    // cp1251 form gives 576.
    tooLong.keyShortTexts[1] = "шестнадцать букв";
    TPeopleData notInCodePage = person;
    notInCodePage.keyTexts[2] = "日本";
    // Planted files: o2.dat at 100 bytes is too short (312), o3.dat at 4500 bytes is longer than a
    // 4422-byte record (313), and p5.dat at 1000 bytes is shorter than a person record (315).
    ASSERT_TRUE(writeAll(d + "o2.dat", QByteArray(100, 'a')));
    ASSERT_TRUE(writeAll(d + "o3.dat", QByteArray(4500, 'a')));
    ASSERT_TRUE(writeAll(d + "p5.dat", QByteArray(1000, 'a')));
    const Case cases[] = {
        {"o not created", [&] { return base.writeKeyHolder(missing, 0, person); }, 211,
         QStringLiteral("Невозможно создать файл: /nonexistent/o1.dat")},
        {"p not created", [&] { return base.writePerson(missing, 0, person); }, 212,
         QStringLiteral("Невозможно создать файл: /nonexistent/p1.dat")},
        {"d not created", [&] { return base.writeDevices(missing, 0, {}); }, 213,
         QStringLiteral("Невозможно создать файл: /nonexistent/d1.dat")},
        {"o text too long", [&] { return base.writeKeyHolder(d, 0, tooLong); }, 575, QStringLiteral("Ошибка данных")},
        {"o text not in the code page", [&] { return base.writeKeyHolder(d, 0, notInCodePage); }, 576,
         QStringLiteral("Ошибка данных")},
        {"o short", [&] { return base.readKeyHolder(d, 1, person); }, 312, "Невозможно прочитать файл: " + d + "o2.dat"},
        {"o longer than a record", [&] { return base.readKeyHolder(d, 2, person); }, 313,
         QStringLiteral("Ошибка загрузки данных")},
        {"stem naming another folder", [&] { return base.writePerson(d, 0, person, QStringLiteral("../x")); }, 212,
         "Невозможно создать файл: " + d + "../x.p"},
        {"p short", [&] { return base.readPerson(d, 4, person); }, 315, "Невозможно прочитать файл: " + d + "p5.dat"},
        {"p missing", [&] { return base.readPerson(d, 8, person); }, 314, "Невозможно открыть файл: " + d + "p9.dat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The text compared is the message alone, without the "Error N." prefix seen in the
        // IndexThatCannotBeCreated test.
        const auto [code, text] = errorOf(c.run);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_FALSE(QFile::exists(d + "o1.dat"));   // the refused records were not written

    // Each operation starts from a clean error; a missing "o" file is no error.
    const auto [code, text] = errorOf([&] { base.readKeyHolder(d, 40, person); });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
