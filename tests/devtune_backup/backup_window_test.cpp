// The window's installation commands against the stand-in's large
// installation: the backup from the "Файл" menu, the list of the comparison
// (a changed device, its difference list), its export equal to what the
// command line prints for the same backup, and restoring every differing
// device after one confirmation.

#include "common/core/registry.h"
#include "common/core/text_codec.h"
#include "common/link/UR7700Client.h"
#include "devtune/backup/backup_command.h"
#include "devtune/session/devtune_settings.h"
#include "devtune/ui/UDevtune.h"
#include "hosted_form.h"
#include "devtune/ui/backup_actions.h"
#include "devtune/ui/compare_form.h"
#include "devtune/ui/installation_compare_form.h"
#include "hosted_installation.h"
#include "wait_for.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace sardon::devtune;
using sardon::devtune::testing::HostedInstallation;
using sardon::devtune::testing::flipFirstBit;
using sardon::testing::waitFor;

namespace {

// Reads a file as UTF-8, or returns an empty string if it cannot be opened. Exports are read this
// way and then compared with devtune's standard output, which is decoded the same way.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A backup file's text (Windows-1251).
QString readSaved(const QString &path)
{
    // Same as readText, but decodes from Windows-1251. It is used to compare backup files written
    // by the window and by the command line.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? sardon::text::fromCp1251ToQString(file.readAll().toStdString()) : QString();
}

} // namespace

TEST(BackupWindow, BackUpCompareExportAndRestoreFromTheMenu)
{
    // The keyring is switched off, and the program's home points into the temporary folder.
    // SARDON_HOME is unset at the end; SARDON_NO_KEYRING stays set.
    qputenv("SARDON_NO_KEYRING", "1");
    QTemporaryDir dir;
    qputenv("SARDON_HOME", dir.path().toUtf8());
    // Eight devices, so a backup without keys holds nine files: one per device plus the index.
    HostedInstallation host(HostedInstallation::Large(8));
    ASSERT_TRUE(host.attached());
    const QString registryFile = dir.filePath(QStringLiteral("registry.ini"));
    {
        // The settings are written and synced before the form opens, so the form starts with this
        // login, password and flags.
        sardon::Registry registry(registryFile);
        sardon::RegistryKey key = registry.openKey(kSettingsKeyPath, true);
        key.writeString(QStringLiteral("Login"), QStringLiteral("VADOZADIV"));
        key.writeString(QStringLiteral("PassWord"), QStringLiteral("1234"));
        key.writeInteger(QStringLiteral("Flags"), 0x70);
        registry.sync();
    }
    auto form = std::make_unique<sardon::devtune::testing::HostedForm>(registryFile);
    // The client is pointed at this host's class id, so joining reaches the installation started
    // above.
    form->R7700Client()->setClassID(host.classId());
    form->show();
    TBackupActions *actions = form->backupActions();
    // Backup stays disabled until the form has joined. JoinMenuItemClick starts joining, and the
    // test waits up to 5 s for the action to turn on.
    EXPECT_FALSE(actions->backupAction()->isEnabled());
    form->JoinMenuItemClick();
    ASSERT_TRUE(waitFor([&] { return actions->backupAction()->isEnabled(); }, 5000));

    // Both items are in the "Файл" menu.
    QStringList fileItems;
    for (QAction *menu : form->menuBar()->actions())
        if (menu->text() == QStringLiteral("Файл"))
            for (QAction *a : menu->menu()->actions())
                fileItems << a->text();
    EXPECT_TRUE(fileItems.contains(QStringLiteral("Сохранить копию установки…")));
    EXPECT_TRUE(fileItems.contains(QStringLiteral("Сравнить установку с копией…")));

    const QString folder = dir.filePath(QStringLiteral("backup"));
    // The chooser replaces the folder dialog. It ignores its flag and always returns the same
    // folder.
    actions->setFolderChooser([&](bool) { return folder; });
    // The backup asks whether to read the keys too; restoring asks to go ahead.
    const QString keysQuestion = QStringLiteral("Считать и сохранить в копию также ключи приборов?");
    int confirmations = 0;
    int keysQuestions = 0;
    bool withKeys = false;
    // The confirmer answers the keys question with withKeys and counts it apart from the other
    // questions, which it always answers yes. So the first backup is taken without keys and the
    // last one with them.
    actions->setConfirmer([&](const QString &question) {
        if (question == keysQuestion)
            return ++keysQuestions, withKeys;
        return ++confirmations, true;
    });
    actions->backupAction()->trigger();
    EXPECT_EQ(keysQuestions, 1);
    EXPECT_TRUE(actions->lastMessage().contains(QStringLiteral("Приборов: 8, не прочитано: 0"))) << actions->lastMessage().toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 9);

    // Flips the first bit parameter of devices 3 and 6 on the host's thread. The list then shows
    // them as zero-based rows 2 and 5 with one difference each, while row 0 still matches.
    host.onCatalog([](sardon::sim::DeviceCatalog &catalog) {
        for (const int address : {3, 6}) {
            bool done = false;
            flipFirstBit(catalog.find(address)->values, done);
        }
    });
    actions->compareAction()->trigger();
    TInstallationCompareForm *list = actions->listForm();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->List()->topLevelItemCount(), 8);
    EXPECT_EQ(list->List()->topLevelItem(2)->text(3), QStringLiteral("различий: 1"));
    EXPECT_EQ(list->List()->topLevelItem(5)->text(3), QStringLiteral("различий: 1"));
    EXPECT_EQ(list->List()->topLevelItem(0)->text(3), QStringLiteral("совпадает"));
    EXPECT_TRUE(list->restoreAllButton()->isEnabled());

    // Opening a row shows the ordinary difference list.
    list->List()->setCurrentItem(list->List()->topLevelItem(2));
    ASSERT_TRUE(list->openButton()->isEnabled());
    // Opening row 2 shows the ordinary difference list with its one entry. It is hidden again so
    // it does not stay open for the rest of the test.
    list->openButton()->click();
    EXPECT_TRUE(actions->differencesForm()->isVisible());
    EXPECT_EQ(actions->differencesForm()->List()->topLevelItemCount(), 1);
    actions->differencesForm()->hide();

    // The list's export is what the command line prints for the same
    // backup: devtune itself, started without a window. The workstation
    // takes one client per login, so the window lets go of the link
    // meanwhile.
    list->exportButton()->click();
    const QString exported = readText(actions->lastOutput());
    ASSERT_FALSE(exported.isEmpty());
    // Starts the devtune binary with the test's registry file and without display variables, then
    // waits up to 60 s for it to end. It checks for a normal exit with the expected code, printing
    // stderr if the code differs. It then rejoins, waits for Compare to be enabled again and
    // returns what the process printed.
    const auto run = [&](const QStringList &arguments, int expected) {
        form->session()->disconnectLink();
        QProcess devtune;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SARDON_REGISTRY"), registryFile);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        devtune.setProcessEnvironment(env);
        devtune.start(QStringLiteral(SARDON_BINARY_DIR "/bin/devtune"),
                      arguments + QStringList{QStringLiteral("--class-id"), host.classId()});
        EXPECT_TRUE(waitFor([&] { return devtune.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(devtune.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(devtune.exitCode(), expected) << devtune.readAllStandardError().toStdString();
        form->JoinMenuItemClick();
        EXPECT_TRUE(waitFor([&] { return actions->compareAction()->isEnabled(); }, 5000));
        return QString::fromUtf8(devtune.readAllStandardOutput());
    };
    const auto commandLine = [&](int expected) { return run({QStringLiteral("--compare"), folder}, expected); };
    // While devices 3 and 6 differ, --compare ends with kExitDiffers and prints exactly the
    // exported text.
    EXPECT_EQ(commandLine(backup::kExitDiffers), exported);

    // Every differing device after one question.
    actions->compareAction()->trigger();
    ASSERT_TRUE(list->restoreAllButton()->isEnabled());
    // One confirmation restores both changed parameters, one per flipped device, hence "2 из 2".
    list->restoreAllButton()->click();
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(actions->lastMessage().startsWith(QStringLiteral("Записано параметров: 2 из 2"))) << actions->lastMessage().toStdString();
    // A fresh comparison after restoring finds every device equal, so restore-all turns off, and
    // the command line now ends with kExitEqual.
    actions->compareAction()->trigger();
    EXPECT_TRUE(list->summary()->text().contains(QStringLiteral("совпадает"))) << list->summary()->text().toStdString();
    EXPECT_FALSE(list->restoreAllButton()->isEnabled());
    list->exportButton()->click();
    EXPECT_EQ(commandLine(backup::kExitEqual), readText(actions->lastOutput()));

    // With the keys: the window's backup and "--backup DIR --keys" write the
    // same files (the index differs in its date alone).
    withKeys = true;
    const QString windowKeys = dir.filePath(QStringLiteral("with-keys"));
    const QString lineKeys = dir.filePath(QStringLiteral("with-keys-line"));
    actions->setFolderChooser([&](bool) { return windowKeys; });
    actions->backupAction()->trigger();
    EXPECT_EQ(keysQuestions, 2);
    EXPECT_TRUE(actions->lastMessage().contains(QStringLiteral("Приборов: 8, не прочитано: 0"))) << actions->lastMessage().toStdString();
    const QStringList keyFiles = QDir(windowKeys).entryList({QStringLiteral("*-keys.xml")}, QDir::Files);
    EXPECT_FALSE(keyFiles.isEmpty());
    // With keys, each device whose keys were read adds one *-keys.xml file, so the count is nine
    // plus those.
    EXPECT_EQ(QDir(windowKeys).entryList(QDir::Files).size(), 9 + keyFiles.size());
    // The command-line backup with --keys must end with kExitEqual and write the same file names
    // as the window did.
    run({QStringLiteral("--backup"), lineKeys, QStringLiteral("--keys")}, backup::kExitEqual);
    const QStringList files = QDir(windowKeys).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(QDir(lineKeys).entryList(QDir::Files, QDir::Name), files);
    // Only the дата attribute is removed before comparing, since the two backups are taken at
    // different moments.
    const QRegularExpression date(QStringLiteral(" дата=\"[^\"]*\""));
    for (const QString &name : files)
        EXPECT_EQ(readSaved(QDir(lineKeys).filePath(name)).remove(date), readSaved(QDir(windowKeys).filePath(name)).remove(date))
            << name.toStdString();
    qunsetenv("SARDON_HOME");
}
