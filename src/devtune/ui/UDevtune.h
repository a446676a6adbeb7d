#pragma once
// devtune's main window: builds the tool panel, the two device trees
// (configuration and keys) and the right-side pages, forwards its handlers to
// the session and shows what the session's signals say. The trees are views
// of the session's two tree models; the window only asks them which node a
// row shows.

#include "devtune/core/device_keys.h"
#include "devtune/core/device_tree.h"
#include "devtune/core/prog_journal.h"
#include "devtune/core/node_document.h"
#include "devtune/session/devtune_session.h"
#include "devtune/session/devtune_settings.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QModelIndex;
class QTreeView;
namespace sardon::devtune { class TProgressForm; }
namespace sardon::devtune { class TSequrityForm; }
namespace sardon { class TMenuSpeedButton; }
namespace sardon::devtune { class TSettingsForm; }
namespace sardon::devtune { class TChangeAddressForm; }
namespace sardon::devtune { class TExportActions; class TBackupActions; }
namespace sardon { class TYSGrid; }
namespace sardon::widgets { class TSetupNote; }

namespace sardon::link {
class TR7700Client;
}

namespace sardon::devtune {
class TAInspector;
}


namespace sardon::devtune {

class TDevtuneForm : public QMainWindow
{
    Q_OBJECT

public:
    enum class Mode { Configuration, Keys };

    // Shows `session`, which has loaded its settings and outlives the window.
    explicit TDevtuneForm(TDevtuneSession &session, QWidget *parent = nullptr);
    ~TDevtuneForm() override;

    // State the tests and the demo look at.
    bool Connected() const;
    bool databaseLoaded() const { return m_session->databaseLoaded(); }
    TDevtuneSession *session() const { return m_session; }
    Mode currentMode() const { return m_mode; }
    QString statusText() const;
    QTreeView *DevTreeView() const { return m_devTree; }
    QTreeView *KeyTreeView() const { return m_keyTree; }
    TProgressForm *progressForm() const { return m_progress; }
    TSettingsForm *settingsForm() const { return m_settingsForm; }
    TSequrityForm *sequrityForm() const { return m_sequrityForm; }
    sardon::link::TR7700Client *R7700Client() const { return m_session->client(); }
    const sardon::devtune::DevtuneSettings &Settings() const { return m_session->settings(); }
    const sardon::devtune::TDevTree &devTree() const { return m_session->devices(); }
    sardon::devtune::TAInspector *DevAInspector() const { return m_devInspector; }
    TYSGrid *DevYSGrid() const { return m_devGrid; }
    sardon::devtune::TAInspector *KeyAInspector() const { return m_keyInspector; }
    TYSGrid *DevHistoryYSGrid() const { return m_devHistoryGrid; }
    TYSGrid *KeyHistoryYSGrid() const { return m_keyHistoryGrid; }
    TChangeAddressForm *changeAddressForm() const { return m_changeAddressForm; }
    const sardon::devtune::TDevTree &keyTree() const { return m_session->keys(); }
    // Whether the keys side shows its journal page.
    bool keyJournalShown() const;
    QAction *addKeyAction() const { return m_addKeyAction; }
    QAction *keyDefParamValueAction() const { return m_keyDefAction; }
    QAction *deleteKeysAction() const { return m_deleteKeysAction; }
    QAction *readKeyAction() const { return m_readKeyAction; }
    // The "Журнал изменений" buttons of the two modes and the values page's.
    QAction *devJournalAction() const { return m_devJournalButton; }
    QAction *devValuesAction() const { return m_devValuesPage; }
    QAction *keyJournalAction() const { return m_keyJournalButton; }
    TMenuSpeedButton *DevKeySpeedButton() const { return m_modeButton; }
    // Which page the configuration side shows.
    enum class DevPage { Inspector, Grid, Blank, Journal };
    DevPage currentDevPage() const;
    QString nodePathTitle() const;
    QAction *refreshAction() const { return m_refreshAction; }
    // Shown while unconnected with no operator known (a first start).
    sardon::widgets::TSetupNote *setupNote() const { return m_setupNote; }
    QAction *printAction() const { return m_printAction; }
    QAction *exportAction() const { return m_exportAction; }
    TExportActions *exportActions() const { return m_export; }
    TBackupActions *backupActions() const { return m_backup; }
    QAction *defParamValueAction() const { return m_defValueAction; }
    QList<QAction *> commandActions() const { return m_commandActions; }
    // The notice of a lost link or a refused login, while it is up.
    QMessageBox *notice() const { return m_notice; }

public slots:
    void JoinMenuItemClick();          // connect / disconnect (F4)
    void SearchSpeedButtonClick();     // search connected devices (Ctrl+F2)
    void LoadSpeedButtonClick();       // devices from the workstation database (Ctrl+F3)
    void setMode(Mode mode, bool byUser = false);
    void showSettings(int page);
    void RefreshSpeedButtonClick();        // read the selected node's parameters (F5)
    void DefParamValueSpeedButtonClick();  // write the selected row's default (F6)
    void AboutMenuItemClick();
    // Keys mode (F5..F8).
    void AddKeySpeedButtonClick();
    void KeyDefParamValueSpeedButtonClick();
    void DelAllKeySpeedButtonClick();
    void ReadKeySpeedButtonClick();
    // Device commands (F9, F10, F11) on the device selected in the current mode.
    void TypeVersionMenuItemClick();
    void ResetMenuItemClick();
    void ChangeAddressMenuItemClick();
    // "Журнал изменений" of a mode: the journal of the selected node.
    void showJournal(Mode mode);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void R7700ClientXmlEvents(const std::string &events);
    void R7700ClientCloseServer();
    void DevTreeViewChange();
    void KeyTreeViewChange();
    void DevTreeViewExpanding(const QModelIndex &index);
    void DevTreeViewCollapsed(const QModelIndex &index);
    void DevAInspectorChangeValue(const QString &key, const QString &name, const QString &value, bool &canExit);
    void KeyTreeViewExpanding(const QModelIndex &index);
    void KeyAInspectorChangeValue(const QString &key, const QString &name, const QString &value, bool &canExit);

private:
    // Building the window.
    void createActions();
    void createMenus();
    void createToolPanel();
    QWidget *createWorkArea(Mode mode);
    void connectSession();
    void applyDescribeButtons();
    void applyViewFont();
    // The session's settings changed: fonts, captions and grid texts follow.
    void settingsChanged();

    void connectLink();
    void linkStateChanged();
    void showNotice(const QString &text);
    void showFailure(const QString &title, const QString &message);

    // Trees: the session's models shown in the two views.
    QTreeView *createTree(QWidget *parent, sardon::devtune::TDevTreeModel *model);
    // A row about to go takes the current row with it: the current row moves
    // to the parent first, so that the right side never shows a node that
    // is gone (the views would drop it silently).
    void keepCurrentRow(QTreeView *tree, const QModelIndex &parent, int first, int last);
    void clearViews();
    void expandRoots();
    // The node shown by the current row of each tree.
    sardon::devtune::TDevNode *currentDevNode() const;
    sardon::devtune::TDevNode *currentKeyNode() const;
    void showNodePath();
    void fitJournalGrids();   // after a font change
    void updateCommandState();
    // A device whose subtree came anew opens as its node says.
    void expandLoaded(QTreeView *tree, const sardon::devtune::TDevNode &deviceNode);
    // Redisplays the right side when it shows one of `nodes` (or something
    // below a device among them).
    void valuesChanged(const std::vector<const sardon::devtune::TDevNode *> &nodes);
    // Shows the selected configuration node on the right side; keeps the
    // inspector row selected when asked to.
    void showDevNode(bool keepInspectorRow = false);
    void fitGridColumns();
    void resetDevView();
    void gridGetColumnName(int col, QColor &color, QString &data);
    void gridGetCellData(int row, int col, QColor &color, QString &data);

    // Keys.
    void keysChanged(const std::vector<const sardon::devtune::TDevNode *> &nodes, bool structure);
    void showKeyNode(bool keepInspectorRow = false);
    void updateKeyActions();
    // The device selected in the current mode's tree.
    sardon::devtune::TDevice *selectedDevice() const;
    void deviceChanged(sardon::devtune::TDevNode *deviceNode, int oldAddress);
    // Journal grids.
    void setupJournalGrid(TYSGrid *grid, sardon::devtune::TJournalView &view);
    void journalAppended(const sardon::devtune::TProgEventRecord *record);
    void journalCleared();
    void refreshJournal(Mode mode);
    bool journalShown(Mode mode) const;

    TDevtuneSession *m_session = nullptr;
    sardon::devtune::TNodeView m_view;             // what the configuration side shows now
    Mode m_mode = Mode::Configuration;
    QPointer<QMessageBox> m_notice;

    TProgressForm *m_progress;
    TSettingsForm *m_settingsForm;
    TSequrityForm *m_sequrityForm;
    TExportActions *m_export = nullptr;
    TBackupActions *m_backup = nullptr;

    QToolBar *m_toolPanel = nullptr;
    TMenuSpeedButton *m_modeButton = nullptr;
    QMenu *m_modeMenu = nullptr;
    QAction *m_joinAction = nullptr;
    QAction *m_modeAction = nullptr;
    QAction *m_configModeAction = nullptr;
    QAction *m_keysModeAction = nullptr;
    QAction *m_searchAction = nullptr;
    QAction *m_loadAction = nullptr;
    QAction *m_sourceAction = nullptr;
    QAction *m_viewAction = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_describeAction = nullptr;
    QAction *m_refreshAction = nullptr;
    QAction *m_defValueAction = nullptr;
    QAction *m_addKeyAction = nullptr;
    QAction *m_keyDefAction = nullptr;
    QAction *m_deleteKeysAction = nullptr;
    QAction *m_readKeyAction = nullptr;
    QList<QAction *> m_commandActions;      // device commands (F9, F10, F11)
    QList<QAction *> m_pageActions;         // the four page buttons

    QStackedWidget *m_workAreas = nullptr;
    sardon::widgets::TSetupNote *m_setupNote = nullptr;
    QWidget *m_devicePanel = nullptr;
    QWidget *m_keyPanel = nullptr;
    QSplitter *m_devSplitter = nullptr;
    QSplitter *m_keySplitter = nullptr;
    QTreeView *m_devTree = nullptr;
    QTreeView *m_keyTree = nullptr;
    QLabel *m_devTitle = nullptr;
    QLabel *m_keyTitle = nullptr;
    QStackedWidget *m_devPages = nullptr;
    QStackedWidget *m_keyPages = nullptr;
    TYSGrid *m_devGrid = nullptr;
    sardon::devtune::TAInspector *m_devInspector = nullptr;
    sardon::devtune::TAInspector *m_keyInspector = nullptr;
    QAction *m_devValuesPage = nullptr;    // "Текущее значение параметров"
    TYSGrid *m_devHistoryGrid = nullptr;
    TYSGrid *m_keyHistoryGrid = nullptr;
    QLabel *m_statusPanel = nullptr;

    sardon::devtune::TKeyView m_keyView;            // what the keys side shows now
    std::unique_ptr<sardon::devtune::TJournalView> m_devJournal;
    std::unique_ptr<sardon::devtune::TJournalView> m_keyJournal;
    QAction *m_keyValuesPage = nullptr;             // "Список ключей"
    QAction *m_devJournalButton = nullptr;
    QAction *m_keyJournalButton = nullptr;
    TChangeAddressForm *m_changeAddressForm;
};

} // namespace sardon::devtune
