/*
 * Builds sitedoc's working folder paths from its program folder, each one ending in a single
 * separator. For the current run it swaps in the suite's shared demo symbols and help when the
 * program's own are missing.
 */
#include "sitedoc/session/sitedoc_folders.h"

#include "common/core/program_folders.h"

#include <QDir>
#include <QFileInfo>

namespace sardon::sitedoc {

QString withTrailingSeparator(const QString &folder)
{
    // An empty folder stays empty, so under("") gives relative paths such as "Data/". A trailing
    // backslash also counts as a separator.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

SitedocFolders SitedocFolders::under(const QString &programFolder)
{
    SitedocFolders f;
    f.program = withTrailingSeparator(programFolder);
    f.data = f.program + QStringLiteral("Data/");
    f.base = f.program + QStringLiteral("Base/");
    f.buffer = f.program + QStringLiteral("Buf/");
    f.help = f.program + QStringLiteral("HELP/");
    f.report = f.program + QStringLiteral("REPORT/");
    return f;
}

SitedocFolders SitedocFolders::current()
{
    SitedocFolders f = under(sardon::programFolder(QStringLiteral("sitedoc")));
    // A fresh installation has no sheets of its own yet: the suite's demo
    // sheets stand in, so that plans still show their symbols.
    const QString shared = sardon::dataFolder();
    // The data folder is replaced only when the shared copy really has sensors.bmp; otherwise it
    // keeps the program's own path even though the sheet is missing there.
    if (!QFileInfo::exists(f.data + QStringLiteral("sensors.bmp")) && !shared.isEmpty()
        && QFileInfo::exists(shared + QStringLiteral("/demo/symbols/sensors.bmp")))
        f.data = withTrailingSeparator(shared + QStringLiteral("/demo/symbols"));
    // Help falls back only when the program's own help path is not a folder and the shared one is.
    if (!QFileInfo(f.help).isDir() && !shared.isEmpty() && QFileInfo(shared + QStringLiteral("/help/sitedoc")).isDir())
        f.help = withTrailingSeparator(shared + QStringLiteral("/help/sitedoc"));
    return f;
}

} // namespace sardon::sitedoc
