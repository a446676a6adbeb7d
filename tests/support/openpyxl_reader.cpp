/*
 * Runs the suite's xlsx_dump.py under /usr/bin/python3 on the workbook and parses what it prints
 * as one JSON object.
 */
#include "openpyxl_reader.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QProcess>

namespace sardon::testing {

QJsonObject readWorkbookWithOpenpyxl(const QString &path)
{
    QProcess python;
    // Debian's own interpreter, which holds python3-openpyxl.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SARDON_SOURCE_DIR "/tests/sitedoc_reports/xlsx_dump.py"), path});
    // A run past 60 s or a nonzero exit records a non-fatal failure carrying the script's stderr
    // and returns an empty object.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace sardon::testing
