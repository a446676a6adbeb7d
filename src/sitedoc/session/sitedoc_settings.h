#pragma once
// sitedoc's persistent settings: read once when the main window is made,
// written once when it closes, under the plug-in's registry key. The struct's
// initial values are the window's design state (what a machine without the
// settings key sees); load() applies the stored values, each with its own
// default when missing.

#include "sitedoc/model/plan_colors.h"

#include <QString>

#include <cstdint>

namespace sardon {
class Registry;
class RegistryKey;
}

namespace sardon::sitedoc {

struct PlanModel;

inline const QString kPluginKeyPath = QStringLiteral("\\SOFTWARE\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\");
inline const QString kSettingsKeyPath = QStringLiteral("\\SOFTWARE\\KAVREL\\SARDON\\R7700\\PlugIns\\KVREPORT\\settings");
inline const QString kPluginMenuName = QStringLiteral("ПО Автодокументирования");

// The JPEG quality as stored: positive while saving plan images as JPEG is
// on, negative while off; its magnitude is the quality.
struct JpegQuality
{
    static constexpr int kDesignValue = -50;
    static constexpr int kMissingValue = -40;
    // A stored value brought into range: above 100 -> 60, below -100 -> -60, 0 -> -99.
    static int normalise(int stored);
    static bool isOn(int value) { return value > 0; }
    static int quality(int value) { return value < 0 ? -value : value; }
    // The compression dialog's position (1..100) as a quality: 100 - position, 1 at 100.
    static int fromCompression(int position);
    static int toCompression(int quality) { return 100 - quality; }
};

// ReportSections bits of the report menu's check items.
// They are stored as they stand ("rfiltr"), so a value written by the
// installations' earlier program turns on the same sections here.
namespace reportbits {
inline constexpr std::uint32_t kLinks = 0x01;
inline constexpr std::uint32_t kDevices = 0x02;
inline constexpr std::uint32_t kZones = 0x04;
inline constexpr std::uint32_t kLoops = 0x10;
inline constexpr std::uint32_t kPlanImages = 0x20;
inline constexpr std::uint32_t kDeviceKeys = 0x40;
inline constexpr std::uint32_t kAll = 0xFFFFFF;
} // namespace reportbits

struct SitedocSettings
{
    static constexpr int kDefaultWidth = 740;
    static constexpr int kDefaultHeight = 580;
    static constexpr int kDefaultTreeWidth = 320;
    // Stored window sizes outside these are taken as damaged and replaced by the defaults.
    static constexpr int kMinWindowSide = 200;
    static constexpr int kMaxWindowSide = 16384;
    static constexpr int kPlanColorMissing = 0x00FFFF; // RGB(255,255,0)
    static constexpr int kRowColorMissing = 0xFFFFFF;

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    int treeWidth = kDefaultTreeWidth;
    bool toolPanel = true;
    PlanColors planColors;
    ReportRowColors rowColors;
    QString basePath;           // graphic base folder, with its trailing separator
    QString serverAddress;      // not empty: network mode (the client/server variant)
    bool fullReport = false;    // hidden menu item, kept only
    std::uint32_t reportSections = reportbits::kAll;
    int jpeg = JpegQuality::kDesignValue;
    int outputMode = 0;         // 0 HTML, 1 spreadsheet, 2 text; not stored

    // The program password as a salted slow hash (password_hash.h); empty: none.
    QString programPasswordHash;
    // The console password; kept in the desktop keyring, never in the file.
    QString consolePassword;

    bool networkMode() const { return !serverAddress.trimmed().isEmpty(); }
    // What the model takes from the settings: the plan colours for the plan
    // view and the report images, the row colours for the reports.
    void applyColoursTo(PlanModel &model) const;

    // Reads the stored values over the current ones when the key exists
    // (false otherwise, nothing changed). Stored passwords come back in
    // `storedProgramPassword` and `storedConsolePassword` as the file holds
    // them, for the password store to convert.
    bool load(const sardon::RegistryKey &key, QString *storedProgramPassword = nullptr,
              QString *storedConsolePassword = nullptr);
    // Writes every value; "mainstr" gets the hash form, "devstr" is removed
    // unless `keepConsoleValue` (the keyring could not take the password).
    void save(sardon::RegistryKey &key, bool keepConsoleValue = false) const;
};

// Writes the plug-in's registration: creates the key with "Path", "MenuName"
// and "Start" = "No" when it is missing, else rewrites "Path" when it differs.
void registerPlugin(sardon::Registry &registry, const QString &programPath);

} // namespace sardon::sitedoc

namespace sardon::sitedoc {
// The server address as typed into the masked field ("192.168.  1. 10"):
// the digits of each dot-separated group with blanks ignored; an address
// with a missing or empty group or a group above 255 is "0.0.0.0".
QString normaliseServerAddress(const QString &typed);
} // namespace sardon::sitedoc
