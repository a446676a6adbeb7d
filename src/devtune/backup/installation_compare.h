#pragma once
// The installation held against a backup folder: one row per device, and
// the texts the list window, its print and export, and the command line
// show of it (one function each, so that they always agree).

#include "devtune/export/config_compare.h"
#include "devtune/export/config_tables.h"

#include <string>
#include <utility>
#include <vector>

namespace sardon::devtune::backup {

struct TDeviceComparison
{
    enum class State {
        Same,
        Differs,          // the device's values differ from its file
        BackupOnly,       // in the backup, no device at that address now
        InstallationOnly, // a device the backup does not know
        OtherType,        // another type at that address
        NotInBackup,      // the backup lists it as not read
        Unreadable,       // the device could not be read now
        BadFile,          // its file is missing or damaged
    };
    State state = State::Same;
    int Address = 0;
    std::string InstallationType;
    std::string BackupType;
    std::string Note; // why (not read, bad file)
    exporting::TComparison Differences;
    // What restoring writes: (parameter node key, value of the file).
    std::vector<std::pair<int, std::string>> Writes;

    bool Restorable() const { return state == State::Differs && !Writes.empty(); }
};

struct TInstallationComparison
{
    std::vector<TDeviceComparison> Rows;
    bool Cancelled = false;

    bool Equal() const;
    // False when a device or a file could not be compared at all.
    bool Complete() const;
};

// "совпадает", "различий: 3", "только в копии", ...
std::string RowResultText(const TDeviceComparison &row);
// The list, tab-separated, then each device's differences under its title.
std::string InstallationComparisonText(const TInstallationComparison &comparison);
// The same as tables for print and HTML.
std::vector<exporting::TConfigSection> InstallationComparisonSections(const TInstallationComparison &comparison);
// The title a device's differences go under.
std::string DeviceTitle(const TDeviceComparison &row);

} // namespace sardon::devtune::backup
