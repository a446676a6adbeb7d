/*
 * Runs report export and printing for the sensor the graph shows. The constructor builds two menus
 * over the same six formats. One is the toolbar button's drop-down, whose choice also becomes the
 * button's own action. The other is a File submenu, which exports without changing that choice and
 * adds two zone reports. Each path finds the shown sensor through the selectedSensor callback and
 * settles the value type, possibly by asking the user. It then builds a request from the graph's
 * period and the clock, writes into the output folder and opens the file. install places the
 * actions; availability is refreshed there and by explicit updateAvailability calls.
 */
#include "sensorlog/ui/report_actions.h"

#include "common/core/error.h"
#include "common/widgets/shell_open.h"
#include "sensorlog/reports/export_values.h"
#include "sensorlog/reports/report_export.h"
#include "sensorlog/reports/report_files.h"
#include "sensorlog/reports/report_print.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/export_values_form.h"
#include "sensorlog/ui/graph_picture.h"
#include "sensorlog/widgets/UAcpGraphic.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace sardon::sensorlog {
namespace {

// One drop-down entry: the menu caption and the tooltip, both UTF-8 literals.
struct ExportEntry
{
    const char *text;
    const char *hint;
};

// Index = TReportActions::Export.
const ExportEntry kExports[] = {
    {"HTML браузер", "Отчёт о статистике АЦП в виде HTML"},
    {"Текст с разделителями", "Отчёт о статистике АЦП как текст с разделителми"},
    {"XML представление", "Отчёт о статистике АЦП как XML представление"},
    {"Сохранить график в файл BMP", "Сохранение графика в BMP формате"},
    {"MS Excel", "Отчёт о статистике АЦП в формате Excel"},
    {"Сохранить график в файл PNG", "Сохранение графика в PNG формате"},
};

// Maps a drop-down index to its export format. Any index not listed, including ExportHtml itself,
// falls back to HTML.
reports::TExportFormat formatOf(int index)
{
    switch (index) {
    case TReportActions::ExportText: return reports::TExportFormat::Text;
    case TReportActions::ExportXml: return reports::TExportFormat::Xml;
    case TReportActions::ExportBmp: return reports::TExportFormat::Bmp;
    case TReportActions::ExportExcel: return reports::TExportFormat::Xlsx;
    case TReportActions::ExportPng: return reports::TExportFormat::Png;
    default: return reports::TExportFormat::Html;
    }
}

// Finds the menu bar's File menu by caption, with ampersand mnemonics removed so an accelerator
// marker still matches. Without one, it creates the menu and inserts it before the first menu, or
// appends it when the bar is empty.
QMenu *fileMenu(QMainWindow *window)
{
    const QString title = QStringLiteral("Файл");
    for (QAction *a : window->menuBar()->actions())
        if (a->menu() && a->text().remove(u'&') == title)
            return a->menu();
    auto *menu = new QMenu(title, window->menuBar());
    const QList<QAction *> existing = window->menuBar()->actions();
    window->menuBar()->insertMenu(existing.isEmpty() ? nullptr : existing.first(), menu);
    return menu;
}

} // namespace

TReportActions::TReportActions(QMainWindow *window, TSensorlogSession &session, TAcpGraphic *graph,
                               std::function<int()> selectedSensor, std::function<double()> clock)
    : QObject(window), m_window(window), m_session(session), m_graph(graph),
      m_selectedSensor(std::move(selectedSensor)), m_clock(std::move(clock))
{
    m_valuesForm = new TExportValuesForm(window);
    m_exportMenu = new QMenu(window);
    m_exportToMenu = new QMenu(QStringLiteral("Экспорт в ..."), window);
    // Each format gets two actions. The drop-down one also records itself as the last export; the
    // File-menu one only exports, so choosing there leaves the toolbar button unchanged.
    for (int i = 0; i < int(std::size(kExports)); ++i) {
        auto *a = m_exportMenu->addAction(QString::fromUtf8(kExports[i].text));
        a->setToolTip(QString::fromUtf8(kExports[i].hint));
        connect(a, &QAction::triggered, this, [this, i] {
            setLastExport(i);
            exportReport(i);
        });
        m_exportActions.append(a);
        auto *b = m_exportToMenu->addAction(a->text());
        connect(b, &QAction::triggered, this, [this, i] { exportReport(i); });
    }
    m_exportToMenu->addSeparator();
    // The zone reports always use raw ADC values and never ask the user for a value type.
    connect(m_exportToMenu->addAction(QStringLiteral("Отчет по выбранному разделу для R7700-QL4")), &QAction::triggered,
            this, [this] { exportZone(false); });
    connect(m_exportToMenu->addAction(
                QStringLiteral("Посуточный отчет по значениям температуры по выбранному разделу R7700-QL4")),
            &QAction::triggered, this, [this] { exportZone(true); });

    m_exportButton = new QToolButton(window);
    m_exportButton->setMenu(m_exportMenu);
    // In this mode the button is split: its main part repeats the last export, and its arrow opens
    // the drop-down.
    m_exportButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_exportButton, &QToolButton::clicked, this, &TReportActions::ExportButtonClick);
    // Gives the button its first caption, icon and hint, so it looks the same before any choice as
    // after one.
    setLastExport(ExportHtml);

    m_print = new QAction(window->style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Печать"), this);
    m_print->setToolTip(QStringLiteral("Печать отчёта"));
    connect(m_print, &QAction::triggered, this, &TReportActions::PrintClick);
}

void TReportActions::install(QToolBar *toolBar)
{
    toolBar->addAction(m_print);
    toolBar->addWidget(m_exportButton);
    QMenu *file = fileMenu(m_window);
    file->addAction(m_print);
    file->addMenu(m_exportToMenu);
    updateAvailability();
}

void TReportActions::setLastExport(int index)
{
    // The caption stays short for the bar; the picture and the hint name the choice.
    static const QStyle::StandardPixmap kPictures[] = {
        QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogInfoView,
        QStyle::SP_DesktopIcon,            QStyle::SP_FileDialogListView,     QStyle::SP_DesktopIcon,
    };
    // index must be 0 to 5: both kPictures and kExports are indexed with it unchecked, and both
    // follow the Export order.
    m_last = index;
    m_exportButton->setText(QStringLiteral("Экспорт"));
    m_exportButton->setIcon(m_window->style()->standardIcon(kPictures[index]));
    m_exportButton->setToolTip(QString::fromUtf8(kExports[index].hint));
    m_exportButton->setStatusTip(QString::fromUtf8(kExports[index].text));
}

void TReportActions::ExportButtonClick() { exportReport(m_last); }

// An empty folder means none was set, so the reports folder is used.
QString TReportActions::outputFolder() const { return m_folder.isEmpty() ? reports::reportsFolder() : m_folder; }

const TSensorRecord *TReportActions::shownSensor() const
{
    // The callback's index is checked against the store, so -1, or an index left over from a store
    // that shrank, gives no sensor.
    const int index = m_selectedSensor();
    if (index < 0 || index >= int(m_session.store().size()))
        return nullptr;
    return &m_session.store()[std::size_t(index)];
}

void TReportActions::updateAvailability()
{
    // The export button, the File submenu and printing all depend on the same condition.
    const bool shown = shownSensor() != nullptr;
    m_exportButton->setEnabled(shown);
    m_exportToMenu->setEnabled(shown);
    m_print->setEnabled(shown);
}

int TReportActions::ExportValues(const TSensorRecord &sensor)
{
    // The decision carries the value type, whether to ask, and a range-error flag. A range error
    // is reported, but the export still goes on.
    const auto d = reports::decideExportValues(sensor.conversion != nullptr, m_session.settings().exportValueType);
    if (d.rangeError)
        showMessage(reports::exportValuesRangeErrorText());
    if (!d.ask)
        return d.valueType;
    const int chosen = m_valuesForm->choose();
    // The choice is stored in the settings only when it is positive and the form's remember box is
    // set; a choice of 0 or below is returned but never saved.
    if (chosen > 0 && m_valuesForm->rememberChoice()) {
        TSensorlogSettings settings = m_session.settings();
        settings.exportValueType = chosen;
        m_session.changeSettings(settings);
    }
    return chosen;
}

reports::TReportRequest TReportActions::makeRequest(const TSensorRecord &sensor, int valueType) const
{
    reports::TReportRequest r;
    r.subject = reports::subjectOf(sensor);
    // The report period comes from the graph, so a report covers what is on screen rather than the
    // stored settings period.
    r.begin = m_graph->PeriodBegin();
    r.end = m_graph->PeriodEnd();
    r.now = m_clock();
    // True as soon as the session has any visible sensor.
    r.gridShowsSensors = !m_session.visibleSensors().empty();
    r.valueType = reports::effectiveValueType(r.subject, valueType);
    return r;
}

void TReportActions::exportReport(int index)
{
    const TSensorRecord *sensor = shownSensor();
    // An index outside the table is ignored in the same way as having no shown sensor.
    if (!sensor || index < 0 || index >= int(std::size(kExports)))
        return;
    const reports::TExportFormat format = formatOf(index);
    // Table formats go through writeAndOpen. Picture formats skip the value-type question and save
    // the graph widget as it is currently rendered.
    if (!reports::isPicture(format)) {
        writeAndOpen(format, makeRequest(*sensor, ExportValues(*sensor)));
        return;
    }
    const QString path = QDir(outputFolder()).filePath(reports::exportFileName(format));
    try {
        saveGraphPicture(m_graph->grab().toImage(), path);
    } catch (const Error &e) {
        // A failure to save shows the error text, and nothing is opened.
        showMessage(e.text());
        return;
    }
    opened(path);
}

void TReportActions::exportZone(bool daily)
{
    if (const TSensorRecord *sensor = shownSensor())
        writeAndOpen(daily ? reports::TExportFormat::ZoneDailyXlsx : reports::TExportFormat::ZoneXlsx,
                     makeRequest(*sensor, reports::kValuesAdc));
}

void TReportActions::writeAndOpen(reports::TExportFormat format, const reports::TReportRequest &request)
{
    const QString path = QDir(outputFolder()).filePath(reports::exportFileName(format));
    QString warning;
    // The wait cursor is restored on both the failure path and the success path before any message
    // box, so no box appears under it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        warning = reports::writeReport(format, m_session.store(), &m_session.lists(), request, path).warning;
    } catch (const Error &e) {
        QApplication::restoreOverrideCursor();
        showMessage(e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
    // A warning from the writer is shown, but the file is still opened.
    if (!warning.isEmpty())
        showMessage(warning);
    opened(path);
}

void TReportActions::PrintClick()
{
    const TSensorRecord *sensor = shownSensor();
    if (!sensor)
        return;
    // The question comes first. Any outcome other than the yes button, including closing the box,
    // cancels printing.
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Подтверждение"), reports::printConfirmationText(),
                    QMessageBox::NoButton, m_window);
    QPushButton *yes = ask.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    ask.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    ask.exec();
    if (ask.clickedButton() != yes)
        return;
    // The value type is settled only after confirmation, so any value question belongs to a print
    // that goes ahead.
    const reports::TReportRequest request = makeRequest(*sensor, ExportValues(*sensor));
    try {
        // With no printers installed, the report is written as a PDF into the output folder and
        // opened, and no print dialog appears.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // No printer on this desktop: the pages go into a PDF file instead.
            const QString path = QDir(outputFolder()).filePath(reports::exportFileName(reports::TExportFormat::Pdf));
            reports::printReportToPdf(path, request, &m_session.lists());
            opened(path);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, m_window);
        // Cancelling the print dialog ends printing without a message.
        if (dialog.exec() != QDialog::Accepted)
            return;
        reports::printReport(printer, request, &m_session.lists());
    } catch (const Error &e) {
        showMessage(e.text());
    }
}

void TReportActions::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Сообщение"), text, QMessageBox::NoButton, m_window);
    box.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
    box.exec();
}

void TReportActions::opened(const QString &path)
{
    // lastWritten keeps the path as built, while the shell receives its absolute form.
    m_lastWritten = path;
    widgets::shellOpen(QFileInfo(path).absoluteFilePath());
}

} // namespace sardon::sensorlog
