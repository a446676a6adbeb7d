#pragma once
// The index of an installation backup folder: when and from which
// workstation it was taken, and every device with its address, type and
// version, what was read, or why it could not be (format in
// docs/devtune-backup.md). The index is outside input when read back.

#include <QString>

#include <string>
#include <vector>

namespace sardon::devtune::backup {

inline const QString kIndexFileName = QStringLiteral("index.xml");
inline constexpr char kIndexElement[] = "Копия";
inline constexpr char kIndexFormatVersion[] = "1";
// What a device file holds ("прочитано").
inline constexpr char kReadConfiguration[] = "конфигурация";
inline constexpr char kReadKeys[] = "ключи";

struct TBackupEntry
{
    int Address = 0;
    std::string Type;    // as the workstation names it (attribute text)
    std::string Version; // "M.mm", empty when unknown
    std::string Read;    // kReadConfiguration when a file was written
    std::string Error;   // why nothing was written (decoded text)
    std::string Note;    // values left unread although the file was written
    // The keys, when the backup was asked for them: read (KeysRead is
    // kReadKeys, KeyCount keys in the keys file), a device without keys
    // (NoKeys), or why they could not be read (KeysError).
    std::string KeysRead;
    int KeyCount = 0;
    std::string KeysError;
    std::string NoKeys;  // the device keeps no keys: the workstation's words

    bool Saved() const { return Error.empty() && !Read.empty(); }
    bool KeysSaved() const { return KeysError.empty() && !KeysRead.empty(); }
    // Something asked for is missing: the configuration, or the keys.
    bool Failed() const { return !Saved() || !KeysError.empty(); }
    // What is missing and why, as the window and the command line list it.
    std::string FailureText() const { return !Saved() ? Error : "ключи не сохранены: " + KeysError; }
};

struct TBackupIndex
{
    std::string Date;        // dd.MM.yyyy hh:mm:ss
    std::string Workstation; // host and server class (decoded text)
    std::vector<TBackupEntry> Devices;

    const TBackupEntry *Find(int address) const;
};

// The device file's name: derived from the address alone, never taken from
// the index, so that an edited index cannot point anywhere else.
QString DeviceFileName(int address);

// The index as text (UTF-8, with the Windows-1251 declaration the written
// file carries).
std::string IndexXml(const TBackupIndex &index);
// Reads an index text; throws sardon::Error (operation "Копия установки")
// when it is not one: not parsed, another document element, an address
// outside 1..255 or given twice.
TBackupIndex ParseIndex(const std::string &text);

} // namespace sardon::devtune::backup
