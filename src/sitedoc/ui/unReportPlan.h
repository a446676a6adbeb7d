#pragma once
// TfrmReportPlans: sitedoc's main window. The tool panel, the object tree
// beside the "Свойства" and "План" pages, the status bar with the loading
// progress and the link indicator, and the menus. The window builds widgets
// and forwards to TSitedocSession; what it shows follows the session's signals.
//
// Hooks for the reports (docs/sitedoc.md): ReportMenu() is the "Отчет" menu,
// where report items are added; reportRequested() is raised by the "Отчет"
// button and "Сформировать отчет", allReportsRequested() by "Вывод всех
// отчетов"; OutputMode() and ReportSections() read the menu's choices;
// ShowStatus() shows a text in the status label.

#include "sitedoc/model/node_details.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QModelIndex;
class QTabWidget;
class QTreeView;

namespace sardon {
class Registry;
}
namespace sardon::widgets {
class TSetupNote;
}
namespace sardon::link {
class TR7700Indicator;
}

namespace sardon::sitedoc {

class TGAbdPlan;
class TGVGrid;
class TObjectTreeModel;
class TSitedocSession;
class TGradientPanel;
class TfrmShowInfo;
class TfrmClientCSO;

class TfrmReportPlans : public QMainWindow
{
    Q_OBJECT

public:
    static const QString kCaption;          // "Система Автодокументирование"
    static constexpr int kPropertiesPage = 0;
    static constexpr int kPlanPage = 1;

    // The window shows the session's settings as loaded; closing it hands
    // its own back and shuts the session down (which saves them).
    explicit TfrmReportPlans(TSitedocSession &session, QWidget *parent = nullptr);
    ~TfrmReportPlans() override;

    TSitedocSession &session() const { return m_session; }
    // The server link of the client/server variant (idle unless a server address is set).
    TfrmClientCSO *ClientCSO() const { return m_clientCSO; }

    // --- for the reports ---
    QMenu *ReportMenu() const { return m_reportMenu; }
    QAction *MakeReportAction() const { return m_makeReportAction; }
    QAction *AllReportsAction() const { return m_allReportsAction; }
    int OutputMode() const;                 // 0 HTML, 1 spreadsheet, 2 text
    std::uint32_t ReportSections() const;   // bits of the check items
    const TObjectNode *SelectedNode() const;
    void ShowStatus(const QString &text);
    // A failure the user must see: the status line and an error box (opened,
    // not run: loading and the server link go on behind it).
    void ShowError(const QString &text);

    // --- for tests and screenshots ---
    QTreeView *Tree() const { return m_tree; }
    TObjectTreeModel *TreeModel() const { return m_treeModel; }
    TGAbdPlan *Plan() const { return m_plan; }
    TGVGrid *Properties() const { return m_grid; }
    QTabWidget *Pages() const { return m_pages; }
    QLabel *StatusLabel() const { return m_statusLabel; }
    QLabel *HintLabel() const { return m_hintLabel; }
    QWidget *ToolPanel() const;
    // Shown while there is no graphic base to show.
    widgets::TSetupNote *SetupNote() const { return m_setupNote; }
    QAction *ConsolePasswordAction() const { return m_consolePasswordAction; }
    TfrmShowInfo *CommentPopup() const { return m_comment; }
    // The error box while it is open.
    QMessageBox *ErrorNotice() const { return m_errorNotice; }
    QModelIndex IndexFor(const TObjectNode *node) const;
    // Selects the node's item (the tree's selection drives the pages).
    void SelectNode(const TObjectNode *node);

Q_SIGNALS:
    void reportRequested(const sardon::sitedoc::TObjectNode *node);
    void allReportsRequested();

public Q_SLOTS:
    // Handlers named after their controls.
    void tvObjectsChange();
    void GAbdPlanImageMouseClk(Qt::MouseButton button, int zone, int loop, int device, int link, int x, int y,
                               int buttonCtrl);
    void PathMenuItemClick();
    void ProgramPasswordMenuItemClick();
    void ConsolePasswordMenuItemClick();
    void PaletteMenuItemClick();
    void JpegMenuItemClick();
    void JpegPercentMenuItemClick();
    void ToolPanelMenuItemClick();
    void HelpMenuItemClick();
    void AboutMenuItemClick();
    void ExitMenuItemClick();
    void ReportButtonClick();
    void AskProgramPassword();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolPanel();
    void buildCentre();
    void buildStatusBar();
    void applySettings();
    void collectSettings();
    void releaseTree();
    void showTree();
    void showNode(const TObjectNode *node);
    void showPlan(const PlanShow &show);
    void setPlanPageShown(bool shown);
    void setProgress(int percent);
    void closeComment();

    TSitedocSession &m_session;
    TfrmClientCSO *m_clientCSO = nullptr;
    bool m_firstActivation = true;
    bool m_pageChosenByUser = false;
    bool m_switchingPage = false;
    bool m_closing = false;
    int m_shownPlan = -1;

    void updateSetupNote();

    widgets::TSetupNote *m_setupNote = nullptr;
    TGradientPanel *m_toolPanel = nullptr;
    QFrame *m_toolLines[2] = {nullptr, nullptr};
    QSplitter *m_splitter = nullptr;
    QTreeView *m_tree = nullptr;
    TObjectTreeModel *m_treeModel = nullptr;
    QTabWidget *m_pages = nullptr;
    TGVGrid *m_grid = nullptr;
    TGAbdPlan *m_plan = nullptr;
    TGradientPanel *m_hintPanel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    TGradientPanel *m_progressPanel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_percentLabel = nullptr;
    link::TR7700Indicator *m_indicator = nullptr;
    TfrmShowInfo *m_comment = nullptr;
    QPointer<QMessageBox> m_errorNotice;

    QMenu *m_reportMenu = nullptr;
    QAction *m_makeReportAction = nullptr;
    QAction *m_allReportsAction = nullptr;
    QActionGroup *m_outputGroup = nullptr;
    QAction *m_outputActions[3] = {};
    QAction *m_sectionActions[5] = {};
    QAction *m_keysAction = nullptr;
    QAction *m_consolePasswordAction = nullptr;
    QAction *m_fullReportAction = nullptr;
    QAction *m_toolPanelAction = nullptr;
    QAction *m_jpegAction = nullptr;
    QAction *m_jpegPercentAction = nullptr;
};

} // namespace sardon::sitedoc
