/*
 * Main window of the documentation program: a tree of the loaded objects on the left, and tabs on
 * the right with the selected node's property grid and its plan drawing. Menus, a tool panel and a
 * status bar surround them. Everything is read from TSitedocSession. The window lays itself out
 * from the session's settings, follows its signals for hints, progress, tree rebuilds, password
 * requests and errors, and writes layout and report choices back on close. Selecting a node fills
 * the grid and shows and highlights its plan. Clicking a plan object selects its node in turn,
 * through SelectNode and showNode. Session activation waits until the first show has been
 * processed.
 */
#include "sitedoc/ui/unReportPlan.h"

#include "common/core/maker_web_address.h"
#include "common/core/program_identity.h"
#include "common/core/registry.h"
#include "common/link/UR7700Client.h"
#include "common/link/UR7700Indicator.h"
#include "common/widgets/UAbout.h"
#include "common/widgets/help_open.h"
#include "common/widgets/setup_note.h"
#include "common/widgets/shell_open.h"
#include "sitedoc/model/device_types.h"
#include "sitedoc/session/exit_codes.h"
#include "sitedoc/session/object_tree_model.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/base_note.h"
#include "sitedoc/ui/gradient_panel.h"
#include "sitedoc/ui/logging.h"
#include "sitedoc/ui/unClientCSO.h"
#include "sitedoc/ui/unParolForm.h"
#include "sitedoc/ui/unPercentJpeg.h"
#include "sitedoc/ui/unReportSetup.h"
#include "sitedoc/ui/unSetPathToBase.h"
#include "sitedoc/ui/unShowInfo.h"
#include "sitedoc/widgets/GAbdPlan.h"
#include "sitedoc/widgets/GVGrid.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace sardon::sitedoc {

const QString TfrmReportPlans::kCaption = QStringLiteral("Система Автодокументирование");

namespace {

const QColor kSilver(192, 192, 192);
const QColor kStatusColour(225, 225, 225);
const QColor kReportPanelColour(215, 215, 215);
const QString kAboutTitle = QStringLiteral("Система Автодокументирования ОПС и СКУД объекта");

// Hover colours of the plan's objects; the normal ones are the plan colours.
const QColor kZoneHover(20, 98, 255);
const QColor kLoopHover(255, 237, 0);
const QColor kLinkHover(255, 0, 255);
const QColor kDeviceHover(255, 255, 0);

// Icons of the tree: drawn, one colour per kind of node and device family.
QIcon nodeIcon(int kind, const QString &deviceType)
{
    // Kinds not listed get grey with no letter. Device kinds take their hue from the device type's
    // image number, 37 degrees apart per number. For example, image 22, used when the type is
    // empty, gives 814 mod 360 = hue 94.
    QColor colour(128, 128, 128);
    QString glyph;
    switch (kind) {
    case nodekind::kRoot: colour = QColor(60, 60, 60); glyph = QStringLiteral("R"); break;
    case nodekind::kPlansBranch: case nodekind::kConsoleZonesBranch: case nodekind::kConsoleDevicesBranch:
        colour = QColor(90, 110, 150); break;
    case nodekind::kPlan: colour = QColor(46, 125, 50); glyph = QStringLiteral("П"); break;
    case nodekind::kPlanZone: case nodekind::kConsoleZone: colour = QColor(105, 146, 255); glyph = QStringLiteral("Р"); break;
    case nodekind::kPlanZoneLoop: case nodekind::kPlanOutsideLoop: case nodekind::kConsoleZoneLoop:
    case nodekind::kConsoleDeviceLoop: colour = QColor(0, 170, 0); glyph = QStringLiteral("Ш"); break;
    case nodekind::kLink: case nodekind::kLinkList: colour = QColor(200, 0, 0); glyph = QStringLiteral("→"); break;
    case nodekind::kReader: colour = QColor(0, 0, 141); glyph = QStringLiteral("С"); break;
    case nodekind::kDeviceKeys: case nodekind::kKeyHolder: colour = QColor(160, 120, 0); glyph = QStringLiteral("К"); break;
    case nodekind::kPlanDevice: case nodekind::kDeviceList: case nodekind::kConsoleDevice: {
        const int image = deviceType.isEmpty() ? 22 : DeviceTypeImage(deviceType.toStdString());
        colour = QColor::fromHsv((image * 37) % 360, 160, 190);
        glyph = QStringLiteral("П");
        break;
    }
    default: break;
    }
    // Drawn at 16×16 to match the decoration size that the delegate asks for.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Draws each row's icon from the kind of its node; icons are made once per
// kind and device type, not at every paint.
class TNodeIconDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Icons are cached under the kind number, a bar and the type string, so devices of different
    // types under one kind get separate icons.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int kind = index.data(TObjectTreeModel::NodeKindRole).toInt();
        const QString type = index.data(TObjectTreeModel::DeviceTypeRole).toString();
        const QString key = QString::number(kind) + QLatin1Char('|') + type;
        auto it = m_icons.constFind(key);
        if (it == m_icons.cend())
            it = m_icons.insert(key, nodeIcon(kind, type));
        option->icon = *it;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }

private:
    // Mutable because the cache fills inside the const initStyleOption; it gains one entry per
    // distinct kind and type pair and is never cleared.
    mutable QHash<QString, QIcon> m_icons;
};

// Builds each tool panel button the same way: a standard style icon above the text, flat until
// hovered, with a minimum width so that short captions line up.
QToolButton *toolButton(QWidget *parent, const QString &text, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(64);
    return button;
}

} // namespace

TfrmReportPlans::TfrmReportPlans(TSitedocSession &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("frmReportPlans"));
    setWindowTitle(kCaption);
    buildMenus();
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    buildToolPanel();
    // The note's first callback clears the server address, sets the folder it receives and
    // restarts loading. The second callback opens the same path dialog as the menu item.
    m_setupNote = makeBaseNote(central, [this](const QString &demo) {
        m_session.setBaseLocation(QString(), demo);
        updateSetupNote();
        m_session.restartLoading();
    }, [this] { PathMenuItemClick(); });
    column->addWidget(m_setupNote);
    buildCentre();
    buildStatusBar();
    m_comment = new TfrmShowInfo(this);
    m_clientCSO = new TfrmClientCSO(session, this);
    // Default size first; applySettings below resizes the window to the stored size once all
    // widgets exist.
    resize(SitedocSettings::kDefaultWidth, SitedocSettings::kDefaultHeight);

    m_plan->SetGIzvStr(session.folders().data + QStringLiteral("sensors.bmp"));
    m_grid->SetColCount(2);
    m_grid->SetTitleHeight(22);
    m_grid->SetRowHeight(22);
    m_grid->SetTitles(QStringLiteral("Свойство"), QStringLiteral("Значение"));

    // Must come after the build calls, because it sets the splitter, tool panel and menu actions
    // that they create.
    applySettings();
    updateSetupNote();

    // The hint goes to both labels, so the status label carries the latest hint until ShowStatus
    // overwrites it.
    connect(&m_session, &TSitedocSession::hintChanged, this, [this](const QString &hint) {
        m_hintLabel->setText(hint);
        m_statusLabel->setText(hint);
    });
    connect(&m_session, &TSitedocSession::progressChanged, this, &TfrmReportPlans::setProgress);
    connect(&m_session, &TSitedocSession::progressShown, this, [this](bool shown) {
        m_progressPanel->setVisible(shown);
    });
    connect(&m_session, &TSitedocSession::planPageAvailable, this, &TfrmReportPlans::setPlanPageShown);
    // The view lets go of the plans before the model lets go of the tree.
    connect(&m_session, &TSitedocSession::treeAboutToChange, this, &TfrmReportPlans::releaseTree);
    m_treeModel->follow(m_session);
    connect(&m_session, &TSitedocSession::treeChanged, this, &TfrmReportPlans::showTree);
    // Queued, so the modal password dialog opens from the event loop after the emitting session
    // code has returned, not inside its signal.
    connect(&m_session, &TSitedocSession::passwordWanted, this, &TfrmReportPlans::AskProgramPassword,
            Qt::QueuedConnection);
    // Queued for the same reason: closeEvent then shuts the session down outside the session's own
    // signal.
    connect(&m_session, &TSitedocSession::serverClosed, this, &QWidget::close, Qt::QueuedConnection);
    connect(&m_session, &TSitedocSession::graphicBaseFailed, this, &TfrmReportPlans::ShowError);
    // Redrawing the current node reapplies the plan colours, so a palette change shows at once.
    connect(&m_session, &TSitedocSession::paletteChanged, this, [this] { showNode(SelectedNode()); });
    connect(m_clientCSO, &TfrmClientCSO::statusChanged, this, &TfrmReportPlans::ShowStatus);
    connect(m_clientCSO, &TfrmClientCSO::failed, this, &TfrmReportPlans::ShowError);
}

TfrmReportPlans::~TfrmReportPlans() = default;

// --- building -----------------------------------------------------------------

void TfrmReportPlans::buildMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *base = bar->addMenu(QStringLiteral("База Данных"));
    QMenu *apps = base->addMenu(QStringLiteral("Приложения для АРМ R7700"));
    apps->addAction(QStringLiteral("Путь к графической базе данных"), this, &TfrmReportPlans::PathMenuItemClick);
    base->addSeparator();
    base->addAction(QStringLiteral("Пароль для программы"), this, &TfrmReportPlans::ProgramPasswordMenuItemClick);
    m_consolePasswordAction =
        base->addAction(QStringLiteral("Ввести пароль пульта"), this, &TfrmReportPlans::ConsolePasswordMenuItemClick);
    m_consolePasswordAction->setVisible(false);

    m_reportMenu = bar->addMenu(QStringLiteral("Отчет"));
    m_makeReportAction =
        m_reportMenu->addAction(QStringLiteral("Сформировать отчет"), this, &TfrmReportPlans::ReportButtonClick);
    m_reportMenu->addSeparator();
    QMenu *kind = m_reportMenu->addMenu(QStringLiteral("Вид отчета"));
    m_outputGroup = new QActionGroup(this);
    // Action order is the index that OutputMode returns: 0 for HTML, 1 for Excel, 2 for CSV.
    const QString outputs[3] = {QStringLiteral("HTML"), QStringLiteral("MS Excell"), QStringLiteral("текст *.csv")};
    for (int i = 0; i < 3; ++i) {
        m_outputActions[i] = kind->addAction(outputs[i]);
        m_outputActions[i]->setCheckable(true);
        m_outputGroup->addAction(m_outputActions[i]);
    }
    // HTML is the initial choice; in the exclusive group, checking another item unchecks it.
    m_outputActions[0]->setChecked(true);
    QMenu *sections = m_reportMenu->addMenu(QStringLiteral("В отчет по плану"));
    // This order must match the bits arrays in applySettings and ReportSections, which pair them
    // by position.
    const QString sectionTexts[5] = {QStringLiteral("Включать приборы"), QStringLiteral("Включать ссылки"),
                                     QStringLiteral("Включать разделы"), QStringLiteral("Включать шлейфы"),
                                     QStringLiteral("Включать изображения планов")};
    for (int i = 0; i < 5; ++i) {
        m_sectionActions[i] = sections->addAction(sectionTexts[i]);
        m_sectionActions[i]->setCheckable(true);
        m_sectionActions[i]->setChecked(true);
    }
    m_keysAction = m_reportMenu->addAction(QStringLiteral("Показывать ключи прибора"));
    m_keysAction->setCheckable(true);
    m_keysAction->setChecked(true);
    m_reportMenu->addSeparator();
    m_allReportsAction = m_reportMenu->addAction(QStringLiteral("Вывод всех отчетов"), this,
                                                 &TfrmReportPlans::allReportsRequested);

    QMenu *settings = bar->addMenu(QStringLiteral("Настройки"));
    settings->addAction(QStringLiteral("Настройка цветовой палитры"), this, &TfrmReportPlans::PaletteMenuItemClick);
    m_fullReportAction = settings->addAction(QStringLiteral("Автоматический полный отчет"));
    m_fullReportAction->setCheckable(true);
    // Hidden from the menu, but its checked state is still loaded by applySettings and saved by
    // collectSettings.
    m_fullReportAction->setVisible(false);
    m_toolPanelAction =
        settings->addAction(QStringLiteral("Показывать панель управления"), this, &TfrmReportPlans::ToolPanelMenuItemClick);
    m_toolPanelAction->setCheckable(true);
    m_toolPanelAction->setChecked(true);
    settings->addSeparator();
    m_jpegAction = settings->addAction(QStringLiteral("Сохранять изображения в JPEG"), this, &TfrmReportPlans::JpegMenuItemClick);
    m_jpegAction->setCheckable(true);
    m_jpegPercentAction =
        settings->addAction(QStringLiteral("Настроить процент сжатия JPEG"), this, &TfrmReportPlans::JpegPercentMenuItemClick);
    // Enabled only while JPEG saving is on; applySettings and JpegMenuItemClick keep the two in
    // step.
    m_jpegPercentAction->setEnabled(false);

    QMenu *help = bar->addMenu(QStringLiteral("Справка"));
    help->addAction(QStringLiteral("Содержание"), QKeySequence(Qt::Key_F1), this, &TfrmReportPlans::HelpMenuItemClick);
    help->addAction(QStringLiteral("О программе"), this, &TfrmReportPlans::AboutMenuItemClick);
    // Added straight to the menu bar, so Exit is a clickable item rather than a drop-down.
    bar->addAction(QStringLiteral("Выход"), this, &TfrmReportPlans::ExitMenuItemClick);
}

void TfrmReportPlans::buildToolPanel()
{
    // Relies on the constructor having given the central widget its QVBoxLayout before this call.
    auto *column = static_cast<QVBoxLayout *>(centralWidget()->layout());
    // Two sunken lines frame the panel and are shown and hidden together with it.
    for (QFrame *&line : m_toolLines) {
        line = new QFrame(centralWidget());
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
    }
    m_toolPanel = new TGradientPanel(Qt::white, kSilver, centralWidget());
    m_toolPanel->setObjectName(QStringLiteral("pnTools"));
    auto *row = new QHBoxLayout(m_toolPanel);
    row->setContentsMargins(4, 2, 4, 2);
    QToolButton *report = toolButton(m_toolPanel, QStringLiteral("Отчет"), QStyle::SP_FileDialogDetailedView);
    QToolButton *palette = toolButton(m_toolPanel, QStringLiteral("Палитра"), QStyle::SP_DesktopIcon);
    QToolButton *help = toolButton(m_toolPanel, QStringLiteral("Помощь"), QStyle::SP_DialogHelpButton);
    QToolButton *info = toolButton(m_toolPanel, QStringLiteral("Инфо"), QStyle::SP_MessageBoxInformation);
    QToolButton *exit = toolButton(m_toolPanel, QStringLiteral("Выход"), QStyle::SP_DialogCloseButton);
    connect(report, &QToolButton::clicked, this, &TfrmReportPlans::ReportButtonClick);
    connect(palette, &QToolButton::clicked, this, &TfrmReportPlans::PaletteMenuItemClick);
    connect(help, &QToolButton::clicked, this, &TfrmReportPlans::HelpMenuItemClick);
    connect(info, &QToolButton::clicked, this, &TfrmReportPlans::AboutMenuItemClick);
    connect(exit, &QToolButton::clicked, this, &TfrmReportPlans::ExitMenuItemClick);
    for (QToolButton *b : {report, palette, help, info})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(exit);
    auto *logo = new QLabel(QStringLiteral("R7700"), m_toolPanel);
    logo->setObjectName(QStringLiteral("imLogo"));
    QFont f = logo->font();
    f.setBold(true);
    f.setItalic(true);
    f.setPointSize(f.pointSize() + 6);
    logo->setFont(f);
    logo->setStyleSheet(QStringLiteral("color: #8b0000; padding: 0 8px;"));
    row->addWidget(logo);
    // These go first in the column; the constructor then adds the base note and buildCentre adds
    // the splitter below them.
    column->addWidget(m_toolLines[0]);
    column->addWidget(m_toolPanel);
    column->addWidget(m_toolLines[1]);
}

void TfrmReportPlans::buildCentre()
{
    auto *column = static_cast<QVBoxLayout *>(centralWidget()->layout());
    m_splitter = new QSplitter(Qt::Horizontal, centralWidget());
    m_tree = new QTreeView(m_splitter);
    m_tree->setObjectName(QStringLiteral("tvObjects"));
    m_treeModel = new TObjectTreeModel(this);
    m_tree->setModel(m_treeModel);
    m_tree->setItemDelegate(new TNodeIconDelegate(m_tree));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Captions are shown whole: the column is as wide as the widest shown
    // caption and the tree scrolls sideways when that is wider than the pane.
    m_tree->setTextElideMode(Qt::ElideNone);
    // The header keeps the column fitted to what is shown, before the first
    // layout too (a fit asked of a view not yet shown measures no rows).
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Keep the selection visible while the tree has no focus.
    QPalette pal = m_tree->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    m_tree->setPalette(pal);
    // currentChanged drives the property view, so keyboard moves and SelectNode's setCurrentIndex
    // refresh it as well as mouse clicks.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmReportPlans::tvObjectsChange);

    m_pages = new TPageControl(m_splitter);
    m_pages->setObjectName(QStringLiteral("pcPages"));
    m_grid = new TGVGrid(m_pages);
    m_plan = new TGAbdPlan(m_pages);
    m_pages->addTab(m_grid, QStringLiteral("Свойства"));
    m_pages->addTab(m_plan, QStringLiteral("План"));
    // The plan tab starts hidden and is revealed by setPlanPageShown, from showNode or from the
    // session's planPageAvailable.
    m_pages->setTabVisible(kPlanPage, false);
    // Clicks before the first activation finishes do not count. After that, one tab click stops
    // showNode from switching to the plan tab on its own for the rest of the run.
    connect(m_pages, &QTabWidget::tabBarClicked, this, [this](int) {
        if (!m_firstActivation)
            m_pageChosenByUser = true;
    });
    connect(m_plan, &TGAbdPlan::OnImageMouseClk, this, &TfrmReportPlans::GAbdPlanImageMouseClk);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_pages);
    m_splitter->setStretchFactor(1, 1);
    // The initial split comes from the defaults; applySettings later replaces it with the stored
    // tree width.
    m_splitter->setSizes({SitedocSettings::kDefaultTreeWidth, SitedocSettings::kDefaultWidth - SitedocSettings::kDefaultTreeWidth});
    column->addWidget(m_splitter, 1);
}

void TfrmReportPlans::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, kStatusColour);
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);

    m_hintPanel = new TGradientPanel(kSilver, Qt::white, bar);
    auto *hintRow = new QHBoxLayout(m_hintPanel);
    hintRow->setContentsMargins(4, 0, 4, 0);
    m_hintLabel = new QLabel(m_hintPanel);
    m_hintLabel->setObjectName(QStringLiteral("lbHint"));
    hintRow->addWidget(m_hintLabel);
    m_statusLabel = new QLabel(bar);
    m_statusLabel->setObjectName(QStringLiteral("lbStatus"));
    m_statusLabel->setAutoFillBackground(true);
    QPalette statusPal = m_statusLabel->palette();
    statusPal.setColor(QPalette::Window, kReportPanelColour);
    m_statusLabel->setPalette(statusPal);
    m_statusLabel->setMinimumWidth(160);

    m_progressPanel = new TGradientPanel(kSilver, Qt::white, bar);
    auto *progressRow = new QHBoxLayout(m_progressPanel);
    progressRow->setContentsMargins(4, 0, 4, 0);
    m_progress = new QProgressBar(m_progressPanel);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(120);
    m_percentLabel = new QLabel(QStringLiteral("0%"), m_progressPanel);
    m_percentLabel->setMinimumWidth(36);
    progressRow->addWidget(m_progress);
    progressRow->addWidget(m_percentLabel);
    m_progressPanel->setVisible(false);

    m_indicator = new link::TR7700Indicator(m_session.client(), bar);
    // Stretch factors 2 and 1 give the hint panel twice the spare width of the status label.
    bar->addWidget(m_hintPanel, 2);
    bar->addWidget(m_statusLabel, 1);
    // Permanent widgets sit at the right end of the bar and are not covered by temporary status
    // bar messages.
    bar->addPermanentWidget(m_progressPanel);
    bar->addPermanentWidget(m_indicator);
}

// --- settings -----------------------------------------------------------------

void TfrmReportPlans::applySettings()
{
    const SitedocSettings &s = m_session.settings();
    resize(s.width, s.height);
    // The pages side keeps at least 100 pixels even when the stored tree width exceeds the stored
    // window width. For example, width 800 and tree width 750 give sizes 750 and 100.
    m_splitter->setSizes({s.treeWidth, std::max(100, s.width - s.treeWidth)});
    m_toolPanel->setVisible(s.toolPanel);
    for (QFrame *line : m_toolLines)
        line->setVisible(s.toolPanel);
    m_toolPanelAction->setChecked(s.toolPanel);
    m_fullReportAction->setChecked(s.fullReport);
    // Same order as the section items built in buildMenus: item i shows bits[i], and a nonzero
    // masked value checks it.
    const std::uint32_t bits[5] = {reportbits::kDevices, reportbits::kLinks, reportbits::kZones, reportbits::kLoops,
                                   reportbits::kPlanImages};
    for (int i = 0; i < 5; ++i)
        m_sectionActions[i]->setChecked(s.reportSections & bits[i]);
    m_keysAction->setChecked(s.reportSections & reportbits::kDeviceKeys);
    // The check and the percent item both follow the stored value, so they stay in step after
    // loading.
    m_jpegAction->setChecked(JpegQuality::isOn(s.jpeg));
    m_jpegPercentAction->setEnabled(JpegQuality::isOn(s.jpeg));
}

void TfrmReportPlans::collectSettings()
{
    const SitedocSettings &s = m_session.settings();
    // The tree width is the splitter's first size, or the stored width if the splitter reports no
    // sizes.
    m_session.setWindowLayout(width(), height(), m_splitter->sizes().value(0, s.treeWidth),
                              m_toolPanelAction->isChecked());
    m_session.setReportChoices(m_fullReportAction->isChecked(), ReportSections());
    // Only the sign records whether JPEG saving is on; the quality itself is kept. For example,
    // quality 75 is saved as 75 when checked and −75 when not.
    const int quality = JpegQuality::quality(s.jpeg);
    m_session.setJpegQuality(m_jpegAction->isChecked() ? quality : -quality);
}

int TfrmReportPlans::OutputMode() const
{
    for (int i = 0; i < 3; ++i)
        if (m_outputActions[i]->isChecked())
            return i;
    // Also returned if no action is checked.
    return 0;
}

std::uint32_t TfrmReportPlans::ReportSections() const
{
    const std::uint32_t bits[5] = {reportbits::kDevices, reportbits::kLinks, reportbits::kZones, reportbits::kLoops,
                                   reportbits::kPlanImages};
    // Bits no menu item shows are kept as stored.
    std::uint32_t sections = m_session.settings().reportSections;
    // Each item sets or clears only its own bit. For example, stored sections with kLinks set and
    // the links item unchecked come back unchanged except for kLinks.
    for (int i = 0; i < 5; ++i)
        sections = m_sectionActions[i]->isChecked() ? (sections | bits[i]) : (sections & ~bits[i]);
    return m_keysAction->isChecked() ? (sections | reportbits::kDeviceKeys) : (sections & ~reportbits::kDeviceKeys);
}

void TfrmReportPlans::ShowStatus(const QString &text)
{
    m_statusLabel->setText(text);
}

void TfrmReportPlans::ShowError(const QString &text)
{
    ShowStatus(text);
    if (m_errorNotice) {
        // One box at a time; a later failure replaces the text it shows.
        m_errorNotice->setText(text);
        return;
    }
    // Opened without blocking, so the caller carries on, and deleted automatically when closed.
    m_errorNotice = new QMessageBox(QMessageBox::Critical, kCaption, text, QMessageBox::Ok, this);
    m_errorNotice->setObjectName(QStringLiteral("errorNotice"));
    m_errorNotice->setAttribute(Qt::WA_DeleteOnClose);
    m_errorNotice->open();
}

QWidget *TfrmReportPlans::ToolPanel() const
{
    return m_toolPanel;
}

// --- lifecycle ----------------------------------------------------------------

void TfrmReportPlans::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show activates the session.
    if (!m_firstActivation)
        return;
    // Queued, so activation runs after the show event has been handled. The flag is cleared only
    // once activate returns, so tab clicks during activation are not counted as the user's choice.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_session.activate();
            m_firstActivation = false;
        },
        Qt::QueuedConnection);
}

void TfrmReportPlans::closeEvent(QCloseEvent *event)
{
    // Closing can be asked for several times (Exit, server closed, the title bar). The flag hands
    // the settings over and shuts the session down only once, and every close is accepted.
    if (!m_closing) {
        m_closing = true;
        collectSettings();
        m_session.shutdown();
    }
    event->accept();
}

void TfrmReportPlans::setProgress(int percent)
{
    m_progress->setValue(percent);
    // The label reads the bar's value rather than percent. A percent outside 0–100, which the bar
    // ignores, therefore leaves the label at the last accepted value.
    m_percentLabel->setText(QString::number(m_progress->value()) + QLatin1Char('%'));
}

// --- tree -----------------------------------------------------------------------

void TfrmReportPlans::releaseTree()
{
    m_plan->Clear();
    // Forgetting the loaded plan makes the next showPlan reload geometry and picture from the new
    // model instead of keeping stale data.
    m_shownPlan = -1;
}

void TfrmReportPlans::showTree()
{
    const QModelIndex top = m_treeModel->index(0, 0);
    if (!top.isValid())
        return;
    // Expands the root and its first child; with an empty model the root index is invalid and
    // nothing is expanded.
    m_tree->expand(top);
    m_tree->expand(m_treeModel->index(0, 0, top));
}

const TObjectNode *TfrmReportPlans::SelectedNode() const
{
    return m_treeModel->nodeAt(m_tree->currentIndex());
}

QModelIndex TfrmReportPlans::IndexFor(const TObjectNode *node) const
{
    return m_treeModel->indexOf(node);
}

void TfrmReportPlans::SelectNode(const TObjectNode *node)
{
    const QModelIndex index = IndexFor(node);
    // A node not found in the current model gives an invalid index and is ignored.
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
}

void TfrmReportPlans::tvObjectsChange()
{
    showNode(SelectedNode());
}

void TfrmReportPlans::closeComment()
{
    m_comment->hide();
}

void TfrmReportPlans::showNode(const TObjectNode *node)
{
    // The loop comment pop-up belongs to the previous selection, so it is hidden first.
    closeComment();
    m_grid->ClearRows();
    // With no selection the grid is left empty, and the plan and plan tab stay as they were.
    if (!node) {
        m_grid->Refresh();
        return;
    }
    const PlanModel &model = m_session.model();
    const NodeTarget target = ResolveNode(*node, model);
    const PropertyRows rows = NodeProperties(target, model);
    for (const auto &[name, value] : rows)
        m_grid->AddRow(name, value, QString(), QString());
    m_grid->SetShownRows(int(rows.size()));
    // Splits the page width into two columns of at least 40 pixels each, with the second taking
    // the odd pixel. For example, width 301 gives 140 and 151.
    m_grid->SetColumnWidth(0, std::max(40, m_pages->width() / 2 - 10));
    m_grid->SetColumnWidth(1, std::max(40, m_pages->width() - m_pages->width() / 2));
    m_grid->Refresh();
    const PlanShow show = PlanShowFor(target, model);
    showPlan(show);
    setPlanPageShown(show.plan >= 0);
    // The plan tab is brought forward automatically only until the user has clicked a tab.
    if (show.plan >= 0 && !m_pageChosenByUser)
        m_pages->setCurrentIndex(kPlanPage);
}

void TfrmReportPlans::setPlanPageShown(bool shown)
{
    m_pages->setTabVisible(kPlanPage, shown);
}

void TfrmReportPlans::showPlan(const PlanShow &show)
{
    const PlanModel &model = m_session.model();
    // An out-of-range index, including a negative one for nodes without a plan, leaves the plan
    // widget untouched.
    if (show.plan < 0 || show.plan >= int(model.plans.size()))
        return;
    const TMapRec &plan = model.plans[std::size_t(show.plan)];
    const PlanColors &colours = m_session.settings().planColors;
    try {
        // Geometry and picture are loaded only when the plan changes. Colours and the selection
        // below are applied on every call, so palette changes and new selections take effect.
        if (m_shownPlan != show.plan) {
            m_plan->SetCurrentPlan(show.plan);
            m_plan->SetZones(plan.zoneOutlines, plan.points);
            m_plan->SetLoops(plan.loopPlaces, plan.marks);
            m_plan->SetDevicePlacements(plan.devicePlaces);
            m_plan->SetLinks(plan.links);
            if (plan.picture.isMetafile)
                m_plan->ShowMetafilePicture(plan.picture);
            else
                m_plan->ShowBitmapPicture(plan.picture);
            m_shownPlan = show.plan;
        }
        // Palette slots by position: 0 for zones, 1 for loops below zoneLoopCount, 2 for the other
        // loops, 3 for links, 4 for devices and 5 for readers.
        for (int i = 0; i < int(plan.zoneOutlines.size()); ++i)
            m_plan->SetZoneColors(i, toQColor(colours.color(0)), kZoneHover);
        const int zoneLoops = plan.zoneLoopCount();
        // For example, with 3 zone loops, loops 0–2 get colour 1 and loop 3 onward get colour 2.
        for (int i = 0; i < int(plan.loopPlaces.size()); ++i)
            m_plan->SetLoopColors(i, toQColor(colours.color(i < zoneLoops ? 1 : 2)), kLoopHover);
        for (int i = 0; i < int(plan.links.size()); ++i)
            m_plan->SetLinkColors(i, toQColor(colours.color(3)), kLinkHover);
        for (const TMonRSDevices &device : plan.devices) {
            // Devices and readers with a negative placement index are skipped and get no colours.
            if (device.placementIndex >= 0)
                m_plan->SetDeviceColors(device.placementIndex, toQColor(colours.color(4)), kDeviceHover);
            for (const ReaderSlot &reader : device.readers)
                if (reader.placementIndex >= 0)
                    m_plan->SetDeviceColors(reader.placementIndex, toQColor(colours.color(5)), kDeviceHover);
        }
        const QColor normal = toQColor(show.normal), hover = toQColor(show.hover);
        bool selected = false;
        // The node's object is highlighted in the colours chosen for it. When there is nothing to
        // select or the select call returns false, the whole plan is repainted with the colours
        // just set.
        switch (show.object) {
        case PlanShow::Zone: selected = m_plan->SelectZone(show.index, normal, hover); break;
        case PlanShow::Loop: selected = m_plan->SelectLoop(show.index, normal, hover); break;
        case PlanShow::Device: selected = m_plan->SelectDevice(show.index, normal, hover); break;
        case PlanShow::Link: selected = m_plan->SelectLink(show.index, normal, hover); break;
        case PlanShow::None: break;
        }
        if (!selected)
            m_plan->Repaint(true, true, true, true);
    } catch (const sardon::Error &e) {
        qCWarning(lcWindow).noquote() << "plan" << show.plan << e.message();
        ShowStatus(e.message());
    }
}

void TfrmReportPlans::GAbdPlanImageMouseClk(Qt::MouseButton button, int zone, int loop, int device, int link, int x,
                                            int y, int buttonCtrl)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    Q_UNUSED(buttonCtrl);
    closeComment();
    // Maps a plan click back to a tree node. The plans branch is taken as the root's first child,
    // and the plan node as that branch's child at the plan's index.
    const TObjectNode *root = m_session.tree();
    const int planIndex = m_plan->CurrentPlan();
    const PlanModel &model = m_session.model();
    if (!root || planIndex < 0 || planIndex >= int(model.plans.size()))
        return;
    const TObjectNode *plans = root->node(0);
    const TObjectNode *planNode = plans ? plans->node(planIndex) : nullptr;
    if (!planNode)
        return;
    const TMapRec &plan = model.plans[std::size_t(planIndex)];
    const TObjectNode *hit = nullptr;
    // When several hits are reported, loop wins over device, device over zone, and zone over link.
    if (loop >= 0)
        hit = NodeForLoopHit(*planNode, plan, loop);
    else if (device >= 0)
        hit = NodeForDeviceHit(*planNode, plan, device);
    else if (zone >= 0)
        hit = NodeForZoneHit(*planNode, plan, zone);
    else if (link >= 0)
        hit = NodeForLinkHit(*planNode, link);
    if (hit)
        SelectNode(hit);
    // A right click on a loop also opens the comment pop-up. It shows the loop's extra text, or
    // nothing if the index is out of range, under the hit node's caption or a fallback title.
    if (button == Qt::RightButton && loop >= 0) {
        const QString comment = loop < int(plan.loopPlaces.size()) ? QString::fromStdString(plan.loopPlaces[std::size_t(loop)].extText)
                                                                 : QString();
        // The event gives plan coordinates; the pop-up goes where the pointer is.
        m_comment->ShowAt(QCursor::pos(), hit ? hit->caption() : QStringLiteral("Нет комментария"),
                          comment);
    }
}

// --- menu handlers ----------------------------------------------------------------

void TfrmReportPlans::ReportButtonClick()
{
    // Emits the current node, which is null when nothing is selected; the report itself is not
    // built in this window.
    emit reportRequested(SelectedNode());
}

void TfrmReportPlans::PathMenuItemClick()
{
    TfrmPathSetup dialog(this);
    dialog.Prepare(QStringLiteral("Путь к графической базе данных АРМ R7700"), m_session.graphicBaseFolder(), true,
                   m_session.settings().serverAddress, m_session.folders().program);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both the address and the folder from the dialog go to the session; the note is then
    // refreshed to show whether a base is still missing.
    m_session.setBaseLocation(dialog.ResultAddress(), dialog.ResultFolder());
    updateSetupNote();
}

void TfrmReportPlans::updateSetupNote()
{
    m_setupNote->setVisible(graphicBaseMissing(m_session));
}

void TfrmReportPlans::ProgramPasswordMenuItemClick()
{
    TfrmDefinedForm dialog(m_session.hasProgramPassword(), this);
    // Only a password changed inside the dialog is stored; OK without a change keeps the existing
    // one.
    if (dialog.exec() == QDialog::Accepted && dialog.PasswordChanged())
        m_session.setProgramPassword(dialog.Password());
}

void TfrmReportPlans::ConsolePasswordMenuItemClick()
{
    TfrmEnterPult dialog(this);
    // The notice appears only when the session returns one.
    if (const std::optional<QString> notice = m_session.consolePasswordNotice())
        dialog.ShowNotice(*notice);
    if (dialog.exec() == QDialog::Accepted)
        m_session.setConsolePassword(dialog.Value());
}

void TfrmReportPlans::AskProgramPassword()
{
    // This dialog can end only with a passing check or with Cancel. Cancel deactivates the client
    // and ends the application with kExitPasswordRefused.
    TfrmMarkEnter dialog([this](const QString &entry) { return m_session.checkProgramPassword(entry); }, this);
    dialog.setWindowTitle(QStringLiteral("Ввод пароля"));
    if (dialog.exec() == QDialog::Accepted)
        return;
    m_session.client()->setActive(false);
    // QApplication::exit makes the event loop return, which happens only after this slot has
    // returned.
    QApplication::exit(kExitPasswordRefused);
}

void TfrmReportPlans::PaletteMenuItemClick()
{
    const SitedocSettings &s = m_session.settings();
    TfrmSetupReport dialog(s.planColors, s.rowColors, m_session.folders().data + QStringLiteral("sens15.bmp"), this);
    if (dialog.exec() == QDialog::Accepted)
        m_session.setPalette(dialog.planColors(), dialog.rowColors());
}

void TfrmReportPlans::JpegMenuItemClick()
{
    const int quality = JpegQuality::quality(m_session.settings().jpeg);
    // Same sign rule as collectSettings: the quality is kept and the check decides its sign.
    m_session.setJpegQuality(m_jpegAction->isChecked() ? quality : -quality);
    m_jpegPercentAction->setEnabled(m_jpegAction->isChecked());
}

void TfrmReportPlans::JpegPercentMenuItemClick()
{
    const int jpeg = m_session.settings().jpeg;
    // Does nothing while JPEG saving is off.
    if (!JpegQuality::isOn(jpeg))
        return;
    TfrmPercentJpeg dialog(JpegQuality::quality(jpeg), this);
    if (dialog.exec() == QDialog::Accepted)
        m_session.setJpegQuality(dialog.Quality());
}

void TfrmReportPlans::ToolPanelMenuItemClick()
{
    // Only the widgets change here; the choice reaches the settings through collectSettings on
    // close.
    const bool shown = m_toolPanelAction->isChecked();
    m_toolPanel->setVisible(shown);
    for (QFrame *line : m_toolLines)
        line->setVisible(shown);
}

void TfrmReportPlans::HelpMenuItemClick()
{
    // Context 10 of the help is its contents page.
    sardon::widgets::openHelp(this, m_session.folders().help + QStringLiteral("index.html"));
}

void TfrmReportPlans::AboutMenuItemClick()
{
    // The about box gets the window icon at 48 pixels, the title and the web address; the version
    // is added to its window title below.
    TAboutInfo info{windowIcon().pixmap(48, 48), kAboutTitle, sardon::makerWebAddress(), {}};
    TAbout about(info, this);
    about.setWindowTitle(kAboutTitle + QStringLiteral(" v. ") + suiteVersion());
    about.exec();
}

void TfrmReportPlans::ExitMenuItemClick()
{
    // Queued, so the menu or button click finishes before closeEvent saves the settings and shuts
    // the session down.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

} // namespace sardon::sitedoc
