/*
 * Decides where a program writes its files and where the read-only data shipped with the suite is
 * found, from a FolderInputs snapshot of the environment. currentFolderInputs gathers SARDON_HOME,
 * the executable's folder, the home folder and XDG_DATA_HOME. The two-argument functions apply the
 * rules to any snapshot, and the one-argument forms apply them to the real environment.
 */
#include "common/core/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sardon {

namespace {

const QString kDataName = QStringLiteral("data");

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

// With XDG_DATA_HOME=/srv/d this gives /srv/d/sardon; when it is unset or relative and the home is
// /home/u, /home/u/.local/share/sardon.
QString userShareFolder(const FolderInputs &inputs)
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base
    // directory rules say.
    if (!inputs.xdgDataHome.isEmpty() && QDir::isAbsolutePath(inputs.xdgDataHome))
        return QDir(inputs.xdgDataHome).filePath(QStringLiteral("sardon"));
    return QDir(inputs.userHome).filePath(QStringLiteral(".local/share/sardon"));
}

} // namespace

FolderInputs currentFolderInputs()
{
    return {qEnvironmentVariable("SARDON_HOME"), QCoreApplication::applicationDirPath(), QDir::homePath(),
            qEnvironmentVariable("XDG_DATA_HOME")};
}

QString programFolder(const QString &program, const FolderInputs &inputs)
{
    QString folder;
    if (!inputs.sardonHome.isEmpty())
        folder = QDir(inputs.sardonHome).filePath(program);
    else if (!inputs.executableDir.isEmpty() && isDir(QDir(inputs.executableDir).filePath(kDataName)))
        folder = inputs.executableDir;
    else
        folder = QDir(userShareFolder(inputs)).filePath(program);
    // Made absolute and free of . and .. parts, so a relative SARDON_HOME is resolved against the
    // current folder.
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    // A folder that cannot be made shows up as a clear failure at the first
    // file written into it, with that file's name.
    QDir().mkpath(folder);
    return folder;
}

QString dataFolder(const FolderInputs &inputs)
{
    QStringList candidates;
    if (!inputs.sardonHome.isEmpty())
        candidates << QDir(inputs.sardonHome).filePath(kDataName);
    if (!inputs.executableDir.isEmpty()) {
        candidates << QDir(inputs.executableDir).filePath(kDataName)
                   << QDir(inputs.executableDir).filePath(QStringLiteral("../share/sardon/data"));
    }
    candidates << QDir(userShareFolder(inputs)).filePath(kDataName);
    // Candidates are tried in the order added; the first existing folder wins even when later ones
    // exist too.
    for (const QString &candidate : std::as_const(candidates))
        if (isDir(candidate))
            return QDir::cleanPath(QDir(candidate).absolutePath());
    return {};
}

QString programFolder(const QString &program)
{
    return programFolder(program, currentFolderInputs());
}

QString dataFolder()
{
    return dataFolder(currentFolderInputs());
}

} // namespace sardon
