#pragma once
// The personnel photo base that sitedoc keeps next to the graphic base for the
// photo role of its server link: "fotbase.dat" with the division records, and per
// person a person record ("p"), its device entries ("d") and its key-holder
// record ("o"). Only this system writes and reads these files.

#include "common/core/error.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sardon::sitedoc {

inline constexpr std::size_t kPhotoHeaderSize = 220;
inline constexpr std::size_t kDivisionRecordSize = 1956;
inline constexpr std::size_t kPersonRecordSize = 1897;
inline constexpr std::size_t kDeviceHeadSize = 92;
inline constexpr std::size_t kDeviceEntrySize = 551;
inline constexpr std::size_t kKeyHolderRecordSize = 4422;
inline constexpr std::int32_t kPhotoBaseTag = 721518;
inline constexpr std::int32_t kKeyExtraMarker = 0xBC614E;
inline constexpr std::size_t kCodeMaxBytes = 40;

struct PhotoBaseHeader
{
    std::int32_t baseId = 0;
    std::int32_t counterHigh = 0;       // slot 1
    std::int32_t counterMid = 0;        // slot 2
    std::uint32_t counterLow = 0;       // slot 3
    double saveTime = 0.0;              // days since 30.12.1899, local time
    std::int32_t divisionCount = 0;
    std::int32_t personCount = 0;
};

// The person's data; the meaning of the fields is the workstation's own, so they
// are kept as texts and numbers in record order.
struct TPeopleData
{
    static constexpr int kTextCount = 20;
    std::array<std::string, kTextCount> texts;
    std::array<std::int32_t, 3> numbers{};
    std::string code;                   // hidden in the record, never stored in plain
    // From the key-holder record.
    std::array<std::string, 3> keyShortTexts;
    std::array<std::string, 4> keyTexts;
    std::array<std::int32_t, 6> keyNumbers{};
    std::int32_t keyExtra = 0;          // kept only under its marker
};

struct TDevicePeople
{
    std::string name;
    std::array<std::int32_t, 4> values{};
    std::string text1;
    std::string text2;
};

// A photo base file that cannot be written or read: the code and text the
// workstation's programs give for the case (docs/gbase.md), e.g. 212 and
// "Невозможно создать файл: " + path.
class EPhotoBaseError : public sardon::Error
{
public:
    EPhotoBaseError(int code, const QString &text) : sardon::Error({}, text), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// Advances the save counter: slot 3 counts saves and carries into slot 2, slot 2
// into slot 1; past the top all three restart at 1.
void advanceSaveCounter(PhotoBaseHeader &header);

// The 40-byte hiding of the person's code (bytes 1843..1892 of a person record).
void hidePersonCode(char *record, const std::string &code);
std::string revealPersonCode(const char *record);

class PhotoBase
{
public:
    PhotoBaseHeader header;

    // Reads "fotbase.dat"; when there is none that can be read the division and
    // person counts are 0 and false is returned.
    bool readIndex(const QString &directory);
    // Saves "fotbase.dat" with the next counter value and the current time. The
    // counts are refreshed only when the save includes the person list.
    // Division records are cut or padded to their size.
    void writeIndex(const QString &directory, const std::vector<QByteArray> &divisions, bool withPersons,
                    std::int32_t personCount);

    // Person n-1 is written to "p"/"d"/"o" n ".dat", or to directory + stem + ".p"
    // (".d", ".o") when a stem is given. A stem naming another folder is refused.
    // Every operation throws EPhotoBaseError when it fails.
    void writePerson(const QString &directory, int personIndex, const TPeopleData &person, const QString &stem = {});
    void readPerson(const QString &directory, int personIndex, TPeopleData &person, const QString &stem = {});
    void writeDevices(const QString &directory, int personIndex, const std::vector<TDevicePeople> &devices,
                      const QString &stem = {});
    void readDevices(const QString &directory, int personIndex, std::vector<TDevicePeople> &devices,
                     const QString &stem = {});
    void writeKeyHolder(const QString &directory, int personIndex, const TPeopleData &person, const QString &stem = {});
    // A missing key-holder file is not an error: the person is left as it was.
    void readKeyHolder(const QString &directory, int personIndex, TPeopleData &person, const QString &stem = {});

private:
    QString personFile(const QString &directory, char kind, int personIndex, const QString &stem) const;
    void writeRecord(const QString &path, const QByteArray &bytes, int createCode, int writeCode);
    QByteArray readRecord(const QString &path, std::size_t minSize, int openCode, int readCode);
    void writeHead(char *record) const;
};

} // namespace sardon::sitedoc
