#pragma once
// The differences between the configuration in the tree and a saved export:
// a list of path, device value, file value and a note, which can be printed
// or exported, and — when asked to write from the file — the button that
// writes the file's differing, fitting values into the device.

#include "devtune/export/config_compare.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace sardon::devtune {

class TCompareForm : public QDialog
{
    Q_OBJECT

public:
    enum class Purpose { Compare, WriteFromFile };

    explicit TCompareForm(QWidget *parent = nullptr);

    // Fills the list; with WriteFromFile the write button is offered while
    // there is something to write. Accepted means "write".
    void Show(const QString &fileName, const sardon::devtune::exporting::TComparison &comparison, Purpose purpose);

    QTreeWidget *List() const { return m_list; }
    QLabel *summary() const { return m_summary; }
    QPushButton *writeButton() const { return m_write; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }

Q_SIGNALS:
    void printRequested();
    void exportRequested();

private:
    QLabel *m_summary;
    QTreeWidget *m_list;
    QPushButton *m_print;
    QPushButton *m_export;
    QPushButton *m_write;
};

} // namespace sardon::devtune
