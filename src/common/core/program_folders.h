#pragma once
// Where a program keeps what it writes (reports, buffers, logs) and where it
// finds the read-only files that ship with the suite (symbol sheets, help,
// demo installation).

#include <QString>

namespace sardon {

// "The program's folder", created when missing: $SARDON_HOME/<program> when
// SARDON_HOME is set; else the executable's folder when it holds data/ (the
// build tree, a portable copy); else the user's share folder's
// sardon/<program> ($XDG_DATA_HOME, ~/.local/share when that is unset), as
// for an installed program, whose executable's folder is never written.
// program is the program's name ("devtune", "sensorlog", "sitedoc").
QString programFolder(const QString &program);

// The read-only data folder, found the same way: $SARDON_HOME/data, the
// executable's data/, <prefix>/share/sardon/data beside an installed
// executable's bin/, the user's share folder's sardon/data; the first that
// exists. Empty when none does.
QString dataFolder();

// What the two functions above decide from, so that the rules can be shown
// to hold without touching the real environment.
struct FolderInputs
{
    QString sardonHome;                    // $SARDON_HOME, empty when unset
    QString executableDir;
    QString userHome;
    QString xdgDataHome;                   // $XDG_DATA_HOME, empty when unset
};

FolderInputs currentFolderInputs();
QString programFolder(const QString &program, const FolderInputs &inputs);
QString dataFolder(const FolderInputs &inputs);

} // namespace sardon
