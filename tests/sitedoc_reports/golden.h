#pragma once
// Golden report outputs: files under golden/, UTF-8 with the report's own line
// ends. SARDON_UPDATE_GOLDEN=1 rewrites them from the current output (read the
// diff before committing it).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace sardon::sitedoc::testdata {

inline QString goldenPath(const QString &name)
{
    return QStringLiteral(SARDON_SOURCE_DIR "/tests/sitedoc_reports/golden/") + name;
}

inline void expectGolden(const QString &name, const QByteArray &actualUtf8)
{
    QFile file(goldenPath(name));
    if (qEnvironmentVariableIsSet("SARDON_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actualUtf8);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray expected = file.readAll();
    EXPECT_EQ(expected.toStdString(), actualUtf8.toStdString()) << "golden " << name.toStdString();
}

} // namespace sardon::sitedoc::testdata
