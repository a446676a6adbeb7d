#pragma once
// devtune's persistent settings: read once at start, written once at exit,
// under the program's registry key.

#include "devtune/core/setting_flags.h"

#include <QRect>
#include <QString>

#include <cstdint>

namespace sardon {
class RegistryKey;
}

namespace sardon::devtune {

inline const QString kSettingsKeyPath = QStringLiteral("Software\\KAVREL\\SARDON\\R7700\\PlugIns\\Devtune");
inline const QString kMenuName = QStringLiteral("Конфигурирование приборов");

struct DevtuneSettings
{
    QRect bounds{0, 0, 800, 600};  // Left, Top, Width, Height
    bool boundsStored = false;     // false: let the window manager place the window
    int leftWidth = 300;
    int fontSize = 8;              // 8..12
    bool fontBold = false;
    int exportIndex = 0;           // 0 HTML, 1 text, 2 XML
    std::uint32_t flags = 0x70;
    QString login;
    // Kept in the desktop keyring, never in the settings file (PasswordVault).
    QString password;
    bool printFontBold = false;
    int printFontSize = 40;        // tenths of a millimetre, 30..60
    int printLineIndent = 30;      // 10..100
    int printLeftRightIndent = 20; // 0..100
    int printTopBottomIndent = 5;  // 0..100
    int readerAddress = 1;         // 1..127
    int readerNumber = 0;          // 0 any, 1, 2

    bool has(SettingsFlag f) const { return (flags & f) != 0; }
    void set(SettingsFlag f, bool on) { flags = on ? (flags | f) : (flags & ~std::uint32_t(f)); }

    // Everything the settings dialog edits; the dialog's "Принять" is enabled
    // only while its fields differ from the current settings in these.
    bool sameDialogFields(const DevtuneSettings &other) const;

    // Reads every value (missing ones keep their defaults; out-of-range ones
    // are brought into range). A plain-text password left by an older version
    // is returned in `legacyPassword` for moving into the keyring.
    void load(const sardon::RegistryKey &key, QString *legacyPassword = nullptr);
    // Writes every value, plus "MenuName" and "Path" (programPath). A
    // plain-text password of an older version is deleted unless it is to be
    // kept (the keyring could not take it).
    void save(sardon::RegistryKey &key, const QString &programPath, bool keepLegacyPassword = false) const;
};

} // namespace sardon::devtune
