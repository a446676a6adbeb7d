#pragma once
// devtune's main window: the connection to the workstation, the two device
// trees (configuration and keys), the dispatch of the workstation's XML events
// and the modal wait every device command runs under.

#include "USimpleXMLParser.h"
#include "devtune_settings.h"
#include "device_tree.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TProgressForm;
class TSequrityForm;
class TSettingsForm;
class TYSGrid;

namespace sardon::link {
class TR7700Client;
}

namespace devtune {
class PasswordVault;
}

class TDevtuneForm : public QMainWindow
{
    Q_OBJECT

public:
    enum class Mode { Configuration, Keys };

    // Reads the settings from `registryFile` (empty: the default file).
    explicit TDevtuneForm(const QString &registryFile = {}, QWidget *parent = nullptr);
    ~TDevtuneForm() override;

    // State the tests and the demo look at.
    bool Connected() const;
    bool DatabaseLoaded() const { return m_databaseLoaded; }
    Mode CurrentMode() const { return m_mode; }
    QString StatusText() const;
    QTreeWidget *DevTreeView() const { return m_devTree; }
    QTreeWidget *KeyTreeView() const { return m_keyTree; }
    TProgressForm *ProgressForm() const { return m_progress; }
    TSettingsForm *SettingsForm() const { return m_settingsForm; }
    TSequrityForm *SequrityForm() const { return m_sequrityForm; }
    sardon::link::TR7700Client *R7700Client() const { return m_client; }
    const devtune::DevtuneSettings &Settings() const { return m_settings; }
    const devtune::TDevTree &DevTree() const { return m_devices; }

public slots:
    void JoinMenuItemClick();          // connect / disconnect (F4)
    void SearchSpeedButtonClick();     // search connected devices (Ctrl+F2)
    void LoadSpeedButtonClick();       // devices from the workstation database (Ctrl+F3)
    void SetMode(Mode mode, bool byUser = false);
    void ShowSettings(int page);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void R7700ClientXmlEvents(const std::string &events);
    void R7700ClientCloseServer();
    void DevTreeViewChange();
    void KeyTreeViewChange();
    void DevTreeViewExpanding(QTreeWidgetItem *item);
    void DevTreeViewCollapsed(QTreeWidgetItem *item);

private:
    // Building the window.
    void createActions();
    void createMenus();
    void createToolPanel();
    QWidget *createWorkArea(Mode mode);
    void applyDescribeButtons();
    void applyViewFont();

    // Connecting and the state that follows the link.
    void connectLink();
    void disconnectLink();
    void linkStateChanged();
    void waitForDatabase();
    void DbLoadProcess();
    void loadDeviceList();
    void clearTrees();

    // Sends a request; a failed call is shown to the operator and gives
    // nullopt.
    std::optional<std::string> request(const std::string &command);
    // Sends a device command and waits for its answer under the wait dialog;
    // sends "Отмена задания" when the operator cancels. True when answered.
    bool requestAndWait(const std::string &command, const QString &title);

    // Event handlers, one per kind of document.
    void handleAnswer();
    void handleProgress();
    void handleEvent();
    void handleDatabase();

    // Named entry points of the answers and events that the device pages
    // act on.
    void DeviceParamsAnswer();
    void ProgressiveReadAnswer(bool final);
    void WriteParamAnswer();
    void ConnectedDevicesFound();
    void ChangeAddressAnswer();
    void KeyFormatAnswer();
    void KeysReadAnswer();
    void JournalEvent(const QString &name);
    void KeyCodeEvent(const QString &name);

    // Trees.
    void addDevice(std::unique_ptr<devtune::TDevice> device);
    void ensureRoots();
    QTreeWidgetItem *itemForNode(QTreeWidget *tree, const devtune::TDevNode *node) const;
    devtune::TDevNode *nodeOfItem(const QTreeWidgetItem *item) const;
    devtune::TDevice *deviceOfItem(const QTreeWidgetItem *item) const;
    void showNodePath();
    void updateCommandState();

    devtune::DevtuneSettings m_settings;
    QString m_registryFile;
    std::unique_ptr<devtune::PasswordVault> m_vault;
    bool m_keyringWarned = false;

    TSimpleXMLParser SimpleXMLParser;
    sardon::link::TR7700Client *m_client;
    devtune::TDevTree m_devices;
    bool m_databaseLoaded = false;
    Mode m_mode = Mode::Configuration;

    TProgressForm *m_progress;
    TSettingsForm *m_settingsForm;
    TSequrityForm *m_sequrityForm;

    QToolBar *m_toolPanel = nullptr;
    QToolButton *m_modeButton = nullptr;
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
    QList<QAction *> m_commandActions;      // enabled only while a device node is selected
    QList<QAction *> m_pageActions;         // the four page buttons

    QStackedWidget *m_workAreas = nullptr;
    QWidget *m_devicePanel = nullptr;
    QWidget *m_keyPanel = nullptr;
    QSplitter *m_devSplitter = nullptr;
    QSplitter *m_keySplitter = nullptr;
    QTreeWidget *m_devTree = nullptr;
    QTreeWidget *m_keyTree = nullptr;
    QLabel *m_devTitle = nullptr;
    QLabel *m_keyTitle = nullptr;
    QStackedWidget *m_devPages = nullptr;
    QStackedWidget *m_keyPages = nullptr;
    TYSGrid *m_devGrid = nullptr;
    TYSGrid *m_devHistoryGrid = nullptr;
    TYSGrid *m_keyHistoryGrid = nullptr;
    QLabel *m_statusPanel = nullptr;
};
