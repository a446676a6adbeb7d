#pragma once
// devtune without a window: "--backup DIR" and "--compare DIR" connect with
// the stored login and the keyring's password, run the same backup or
// comparison as the window, print what the window's list shows, and end
// with a status a timer can act on.

#include <QString>

#include <string>

namespace sardon::devtune {
class TDevtuneSession;
}

namespace sardon::devtune::backup {

// Exit statuses of the command line.
enum TExitStatus : int {
    kExitEqual = 0,       // equal / backup complete
    kExitDiffers = 1,     // differences found / backup written, devices failed
    kExitUsage = 2,       // bad command line, no stored login
    kExitNoLink = 3,      // no connection, login or rights refused, link lost
    kExitFolder = 4,      // the backup cannot be written or read
    kExitIncomplete = 5,  // some devices or files could not be compared
};

struct TCommandOptions
{
    enum class Job { Backup, Compare };
    Job job = Job::Compare;
    QString folder;
    QString classId;           // empty: the workstation's default
    QString registryFile;      // empty: the default settings file
    int deviceTimeoutMs = 0;   // 0: the default
    bool keys = false;         // a backup reads the devices' keys too
};

// Runs a job on a session that is already connected and listed; the
// command line's standard output goes to `out`, errors to `err`.
int RunJob(TDevtuneSession &session, const TCommandOptions &options, std::string &out, std::string &err);

// Connects with the stored settings and runs the job; needs a running
// QCoreApplication.
int RunCommand(const TCommandOptions &options, std::string &out, std::string &err);

} // namespace sardon::devtune::backup
