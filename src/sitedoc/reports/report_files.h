#pragma once
// Where reports go and how their files are written: the dated folder under
// the report folder, and files that appear whole or not at all.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace sardon::sitedoc::reports {

// "A" + day + month (two digits each) + year: A05032007.
QString reportSubfolderName(const QDate &day);

// Makes reportRoot/<A ddmmyyyy>/ when missing and returns it with a trailing
// "/". reportRoot is the "REPORT" folder with its trailing separator. Throws
// sardon::Error "Error 745. Каталог не создан:" + reportRoot + subfolder when
// the folder does not exist afterwards.
QString makeReportFolder(const QString &reportRoot, const QDate &day);

// Writes the file beside its target and renames it over it, so a failed
// write leaves no half report. Throws sardon::Error naming the file.
void writeReportFile(const QString &path, const QByteArray &bytes);

} // namespace sardon::sitedoc::reports
