#pragma once
// sensorlog's main window: toolbar, menus, the sensor grid with the graph of
// the selected sensor below it, and the status bar. It forwards the sensor
// actions, the graph's periods and the graph menu's toggles to the session
// and shows what the session reports; the dialogs it opens are created once.

#include <QMainWindow>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QSystemTrayIcon;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace sardon {
class TYSGrid;
namespace widgets {
class TSetupNote;
}
}

namespace sardon::sensorlog {

class TAcpGraphic;
class TFilterForm;
class THealthForm;
class TGraphSeriesSource;
class TInfoForm;
class TSettingsForm;
class TLoadingForm;
class TPasswordForm;
class TReportActions;
class TSensorForm;
class TSaveForm;
class TSensorlogSession;
class TStatusPanel;
struct TSensorRecord;

class TSensorlogForm : public QMainWindow
{
    Q_OBJECT
public:
    // The window does not own the session.
    explicit TSensorlogForm(TSensorlogSession &session, QWidget *parent = nullptr);
    ~TSensorlogForm() override;

    TSensorlogSession &session() const { return m_session; }
    TYSGrid *grid() const { return m_grid; }
    TStatusPanel *statusPanel() const { return m_status; }
    TSensorForm *sensorForm() const { return m_sensorForm; }
    TPasswordForm *passwordForm() const { return m_passwordForm; }
    TLoadingForm *loadingForm() const { return m_loadingForm; }
    QAction *addAction() const { return m_add; }
    QAction *editAction() const { return m_edit; }
    QAction *deleteAction() const { return m_delete; }
    QAction *restoreAction() const { return m_restore; }
    QAction *restoreListAction() const { return m_restoreList; }
    QMenu *gridMenu() const { return m_gridMenu; }
    TAcpGraphic *graph() const { return m_graph; }
    // The graph menu: the toolbar button's drop-down and the graph's context menu.
    QMenu *graphMenu() const { return m_graphMenu; }
    QToolButton *graphButton() const { return m_graphButton; }
    // The status bar's date, time and period panels.
    QLabel *dateLabel() const { return m_dateLabel; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QLabel *periodLabel() const { return m_periodLabel; }
    TSettingsForm *settingsForm() const { return m_settingsForm; }
    TFilterForm *filterForm() const { return m_filterForm; }
    TInfoForm *infoForm() const { return m_infoForm; }
    TSaveForm *saveForm() const { return m_saveForm; }
    TLoadingForm *saveProgressForm() const { return m_saveProgress; }
    TLoadingForm *fileLoadingForm() const { return m_fileLoadingForm; }
    QAction *saveAction() const { return m_save; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *filtersAction() const { return m_filters; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    bool timerRunning() const;

    // The graph of one sensor for another program: toolbar and graph only,
    // a fixed border of the given height, at the given place or centred.
    void enterEmbeddedMode(int height, std::optional<QPoint> topLeft);
    bool embeddedMode() const { return m_embedded; }
    // The exports and printing.
    TReportActions *reports() const { return m_reports; }
    THealthForm *healthForm() const { return m_healthForm; }
    // Shown while there is no data source.
    widgets::TSetupNote *setupNote() const { return m_setupNote; }

    // Where "now" comes from; the system clock unless a test fixes it.
    void setClock(std::function<double()> clock);
    // One tick of the one-second timer (tests call it directly).
    void TimerTimer();

    // The store index of the selected row's sensor, -1 for none.
    int selectedSensor() const;
    // Column widths as the user left them (for the settings).
    std::vector<int> columnWidths() const;

public slots:
    // Opens the settings dialog on a page (TSettingsForm::Page) and applies what it returns.
    void SettingsClick(int page);
    void FiltersClick();
    // Asks first, then shows the information window.
    void InfoClick();
    void HelpClick();
    void WebSiteClick();
    void AboutClick();
    // Asks before ending the program.
    void EscapeClick();
    void RestoreFromTray();
    void AddSensorClick();
    void EditSensorClick();
    void DeleteSensorClick();
    void RestoreSensorClick();
    void RestoreListClick();
    // "Сохранить как файл с АЦП статистикой": asks what to save and saves it
    // with the progress window.
    void SaveClick();
    // "Состояние шлейфов": the loop health review, made once and kept.
    void HealthClick();
    // Selects the sensor's row and shows its graph over [begin, end).
    void showSensorOver(std::uint8_t address, std::uint8_t loop, double begin, double end);

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void YSGridChangeRow();
    void buildGraph();
    void buildStatusBar();
    void showDateTime();
    void onSensorsChanged();
    void showSelectedSensor();
    void applyPeriod();
    void applyGraphOptions();
    void applyViewSettings();
    void buildTray();
    bool confirm(const QString &question);
    void onPasswordWanted();
    void onConnectionChanged(bool connected);
    void updateAvailability();
    void fitColumns();
    // Runs the sensor dialog in a mode and sends what it asks for; false when cancelled.
    bool runSensorForm(int mode, std::uint8_t state);
    void showCancelled();
    void showFileLoadProgress(qint64 done, qint64 total);
    // A second caption (toolbar, context menu) of one of the sensor actions.
    QAction *mirrorAction(QAction *source, const QString &text, QObject *owner);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

    void updateSetupNote();

    TSensorlogSession &m_session;
    widgets::TSetupNote *m_setupNote = nullptr;
    TYSGrid *m_grid = nullptr;
    TStatusPanel *m_status = nullptr;
    TSensorForm *m_sensorForm = nullptr;
    TPasswordForm *m_passwordForm = nullptr;
    TLoadingForm *m_loadingForm = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_gridMenu = nullptr;
    QTimer *m_timer = nullptr;
    TAcpGraphic *m_graph = nullptr;
    TGraphSeriesSource *m_seriesSource = nullptr;
    QMenu *m_graphMenu = nullptr;
    QToolButton *m_graphButton = nullptr;
    QLabel *m_dateLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_periodLabel = nullptr;
    TSettingsForm *m_settingsForm = nullptr;
    TFilterForm *m_filterForm = nullptr;
    TInfoForm *m_infoForm = nullptr;
    TSaveForm *m_saveForm = nullptr;
    TLoadingForm *m_saveProgress = nullptr;
    TLoadingForm *m_fileLoadingForm = nullptr;
    QAction *m_save = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_sensorMenu = nullptr;
    QMenu *m_filterMenu = nullptr;
    QAction *m_filters = nullptr;
    QAction *m_captions = nullptr;
    QAction *m_hideDeleted = nullptr;
    bool m_embedded = false;
    TReportActions *m_reports = nullptr;
    THealthForm *m_healthForm = nullptr;
    std::function<double()> m_clock;
    QAction *m_add = nullptr;
    QAction *m_edit = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_restore = nullptr;
    QAction *m_restoreList = nullptr;
    std::vector<int> m_widths;          // the proportions of the columns
    std::vector<int> m_fittedWidths;    // the widths the last fit set
    int m_rowCount = -1;
};

} // namespace sardon::sensorlog
