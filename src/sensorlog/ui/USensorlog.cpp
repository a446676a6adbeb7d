/*
 * The main window of the sensor viewer: a sensor grid over an ADC graph, with menus, a tool bar, a
 * status bar and an optional tray icon, all driven by a TSensorlogSession. The constructor wires
 * the session's signals to the parts they repaint or re-enable. It finishes by applying the view,
 * graph and period settings and a first sensor update. Most user actions either change a copy of
 * the session's settings and pass it to changeSettings, or open one of the dialogs made once in
 * the constructor. A one-second timer advances the clock, graph scrolling and the session's
 * refresh; setClock can replace the time source.
 */
#include "sensorlog/ui/USensorlog.h"

#include "common/core/maker_web_address.h"
#include "common/core/date_time_value.h"
#include "common/core/program_folders.h"
#include "common/widgets/UAbout.h"
#include "common/widgets/help_open.h"
#include "common/widgets/setup_note.h"
#include "common/widgets/shell_open.h"
#include "common/widgets/UYSGrid.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/acp_periods.h"
#include "sensorlog/core/sensor_lists.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorForm.h"
#include "sensorlog/ui/filter_form.h"
#include "sensorlog/ui/health_form.h"
#include "sensorlog/ui/info_form.h"
#include "sensorlog/ui/settings_form.h"
#include "sensorlog/ui/source_note.h"
#include "sensorlog/ui/loading_form.h"
#include "sensorlog/ui/password_form.h"
#include "sensorlog/ui/report_actions.h"
#include "sensorlog/ui/save_form.h"
#include "sensorlog/widgets/UAcpGraphic.h"
#include "sensorlog/widgets/graph_series_source.h"
#include "sensorlog/widgets/status_panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sardon::sensorlog {

namespace {
// Where the web-site button leads: the suite's page on the maker's site.
const QString kProgramHint = QStringLiteral("Управление считыванием и просмотр АЦП");
} // namespace

// Order matters here. The graph is built before the layout adds it, and the actions before the
// menus and tool bar that show them. applyGraphOptions uses m_graphButton without a check, so it
// may only run after buildToolBar.
TSensorlogForm::TSensorlogForm(TSensorlogSession &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_clock([] { return datetime::now(); })
{
    setWindowTitle(session.windowTitle());
    const auto &settings = session.settings();
    // m_widths holds the proportions that fitColumns scales to the viewport, starting from the
    // saved grid widths.
    m_widths.assign(settings.gridWidths.begin(), settings.gridWidths.end());

    m_grid = new TYSGrid(this);
    m_grid->SetColCount(kSensorGridColumns);
    m_grid->SetHotHint(true);
    // The captions are long; two lines let all ten show at the default width.
    m_grid->SetHeadingLines(2);
    m_grid->OnGetColumnName = [](int col, QColor &, QString &data) { data = sensorGridHeading(col); };
    // Cells are fetched on demand. row is a position in visibleSensors, which maps it to a store
    // index; rows past the end of the visible list draw nothing.
    m_grid->OnGetCellData = [this](int row, int col, QColor &color, QString &data) {
        const auto &rows = m_session.visibleSensors();
        if (row < 0 || row >= int(rows.size()))
            return;
        color = QColor::fromRgb(m_session.settings().fontColours[kSensorColour].colour);
        data = sensorGridCell(m_session.store()[std::size_t(rows[std::size_t(row)])], m_session.lists(), col);
    };
    connect(m_grid, &TYSGrid::OnChangeRow, this, &TSensorlogForm::YSGridChangeRow);
    // Resize events of the viewport reach eventFilter, which refits the columns.
    m_grid->viewport()->installEventFilter(this);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    buildGraph();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The first callback switches the source to the given demo file and refreshes the note; the
    // second opens settings on page 0.
    m_setupNote = makeSourceNote(central, [this](const QString &demo) {
        TSensorlogSettings changed = m_session.settings();
        changed.source = kSourceFile;
        changed.acpFile = demo;
        m_session.changeSettings(changed);
        updateSetupNote();
    }, [this] { SettingsClick(0); });
    layout->addWidget(m_setupNote);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_graph);
    setCentralWidget(central);

    m_status = new TStatusPanel;
    buildStatusBar();
    // The text is built from the session's current byte counts each time the panel calls this
    // function.
    m_status->setCounters([this]() -> QString {
        return QStringLiteral("Принято: ") + QString::number(m_session.bytesReceived())
            + QStringLiteral(", послано: ") + QString::number(m_session.bytesSent());
    });
    m_status->setSyncState(settings.synchronise ? TStatusPanel::SyncEnabled : TStatusPanel::SyncDisabled);
    statusBar()->addWidget(m_status, 1);

    m_sensorForm = new TSensorForm(this);
    m_passwordForm = new TPasswordForm(this);
    m_loadingForm = new TLoadingForm(this);
    m_settingsForm = new TSettingsForm(this);
    m_filterForm = new TFilterForm(this);
    m_infoForm = new TInfoForm(this);
    m_saveForm = new TSaveForm(this);
    // A separate window for reading an ACP file. m_loadingForm follows the session's loading
    // signals instead.
    m_fileLoadingForm = new TLoadingForm(QString::fromUtf8(kAcpLoadWindowTitle),
                                         {QString::fromUtf8(kAcpLoadWindowLine1), QString::fromUtf8(kAcpLoadWindowLine2)},
                                         this);
    connect(&m_session, &TSensorlogSession::fileLoadProgress, this, &TSensorlogForm::showFileLoadProgress);
    connect(&m_session, &TSensorlogSession::fileLoadEnded, m_fileLoadingForm, &QWidget::hide);
    m_saveProgress = new TLoadingForm(QString::fromUtf8(kAcpSaveWindowTitle), {}, this);

    buildActions();
    buildMenus();
    buildToolBar();

    // A right click selects the row under the cursor before the menu opens, and availability is
    // recomputed so the menu matches that row. A click below the last row keeps the old selection.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int row = m_grid->RowAt(pos.x(), pos.y());
        if (row >= 0)
            m_grid->SelectRow(row);
        updateAvailability();
        m_gridMenu->popup(m_grid->mapToGlobal(pos));
    });

    connect(&m_session, &TSensorlogSession::sensorsChanged, this, &TSensorlogForm::onSensorsChanged);
    // Data changes only repaint the grid; onSensorsChanged handles the row count and the
    // selection.
    connect(&m_session, &TSensorlogSession::dataChanged, m_grid->viewport(), qOverload<>(&QWidget::update));
    connect(&m_session, &TSensorlogSession::titleChanged, this, &QWidget::setWindowTitle);
    updateSetupNote();
    connect(&m_session, &TSensorlogSession::connectionStateChanged, this, &TSensorlogForm::onConnectionChanged);
    connect(&m_session, &TSensorlogSession::passwordWanted, this, &TSensorlogForm::onPasswordWanted);
    connect(&m_session, &TSensorlogSession::syncStateChanged, this, [this](TSyncState state) {
        // The two sync-state enums are converted by integer value, so both must list their states
        // in the same order.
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

    connect(&m_session, &TSensorlogSession::graphOptionsChanged, this, &TSensorlogForm::applyGraphOptions);
    connect(&m_session, &TSensorlogSession::periodChanged, this, [this] {
        m_periodLabel->setText(m_session.periodText());
    });

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TSensorlogForm::TimerTimer);
    // A 1000 ms tick keeps the seconds of the status clock current.
    m_timer->start(1000);

    const auto shortcut = [this](const QKeySequence &keys, void (TSensorlogForm::*slot)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_Escape), &TSensorlogForm::EscapeClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_I), &TSensorlogForm::InfoClick);
    // A second slot on the same signal: a change of graph options also reapplies colours, fonts,
    // scrolling and grid settings.
    connect(&m_session, &TSensorlogSession::graphOptionsChanged, this, &TSensorlogForm::applyViewSettings);
    buildTray();

    // Only the saved size is applied; the saved position is not used here.
    resize(settings.bounds.size());
    applyViewSettings();
    applyGraphOptions();
    applyPeriod();
    onSensorsChanged();
    updateAvailability();
}

TSensorlogForm::~TSensorlogForm() = default;

void TSensorlogForm::buildGraph()
{
    m_graph = new TAcpGraphic;
    m_graph->setSynchronize(m_session.settings().synchronise);
    // The series source is parented to the graph and feeds it from the session's mutable store.
    m_seriesSource = new TGraphSeriesSource(m_graph, &m_session.mutableStore(), m_graph);
    // The graph reports period choices and new begin times to the session rather than applying
    // them itself.
    connect(m_graph, &TAcpGraphic::periodChosen, &m_session, &TSensorlogSession::choosePeriod);
    connect(m_graph, &TAcpGraphic::OnGetNewBeginDateTime, &m_session, &TSensorlogSession::periodBeganAt);

    using Toggle = TSensorlogSession::GraphToggle;
    m_graphMenu = new QMenu(this);
    // Each item stores its toggle as action data; applyGraphOptions reads it back to set the check
    // marks from the session.
    const std::pair<const char *, Toggle> toggles[] = {
        {"Минимум - максимум ", Toggle::MinMax},
        {"Усредненный", Toggle::Averaged},
        {"Гистограмма", Toggle::Histogram},
        {"Вертикальное масштабирование", Toggle::ScaleY},
        {"Переводить АЦП в единицы СИ", Toggle::Convert},
    };
    for (const auto &[caption, toggle] : toggles) {
        QAction *action = m_graphMenu->addAction(QString::fromUtf8(caption));
        action->setCheckable(true);
        action->setData(int(toggle));
        // A click only asks the session to toggle. The check mark is set afterwards from the
        // session's state in applyGraphOptions, not taken from the click.
        connect(action, &QAction::triggered, this, [this, toggle] { m_session.toggleGraphOption(toggle); });
    }
    connect(m_graph, &TAcpGraphic::contextMenuWanted, this,
            [this](const QPoint &pos) { m_graphMenu->popup(m_graph->mapToGlobal(pos)); });
}

void TSensorlogForm::buildStatusBar()
{
    // Date, time and period panels before the hint panel.
    m_dateLabel = new QLabel;
    m_dateLabel->setMinimumWidth(150);
    m_timeLabel = new QLabel;
    m_timeLabel->setMinimumWidth(60);
    m_periodLabel = new QLabel;
    m_periodLabel->setMinimumWidth(200);
    statusBar()->addWidget(m_dateLabel);
    statusBar()->addWidget(m_timeLabel);
    statusBar()->addWidget(m_periodLabel);
    // The labels are filled at once, so they are not blank until the first timer tick.
    showDateTime();
}

void TSensorlogForm::showDateTime()
{
    const double now = m_clock();
    const QString date = statusDateText(now);
    // The date label is set only when its text changes, while the time label is set on every call.
    if (m_dateLabel->text() != date)
        m_dateLabel->setText(date);
    m_timeLabel->setText(statusTimeText(now));
}

void TSensorlogForm::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
    // The graph and the series source share the same clock. The time and period are then
    // recomputed from it at once.
    m_graph->setClock(m_clock);
    m_seriesSource->setClock(m_clock);
    showDateTime();
    applyPeriod();
}

void TSensorlogForm::applyPeriod()
{
    // The session derives the period from the clock's current time and the graph's pixel width.
    // SetPeriod takes the end before the begin.
    const TPeriod period = m_session.applyPeriod(m_clock(), m_graph->width());
    m_graph->setPeriodType(m_session.settings().periodIndex);
    m_graph->SetPeriod(period.end, period.begin);
    m_periodLabel->setText(m_session.periodText());
}

void TSensorlogForm::applyGraphOptions()
{
    using Toggle = TSensorlogSession::GraphToggle;
    const auto &settings = m_session.settings();
    TGraphSeriesOptions options = m_seriesSource->options();
    // Any graphType other than 1 gives the minimum-maximum graph.
    options.type = settings.graphType == 1 ? kGraphAveraged : kGraphMinMax;
    options.histogramWidth = settings.histogramWidth;
    options.convert = settings.convert;
    // Stored colours carry no alpha, so OR-ing in 0xFF000000 makes them opaque; for example,
    // 0x00FF0000 becomes 0xFFFF0000.
    const auto argb = [](TRgb rgb) { return 0xFF000000u | rgb; };
    options.colors = {argb(settings.maxColour), argb(settings.minColour), argb(settings.exactColour),
                      argb(settings.meanColour)};
    m_graph->setHistogram(settings.histogram);
    m_graph->setSCALE_Y(settings.scaleY);
    m_seriesSource->setOptions(options);
    // Every item's mark is reset from the session, so all marks show its state after any change.
    for (QAction *action : m_graphMenu->actions())
        action->setChecked(m_session.graphOptionOn(Toggle(action->data().toInt())));
    m_graphButton->setToolTip(settings.graphType == 1 ? QStringLiteral("График: усредненный")
                                                       : QStringLiteral("График: минимум - максимум"));
}

void TSensorlogForm::applyViewSettings()
{
    const auto &settings = m_session.settings();
    const auto colour = [&settings](int entry) {
        return QColor::fromRgb(settings.fontColours[std::size_t(entry)].colour);
    };
    m_graph->setBGColor(colour(kBackgroundColour));
    m_graph->setAxisColor(colour(kAxisColour));
    m_graph->setSetkaColor(colour(kGridLineColour));
    m_graph->setFontSize(settings.fontColours[kAxisColour].size);
    m_graph->setHScroll(settings.hScroll);
    m_graph->setVScroll(settings.vScroll);
    m_graph->setGridMode(TGridMode(settings.gridMode));
    m_graph->setGridStep(settings.gridStep);
    QFont gridFont = m_grid->font();
    gridFont.setPointSize(settings.fontColours[kSensorColour].size);
    gridFont.setBold(settings.fontColours[kSensorColour].bold);
    m_grid->setFont(gridFont);
    m_grid->viewport()->update();
    // The null checks let this run before the tool bar and menus exist. m_hideDeleted is made in
    // the same buildMenus call as m_captions, so once that call has returned, testing m_captions
    // covers both.
    if (m_toolBar)
        m_toolBar->setToolButtonStyle(settings.buttonCaptions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    if (m_captions) {
        m_captions->setChecked(settings.buttonCaptions);
        m_hideDeleted->setChecked(settings.hideDeleted);
    }
}

// The five sensor actions are made once and shared by the menus, the tool bar and the grid menu,
// so updateAvailability enables or disables them everywhere at once.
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
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    m_save = file->addAction(QStringLiteral("Сохранить как..."), this, &TSensorlogForm::SaveClick);
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_save->setToolTip(QStringLiteral("Сохранить как файл с АЦП статистикой"));
    file->addSeparator();
    m_sensorMenu = menuBar()->addMenu(QStringLiteral("Датчик"));
    m_sensorMenu->addAction(m_add);
    m_sensorMenu->addAction(m_edit);
    m_sensorMenu->addAction(m_delete);
    QMenu *restore = m_sensorMenu->addMenu(QStringLiteral("Восстановить"));
    restore->addAction(m_restore);
    restore->addAction(m_restoreList);
    m_sensorMenu->addSeparator();
    m_sensorMenu->addAction(QStringLiteral("Состояние шлейфов..."), this, &TSensorlogForm::HealthClick);

    QMenu *settings = menuBar()->addMenu(QStringLiteral("Настройка"));
    const char *pages[] = {"Источник", "Внешний вид", "Временной период", "Тип графика отображения",
                           "Экспортируемые значения"};
    // The five settings pages are opened by index 0 to 4 through SettingsClick.
    for (int page = 0; page < 5; ++page)
        settings->addAction(QString::fromUtf8(pages[page]) + QStringLiteral("..."), this,
                            [this, page] { SettingsClick(page); });
    settings->addSeparator();
    m_captions = settings->addAction(QStringLiteral("Подписывать кнопки"));
    m_captions->setCheckable(true);
    // Only a copy of the settings is changed here; applyViewSettings sets the check mark and the
    // tool-bar style again.
    connect(m_captions, &QAction::triggered, this, [this](bool on) {
        TSensorlogSettings changed = m_session.settings();
        changed.buttonCaptions = on;
        m_session.changeSettings(changed);
    });

    m_filterMenu = menuBar()->addMenu(QStringLiteral("Фильтры"));
    m_filters = m_filterMenu->addAction(QStringLiteral("Фильтры и сортировка..."), this, &TSensorlogForm::FiltersClick);
    m_hideDeleted = m_filterMenu->addAction(QStringLiteral("Не отображать удаленные датчики"));
    m_hideDeleted->setCheckable(true);
    connect(m_hideDeleted, &QAction::triggered, this, [this](bool on) {
        TSensorlogSettings changed = m_session.settings();
        changed.hideDeleted = on;
        m_session.changeSettings(changed);
    });

    QMenu *help = menuBar()->addMenu(QStringLiteral("Справка"));
    help->addAction(QStringLiteral("Вызов справки"), QKeySequence(Qt::Key_F1), this, &TSensorlogForm::HelpClick);
    help->addAction(QStringLiteral("Информация..."), QKeySequence(Qt::CTRL | Qt::Key_I), this,
                    &TSensorlogForm::InfoClick)
        ->setShortcutContext(Qt::WidgetShortcut); // the window's own shortcut asks first
    help->addAction(QStringLiteral("Сайт в Интернете"), this, &TSensorlogForm::WebSiteClick);
    help->addSeparator();
    help->addAction(QStringLiteral("О программе..."), this, &TSensorlogForm::AboutClick);

    m_gridMenu = new QMenu(this);
    m_gridMenu->addAction(m_edit);
    m_gridMenu->addAction(m_delete);
    // The grid menu shows restore under a shorter caption through a mirror, while edit and delete
    // are the shared actions themselves.
    m_gridMenu->addAction(mirrorAction(m_restore, QStringLiteral("Восстановить"), m_gridMenu));
}

QAction *TSensorlogForm::mirrorAction(QAction *source, const QString &text, QObject *owner)
{
    // Another caption of the same action: it is offered exactly when the
    // action is, and triggering it is triggering the action.
    auto *mirror = new QAction(source->icon(), text, owner);
    mirror->setToolTip(source->toolTip());
    mirror->setEnabled(source->isEnabled());
    // QAction::changed fires when the source's enabled state or icon changes. The mirror therefore
    // follows updateAvailability, and also the restore icon that buildToolBar sets later.
    connect(source, &QAction::changed, mirror, [mirror, source] {
        mirror->setEnabled(source->isEnabled());
        mirror->setIcon(source->icon());
    });
    // Triggering the source runs its own connections once, so the mirror adds no second path to
    // the slot.
    connect(mirror, &QAction::triggered, source, [source] { source->trigger(); });
    return mirror;
}

void TSensorlogForm::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Панель"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(20, 20));
    // With captions the eleven buttons and the site button just fit 800 pixels
    // when the bar spends no room between them.
    m_toolBar->layout()->setSpacing(0);
    m_toolBar->setContentsMargins(0, 0, 0, 0);
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    m_add->setIcon(icon(QStyle::SP_FileDialogNewFolder));
    m_edit->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    m_delete->setIcon(icon(QStyle::SP_TrashIcon));
    m_toolBar->addAction(m_add);
    m_toolBar->addAction(m_edit);
    m_toolBar->addAction(m_delete);
    m_restore->setIcon(icon(QStyle::SP_BrowserReload));
    // The restore icon is set on the source just before this call, and the mirror copies it on
    // creation.
    m_toolBar->addAction(mirrorAction(m_restore, QStringLiteral("Восст."), m_toolBar));
    m_toolBar->addSeparator();
    const struct
    {
        const char *caption;
        const char *hint;
        QStyle::StandardPixmap pixmap;
        int page;
    } pages[] = {
        {"Источник", "Источник данных", QStyle::SP_DriveNetIcon, TSettingsForm::SourcePage},
        {"Вид", "Внешний вид", QStyle::SP_DesktopIcon, TSettingsForm::ViewPage},
        {"Период", "Временной период", QStyle::SP_FileDialogInfoView, TSettingsForm::PeriodPage},
    };
    for (const auto &page : pages) {
        QAction *action = m_toolBar->addAction(icon(page.pixmap), QString::fromUtf8(page.caption));
        action->setToolTip(QString::fromUtf8(page.hint));
        // The page index is captured by value for each button.
        connect(action, &QAction::triggered, this, [this, p = page.page] { SettingsClick(p); });
    }
    m_filters->setIcon(icon(QStyle::SP_FileDialogListView));
    m_filters->setIconText(QStringLiteral("Фильтры"));
    m_filters->setToolTip(QStringLiteral("Фильтры и сортировка"));
    m_toolBar->addAction(m_filters);
    m_graphButton = new QToolButton;
    m_graphButton->setText(QStringLiteral("График"));
    m_graphButton->setIcon(icon(QStyle::SP_ComputerIcon));
    m_graphButton->setMenu(m_graphMenu);
    m_graphButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_graphButton);
    // The graph button and the export button are widgets, not actions, so they follow the bar's
    // caption style only through this signal.
    connect(m_toolBar, &QToolBar::toolButtonStyleChanged, m_graphButton, &QToolButton::setToolButtonStyle);
    // Reports get callbacks rather than values, so they read the selected store index and the
    // clock at the moment of use.
    m_reports = new TReportActions(this, m_session, m_graph, [this] { return selectedSensor(); },
                                   [this] { return m_clock(); });
    m_reports->install(m_toolBar);
    connect(m_toolBar, &QToolBar::toolButtonStyleChanged, m_reports->exportButton(), &QToolButton::setToolButtonStyle);
    auto *spacer = new QWidget;
    // The expanding spacer pushes the site button to the right end of the bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    QAction *site = m_toolBar->addAction(icon(QStyle::SP_MessageBoxQuestion), QStringLiteral("Сайт"));
    site->setToolTip(QStringLiteral("Сайт в Интернете"));
    connect(site, &QAction::triggered, this, &TSensorlogForm::WebSiteClick);
}

bool TSensorlogForm::confirm(const QString &question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), question, QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    // Yes is the default, so Enter confirms. Closing the box any other way returns false.
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

void TSensorlogForm::SettingsClick(int page)
{
    // The dialog edits a copy; on accept its whole result replaces the settings. The note, period
    // and graph are then refreshed, as the source or period may have changed.
    m_settingsForm->setup(m_session.settings(), page, m_clock());
    if (m_settingsForm->exec() != QDialog::Accepted)
        return;
    m_session.changeSettings(m_settingsForm->result());
    updateSetupNote();
    applyPeriod();
    m_graph->Refresh();
}

void TSensorlogForm::FiltersClick()
{
    // Does nothing while the session has filters disabled; updateAvailability also disables the
    // action then.
    if (!m_session.filtersEnabled())
        return;
    m_filterForm->setup(m_session.settings(), m_session.lists());
    if (m_filterForm->exec() == QDialog::Accepted)
        m_session.changeSettings(m_filterForm->result());
}

void TSensorlogForm::InfoClick()
{
    if (!confirm(QStringLiteral("Показать информационное окно ?")))
        return;
    m_infoForm->showSettings(m_session.settings());
    m_infoForm->exec();
}

void TSensorlogForm::HelpClick()
{
    widgets::openHelp(this, widgets::helpPage(QStringLiteral("sensorlog")));
}

void TSensorlogForm::updateSetupNote()
{
    // The note is shown while sourceMissing finds no usable data source in the settings.
    m_setupNote->setVisible(sourceMissing(m_session.settings()));
}

void TSensorlogForm::AboutClick()
{
    const TAboutInfo info{windowIcon().pixmap(48, 48), QStringLiteral("Управление считыванием и просмотр АЦП"), sardon::makerWebAddress(), {}};
    TAbout about(info, this);
    about.exec();
}

void TSensorlogForm::WebSiteClick()
{
    widgets::shellOpen(sardon::makerWebAddress());
}

void TSensorlogForm::EscapeClick()
{
    if (confirm(QStringLiteral("Завершить работу программы ?")))
        close();
}

void TSensorlogForm::buildTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // minimising stays ordinary
    m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    m_tray->setToolTip(kProgramHint);
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("Развернуть"), this, &TSensorlogForm::RestoreFromTray);
    menu->addAction(QStringLiteral("Закрыть"), this, &QWidget::close);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            RestoreFromTray();
    });
    m_tray->show();
}

void TSensorlogForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only a minimise with a tray icon present hides the window. Without a tray the window
    // minimises normally and the timer keeps running.
    if (event->type() != QEvent::WindowStateChange || !m_tray || !isMinimized())
        return;
    // In the tray the window is out of sight: nothing to tick for.
    m_timer->stop();
    // The hide is queued, so it runs after this state-change event has been handled rather than
    // inside it.
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void TSensorlogForm::RestoreFromTray()
{
    showNormal();
    raise();
    activateWindow();
    // The timer stopped on the way into the tray restarts here. The clock, period, graph and grid
    // are redrawn because nothing updated them while hidden.
    if (!m_timer->isActive())
        m_timer->start(1000);
    applyPeriod();
    showDateTime();
    m_graph->Refresh();
    m_grid->viewport()->update();
}

bool TSensorlogForm::timerRunning() const
{
    return m_timer->isActive();
}

void TSensorlogForm::enterEmbeddedMode(int height, std::optional<QPoint> topLeft)
{
    // Makes the window a graph-only strip. m_embedded keeps updateAvailability from re-enabling
    // add and filters later.
    m_embedded = true;
    m_grid->hide();
    statusBar()->hide();
    m_sensorMenu->menuAction()->setVisible(false);
    m_filterMenu->menuAction()->setVisible(false);
    m_add->setEnabled(false);
    m_filters->setEnabled(false);
    // Deleting the tray and nulling m_tray makes changeEvent stop hiding the window on minimise.
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
        m_tray = nullptr;
    }
    // The graph keeps its height; below it the window shows the graph's background.
    if (auto *layout = qobject_cast<QVBoxLayout *>(centralWidget()->layout()))
        layout->addStretch(1);
    centralWidget()->setAutoFillBackground(true);
    QPalette palette = centralWidget()->palette();
    palette.setColor(QPalette::Window, m_graph->BGColor());
    centralWidget()->setPalette(palette);
    // A height below 100 is raised to 100. The current width is kept, and the size is fixed.
    const int h = std::max(height, 100);
    setFixedSize(width(), h);
    if (topLeft) {
        move(*topLeft);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

int TSensorlogForm::selectedSensor() const
{
    // Maps the grid's selected row through visibleSensors to a store index. No selection, or a row
    // past the visible list, gives -1.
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
    // The settings' widths give the proportions until the user drags a
    // column; widths this function set itself are not taken back as
    // proportions, so that a fit at a small size loses no precision.
    const std::vector<int> current = columnWidths();
    // Current widths that differ from the last fitted ones mean the user has dragged a column, and
    // they become the new proportions.
    if (!m_fittedWidths.empty() && current != m_fittedWidths)
        m_widths = current;
    std::vector<int> least;
    for (int c = 0; c < kSensorGridColumns; ++c)
        least.push_back(m_grid->HeadingFitWidth(sensorGridHeading(c)));
    // least holds each heading's fitting width, passed to proportionalWidths as each column's
    // minimum.
    m_fittedWidths = proportionalWidths(m_widths, m_grid->viewport()->width(), least);
    for (int c = 0; c < kSensorGridColumns; ++c)
        m_grid->SetColWidth(c, m_fittedWidths[std::size_t(c)]);
}

bool TSensorlogForm::eventFilter(QObject *watched, QEvent *event)
{
    // The base class still sees the event, so the viewport handles the resize as usual.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QMainWindow::eventFilter(watched, event);
}


void TSensorlogForm::onSensorsChanged()
{
    const int rows = int(m_session.visibleSensors().size());
    // The grid's rows are reset and the columns refitted only when the visible count changes.
    if (rows != m_rowCount) {
        m_rowCount = rows;
        m_grid->SetRowCount(rows);
        fitColumns();
    }
    // A selection past the new end moves to the last row; with no rows this passes -1.
    if (m_grid->SelectedRow() >= rows)
        m_grid->SelectRow(rows - 1);
    showSelectedSensor();
    m_graph->Refresh();
    m_grid->viewport()->update();
    updateAvailability();
}

void TSensorlogForm::TimerTimer()
{
    showDateTime();
    m_graph->scrollTick();
    // When refreshTick returns true, the period, graph and grid are redone; otherwise only the
    // clock and scrolling advance.
    if (m_session.refreshTick()) {
        applyPeriod();
        m_graph->Refresh();
        m_grid->viewport()->update();
    }
}

void TSensorlogForm::HealthClick()
{
    // The health window is made on first use and kept, so its refresh runs only at creation. Later
    // clicks only show and raise it.
    if (!m_healthForm) {
        m_healthForm = new THealthForm(m_session, this);
        m_healthForm->setClock(m_clock);
        connect(m_healthForm, &THealthForm::sensorWanted, this, &TSensorlogForm::showSensorOver);
        m_healthForm->RefreshClick();
    }
    m_healthForm->show();
    m_healthForm->raise();
    m_healthForm->activateWindow();
}

void TSensorlogForm::showSensorOver(std::uint8_t address, std::uint8_t loop, double begin, double end)
{
    const int index = m_session.store().indexOf(address, loop);
    const auto &rows = m_session.visibleSensors();
    const auto at = std::find(rows.begin(), rows.end(), index);
    // The sensor's row is selected only if the sensor is known and visible; otherwise the
    // selection stays. The given period is set in either case.
    if (index >= 0 && at != rows.end())
        m_grid->SelectRow(int(at - rows.begin()));
    m_session.choosePeriod(kPeriodGiven, begin, end);
    raise();
    activateWindow();
}

void TSensorlogForm::YSGridChangeRow()
{
    showSelectedSensor();
    updateAvailability();
}

void TSensorlogForm::showSelectedSensor()
{
    // An embedded sensor overrides the grid selection.
    if (const auto &sensor = m_session.embeddedSensor()) {
        m_graph->SetSensor(sensor->address, sensor->loop);
        return;
    }
    const int index = selectedSensor();
    if (index < 0) {
        // With no selection the graph is given address 0 and loop 0.
        m_graph->SetSensor(0, 0);
        return;
    }
    const TSensorRecord &sensor = m_session.store()[std::size_t(index)];
    m_graph->SetSensor(sensor.address, sensor.loop);
}

void TSensorlogForm::onConnectionChanged(bool connected)
{
    m_status->setConnected(connected);
    updateAvailability();
}

void TSensorlogForm::updateAvailability()
{
    const int index = selectedSensor();
    // Edit and delete need a selected sensor that is not deleted, and restore needs a deleted one.
    // With no selection all three are off.
    const bool deleted = index >= 0 && m_session.store()[std::size_t(index)].state == kStateDeleted;
    m_edit->setEnabled(index >= 0 && !deleted);
    m_delete->setEnabled(index >= 0 && !deleted);
    m_restore->setEnabled(index >= 0 && deleted);
    // Embedded mode keeps add and filters off, whatever the session allows.
    m_add->setEnabled(m_session.canAdd() && !m_embedded);
    m_filters->setEnabled(m_session.filtersEnabled() && !m_embedded);
    m_restoreList->setEnabled(m_session.canRestoreByList());
    if (m_reports)
        m_reports->updateAvailability();
}

void TSensorlogForm::onPasswordWanted()
{
    // The field is cleared each time so that a previous entry is not shown again. A cancel is
    // reported to the session explicitly.
    m_passwordForm->passwordEdit()->clear();
    m_passwordForm->showNotice(m_session.passwordNotice().value_or(QString()));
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
    // The dialog offers tree pages only when the source is remote. It returns false on cancel; on
    // accept, one command is sent per order, with the given state.
    const TSensorRecord *selected = index >= 0 ? &m_session.store()[std::size_t(index)] : nullptr;
    m_sensorForm->setup(TSensorDialogMode(mode), m_session.store(), m_session.lists(),
                        m_session.settings().source == kSourceRemote, selected);
    // Centred on the main window, at the size the dialog chose for its pages.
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
    const int index = selectedSensor();
    // With no selection a notice is shown instead of the dialog.
    if (index < 0) {
        showCancelled();
        return;
    }
    if (m_session.store()[std::size_t(index)].state == kStateDeleted)
        return; // a deleted sensor is only restored
    runSensorForm(int(TSensorDialogMode::Edit), kStateChanged);
}

void TSensorlogForm::DeleteSensorClick()
{
    const int index = selectedSensor();
    if (index < 0) {
        showCancelled();
        return;
    }
    if (m_session.store()[std::size_t(index)].state == kStateDeleted)
        return; // a deleted sensor is only restored
    runSensorForm(int(TSensorDialogMode::Delete), kStateDeleted);
    // Availability is recomputed after the dialog, whether or not it was accepted.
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
    if (s.state != kStateDeleted)
        return; // only a deleted sensor is restored; any other is left as it runs
    // Restoring reuses the sensor's stored interval and threshold, without a dialog.
    m_session.SendSensorCommand(s.address, s.loop, kStateAdded, s.interval, s.threshold);
    updateAvailability();
}

void TSensorlogForm::showFileLoadProgress(qint64 done, qint64 total)
{
    // Only a load still going after its first report is worth a window; a
    // small file is read before one could be seen.
    if (done <= 0 || done >= total)
        return;
    // The percentage is rounded to the nearest integer. With done 1 and total 3, (100 + 1) / 3
    // gives 33; with done 2, (200 + 1) / 3 gives 67.
    m_fileLoadingForm->showFigures(total, done, int((done * 100 + total / 2) / total));
    if (!m_fileLoadingForm->isVisible())
        m_fileLoadingForm->show();
    // The load runs on this thread: let the window paint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSensorlogForm::SaveClick()
{
    // Address 0 means the graph shows no sensor. The form is told whether the shown sensor exists
    // in the store.
    const TSensorRecord *shown = m_graph->Address() != 0 ? m_session.store().find(m_graph->Address(), m_graph->Loop())
                                                          : nullptr;
    const auto &settings = m_session.settings();
    m_saveForm->setup(settings.saveFileName, settings.notRewrite, settings.saveData, shown != nullptr, m_embedded);
    if (m_saveForm->exec() != QDialog::Accepted)
        return;
    AcpSaveRequest request;
    request.scope = m_saveForm->scope();
    request.append = m_saveForm->append();
    request.address = m_graph->Address();
    request.loop = m_graph->Loop();
    request.periodBegin = m_graph->PeriodBegin();
    request.periodEnd = m_graph->PeriodEnd();
    const QString path = m_saveForm->fileName();
    // The choice is remembered before saving, so it is kept even if the save fails.
    m_session.rememberSaveChoice(path, request.append, int(request.scope));

    // The progress window starts at zero, and events are processed so that it paints before the
    // save runs on this thread.
    m_saveProgress->showFigures(0, 0, 0);
    m_saveProgress->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        SaveAcpFile(m_session.store(), path, request, [this](const AcpProgress &progress) {
            m_saveProgress->showFigures(progress.total, progress.done, progress.percent());
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const Error &e) {
        m_saveProgress->hide();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Сообщение"),
                        QStringLiteral("Файл \"%1\" не сохранён.\n%2").arg(path, e.text()), QMessageBox::NoButton,
                        this);
        box.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    m_saveProgress->hide();
    m_status->setText(QStringLiteral("Сохранено в файл ") + path);
}

void TSensorlogForm::RestoreListClick()
{
    // Each checked leaf gets the added state, with the fixed interval and threshold that orders()
    // uses in this mode.
    runSensorForm(int(TSensorDialogMode::RestoreList), kStateAdded);
}

} // namespace sardon::sensorlog
