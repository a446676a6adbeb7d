#pragma once
// The application message carried as a dispatch's attached data: a 144-byte
// header (number, kind, reference, total length, text, sender) and a payload;
// the message counter; and the file list that carries graphic base files.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace sardon::sitedoc::server {

inline constexpr int kAppHeaderSize = 144;
inline constexpr int kAppTextWidth = 53;
inline constexpr int kAppSenderWidth = 71;

namespace message_kind {
inline constexpr std::int32_t Text = 1;
inline constexpr std::int32_t Acknowledgement = 2;
inline constexpr std::int32_t Files = 4;
inline constexpr std::int32_t ServerClosed = 2201;
} // namespace message_kind

inline const QByteArray kBaseRequest = QByteArrayLiteral("DataBase Requierest");
inline const QByteArray kBaseChange = QByteArrayLiteral("DataBase Change");
inline const QByteArray kLiveClientCheck = QByteArrayLiteral("LiveClientCheck");
inline const QByteArray kHaveRec = QByteArrayLiteral("HaveRec");
// The client that keeps the graphic base.
inline const QByteArray kBaseKeeperName = QByteArrayLiteral("CPIAvfrzn7");

struct TMessageNumber
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    bool operator==(const TMessageNumber &) const = default;
};

// Numbers messages: the low word counts from 1 and carries into the high
// word; past 0x0FFFFFFF in the high word it starts again at 1, 0.
class TMessageCounter
{
public:
    TMessageNumber next();
    void setCurrent(TMessageNumber current) { m_current = current; }

private:
    TMessageNumber m_current;
};

struct TAppMessage
{
    TMessageNumber number;
    std::int32_t kind = 0;
    std::int32_t reference = -1;
    std::int32_t totalLength = kAppHeaderSize; // as the header states it
    QByteArray text;                           // Windows-1251, at most 52 bytes
    QByteArray senderName;                     // Windows-1251, at most 70 bytes
    QByteArray payload;

    // The header with totalLength = payload + 144, then the payload.
    QByteArray encode() const &;
    // The same in the payload's own storage (the header goes in its front room).
    QByteArray encode() &&;
    // Nothing when shorter than the header. The payload is everything after
    // the header, whatever the total length field says; it refers to the
    // bytes' storage (QByteArray::fromRawData): valid while bytes lives unchanged.
    static std::optional<TAppMessage> decode(const QByteArray &bytes);
    // A temporary would leave the payload pointing at freed bytes.
    static std::optional<TAppMessage> decode(QByteArray &&) = delete;

private:
    QByteArray header() const;
};

// Names of a file list are cut to this many bytes.
inline constexpr int kListedNameWidth = 14;

// One file of a file list, as a view into the list's bytes.
struct TListedFile
{
    QByteArray name;   // as sent, up to 14 bytes
    qsizetype offset = 0;
    std::int32_t size = 0;
};

struct TFileList
{
    QList<TListedFile> files; // the whole ones, in order
    bool cutShort = false;    // a size ran past the end, or a name was cut
    bool tooMany = false;     // more entries than one message may carry; the rest ignored
};

// Files one message may carry at most; a plan has a handful.
inline constexpr int kMaxFilesPerMessage = 4096;

TFileList parseFileList(const QByteArray &payload);
// Appends one file entry (name cut to 14 bytes).
void appendListedFile(QByteArray &payload, const QByteArray &name, const QByteArray &bytes);

} // namespace sardon::sitedoc::server
