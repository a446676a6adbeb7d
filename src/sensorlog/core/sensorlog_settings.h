#pragma once
// sensorlog's persistent settings: read once at start, written at exit, and
// edited by the settings and filter dialogs. A plain value, so that a dialog
// can work on a copy and the program compare it with what is in force.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace sardon {
class RegistryKey;
}

namespace sardon::sensorlog {

inline const QString kSettingsKeyPath = QStringLiteral("Software\\KAVREL\\SARDON\\R7700\\sensorlog");

enum TDataSource { kSourceFile = 0, kSourceRemote = 1, kSourceCom = 2 };

inline constexpr int kGridColumns = 10;

// What an export writes (EXPORTVALUETYPE): ask each time, ADC values,
// converted values, or both.
enum TExportValueType { kExportAsk = 0, kExportAdc = 1, kExportConverted = 2, kExportBoth = 3 };

// Colours are 0xRRGGBB here (QColor::fromRgb takes them as they are); the
// settings store keeps them in blue-green-red byte order.
using TRgb = std::uint32_t;

// A colour with the font that goes with it, kept in one 32-bit value:
// bits 0..23 the colour (blue-green-red byte order), bits 24..30 the font
// size, bit 31 bold.
struct TFontColour
{
    TRgb colour = 0;
    int size = 8;
    bool bold = false;

    friend bool operator==(const TFontColour &, const TFontColour &) = default;
};

inline constexpr int kMinFontSize = 8;
inline constexpr int kMaxFontSize = 12;

// The colour stored as a 32-bit blue-green-red value, and back. A value
// with bits above the 24 colour bits is not a plain colour: nothing.
std::uint32_t colourToBgr(TRgb colour);
std::optional<TRgb> colourFromBgr(std::int64_t bgr);
std::uint32_t packFontColour(const TFontColour &entry);
// A size outside 8..12 becomes 8.
TFontColour unpackFontColour(std::uint32_t packed);

// The five entries of the colour list of the settings dialog, in its order.
enum TColourEntry { kSensorColour = 0, kSelectColour, kBackgroundColour, kAxisColour, kGridLineColour };
inline constexpr int kColourEntries = 5;
// The value names (SensorColor, ...) and the captions of the colour list.
QString colourEntryName(int entry);
QString colourEntryCaption(int entry);

struct TSensorlogSettings
{
    // Data source.
    int source = kSourceFile;            // ACP_SOURCE
    QString acpFile;                     // ACP_FILE
    QString ipAddress = QStringLiteral("127.0.0.1"); // IP_ADDRESS
    int port = 3000;                     // IPORT_R7700, 1..9999 in the dialog
    // The scrambler's key, shared with the ADC service. A setting (HLM_KEY)
    // so that an installation can change it; the default is the one both
    // sides have always used.
    QByteArray passwordKey;
    bool synchronise = false;            // SYNCHACPARM
    bool updateCheck = false;            // UPDATECHECK
    int updateSeconds = 10;              // UPDATEFILETIME, 1..86400

    // Main window and sensor list.
    bool buttonCaptions = false;         // BUTTON_CHECKED (presence)
    bool hideDeleted = false;            // BUTTON_CHECKED2 (presence)
    int sortType = 0;                    // SORT_TYPE: 0 by device and loop, 1 by zone
    bool typeFilter = false;             // FILTRTYPES
    std::array<std::uint8_t, 32> shownTypes; // FILTER_TYPES_DEVICES: bit t = device type t shown
    QRect bounds{229, 223, 800, 600};    // FORM_LEFT, FORM_TOP, FORM_WIDTH, FORM_HEIGTH
    std::array<int, kGridColumns> gridWidths{40, 40, 40, 260, 50, 50, 50, 50, 50, 50};
    int selectDivision = 0;              // SELECTDIVISION, kept for the zone reports

    // Saving records to a file.
    bool notRewrite = false;             // NOTREWRITE (presence): append when saving
    QString saveFileName;                // SAVEFILENAME
    int saveData = 0;                    // SAVEDATA: the last save scope

    // The graph: type, colours, options, grid and period.
    int graphType = 0;                   // GRAPHTYPE: 0 minimum-maximum, 1 averaged
    TRgb minColour = 0x0000FF;           // CL_MIN, blue
    TRgb maxColour = 0xFF0000;           // CL_MAX, red
    TRgb exactColour = 0x000000;         // CL_FULL, black
    TRgb meanColour = 0x000000;          // CL_MAIN, black
    bool scaleY = false;                 // SCALE_Y
    bool convert = true;                 // ACP_TO_CI
    bool hScroll = true;                 // HScroll
    bool vScroll = true;                 // VScroll
    int gridMode = 0;                    // SETKA: 0 automatic, 1 manual step, 2 none
    int gridStep = 1;                    // STEP, 1..255
    bool histogram = false;              // HISTOGRAM
    int histogramWidth = 20;             // HIS_WIDTH, 1..1000
    int periodIndex = 1;                 // PERIOD_INDEX
    double periodBegin = 0;              // PERIOD_BEGIN (stored as date-and-time text)
    double periodEnd = 0;                // PERIOD_END

    // Fonts and colours: the sensor list (its size and bold are the list's
    // font), selected sensors, the graph's background, title and axes (its
    // size is the graph's font size) and grid lines.
    std::array<TFontColour, kColourEntries> fontColours;

    // Exports.
    int exportValueType = kExportAsk;    // EXPORTVALUETYPE, kept as stored: exports report a bad one

    TSensorlogSettings();

    // Missing or unreadable values keep their defaults. A remembered
    // password left in the settings file by an older version (HLM) is
    // returned in legacyScrambledPassword for moving into the keyring.
    void load(const RegistryKey &key, QByteArray *legacyScrambledPassword = nullptr);
    // Writes every value and removes HLM: the password lives in the keyring.
    void save(RegistryKey &key) const;

    bool typeShown(int deviceType) const;
    void setTypeShown(int deviceType, bool shown);

    friend bool operator==(const TSensorlogSettings &, const TSensorlogSettings &) = default;
};

// Names of the grid width values, in column order.
extern const std::array<const char *, kGridColumns> kGridWidthNames;

} // namespace sardon::sensorlog
