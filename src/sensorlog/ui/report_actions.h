#pragma once
// The reports of the main window: the toolbar's export button with its
// drop-down (the last choice becomes its action, caption and hint), the
// "Экспорт в ..." menu with the zone reports, and printing. Reports are
// written into the reports folder and opened with the desktop's default
// application.

#include "sensorlog/reports/report_export.h"
#include "sensorlog/reports/report_walk.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace sardon::sensorlog {

class TAcpGraphic;
class TExportValuesForm;
class TSensorlogSession;
struct TSensorRecord;

class TReportActions : public QObject
{
    Q_OBJECT
public:
    // The exports of the drop-down, in its order.
    enum Export { ExportHtml = 0, ExportText = 1, ExportXml = 2, ExportBmp = 3, ExportExcel = 4, ExportPng = 5 };

    // selectedSensor gives the store index of the sensor the graph shows (-1: none).
    TReportActions(QMainWindow *window, TSensorlogSession &session, TAcpGraphic *graph,
                   std::function<int()> selectedSensor, std::function<double()> clock);

    // Puts the print action and the export button on the bar, "Экспорт в ..." into "Файл".
    void install(QToolBar *toolBar);

    QToolButton *exportButton() const { return m_exportButton; }
    QMenu *exportMenu() const { return m_exportMenu; }
    QMenu *exportToMenu() const { return m_exportToMenu; }
    QAction *printAction() const { return m_print; }
    TExportValuesForm *valuesForm() const { return m_valuesForm; }
    int lastExport() const { return m_last; }

    // Where the reports go (the reports folder unless a test says otherwise).
    void setOutputFolder(const QString &folder) { m_folder = folder; }
    QString outputFolder() const;
    // The last file written.
    QString lastWritten() const { return m_lastWritten; }

    // Decides the value type for an export of the sensor; may ask the user.
    int ExportValues(const TSensorRecord &sensor);

    // Enabled only while the graph shows a sensor.
    void updateAvailability();

public slots:
    void exportReport(int index);
    void exportZone(bool daily);
    void PrintClick();

private:
    void ExportButtonClick();
    void setLastExport(int index);
    const TSensorRecord *shownSensor() const;
    // The request for the shown sensor's period with a value type.
    reports::TReportRequest makeRequest(const TSensorRecord &sensor, int valueType) const;
    // Writes a report into the output folder and opens it; a failure is shown.
    void writeAndOpen(reports::TExportFormat format, const reports::TReportRequest &request);
    void showMessage(const QString &text);
    void opened(const QString &path);

    QMainWindow *m_window;
    TSensorlogSession &m_session;
    TAcpGraphic *m_graph;
    std::function<int()> m_selectedSensor;
    std::function<double()> m_clock;
    TExportValuesForm *m_valuesForm = nullptr;
    QToolButton *m_exportButton = nullptr;
    QMenu *m_exportMenu = nullptr;
    QMenu *m_exportToMenu = nullptr;
    QAction *m_print = nullptr;
    QList<QAction *> m_exportActions;
    int m_last = ExportHtml;
    QString m_folder;
    QString m_lastWritten;
};

} // namespace sardon::sensorlog
