/*
 * Reads and writes the photo base files: the index "fotbase.dat" with its header and division
 * records, and per person a fixed-size person record, a device file holding a counted list of
 * entries, and a key-holder record. Person and device records start with a head built from
 * `header`, so readIndex or an earlier writeIndex should set it before records are written.
 * writeIndex advances the save counter and replaces `header` only after the file has been written.
 * A person's code is never stored plainly; it is spread through a random area and masked by a
 * salted key stream. Every failure throws EPhotoBaseError with the code chosen for that case.
 */
#include "sitedoc/model/photo_base.h"

#include "common/core/byte_io.h"
#include "common/core/date_time_value.h"
#include "common/core/file_io.h"
#include "sitedoc/model/gbase_layout.h"
#include "common/core/text_codec.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstring>

namespace sardon::sitedoc {

namespace {

// Once the low counter slot passes this value, it restarts and carries into the middle slot.
constexpr std::uint32_t kCounterLowTop = 4294967000u;
// Once the middle or high slot passes this value, it carries or restarts.
constexpr std::int64_t kCounterTop = 2147483000;

// A record field: width 0 is an int32, otherwise a text of that many bytes.
struct Field
{
    // The byte offset of the field from the start of the person record.
    std::size_t offset;
    std::size_t width;
};

// Fields are listed in record order: width-0 entries fill `numbers` in turn and the others fill
// `texts`, so the table must hold exactly 20 texts and 3 numbers. The last field ends at byte
// 1843, where the code area begins.
constexpr Field kPersonFields[] = {
    {52, 15}, {67, 101}, {168, 101}, {269, 101}, {370, 16}, {386, 0}, {390, 201}, {591, 201},
    {792, 31}, {823, 31}, {854, 31}, {885, 51}, {936, 101}, {1037, 101}, {1138, 101}, {1239, 51},
    {1290, 0}, {1294, 0}, {1298, 101}, {1399, 201}, {1600, 21}, {1621, 21}, {1642, 201},
};

// The code bytes lie in the 40-byte area that starts here; the spacing, length and salt bytes
// follow it.
constexpr std::size_t kCodeAt = 1843;
constexpr std::size_t kCodeSpacingAt = 1884;
constexpr std::size_t kCodeLengthAt = 1885;
constexpr std::size_t kCodeSaltAt = 1887;
constexpr std::size_t kCodeSaltSize = 6;

// Key-holder layout: three short texts, four long texts, six numbers, then the marker and the
// extra value it guards.
constexpr std::size_t kKeyShortAt[] = {0, 15, 30};
constexpr std::size_t kKeyShortWidth = 15;
constexpr std::size_t kKeyTextAt[] = {90, 346, 602, 858};
constexpr std::size_t kKeyTextWidth = 256;
constexpr std::size_t kKeyNumbersAt = 3930;
constexpr std::size_t kKeyMarkerAt = 4018;
constexpr std::size_t kKeyExtraAt = 4022;

// The entry count sits in the device file's head, and kDeviceEntrySize-byte entries follow the
// head.
constexpr std::size_t kDeviceCountAt = 52;

void putInt32(char *p, std::int32_t v) { io::storeLittle(p, v); }
std::int32_t getInt32(const char *p) { return io::loadLittle<std::int32_t>(p); }

// A person's files are single records; a device file holds a few hundred
// entries at most. Anything far larger is not one of ours.
constexpr qint64 kMaxRecordFileBytes = 16 << 20;

// Throws with the code and message the caller chose for the failing case.
[[noreturn]] void fail(int code, const QString &text) { throw EPhotoBaseError(code, text); }

// Key stream of the code hiding, seeded by the record's random salt bytes.
class CodeKey
{
public:
    // The six salt bytes are folded into the state one at a time by exclusive-or and a
    // multiplication modulo 2^32, so each salt gives its own stream.
    explicit CodeKey(const char *salt)
    {
        m_state = 2166136261u;
        for (std::size_t i = 0; i < kCodeSaltSize; ++i)
            m_state = (m_state ^ static_cast<std::uint8_t>(salt[i])) * 16777619u;
        // A zero state would stay zero under the shift steps and give only zero bytes, so it is
        // replaced by a fixed nonzero value.
        if (m_state == 0)
            m_state = 0x9E3779B9u;
    }
    // Each call applies three shift-and-xor steps and returns the top byte of the state. Hiding
    // and revealing must draw bytes in the same order: length, spacing, then the code bytes.
    std::uint8_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<std::uint8_t>(m_state >> 24);
    }

private:
    std::uint32_t m_state;
};

// True when the text survives the field: it fits and every character exists
// in the code page.
bool fitsField(const std::string &utf8, std::size_t width)
{
    // The text is round-tripped through CP1251. A character with no code-page byte comes back
    // different, and the converted byte count is what the field must hold.
    const std::string bytes = sardon::text::toCp1251(utf8);
    return bytes.size() <= width && sardon::text::fromCp1251(bytes) == utf8;
}

} // namespace

void advanceSaveCounter(PhotoBaseHeader &h)
{
    // Computed wide: a counter found at its limit in a damaged file must carry,
    // not overflow.
    std::uint64_t low = std::uint64_t(h.counterLow) + 1;
    std::int64_t mid = h.counterMid;
    std::int64_t high = h.counterHigh;
    // Past its top, low restarts at 0 and carries; e.g. a counterLow of 4294967000 becomes
    // 4294967001, which is above the top, so low becomes 0 and mid goes up by one.
    if (low > kCounterLowTop) {
        low = 0;
        if (++mid > kCounterTop) {
            mid = 0;
            // Only when all three slots overflow do they restart together, and they restart at 1,
            // not 0.
            if (++high > kCounterTop)
                low = mid = high = 1;
        }
    }
    h.counterLow = static_cast<std::uint32_t>(low);
    h.counterMid = static_cast<std::int32_t>(mid);
    h.counterHigh = static_cast<std::int32_t>(high);
}

void hidePersonCode(char *record, const std::string &code)
{
    // The code is converted before it is cut, so the 40-byte limit counts code-page bytes.
    std::string bytes = sardon::text::toCp1251(code);
    if (bytes.size() > kCodeMaxBytes)
        bytes.resize(kCodeMaxBytes);
    auto *random = QRandomGenerator::global();
    char *salt = record + kCodeSaltAt;
    // The salt and the whole code area are filled with random bytes first, so unused positions
    // look like code bytes.
    for (std::size_t i = 0; i < kCodeSaltSize; ++i)
        salt[i] = static_cast<char>(random->bounded(256));
    char *area = record + kCodeAt;
    for (std::size_t i = 0; i < kCodeMaxBytes; ++i)
        area[i] = static_cast<char>(random->bounded(256));
    const std::size_t length = bytes.size();
    // The spacing keeps the last byte, at (length-1)*spacing, inside the area; e.g. 5 bytes allow
    // spacing 1..8, putting the last byte at offset 32 at most. An empty code allows any spacing
    // from 1 to 40.
    const std::size_t widest = length ? kCodeMaxBytes / length : kCodeMaxBytes;
    const std::size_t spacing = 1 + random->bounded(static_cast<quint32>(widest));

    CodeKey key(salt);
    // Length and spacing each take one byte, masked by the first two key bytes. Both are at most
    // 40, so one byte holds each.
    record[kCodeLengthAt] = static_cast<char>(length ^ key.next());
    record[kCodeSpacingAt] = static_cast<char>(spacing ^ key.next());
    for (std::size_t i = 0; i < length; ++i)
        area[i * spacing] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ key.next());
}

std::string revealPersonCode(const char *record)
{
    CodeKey key(record + kCodeSaltAt);
    // Key bytes are drawn in the same order hidePersonCode used, so the stream lines up with the
    // stored bytes.
    const std::size_t length = static_cast<std::uint8_t>(record[kCodeLengthAt]) ^ key.next();
    const std::size_t spacing = static_cast<std::uint8_t>(record[kCodeSpacingAt]) ^ key.next();
    // A record that was not written by hidePersonCode reads as no code.
    if (length > kCodeMaxBytes || spacing < 1 || (length > 0 && (length - 1) * spacing >= kCodeMaxBytes))
        return {};
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(static_cast<std::uint8_t>(record[kCodeAt + i * spacing]) ^ key.next());
    return sardon::text::fromCp1251(bytes);
}

namespace {
bool isSafeStem(const QString &stem)
{
    // Rejects a stem that contains a path separator or is "." or "..", so the file stays inside
    // the chosen directory.
    return !stem.contains(QLatin1Char('/')) && !stem.contains(QLatin1Char('\\')) && stem != QLatin1String("..")
           && stem != QLatin1String(".");
}
} // namespace

QString PhotoBase::personFile(const QString &directory, char kind, int personIndex, const QString &stem) const
{
    const QString dir = gbase::directoryPath(directory);
    // With a stem, the kind becomes the extension; e.g. stem "card7" with kind 'p' gives
    // "card7.p".
    if (!stem.isEmpty())
        return dir + stem + QLatin1Char('.') + QLatin1Char(kind);
    // Without a stem the number is one-based: personIndex 0 with kind 'p' gives "p1.dat".
    return dir + QLatin1Char(kind) + QString::number(personIndex + 1) + QStringLiteral(".dat");
}


void PhotoBase::writeRecord(const QString &path, const QByteArray &bytes, int createCode, int writeCode)
{
    io::ReplacementFile file(path);
    // Failing to open reports createCode, while a failed write or commit reports writeCode, so
    // callers may pass one code for both.
    if (!file.open())
        fail(createCode, QStringLiteral("Невозможно создать файл: ") + path);
    if (!io::writeAll(file.fd(), bytes.constData(), std::size_t(bytes.size())) || !file.commit())
        fail(writeCode, QStringLiteral("Невозможно записать файл: ") + path);
}

QByteArray PhotoBase::readRecord(const QString &path, std::size_t minSize, int openCode, int readCode)
{
    QByteArray bytes;
    // At most kMaxRecordFileBytes is read. A file that cannot be opened gives openCode; any other
    // non-Ok status, or a file shorter than minSize, gives readCode.
    const io::ReadStatus status = io::readWholeFile(path, bytes, kMaxRecordFileBytes);
    if (status == io::ReadStatus::CannotOpen)
        fail(openCode, QStringLiteral("Невозможно открыть файл: ") + path);
    if (status != io::ReadStatus::Ok || static_cast<std::size_t>(bytes.size()) < minSize)
        fail(readCode, QStringLiteral("Невозможно прочитать файл: ") + path);
    return bytes;
}

void PhotoBase::writeHead(char *record) const
{
    // Every person and device record starts with this head: base id at byte 0, save time at 16, a
    // zero at 24 and the tag at 28. Other bytes keep the zeros the caller filled in.
    putInt32(record, header.baseId);
    io::storeLittle(record + 16, header.saveTime);
    putInt32(record + 24, 0);
    putInt32(record + 28, kPhotoBaseTag);
}

bool PhotoBase::readIndex(const QString &directory)
{
    const QString path = gbase::directoryPath(directory) + QStringLiteral("fotbase.dat");
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(kPhotoHeaderSize);
    // A missing, unreadable or short index resets both counts and returns false, leaving the other
    // header fields as they were.
    if (static_cast<std::size_t>(bytes.size()) < kPhotoHeaderSize) {
        header.divisionCount = 0;
        header.personCount = 0;
        return false;
    }
    io::ByteReader r(bytes);
    header.baseId = r.int32();
    header.counterHigh = r.int32();
    header.counterMid = r.int32();
    header.counterLow = r.uint32();
    header.saveTime = r.float64();
    // The four bytes after the save time are skipped; writeIndex writes zero there.
    r.skip(4);
    header.divisionCount = r.int32();
    header.personCount = r.int32();
    return true;
}

void PhotoBase::writeIndex(const QString &directory, const std::vector<QByteArray> &divisions, bool withPersons,
                           std::int32_t personCount)
{
    const QString path = gbase::directoryPath(directory) + QStringLiteral("fotbase.dat");
    // The new values are built on a copy, so a failed write, which throws, leaves `header` and its
    // counter unchanged.
    PhotoBaseHeader next = header;
    advanceSaveCounter(next);
    next.saveTime = sardon::datetime::now();
    // Without the person list, the previous division and person counts are written back unchanged.
    if (withPersons) {
        next.divisionCount = static_cast<std::int32_t>(divisions.size());
        next.personCount = personCount;
    }
    io::ByteWriter w;
    w.int32(next.baseId);
    w.int32(next.counterHigh);
    w.int32(next.counterMid);
    w.uint32(next.counterLow);
    w.float64(next.saveTime);
    w.int32(0);
    w.int32(next.divisionCount);
    w.int32(next.personCount);
    w.int32(kPhotoBaseTag);
    // Pads the header fields to kPhotoHeaderSize before the division records.
    w.zeros(kPhotoHeaderSize - w.size());
    for (const QByteArray &division : divisions) {
        // Each division is cut to kDivisionRecordSize and zero-padded if shorter, so every record
        // sits at a fixed offset.
        const QByteArray record = division.left(static_cast<qsizetype>(kDivisionRecordSize));
        w.raw(record.constData(), static_cast<std::size_t>(record.size()));
        w.zeros(kDivisionRecordSize - static_cast<std::size_t>(record.size()));
    }
    if (io::replaceFileContents(path, w.data()) != 0)
        fail(211, QStringLiteral("Error 211. Невозможно создать файл: ") + path);
    header = next;
}

void PhotoBase::writePerson(const QString &directory, int personIndex, const TPeopleData &person, const QString &stem)
{
    const QString path = personFile(directory, 'p', personIndex, stem);
    // The path is built first so that the refusal message can name it. A stem that would leave the
    // directory is refused, and so is a negative index.
    if (!isSafeStem(stem) || personIndex < 0)
        fail(212, QStringLiteral("Невозможно создать файл: ") + path);
    // The record starts zero-filled, so short texts and unused bytes are zero.
    QByteArray record(static_cast<qsizetype>(kPersonRecordSize), '\0');
    char *p = record.data();
    writeHead(p);
    std::size_t text = 0, number = 0;
    for (const Field &f : kPersonFields) {
        if (f.width == 0)
            putInt32(p + f.offset, person.numbers[number++]);
        else
            sardon::text::writeFixedField(p + f.offset, f.width, person.texts[text++]);
    }
    // The code is written last because it fills the code area with random bytes.
    hidePersonCode(p, person.code);
    writeRecord(path, record, 212, 212);
}

void PhotoBase::readPerson(const QString &directory, int personIndex, TPeopleData &person, const QString &stem)
{
    const QString path = personFile(directory, 'p', personIndex, stem);
    if (!isSafeStem(stem))
        fail(314, QStringLiteral("Невозможно открыть файл: ") + path);
    // The file must be at least a full person record long. A longer file is accepted, and the
    // bytes past the record are ignored.
    const QByteArray bytes = readRecord(path, kPersonRecordSize, 314, 315);
    const char *p = bytes.constData();
    std::size_t text = 0, number = 0;
    for (const Field &f : kPersonFields) {
        if (f.width == 0)
            person.numbers[number++] = getInt32(p + f.offset);
        else
            person.texts[text++] = sardon::text::readFixedField(p + f.offset, f.width);
    }
    // A code area not written by hidePersonCode reads as an empty code.
    person.code = revealPersonCode(p);
}

void PhotoBase::writeDevices(const QString &directory, int personIndex, const std::vector<TDevicePeople> &devices,
                             const QString &stem)
{
    const QString path = personFile(directory, 'd', personIndex, stem);
    if (!isSafeStem(stem) || personIndex < 0)
        fail(213, QStringLiteral("Невозможно создать файл: ") + path);
    // The buffer is sized for the head plus one fixed-size entry per device; an empty list gives
    // just a head with count 0.
    QByteArray bytes(static_cast<qsizetype>(kDeviceHeadSize + devices.size() * kDeviceEntrySize), '\0');
    char *p = bytes.data();
    writeHead(p);
    putInt32(p + kDeviceCountAt, static_cast<std::int32_t>(devices.size()));
    char *entry = p + kDeviceHeadSize;
    for (const TDevicePeople &d : devices) {
        // Entry layout: the name in 81 bytes, four int32 values from byte 81, then two 201-byte
        // texts at 97 and 298.
        sardon::text::writeFixedField(entry, 81, d.name);
        for (std::size_t i = 0; i < d.values.size(); ++i)
            putInt32(entry + 81 + 4 * i, d.values[i]);
        sardon::text::writeFixedField(entry + 97, 201, d.text1);
        sardon::text::writeFixedField(entry + 298, 201, d.text2);
        entry += kDeviceEntrySize;
    }
    writeRecord(path, bytes, 213, 213);
}

void PhotoBase::readDevices(const QString &directory, int personIndex, std::vector<TDevicePeople> &devices,
                            const QString &stem)
{
    const QString path = personFile(directory, 'd', personIndex, stem);
    if (!isSafeStem(stem))
        fail(316, QStringLiteral("Невозможно открыть файл: ") + path);
    const QByteArray bytes = readRecord(path, kDeviceHeadSize, 316, 317);
    // The count is read straight from the head, which readRecord has already checked is present.
    const std::int32_t count = getInt32(bytes.constData() + kDeviceCountAt);
    io::ByteReader r(bytes);
    r.seek(kDeviceHeadSize);
    // A count beyond the file is a short file, not an allocation.
    if (count < 0 || !r.fits(count, kDeviceEntrySize))
        fail(317, QStringLiteral("Невозможно прочитать файл: ") + path);
    devices.clear();
    devices.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const char *e = bytes.constData() + kDeviceHeadSize + static_cast<std::size_t>(i) * kDeviceEntrySize;
        TDevicePeople d;
        d.name = sardon::text::readFixedField(e, 81);
        for (std::size_t k = 0; k < d.values.size(); ++k)
            d.values[k] = getInt32(e + 81 + 4 * k);
        d.text1 = sardon::text::readFixedField(e + 97, 201);
        d.text2 = sardon::text::readFixedField(e + 298, 201);
        devices.push_back(std::move(d));
    }
}

void PhotoBase::writeKeyHolder(const QString &directory, int personIndex, const TPeopleData &person, const QString &stem)
{
    const QString path = personFile(directory, 'o', personIndex, stem);
    if (!isSafeStem(stem) || personIndex < 0)
        fail(211, QStringLiteral("Невозможно создать файл: ") + path);
    // Refuse rather than write a record that would lose part of a text.
    for (std::size_t i = 0; i < person.keyShortTexts.size(); ++i)
        if (!fitsField(person.keyShortTexts[i], kKeyShortWidth))
            fail(575, QStringLiteral("Ошибка данных"));
    // The long texts fail with their own code, 576, against 575 for the short ones. Every check
    // runs before the record is built, so nothing is written when a text does not fit.
    for (std::size_t i = 0; i < person.keyTexts.size(); ++i)
        if (!fitsField(person.keyTexts[i], kKeyTextWidth))
            fail(576, QStringLiteral("Ошибка данных"));
    QByteArray record(static_cast<qsizetype>(kKeyHolderRecordSize), '\0');
    char *p = record.data();
    for (std::size_t i = 0; i < person.keyShortTexts.size(); ++i)
        sardon::text::writeFixedField(p + kKeyShortAt[i], kKeyShortWidth, person.keyShortTexts[i]);
    for (std::size_t i = 0; i < person.keyTexts.size(); ++i)
        sardon::text::writeFixedField(p + kKeyTextAt[i], kKeyTextWidth, person.keyTexts[i]);
    for (std::size_t i = 0; i < person.keyNumbers.size(); ++i)
        putInt32(p + kKeyNumbersAt + 4 * i, person.keyNumbers[i]);
    // The marker lets readKeyHolder tell whether the extra value was written.
    putInt32(p + kKeyMarkerAt, kKeyExtraMarker);
    putInt32(p + kKeyExtraAt, person.keyExtra);
    // A failed create reports 211, while a failed write or commit reports 288.
    writeRecord(path, record, 211, 288);
}

void PhotoBase::readKeyHolder(const QString &directory, int personIndex, TPeopleData &person, const QString &stem)
{
    const QString path = personFile(directory, 'o', personIndex, stem);
    if (!isSafeStem(stem))
        fail(311, QStringLiteral("Невозможно открыть файл: ") + path);
    if (!QFile::exists(path))
        return;
    const QByteArray bytes = readRecord(path, kKeyHolderRecordSize, 311, 312);
    // The size must match exactly, so a longer file fails here with 313 even though readRecord
    // accepted it.
    if (static_cast<std::size_t>(bytes.size()) != kKeyHolderRecordSize)
        fail(313, QStringLiteral("Ошибка загрузки данных"));
    const char *p = bytes.constData();
    for (std::size_t i = 0; i < person.keyShortTexts.size(); ++i)
        person.keyShortTexts[i] = sardon::text::readFixedField(p + kKeyShortAt[i], kKeyShortWidth);
    for (std::size_t i = 0; i < person.keyTexts.size(); ++i)
        person.keyTexts[i] = sardon::text::readFixedField(p + kKeyTextAt[i], kKeyTextWidth);
    for (std::size_t i = 0; i < person.keyNumbers.size(); ++i)
        person.keyNumbers[i] = getInt32(p + kKeyNumbersAt + 4 * i);
    // Without the marker, keyExtra reads as 0 whatever the bytes hold.
    person.keyExtra = getInt32(p + kKeyMarkerAt) == kKeyExtraMarker ? getInt32(p + kKeyExtraAt) : 0;
}

} // namespace sardon::sitedoc
