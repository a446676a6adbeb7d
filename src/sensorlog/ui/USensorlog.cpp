#include "sensorlog/ui/USensorlog.h"

#include "common/widgets/UYSGrid.h"
#include "sensorlog/core/sensor_lists.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorForm.h"
#include "sensorlog/ui/loading_form.h"
#include "sensorlog/ui/password_form.h"
#include "sensorlog/widgets/status_panel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QLineEdit>

namespace sardon::sensorlog {

TSensorlogForm::TSensorlogForm(TSensorlogSession &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setWindowTitle(session.windowTitle());
    const auto &settings = session.settings();
    m_widths.assign(settings.gridWidths.begin(), settings.gridWidths.end());

    m_grid = new TYSGrid(this);
    m_grid->SetColCount(kSensorGridColumns);
    m_grid->SetHotHint(true);
    m_grid->OnGetColumnName = [](int col, QColor &, QString &data) { data = sensorGridHeading(col); };
    m_grid->OnGetCellData = [this](int row, int col, QColor &color, QString &data) {
        const auto &rows = m_session.visibleSensors();
        if (row < 0 || row >= int(rows.size()))
            return;
        color = Qt::black;
        data = sensorGridCell(m_session.store()[std::size_t(rows[std::size_t(row)])], m_session.lists(), col);
    };
    connect(m_grid, &TYSGrid::OnChangeRow, this, &TSensorlogForm::YSGridChangeRow);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(m_grid);

    m_status = new TStatusPanel;
    m_status->setCounters([this]() -> QString {
        return QStringLiteral("Принято: ") + QString::number(m_session.bytesReceived())
            + QStringLiteral(", послано: ") + QString::number(m_session.bytesSent());
    });
    m_status->setSyncState(settings.synchronise ? TStatusPanel::SyncEnabled : TStatusPanel::SyncDisabled);
    statusBar()->addWidget(m_status, 1);

    m_sensorForm = new TSensorForm(this);
    m_passwordForm = new TPasswordForm(this);
    m_loadingForm = new TLoadingForm(this);

    buildActions();
    buildMenus();
    buildToolBar();

    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int row = m_grid->RowAt(pos.x(), pos.y());
        if (row >= 0)
            m_grid->SelectRow(row);
        m_gridMenu->popup(m_grid->mapToGlobal(pos));
    });

    connect(&m_session, &TSensorlogSession::sensorsChanged, this, &TSensorlogForm::onSensorsChanged);
    connect(&m_session, &TSensorlogSession::titleChanged, this, &QWidget::setWindowTitle);
    connect(&m_session, &TSensorlogSession::connectionStateChanged, this, &TSensorlogForm::onConnectionChanged);
    connect(&m_session, &TSensorlogSession::passwordWanted, this, &TSensorlogForm::onPasswordWanted);
    connect(&m_session, &TSensorlogSession::syncStateChanged, this, [this](TSyncState state) {
        m_status->setSyncState(TStatusPanel::SyncState(int(state)));
    });
    connect(&m_session, &TSensorlogSession::failed, this, [this](const QString &message) {
        m_status->setText(message);
    });
    connect(&m_session, &TSensorlogSession::loadingShown, this, [this] {
        m_loadingForm->showProgress(m_session.loadProgress());
        m_loadingForm->show();
    });
    connect(&m_session, &TSensorlogSession::loadingProgress, this, [this] {
        m_loadingForm->showProgress(m_session.loadProgress());
    });
    connect(&m_session, &TSensorlogSession::loadingClosed, m_loadingForm, &QWidget::hide);
    connect(&m_session, &TSensorlogSession::noStorageFile, this, [this] {
        QMessageBox::warning(this, QStringLiteral("Предупреждение"),
                             QStringLiteral("В АРМ R7700 не задан файл для хранения значений АЦП!"));
    });

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TSensorlogForm::TimerTimer);
    m_timer->start(1000);

    resize(settings.bounds.size());
    onSensorsChanged();
    updateAvailability();
}

TSensorlogForm::~TSensorlogForm() = default;

void TSensorlogForm::buildActions()
{
    m_add = new QAction(QStringLiteral("Добавить"), this);
    m_add->setToolTip(QStringLiteral("Добавить датчик"));
    m_edit = new QAction(QStringLiteral("Править"), this);
    m_edit->setToolTip(QStringLiteral("Править датчик"));
    m_delete = new QAction(QStringLiteral("Удалить"), this);
    m_delete->setToolTip(QStringLiteral("Удалить датчик"));
    m_restore = new QAction(QStringLiteral("Восстановить текущий"), this);
    m_restore->setToolTip(QStringLiteral("Восстановить датчик"));
    m_restoreList = new QAction(QStringLiteral("Восстановить по списку"), this);
    connect(m_add, &QAction::triggered, this, &TSensorlogForm::AddSensorClick);
    connect(m_edit, &QAction::triggered, this, &TSensorlogForm::EditSensorClick);
    connect(m_delete, &QAction::triggered, this, &TSensorlogForm::DeleteSensorClick);
    connect(m_restore, &QAction::triggered, this, &TSensorlogForm::RestoreSensorClick);
    connect(m_restoreList, &QAction::triggered, this, &TSensorlogForm::RestoreListClick);
}

void TSensorlogForm::buildMenus()
{
    QMenu *sensor = menuBar()->addMenu(QStringLiteral("Датчик"));
    sensor->addAction(m_add);
    sensor->addAction(m_edit);
    sensor->addAction(m_delete);
    QMenu *restore = sensor->addMenu(QStringLiteral("Восстановить"));
    restore->addAction(m_restore);
    restore->addAction(m_restoreList);

    m_gridMenu = new QMenu(this);
    m_gridMenu->addAction(QStringLiteral("Править"), this, &TSensorlogForm::EditSensorClick);
    m_gridMenu->addAction(QStringLiteral("Удалить"), this, &TSensorlogForm::DeleteSensorClick);
    m_gridMenu->addAction(QStringLiteral("Восстановить"), this, &TSensorlogForm::RestoreSensorClick);
}

void TSensorlogForm::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Панель"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addAction(m_add);
    m_toolBar->addAction(m_edit);
    m_toolBar->addAction(m_delete);
    auto *restore = m_toolBar->addAction(QStringLiteral("Восст."));
    restore->setToolTip(QStringLiteral("Восстановить датчик"));
    connect(restore, &QAction::triggered, this, &TSensorlogForm::RestoreSensorClick);
    connect(m_restore, &QAction::changed, restore, [restore, this] { restore->setEnabled(m_restore->isEnabled()); });
    m_toolBar->addSeparator();
    // The windows behind these come with their own work; shown so the bar has its known shape.
    for (const char *caption : {"Источник", "Вид", "Период", "Фильтры", "График", "Печать", "Экспорт"}) {
        QAction *later = m_toolBar->addAction(QString::fromUtf8(caption));
        later->setEnabled(false);
    }
}

int TSensorlogForm::selectedSensor() const
{
    const int row = m_grid->SelectedRow();
    const auto &rows = m_session.visibleSensors();
    if (row < 0 || row >= int(rows.size()))
        return -1;
    return rows[std::size_t(row)];
}

std::vector<int> TSensorlogForm::columnWidths() const
{
    std::vector<int> widths;
    for (int c = 0; c < kSensorGridColumns; ++c)
        widths.push_back(m_grid->ColWidth(c));
    return widths;
}

void TSensorlogForm::fitColumns()
{
    // The settings' widths give the first proportions; after that the widths
    // the user dragged the columns to.
    if (m_fitted)
        m_widths = columnWidths();
    m_fitted = true;
    const std::vector<int> widths = proportionalWidths(m_widths, m_grid->viewport()->width());
    for (int c = 0; c < kSensorGridColumns; ++c)
        m_grid->SetColWidth(c, widths[std::size_t(c)]);
}

void TSensorlogForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitColumns();
}

void TSensorlogForm::onSensorsChanged()
{
    const int rows = int(m_session.visibleSensors().size());
    if (rows != m_rowCount) {
        m_rowCount = rows;
        m_grid->SetRowCount(rows);
        fitColumns();
    }
    if (m_grid->SelectedRow() >= rows)
        m_grid->SelectRow(rows - 1);
    m_grid->viewport()->update();
    m_session.store().clearChanged();
    updateAvailability();
}

void TSensorlogForm::TimerTimer()
{
    if (m_session.store().changed()) {
        m_grid->viewport()->update();
        m_session.store().clearChanged();
    }
}

void TSensorlogForm::YSGridChangeRow()
{
    updateAvailability();
}

void TSensorlogForm::onConnectionChanged(bool connected)
{
    m_status->setConnected(connected);
    updateAvailability();
}

void TSensorlogForm::updateAvailability()
{
    const int index = selectedSensor();
    const bool deleted = index >= 0 && m_session.store()[std::size_t(index)].state == kStateDeleted;
    m_edit->setEnabled(index >= 0 && !deleted);
    m_delete->setEnabled(index >= 0 && !deleted);
    m_restore->setEnabled(index >= 0 && deleted);
    m_add->setEnabled(m_session.canAdd());
    m_restoreList->setEnabled(m_session.canRestoreByList());
}

void TSensorlogForm::onPasswordWanted()
{
    m_passwordForm->passwordEdit()->clear();
    if (m_passwordForm->exec() == QDialog::Accepted)
        m_session.answerPassword(m_passwordForm->password(), m_passwordForm->remember());
    else
        m_session.cancelPassword();
}

void TSensorlogForm::showCancelled()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Действие отменено"),
                    QStringLiteral("Датчик не выбран"), QMessageBox::NoButton, this);
    box.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
    box.exec();
}

bool TSensorlogForm::runSensorForm(int mode, std::uint8_t state)
{
    const int index = selectedSensor();
    const TSensorRecord *selected = index >= 0 ? &m_session.store()[std::size_t(index)] : nullptr;
    m_sensorForm->setup(TSensorDialogMode(mode), m_session.store(), m_session.lists(),
                        m_session.settings().source == kSourceRemote, selected);
    // Centred on the main window.
    m_sensorForm->adjustSize();
    m_sensorForm->move(geometry().center() - m_sensorForm->rect().center());
    if (m_sensorForm->exec() != QDialog::Accepted)
        return false;
    for (const TSensorOrder &order : m_sensorForm->orders())
        m_session.SendSensorCommand(order.address, order.loop, state, order.interval, order.threshold);
    return true;
}

void TSensorlogForm::AddSensorClick()
{
    runSensorForm(int(TSensorDialogMode::Add), kStateAdded);
}

void TSensorlogForm::EditSensorClick()
{
    if (selectedSensor() < 0) {
        showCancelled();
        return;
    }
    runSensorForm(int(TSensorDialogMode::Edit), kStateChanged);
}

void TSensorlogForm::DeleteSensorClick()
{
    if (selectedSensor() < 0) {
        showCancelled();
        return;
    }
    runSensorForm(int(TSensorDialogMode::Delete), kStateDeleted);
    updateAvailability();
}

void TSensorlogForm::RestoreSensorClick()
{
    const int index = selectedSensor();
    if (index < 0) {
        showCancelled();
        return;
    }
    const TSensorRecord &s = m_session.store()[std::size_t(index)];
    m_session.SendSensorCommand(s.address, s.loop, kStateAdded, s.interval, s.threshold);
    updateAvailability();
}

void TSensorlogForm::RestoreListClick()
{
    runSensorForm(int(TSensorDialogMode::RestoreList), kStateAdded);
}

} // namespace sardon::sensorlog
