#pragma once
// The window's export, print and compare commands: the three export formats
// (menu and the export button's pop-up, the chosen one checked and shown on
// the button as "ExportIndex" says), printing through the desktop's print
// dialog (a PDF file when there is no printer), and comparing the selected
// device or group with a saved XML export or writing the file's values into
// the device.

#include "devtune/export/config_compare.h"
#include "devtune/export/export_files.h"
#include "devtune/session/devtune_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace sardon::devtune {

class TCompareForm;
class TDevNode;
class TDevtuneSession;
namespace exporting { struct TConfigSection; }

class TExportActions : public QObject
{
    Q_OBJECT

public:
    using SelectedNode = std::function<const TDevNode *()>;
    using FileChooser = std::function<QString()>;

    // The chosen format and the print settings are the session's.
    TExportActions(QWidget *window, TDevtuneSession *session, SelectedNode selected);

    // The window's export button (Ctrl+F7) and print command: they trigger
    // exporting and printing here, and the format, compare and write items
    // follow their enabled state.
    void attach(QAction *exportAction, QAction *printAction);

    QList<QAction *> formatActions() const;   // "HTML браузер", "Текст с разделителями", "XML представление"
    QMenu *PopUpMenu() const { return m_popUp; }
    QAction *compareAction() const { return m_compare; }
    QAction *writeFromFileAction() const { return m_writeFromFile; }
    TCompareForm *compareForm() const { return m_compareForm; }

    // Tests pick the saved file instead of the file dialog.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // The last file written (export, PDF print), for the status and tests.
    QString lastOutput() const { return m_lastOutput; }
    // The export button's hint for a format index (0 HTML, 1 text, 2 XML).
    static QString exportHint(int exportIndex);

public Q_SLOTS:
    void ExportSpeedButtonClick();                 // the chosen format
    void exportAs(sardon::devtune::exporting::TExportFormat format);  // a menu item: remember it, export
    void PrintSpeedButtonClick();
    void CompareMenuItemClick();
    void WriteFromFileMenuItemClick();

public:
    // Prints tables through the print dialog (a PDF without a printer).
    void printSections(const std::vector<exporting::TConfigSection> &sections);
    // Writes `bytes` as `fileName` into the program's folder and opens it;
    // a failure is shown. The path, or empty.
    QString writeOutput(const QString &fileName, const QByteArray &bytes);

private:
    void applyExportIndex();
    // Reads and compares a chosen file; false when there is nothing to show.
    bool compareWithFile(bool forWriting);
    void failure(const QString &title, const QString &message);

    QWidget *m_window;
    TDevtuneSession *m_session;
    SelectedNode m_selected;
    FileChooser m_chooser;
    QPointer<QAction> m_exportAction;
    QAction *m_formats[3] = {};
    QMenu *m_popUp;
    QAction *m_compare;
    QAction *m_writeFromFile;
    TCompareForm *m_compareForm;
    QString m_lastOutput;
    exporting::TComparison m_lastComparison;   // texts only: safe while the tree changes
    QString m_comparisonTitle;
    std::vector<std::pair<int, std::string>> m_writeList; // node key, file value
};

} // namespace sardon::devtune
