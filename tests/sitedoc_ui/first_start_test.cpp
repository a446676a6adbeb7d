// The first start: no settings yet, so no graphic base. The window says what
// it needs in a note over the empty tree, and the note's button opens the
// demo base the suite installs.

#include "common/core/registry.h"
#include "common/link/UR7700Client.h"
#include "common/widgets/setup_note.h"
#include "link_test_support.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/unReportPlan.h"
#include "sitedoc/ui/unSetPathToBase.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "help_coverage.h"

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sitedoc;

TEST(SitedocFirstStart, SaysWhatIsMissingAndOpensTheDemoBase)
{
    qputenv("SARDON_NO_KEYRING", "1");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The data folder as the package installs it, its demo base the build's.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("home/data/demo"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase"),
                            dir.filePath(QStringLiteral("home/data/demo/gbase"))));
    qputenv("SARDON_HOME", dir.filePath(QStringLiteral("home")).toUtf8());

    Registry registry(dir.filePath(QStringLiteral("registry.ini")));   // empty: a first start
    TSitedocSession session(SitedocFolders::under(dir.filePath(QStringLiteral("home/sitedoc"))));
    session.client()->setClassID(linktest::newClassId());   // no workstation
    session.loadSettings(registry);
    TfrmReportPlans window(session);
    QSignalSpy finished(&session, &TSitedocSession::loadingFinished);
    window.show();
    ASSERT_TRUE(finished.wait(30000));

    const QStringList missing = sardon::testing::menuTextsMissingFromHelp(
        window.menuBar(), QStringLiteral(SARDON_SOURCE_DIR "/data/help/sitedoc/index.html"));
    EXPECT_TRUE(missing.isEmpty()) << "the help does not name: " << missing.join(QStringLiteral(", ")).toStdString();

    widgets::TSetupNote *note = window.SetupNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->heading(), QStringLiteral("Не найдена графическая база данных"));
    EXPECT_TRUE(note->text().contains(QStringLiteral("«Путь к графической базе данных»")));

    auto *demo = note->findChild<QPushButton *>(QStringLiteral("demoBase"));
    ASSERT_NE(demo, nullptr);
    ASSERT_TRUE(demo->isEnabled());
    demo->click();
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(session.settings().basePath.endsWith(QStringLiteral("/data/demo/gbase/")))
        << session.settings().basePath.toStdString();
    ASSERT_TRUE(finished.wait(30000));
    const QAbstractItemModel *tree = window.Tree()->model();
    ASSERT_GT(tree->rowCount(), 0);
    const QModelIndex plans = tree->index(0, 0, tree->index(0, 0));
    EXPECT_GT(tree->rowCount(plans), 0);   // the plans
    window.close();

    // The base folder's dialog offers the same demo base.
    TfrmPathSetup dialog(nullptr, &registry);
    dialog.Prepare(QStringLiteral("Путь"), dir.filePath(QStringLiteral("home")), true, QString(),
                   dir.filePath(QStringLiteral("home")));
    auto *demoInDialog = dialog.findChild<QPushButton *>(QStringLiteral("demoBase"));
    ASSERT_NE(demoInDialog, nullptr);
    demoInDialog->click();
    EXPECT_EQ(QFileInfo(dialog.ResultFolder()).canonicalFilePath(),
              QFileInfo(QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase")).canonicalFilePath());
    qunsetenv("SARDON_HOME");
}
