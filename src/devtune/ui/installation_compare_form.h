#pragma once
// The installation held against a backup: a row per device (address, type
// now, type in the backup, result). Opening a row shows its differences in
// the ordinary difference list; the buttons restore the selected device or
// every differing one, print and export the list. The form only shows and
// asks; the backup actions do the work.

#include "devtune/backup/installation_compare.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace sardon::devtune {

class TInstallationCompareForm : public QDialog
{
    Q_OBJECT

public:
    explicit TInstallationCompareForm(QWidget *parent = nullptr);

    void Show(const QString &folder, const sardon::devtune::backup::TInstallationComparison &comparison);

    QTreeWidget *List() const { return m_list; }
    QLabel *summary() const { return m_summary; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *restoreAllButton() const { return m_restoreAll; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }
    // The row's index in the comparison, or -1.
    int SelectedRow() const;

Q_SIGNALS:
    void openRequested(int row);
    void restoreRequested(int row);
    void restoreAllRequested();
    void printRequested();
    void exportRequested();

private:
    void selectionChanged();

    const sardon::devtune::backup::TInstallationComparison *m_comparison = nullptr;
    QLabel *m_summary;
    QTreeWidget *m_list;
    QPushButton *m_open;
    QPushButton *m_restore;
    QPushButton *m_restoreAll;
    QPushButton *m_print;
    QPushButton *m_export;
};

} // namespace sardon::devtune
