/*
 * Connects the installation-wide backup and compare actions to the backup library and to two
 * windows: the comparison list and a per-device differences dialog. A backup reads every device
 * into a chosen folder. A compare reads the devices against a chosen folder, keeps the result in
 * m_comparison and shows it in the list. The list's signals then open one row's differences,
 * restore one or all restorable rows, export or print. Both actions follow the session's link
 * state. The folder picker and yes/no question can be replaced through setFolderChooser() and
 * setConfirmer(), and every outcome goes through notice().
 */
#include "devtune/ui/backup_actions.h"

#include "common/core/error.h"
#include "common/core/program_folders.h"
#include "common/link/UR7700Client.h"
#include "devtune/session/devtune_session.h"
#include "devtune/ui/compare_form.h"
#include "devtune/ui/export_actions.h"
#include "devtune/ui/installation_compare_form.h"
#include "devtune/ui/logging.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace sardon::devtune {

namespace {

const QString kBackupTitle = QStringLiteral("Копия установки");
const QString kCompareTitle = QStringLiteral("Сравнение установки с копией");
const QString kRestoreTitle = QStringLiteral("Восстановление из копии");
// The list's export: the same text the command line prints.
const QString kListFileName = QStringLiteral("installation-compare.txt");

// Converts the library's std::string texts with QString::fromStdString, which reads them as UTF-8.
QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

TBackupActions::TBackupActions(QWidget *window, TDevtuneSession *session, TExportActions *exports)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_exports(exports)
    , m_backup(new QAction(QStringLiteral("Сохранить копию установки…"), this))
    , m_compare(new QAction(QStringLiteral("Сравнить установку с копией…"), this))
    , m_listForm(new TInstallationCompareForm(window))
    , m_differencesForm(new TCompareForm(window))
{
    m_backup->setToolTip(QStringLiteral("Прочитать конфигурацию всех приборов (по желанию и их ключи) и сохранить в папку"));
    m_compare->setToolTip(QStringLiteral("Сравнить конфигурацию всех приборов с сохранённой копией"));
    connect(m_backup, &QAction::triggered, this, &TBackupActions::BackupMenuItemClick);
    connect(m_compare, &QAction::triggered, this, &TBackupActions::CompareInstallationMenuItemClick);
    // Keeps both actions enabled exactly while the link is up. The two calls below set the
    // starting state, because the handler runs only when linkChanged is emitted.
    connect(m_session, &TDevtuneSession::linkChanged, this, [this](bool up) {
        m_backup->setEnabled(up);
        m_compare->setEnabled(up);
    });
    m_backup->setEnabled(m_session->connected());
    m_compare->setEnabled(m_session->connected());

    connect(m_listForm, &TInstallationCompareForm::openRequested, this, &TBackupActions::openDifferences);
    connect(m_listForm, &TInstallationCompareForm::restoreRequested, this, &TBackupActions::restoreDevice);
    connect(m_listForm, &TInstallationCompareForm::restoreAllRequested, this, &TBackupActions::restoreAll);
    connect(m_listForm, &TInstallationCompareForm::exportRequested, this, &TBackupActions::exportList);
    // Prints every row of the current comparison, one section per device.
    connect(m_listForm, &TInstallationCompareForm::printRequested, this,
            [this] { m_exports->printSections(backup::InstallationComparisonSections(m_comparison)); });
    connect(m_differencesForm, &TCompareForm::printRequested, this, [this] {
        // m_openRow is checked against the current comparison because a later compare may have
        // replaced it with fewer rows.
        if (m_openRow >= 0 && m_openRow < int(m_comparison.Rows.size())) {
            const auto &row = m_comparison.Rows[std::size_t(m_openRow)];
            m_exports->printSections({exporting::ComparisonSection(row.Differences, backup::DeviceTitle(row))});
        }
    });
    // Writes the open row's differences as compare.txt and records where the file went in
    // m_lastOutput.
    connect(m_differencesForm, &TCompareForm::exportRequested, this, [this] {
        if (m_openRow >= 0 && m_openRow < int(m_comparison.Rows.size()))
            m_lastOutput = m_exports->writeOutput(
                QStringLiteral("compare.txt"),
                QByteArray::fromStdString(exporting::ComparisonText(m_comparison.Rows[std::size_t(m_openRow)].Differences)));
    });
}

void TBackupActions::BackupMenuItemClick()
{
    // Returns at once without a link, even when the slot is called directly rather than through
    // the action.
    if (!m_session->connected())
        return;
    // Suggests a folder in the program folder named "копия-" plus the current time in
    // yyyyMMdd-hhmm form.
    const QString suggested = QDir(sardon::programFolder(QStringLiteral("devtune")))
                                  .filePath(QStringLiteral("копия-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmm")));
    // An installed chooser replaces the file dialog and is passed true for a backup. An empty
    // result from either path means the operator cancelled.
    const QString folder = m_chooser ? m_chooser(true)
                                     : QFileDialog::getSaveFileName(m_window, kBackupTitle, suggested, QString(), nullptr,
                                                                    QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    backup::TBackupOptions options;
    // Asked before any reading starts; answering no leaves the keys out of the copy.
    options.keys = confirm(kBackupTitle, QStringLiteral("Считать и сохранить в копию также ключи приборов?"));
    try {
        const backup::TBackupResult result = backup::BackupInstallation(*m_session, folder, options);
        // A cancelled or lost-link run writes no copy. Cancel is reported in an information box, a
        // lost link in a warning.
        if (result.end == backup::TBackupResult::End::Cancelled) {
            notice(kBackupTitle, QStringLiteral("Копия не записана: чтение отменено."), false);
            return;
        }
        if (result.end == backup::TBackupResult::End::LinkLost) {
            notice(kBackupTitle, QStringLiteral("Копия не записана: связь с рабочей станцией потеряна."), true);
            return;
        }
        // For example, 12 devices with 2 unread give "Приборов: 12, не прочитано: 2.", followed by
        // one line per failed device with its address, type and failure.
        QString text = QStringLiteral("Копия записана в %1.\nПриборов: %2, не прочитано: %3.")
                           .arg(QDir::toNativeSeparators(result.folder))
                           .arg(result.index.Devices.size())
                           .arg(result.FailedCount());
        for (const backup::TBackupEntry &e : result.index.Devices)
            if (e.Failed())
                text += QStringLiteral("\nПрибор %1 (%2): %3").arg(e.Address).arg(qs(e.Type), qs(e.FailureText()));
        // Shown as a warning only when at least one device failed.
        notice(kBackupTitle, text, result.FailedCount() > 0);
    } catch (const sardon::Error &e) {
        notice(kBackupTitle, e.text(), true);
    }
}

void TBackupActions::CompareInstallationMenuItemClick()
{
    if (!m_session->connected())
        return;
    const QString folder = m_chooser ? m_chooser(false)
                                     : QFileDialog::getExistingDirectory(m_window, kCompareTitle,
                                                                         sardon::programFolder(QStringLiteral("devtune")));
    if (folder.isEmpty())
        return;
    try {
        // The empty braces pass default-constructed comparison options.
        backup::TInstallationComparison comparison = backup::CompareInstallation(*m_session, folder, {});
        if (comparison.Cancelled) {
            notice(kCompareTitle, QStringLiteral("Сравнение не закончено."), false);
            return;
        }
        // m_comparison is replaced only by a finished run, so a cancelled or failed compare leaves
        // the previous result and the list window as they were.
        m_comparison = std::move(comparison);
    } catch (const sardon::Error &e) {
        notice(kCompareTitle, e.text(), true);
        return;
    }
    // Kept so openDifferences() can build each device's file path inside this folder.
    m_folder = folder;
    m_listForm->Show(folder, m_comparison);
    m_listForm->show();
    m_listForm->raise();
}

void TBackupActions::openDifferences(int row)
{
    if (row < 0 || row >= int(m_comparison.Rows.size()))
        return;
    m_openRow = row;
    const backup::TDeviceComparison &r = m_comparison.Rows[std::size_t(row)];
    // The file name shown is the one DeviceFileName() gives for the row's address, joined to the
    // compared folder.
    m_differencesForm->Show(QDir(m_folder).filePath(backup::DeviceFileName(r.Address)), r.Differences,
                            TCompareForm::Purpose::Compare);
    m_differencesForm->show();
    m_differencesForm->raise();
}

void TBackupActions::restoreDevice(int row)
{
    // Out-of-range and non-restorable rows are ignored without a message.
    if (row < 0 || row >= int(m_comparison.Rows.size()) || !m_comparison.Rows[std::size_t(row)].Restorable())
        return;
    const backup::TDeviceComparison &r = m_comparison.Rows[std::size_t(row)];
    restore({&r}, QStringLiteral("Записать в прибор %1 значения из копии (%2)?").arg(r.Address).arg(r.Writes.size()));
}

void TBackupActions::restoreAll()
{
    std::vector<const backup::TDeviceComparison *> rows;
    // For example, two restorable rows with 3 and 5 writes ask about "приборов: 2, значений: 8".
    std::size_t values = 0;
    for (const backup::TDeviceComparison &r : m_comparison.Rows)
        if (r.Restorable()) {
            rows.push_back(&r);
            values += r.Writes.size();
        }
    // With nothing restorable, no question is asked.
    if (rows.empty())
        return;
    restore(rows, QStringLiteral("Записать значения из копии во все различающиеся приборы (приборов: %1, значений: %2)?")
                      .arg(rows.size())
                      .arg(values));
}

void TBackupActions::restore(const std::vector<const backup::TDeviceComparison *> &rows, const QString &question)
{
    if (!confirm(kRestoreTitle, question))
        return;
    // The total is counted here so that a single row and all rows are reported the same way.
    std::size_t values = 0;
    for (const auto *r : rows)
        values += r->Writes.size();
    // RestoreDevices() returns how many values it wrote. The notice is a warning whenever that
    // falls short of the total, for example 7 of 8.
    const int written = backup::RestoreDevices(*m_session, rows);
    notice(kRestoreTitle,
           QStringLiteral("Записано параметров: %1 из %2. Сравните установку с копией ещё раз, чтобы проверить результат.")
               .arg(written)
               .arg(values),
           written != int(values));
}

void TBackupActions::exportList()
{
    // Overwrites m_lastOutput with wherever writeOutput() put the list.
    m_lastOutput = m_exports->writeOutput(kListFileName,
                                          QByteArray::fromStdString(backup::InstallationComparisonText(m_comparison)));
}

bool TBackupActions::confirm(const QString &title, const QString &question)
{
    // An installed confirmer receives only the question, not the title.
    if (m_confirmer)
        return m_confirmer(question);
    // Only the Yes button counts as consent; closing the box gives false.
    return QMessageBox::question(m_window, title, question) == QMessageBox::Yes;
}

void TBackupActions::notice(const QString &title, const QString &text, bool warning)
{
    // Recorded before the box is shown, so m_lastMessage holds the text even if the box is never
    // read.
    m_lastMessage = text;
    qCInfo(lcWindow).noquote() << title << text;
    // Not modal: nothing waits on the operator reading it.
    auto *box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, title, text, QMessageBox::Ok, m_window);
    // The box deletes itself when closed, so each notice frees its own box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace sardon::devtune
