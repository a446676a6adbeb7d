#pragma once
// The folders sitedoc works in, all under the program's folder: symbol
// sheets, the graphic base (unless the settings name another), the buffer of
// the client/server variant, help and reports.

#include <QString>

namespace sardon::sitedoc {

struct SitedocFolders
{
    QString program;    // every path ends with "/"
    QString data;       // "sensors.bmp", "sens15.bmp"
    QString base;       // default graphic base folder
    QString buffer;
    QString help;
    QString report;

    // The folders under `programFolder` (a trailing separator is added when missing).
    static SitedocFolders under(const QString &programFolder);
    // The folders of this run: sardon::programFolder("sitedoc"); the data
    // folder falls back to the suite's read-only data when the program's own
    // has no symbol sheets.
    static SitedocFolders current();
};

// A folder with exactly one trailing "/".
QString withTrailingSeparator(const QString &folder);

} // namespace sardon::sitedoc
