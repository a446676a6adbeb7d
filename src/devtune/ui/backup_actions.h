#pragma once
// The window's commands over the whole installation: "Сохранить копию
// установки..." and "Сравнить установку с копией..." in the "Файл" menu,
// the list of the comparison, and restoring from it. The work is the backup
// library's, the same the command line runs; the wait dialog shows the
// series' progress and cancels it.

#include "devtune/backup/installation_backup.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace sardon::devtune {

class TCompareForm;
class TDevtuneSession;
class TExportActions;
class TInstallationCompareForm;

class TBackupActions : public QObject
{
    Q_OBJECT

public:
    // Picks the folder: a new one for a backup, an existing one to compare.
    using FolderChooser = std::function<QString(bool forBackup)>;
    // Asks the operator to go ahead with `question`.
    using Confirmer = std::function<bool(const QString &question)>;

    TBackupActions(QWidget *window, TDevtuneSession *session, TExportActions *exports);

    QAction *backupAction() const { return m_backup; }
    QAction *compareAction() const { return m_compare; }
    TInstallationCompareForm *listForm() const { return m_listForm; }
    TCompareForm *differencesForm() const { return m_differencesForm; }
    const backup::TInstallationComparison &comparison() const { return m_comparison; }
    // What the last backup, restore or list export said, and where the list went.
    QString lastMessage() const { return m_lastMessage; }
    QString lastOutput() const { return m_lastOutput; }

    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
    void setConfirmer(Confirmer confirmer) { m_confirmer = std::move(confirmer); }

public Q_SLOTS:
    void BackupMenuItemClick();
    void CompareInstallationMenuItemClick();
    void openDifferences(int row);
    void restoreDevice(int row);
    void restoreAll();
    void exportList();

private:
    void restore(const std::vector<const backup::TDeviceComparison *> &rows, const QString &question);
    void notice(const QString &title, const QString &text, bool warning);
    bool confirm(const QString &title, const QString &question);

    QWidget *m_window;
    TDevtuneSession *m_session;
    TExportActions *m_exports;
    QAction *m_backup;
    QAction *m_compare;
    TInstallationCompareForm *m_listForm;
    TCompareForm *m_differencesForm;
    backup::TInstallationComparison m_comparison;
    int m_openRow = -1;
    QString m_folder;
    QString m_lastMessage;
    QString m_lastOutput;
    FolderChooser m_chooser;
    Confirmer m_confirmer;
};

} // namespace sardon::devtune
