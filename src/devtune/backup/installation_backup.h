#pragma once
// Backing up the whole installation into one folder, comparing the
// installation with such a folder and restoring devices from it, all through
// the session's ordinary reading and write-from-file paths. The window and
// the command line both call these.

#include "devtune/backup/backup_index.h"
#include "devtune/backup/installation_compare.h"

#include <QString>

#include <vector>

namespace sardon::devtune {
class TDevtuneSession;
}

namespace sardon::devtune::backup {

// How long one device may take over one command before a series gives up
// on it and goes on (a full reading of a large panel takes tens of seconds).
inline constexpr int kDeviceTimeoutMs = 120000;

struct TBackupOptions
{
    int deviceTimeoutMs = kDeviceTimeoutMs;
    std::string workstation; // the index's source; empty: host and server class
    // Also read each device's keys (of devices whose configuration was read)
    // and keep them in a keys file beside the configuration's.
    bool keys = false;
};

struct TBackupResult
{
    enum class End { Written, Cancelled, LinkLost };
    End end = End::Written;
    QString folder;
    TBackupIndex index;

    // Devices missing something asked for (configuration or keys).
    int FailedCount() const;
};

// Reads every listed device whole and writes `folder`: a file per device
// read, in the XML export format, and the index. The folder is built beside
// its place under a temporary name and renamed into place at the end, so it
// appears complete or not at all (cancelled, link lost: nothing). Throws
// sardon::Error (operation "Копия установки") when the folder exists and is
// not empty, or cannot be written.
TBackupResult BackupInstallation(TDevtuneSession &session, const QString &folder, const TBackupOptions &options);

// Reads the index, then each device that the backup and the installation
// both hold with the same type, and compares it with its file. Throws
// sardon::Error when the folder holds no readable index.
TInstallationComparison CompareInstallation(TDevtuneSession &session, const QString &folder, const TBackupOptions &options);

// Writes the file's values of each restorable row back with the ordinary
// write command (values that do not fit and unknown paths were listed by the
// comparison and are never written). Returns how many values were written;
// stops at a cancelled or failed write.
int RestoreDevices(TDevtuneSession &session, const std::vector<const TDeviceComparison *> &rows);

} // namespace sardon::devtune::backup
