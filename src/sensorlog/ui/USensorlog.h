#pragma once
// sensorlog's main window: toolbar, menus, the sensor grid with the graph of
// the selected sensor below it, and the status bar. It forwards the sensor
// actions, the graph's periods and the graph menu's toggles to the session
// and shows what the session reports; the dialogs it opens are created once.

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace sardon {
class TYSGrid;
}

namespace sardon::sensorlog {

class TAcpGraphic;
class TGraphSeriesSource;
class TLoadingForm;
class TPasswordForm;
class TSensorForm;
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

    // Where "now" comes from; the system clock unless a test fixes it.
    void setClock(std::function<double()> clock);
    // One tick of the one-second timer (tests call it directly).
    void TimerTimer();

    // The store index of the selected row's sensor, -1 for none.
    int selectedSensor() const;
    // Column widths as the user left them (for the settings).
    std::vector<int> columnWidths() const;

public slots:
    void AddSensorClick();
    void EditSensorClick();
    void DeleteSensorClick();
    void RestoreSensorClick();
    void RestoreListClick();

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
    void onPasswordWanted();
    void onConnectionChanged(bool connected);
    void updateAvailability();
    void fitColumns();
    // Runs the sensor dialog in a mode and sends what it asks for; false when cancelled.
    bool runSensorForm(int mode, std::uint8_t state);
    void showCancelled();

    void resizeEvent(QResizeEvent *event) override;

    TSensorlogSession &m_session;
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
    std::function<double()> m_clock;
    QAction *m_add = nullptr;
    QAction *m_edit = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_restore = nullptr;
    QAction *m_restoreList = nullptr;
    std::vector<int> m_widths;
    int m_rowCount = -1;
    bool m_fitted = false;
};

} // namespace sardon::sensorlog
