#pragma once
// sensorlog's persistent settings as far as the data sources, the sensor
// list and the main window need them: read once at start, written at exit.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

namespace sardon {
class RegistryKey;
}

namespace sardon::sensorlog {

inline const QString kSettingsKeyPath = QStringLiteral("Software\\KAVREL\\SARDON\\R7700\\sensorlog");

enum TDataSource { kSourceFile = 0, kSourceRemote = 1, kSourceCom = 2 };

inline constexpr int kGridColumns = 10;

struct TSensorlogSettings
{
    int source = kSourceFile;            // ACP_SOURCE
    QString acpFile;                     // ACP_FILE
    QString ipAddress = QStringLiteral("127.0.0.1"); // IP_ADDRESS
    int port = 3000;                     // IPORT_R7700
    // The scrambler's key, shared with the ADC service. A setting (HLM_KEY)
    // so that an installation can change it; the default is the one both
    // sides have always used.
    QByteArray passwordKey;
    bool synchronise = false;            // SYNCHACPARM
    bool buttonCaptions = false;         // BUTTON_CHECKED (presence)
    bool hideDeleted = false;            // BUTTON_CHECKED2 (presence)
    int sortType = 0;                    // SORT_TYPE
    bool typeFilter = false;             // FILTRTYPES
    std::array<std::uint8_t, 32> shownTypes; // FILTER_TYPES_DEVICES
    // The graph: its type, options and period, and the re-reading of the file.
    int graphType = 0;                   // GRAPHTYPE: 0 minimum-maximum, 1 averaged
    bool scaleY = false;                 // SCALE_Y
    bool convert = true;                 // ACP_TO_CI
    bool histogram = false;              // HISTOGRAM
    int histogramWidth = 20;             // HIS_WIDTH, 1..1000
    int periodIndex = 1;                 // PERIOD_INDEX
    double periodBegin = 0;              // PERIOD_BEGIN (stored as date-and-time text)
    double periodEnd = 0;                // PERIOD_END
    bool updateCheck = false;            // UPDATECHECK
    int updateSeconds = 10;              // UPDATEFILETIME, 1..86400
    QRect bounds{229, 223, 800, 600};    // FORM_LEFT, FORM_TOP, FORM_WIDTH, FORM_HEIGTH
    std::array<int, kGridColumns> gridWidths{40, 40, 40, 260, 50, 50, 50, 50, 50, 50};

    TSensorlogSettings();

    // Missing or unreadable values keep their defaults. A remembered
    // password left in the settings file by an older version (HLM) is
    // returned in legacyScrambledPassword for moving into the keyring.
    void load(const RegistryKey &key, QByteArray *legacyScrambledPassword = nullptr);
    // Writes every value and removes HLM: the password lives in the keyring.
    void save(RegistryKey &key) const;
};

// Names of the grid width values, in column order.
extern const std::array<const char *, kGridColumns> kGridWidthNames;

} // namespace sardon::sensorlog
