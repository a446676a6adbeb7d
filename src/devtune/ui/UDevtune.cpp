/*
 * Main window with two work areas, configuration and keys, each a device tree on the left and a
 * page stack on the right holding the values inspector, a grid, a blank page and the change
 * journal. The window keeps no device data: TDevtuneSession owns the trees, models, settings and
 * link, and the window answers its signals, wired in connectSession, by redrawing the current
 * node, expanding loaded devices and enabling actions. m_view and m_keyView hold what the current
 * selection shows and allows, and updateCommandState turns them, with the link state, into enabled
 * actions. The constructor builds actions before menus and tool panel, and the work areas before
 * fonts and splitter sizes are applied; connecting at start is queued until the event loop runs.
 */
#include "devtune/ui/UDevtune.h"

#include "devtune/widgets/UAInspector.h"
#include "common/core/maker_web_address.h"
#include "common/widgets/UAbout.h"
#include "common/widgets/help_open.h"
#include "common/widgets/setup_note.h"
#include "devtune/ui/link_note.h"
#include "common/widgets/UMenuSpeedButton.h"
#include "devtune/ui/UProgress.h"
#include "common/link/UR7700Client.h"
#include "devtune/ui/USequrity.h"
#include "devtune/ui/USettingsForm.h"
#include "devtune/ui/UChangeAddress.h"
#include "devtune/ui/form_pages.h"
#include "common/widgets/UYSGrid.h"
#include "devtune/ui/backup_actions.h"
#include "devtune/ui/export_actions.h"
#include "devtune/ui/devtune_icons.h"
#include "devtune/core/devtune_commands.h"
#include "devtune/ui/logging.h"
#include "common/core/error.h"
#include "common/core/program_folders.h"
#include "devtune/ui/window_bounds.h"
#include "common/core/registry.h"
#include "common/widgets/shell_open.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace sardon;
using namespace sardon::devtune;

using sardon::link::TR7700Client;

namespace sardon::devtune {

namespace {

using namespace sardon::devtune::form;

QString qs(const std::string &s) { return QString::fromStdString(s); }

// The first-panel texts of the status bar.
const QString kConnected = QStringLiteral("Соединение: есть");
// The status panel's minimum width is measured on this text.
const QString kDisconnected = QStringLiteral("Соединение: отсутствует");



// Commands whose work does not exist yet stay disabled rather than doing
// nothing when chosen.
constexpr bool kPrintExportBuilt = true;

// The maker's site: the tool panel's last button and the about box.

// A button for `action` at the end of `row`.
QToolButton *addActionButton(QHBoxLayout *row, QWidget *parent, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    row->addWidget(button);
    return button;
}

// The trees' pictures: the model names each row's by its index in the one
// image list.
class TreeIconDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Rows without an image index, or with a negative one, keep what the base delegate set; the
    // rest take the icon at that index.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant image = index.data(TDevTreeModel::ImageIndexRole);
        if (!image.isValid() || image.toInt() < 0)
            return;
        option->icon = sardon::devtune::icons::icon(image.toInt());
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

// Both sides of a work area stack their parts tightly, edge to edge.
QVBoxLayout *columnLayout(QWidget *column)
{
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return layout;
}

} // namespace

TDevtuneForm::TDevtuneForm(TDevtuneSession &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(&session)
    , m_progress(new TProgressForm(this))
    , m_settingsForm(new TSettingsForm(this))
    , m_sequrityForm(new TSequrityForm(this))
    , m_changeAddressForm(new TChangeAddressForm(this))
{
    // The window title is the menu name the settings also write to the registry.
    setWindowTitle(sardon::devtune::kMenuName);

    // The session learns each device's picture from the window: the icon module maps the type name
    // to an index in the one image list.
    m_session->setDeviceIconIndex([](const sardon::devtune::TDevice &device) {
        return sardon::devtune::icons::deviceTypeIndex(QString::fromStdString(device.TypeName));
    });
    // The session's waits run the progress dialog modally; the lambda tells whether it closed as
    // Accepted.
    m_session->setWaiter([this](const QString &title) { return m_progress->Wait(title) == QDialog::Accepted; });
    // Client events and the server's closing go straight on to the session.
    connect(m_session->client(), &TR7700Client::OnXmlEvents, this, &TDevtuneForm::R7700ClientXmlEvents);
    connect(m_session->client(), &TR7700Client::OnCloseServer, this, &TDevtuneForm::R7700ClientCloseServer);

    // One journal view per work area, both reading the session's one journal.
    m_devJournal = std::make_unique<sardon::devtune::TJournalView>(m_session->journal());
    m_keyJournal = std::make_unique<sardon::devtune::TJournalView>(m_session->journal());
    // Export reads the selected device node through a callback, so it always sees the selection at
    // the moment of use.
    m_export = new TExportActions(this, m_session,
                                  [this]() -> const sardon::devtune::TDevNode * { return currentDevNode(); });

    m_backup = new TBackupActions(this, m_session, m_export);
    // Actions come first: menus and tool panel add them, and m_export->attach needs the export and
    // print actions.
    createActions();
    createMenus();
    createToolPanel();
    m_export->attach(m_exportAction, m_printAction);

    m_workAreas = new QStackedWidget(this);
    m_devicePanel = createWorkArea(Mode::Configuration);
    m_keyPanel = createWorkArea(Mode::Keys);
    m_workAreas->addWidget(m_devicePanel);
    m_workAreas->addWidget(m_keyPanel);
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The note's two links either connect or open the source page of the settings.
    m_setupNote = sardon::devtune::makeLinkNote(central, [this] { JoinMenuItemClick(); },
                                                [this] { showSettings(TSettingsForm::SourcePage); });
    column->addWidget(m_setupNote);
    column->addWidget(m_workAreas, 1);
    setCentralWidget(central);

    m_statusPanel = new QLabel(this);
    m_statusPanel->setAlignment(Qt::AlignCenter);
    // Wide enough for the longer of the two status texts plus 16 pixels, and never under 150.
    m_statusPanel->setMinimumWidth(std::max(150, m_statusPanel->fontMetrics().horizontalAdvance(kDisconnected) + 16));
    auto *second = new QLabel(this);
    second->setMinimumWidth(75);
    statusBar()->addWidget(m_statusPanel);
    statusBar()->addWidget(second);

    // Stored bounds are placed through onScreenBounds; otherwise only the size is set and
    // placement is left to the window manager.
    if (Settings().boundsStored)
        setGeometry(onScreenBounds(Settings().bounds));
    else
        resize(Settings().bounds.size());
    // Both splitters take the stored left width; the right side gets the rest of the window width.
    m_devSplitter->setSizes({Settings().leftWidth, width() - Settings().leftWidth});
    m_keySplitter->setSizes({Settings().leftWidth, width() - Settings().leftWidth});
    // Fonts and button styles need the trees, page stacks and tool panel built above.
    applyViewFont();
    applyDescribeButtons();
    connectSession();

    // Step 2: configuration mode, without moving the focus.
    setMode(Mode::Configuration);
    // Sets the status text, the join action's check and the enabled actions for the link as it
    // stands.
    linkStateChanged();

    // Step 3: connecting waits until the window is up and the loop runs.
    QMetaObject::invokeMethod(this, [this] {
        // Connected is checked again because the link may already be up when the queued call runs.
        if (Settings().has(sardon::devtune::ConnectAtStart) && !Connected())
            JoinMenuItemClick();
    }, Qt::QueuedConnection);
}

TDevtuneForm::~TDevtuneForm() = default;

bool TDevtuneForm::Connected() const { return m_session->connected(); }

void TDevtuneForm::connectSession()
{
    TDevtuneSession *s = m_session;
    connect(s, &TDevtuneSession::linkChanged, this, &TDevtuneForm::linkStateChanged);
    connect(s, &TDevtuneSession::settingsChanged, this, &TDevtuneForm::settingsChanged);
    // The views are emptied before the device models are, since they hold pointers into the trees.
    connect(s, &TDevtuneSession::devicesAboutToClear, this, &TDevtuneForm::clearViews);
    connect(s, &TDevtuneSession::devicesCleared, this, &TDevtuneForm::DevTreeViewChange);
    connect(s, &TDevtuneSession::devicesListed, this, &TDevtuneForm::expandRoots);
    // A loaded description expands its device row as the node's stored Expanded says, then redraws
    // the right side.
    connect(s, &TDevtuneSession::descriptionLoaded, this, [this](sardon::devtune::TDevNode *node) {
        expandLoaded(m_devTree, *node);
        DevTreeViewChange();
    });
    connect(s, &TDevtuneSession::valuesChanged, this, &TDevtuneForm::valuesChanged);
    connect(s, &TDevtuneSession::waitProgress, m_progress, &TProgressForm::Progress);
    // The progress dialog is finished only while it still waits, so an ended wait is not finished
    // twice.
    connect(s, &TDevtuneSession::waitEnded, this, [this] {
        if (m_progress->IsWaiting())
            m_progress->Finish(QString());
    });
    connect(s, &TDevtuneSession::journalCleared, this, &TDevtuneForm::journalCleared);
    connect(s, &TDevtuneSession::journalAppended, this, &TDevtuneForm::journalAppended);
    connect(s, &TDevtuneSession::keysLoaded, this, [this](sardon::devtune::TDevNode *node) {
        expandLoaded(m_keyTree, *node);
        KeyTreeViewChange();
    });
    connect(s, &TDevtuneSession::keysChanged, this, &TDevtuneForm::keysChanged);
    connect(s, &TDevtuneSession::deviceChanged, this, &TDevtuneForm::deviceChanged);
    connect(s, &TDevtuneSession::failed, this, &TDevtuneForm::showFailure);
    connect(s, &TDevtuneSession::rightsRefused, this, [this] {
        QMessageBox::critical(this, QStringLiteral("Недостаточно прав для конфигурирования"),
                              QStringLiteral("В качестве пароля для подключения задайте главный пароль пульта"));
    });
    connect(s, &TDevtuneSession::linkLost, this, &TDevtuneForm::showNotice);
}

QString TDevtuneForm::statusText() const { return m_statusPanel->text(); }

// ---------------------------------------------------------------------------
// Building the window

void TDevtuneForm::createActions()
{
    // `text` is the hint as the buttons show it, key included ("...  F5");
    // menus show the name alone beside the key they list themselves.
    auto make = [this](const QString &text, const QKeySequence &key, auto slot) {
        // Example: "Выбор режима работы  Ctrl-F1" gives the menu text "Выбор режима работы" and
        // keeps the whole string as tooltip.
        auto *a = new QAction(text.section(QStringLiteral("  "), 0, 0), this);
        a->setToolTip(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    // Checkable so the menu shows the link state; linkStateChanged sets its check.
    m_joinAction = make(QStringLiteral("Подключиться"), QKeySequence(Qt::Key_F4), &TDevtuneForm::JoinMenuItemClick);
    m_joinAction->setCheckable(true);

    // Each trigger switches to the other mode, counted as the operator's own switch.
    m_modeAction = make(QStringLiteral("Выбор режима работы  Ctrl-F1"), QKeySequence(Qt::CTRL | Qt::Key_F1), [this] {
        setMode(m_mode == Mode::Configuration ? Mode::Keys : Mode::Configuration, true);
    });
    m_configModeAction = make(QStringLiteral("Конфигурация"), {}, [this] { setMode(Mode::Configuration, true); });
    m_keysModeAction = make(QStringLiteral("Ключи"), {}, [this] { setMode(Mode::Keys, true); });
    for (QAction *a : {m_configModeAction, m_keysModeAction})
        a->setCheckable(true);

    m_searchAction = make(QStringLiteral("Искать подключенные приборы  Ctrl-F2"), QKeySequence(Qt::CTRL | Qt::Key_F2),
                          &TDevtuneForm::SearchSpeedButtonClick);
    m_loadAction = make(QStringLiteral("Загрузить приборы из БД АРМR7700  Ctrl-F3"), QKeySequence(Qt::CTRL | Qt::Key_F3),
                        &TDevtuneForm::LoadSpeedButtonClick);
    m_sourceAction = make(QStringLiteral("Источник  Ctrl-F4"), {}, [this] { showSettings(TSettingsForm::SourcePage); });
    m_viewAction = make(QStringLiteral("Настройка внешнего вида программы  Ctrl-F5"), {},
                        [this] { showSettings(TSettingsForm::ViewPage); });
    // Their triggers do nothing here; the two actions are handed to m_export->attach in the
    // constructor and start disabled.
    m_printAction = make(QStringLiteral("Печать  Ctrl-F6"), {}, [] {});
    m_exportAction = make(QStringLiteral("Экспорт"), QKeySequence(Qt::CTRL | Qt::Key_F7), [] {});
    m_printAction->setEnabled(false);
    m_exportAction->setEnabled(false);

    // The flag goes through the session, whose settingsChanged then re-lays the tool panel.
    m_describeAction = make(QStringLiteral("Подписывать кнопки"), {}, [this] {
        m_session->setSetting(sardon::devtune::DescribeButtons, m_describeAction->isChecked());
    });
    m_describeAction->setCheckable(true);

    m_refreshAction = make(QStringLiteral("Считать параметры из прибора  F5"), QKeySequence(Qt::Key_F5),
                           &TDevtuneForm::RefreshSpeedButtonClick);
    m_defValueAction = make(QStringLiteral("Установить значение параметра по умолчанию  F6"), QKeySequence(Qt::Key_F6),
                            &TDevtuneForm::DefParamValueSpeedButtonClick);
    m_addKeyAction = make(QStringLiteral("Добавить ключ  F5"), QKeySequence(Qt::Key_F5),
                          &TDevtuneForm::AddKeySpeedButtonClick);
    m_keyDefAction = make(QStringLiteral("Установить значение параметра по умолчанию  F6"), QKeySequence(Qt::Key_F6),
                          &TDevtuneForm::KeyDefParamValueSpeedButtonClick);
    m_deleteKeysAction = make(QStringLiteral("Удалить все ключи из прибора  F7"), QKeySequence(Qt::Key_F7),
                              &TDevtuneForm::DelAllKeySpeedButtonClick);
    m_readKeyAction = make(QStringLiteral("Считать код ключа  F8"), QKeySequence(Qt::Key_F8),
                           &TDevtuneForm::ReadKeySpeedButtonClick);
    // F5/F6 exist in both modes; only the visible panel's buttons may take them.
    for (QAction *a : {m_refreshAction, m_defValueAction, m_addKeyAction, m_keyDefAction, m_deleteKeysAction,
                       m_readKeyAction})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // All tree buttons start disabled; updateCommandState, updateKeyActions and showDevNode enable
    // them as the selection allows.
    for (QAction *a : {m_refreshAction, m_defValueAction, m_addKeyAction, m_keyDefAction, m_deleteKeysAction,
                       m_readKeyAction})
        a->setEnabled(false);
}

void TDevtuneForm::createMenus()
{
    QMenu *link = menuBar()->addMenu(QStringLiteral("Соединение"));
    link->addAction(m_joinAction);
    link->addSeparator();
    link->addAction(m_searchAction);
    link->addAction(m_loadAction);
    link->addSeparator();
    // Closing the window runs closeEvent, which saves the settings and drops the link.
    link->addAction(QStringLiteral("Выход"), this, &QWidget::close);

    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    QMenu *exportMenu = file->addMenu(QStringLiteral("Экспорт в ..."));
    exportMenu->addActions(m_export->formatActions());
    file->addAction(m_printAction);
    file->addSeparator();
    file->addAction(m_export->compareAction());
    file->addAction(m_export->writeFromFileAction());
    file->addSeparator();
    file->addAction(m_backup->backupAction());
    file->addAction(m_backup->compareAction());

    m_modeMenu = menuBar()->addMenu(QStringLiteral("Режим"));
    m_modeMenu->addAction(m_configModeAction);
    m_modeMenu->addAction(m_keysModeAction);

    QMenu *settings = menuBar()->addMenu(QStringLiteral("Настройка"));
    settings->addAction(QStringLiteral("Источник"), QKeySequence(Qt::CTRL | Qt::Key_F5), this,
                        [this] { showSettings(TSettingsForm::SourcePage); });
    settings->addAction(QStringLiteral("Внешний вид"), QKeySequence(Qt::CTRL | Qt::Key_F6), this,
                        [this] { showSettings(TSettingsForm::ViewPage); });
    settings->addAction(QStringLiteral("Параметры печати"), this, [this] { showSettings(TSettingsForm::PrintPage); });
    settings->addAction(QStringLiteral("Считыватель ключей"), this, [this] { showSettings(TSettingsForm::ReaderPage); });
    settings->addSeparator();
    settings->addAction(m_describeAction);

    QMenu *commands = menuBar()->addMenu(QStringLiteral("Команды"));
    // The three device commands are kept so that updateCommandState can enable them together.
    m_commandActions = {
        commands->addAction(QStringLiteral("Запрос типа и версии прибора"), QKeySequence(Qt::Key_F9), this,
                            &TDevtuneForm::TypeVersionMenuItemClick),
        commands->addAction(QStringLiteral("Сброс прибора"), QKeySequence(Qt::Key_F10), this,
                            &TDevtuneForm::ResetMenuItemClick),
        commands->addAction(QStringLiteral("Изменение адреса прибора"), QKeySequence(Qt::Key_F11), this,
                            &TDevtuneForm::ChangeAddressMenuItemClick),
    };
    for (QAction *a : m_commandActions)
        a->setEnabled(false);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Справка"));
    // F1 opens the program's help page.
    help->addAction(QStringLiteral("Содержание"), QKeySequence(Qt::Key_F1), this,
                    [this] { sardon::widgets::openHelp(this, sardon::widgets::helpPage(QStringLiteral("devtune"))); });
    help->addSeparator();
    help->addAction(QStringLiteral("О программе..."), this, &TDevtuneForm::AboutMenuItemClick);
}

void TDevtuneForm::createToolPanel()
{
    m_toolPanel = addToolBar(QStringLiteral("Панель"));
    m_toolPanel->setMovable(false);

    // The mode button is a speed button with its own drop-down of the two
    // modes; its click toggles, its arrow chooses.
    m_modeButton = new TMenuSpeedButton(this);
    m_modeButton->SetFlat(true);
    m_modeButton->SetPopUpMenu(m_modeMenu);
    connect(m_modeButton, &TMenuSpeedButton::OnClick, m_modeAction, &QAction::trigger);
    // The mode button is a widget, not an action of the tool panel, so without this the shortcut
    // would have no owner.
    addAction(m_modeAction);   // Ctrl+F1 from anywhere in the window
    m_toolPanel->addWidget(m_modeButton);
    m_toolPanel->addSeparator();
    m_toolPanel->addAction(m_searchAction);
    m_toolPanel->addAction(m_loadAction);
    m_toolPanel->addSeparator();
    m_toolPanel->addAction(m_sourceAction);
    m_toolPanel->addAction(m_viewAction);
    m_toolPanel->addSeparator();
    m_toolPanel->addAction(m_printAction);
    m_toolPanel->addAction(m_exportAction);
    // The export button's arrow offers the formats; its face exports in the chosen one.
    m_exportAction->setMenu(m_export->PopUpMenu());
    if (auto *button = qobject_cast<QToolButton *>(m_toolPanel->widgetForAction(m_exportAction)))
        button->setPopupMode(QToolButton::MenuButtonPopup);

    // The expanding spacer pushes the site button to the panel's right end.
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolPanel->addWidget(spacer);
    QAction *web = m_toolPanel->addAction(QStringLiteral("Сайт"), this, [] { sardon::widgets::shellOpen(sardon::makerWebAddress()); });
    web->setToolTip(QStringLiteral("Сайт производителя"));

    // Standard style pictures for the tool panel; only the print action gets its own picture
    // below.
    const struct { QAction *action; QStyle::StandardPixmap icon; } icons[] = {
        {m_searchAction, QStyle::SP_FileDialogContentsView}, {m_loadAction, QStyle::SP_DialogOpenButton},
        {m_sourceAction, QStyle::SP_DriveNetIcon},           {m_viewAction, QStyle::SP_DesktopIcon},
        {m_modeAction, QStyle::SP_FileDialogDetailedView},   {web, QStyle::SP_ComputerIcon},
    };
    for (const auto &i : icons)
        i.action->setIcon(style()->standardIcon(i.icon));
    // The style has no printer; its page picture said nothing.
    m_printAction->setIcon(sardon::devtune::icons::printerIcon());
    // Taken after the mode action's icon is set above; earlier it would be empty.
    m_modeButton->SetGlyph(m_modeAction->icon().pixmap(16, 16));
}

QWidget *TDevtuneForm::createWorkArea(Mode mode)
{
    const bool config = mode == Mode::Configuration;
    auto *panel = new QWidget(this);
    auto *splitter = new QSplitter(Qt::Horizontal, panel);
    (config ? m_devSplitter : m_keySplitter) = splitter;

    // Left: title, tree buttons, tree.
    auto *left = new QWidget(splitter);
    QVBoxLayout *leftLayout = columnLayout(left);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(config ? QStringLiteral("Конфигурация") : QStringLiteral("Ключи"), left);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch();
    // Configuration shows read and default buttons; keys shows add, default, delete-all and
    // read-code.
    const QList<QAction *> treeActions = config
        ? QList<QAction *>{m_refreshAction, m_defValueAction}
        : QList<QAction *>{m_addKeyAction, m_keyDefAction, m_deleteKeysAction, m_readKeyAction};
    // Taken by position and only for actions still without an icon: configuration uses the first
    // two, keys all four.
    const QStyle::StandardPixmap treeIcons[] = {QStyle::SP_BrowserReload, QStyle::SP_DialogResetButton,
                                                QStyle::SP_TrashIcon, QStyle::SP_ArrowDown};
    for (int i = 0; i < treeActions.size(); ++i) {
        QAction *a = treeActions[i];
        if (a->icon().isNull())
            a->setIcon(style()->standardIcon(treeIcons[i]));
        addActionButton(header, left, a)->setAutoRaise(true);
        // Added to the panel so each WidgetWithChildrenShortcut key works only while this mode's
        // panel holds the focus.
        panel->addAction(a);
    }
    leftLayout->addLayout(header);
    // Each tree views the session's model for its mode.
    QTreeView *tree = createTree(left, config ? m_session->deviceModel() : m_session->keyModel());
    leftLayout->addWidget(tree);
    (config ? m_devTree : m_keyTree) = tree;

    // Right: the node path, the page buttons and the pages.
    auto *right = new QWidget(splitter);
    QVBoxLayout *rightLayout = columnLayout(right);
    // The path has a row of its own: beside the page buttons a device's
    // text alone filled the room at the default window size.
    auto *path = new QLabel(right);
    path->setFrameShape(QFrame::StyledPanel);
    // A minimum width of 1 keeps the path from widening the splitter; showNodePath shortens the
    // text to fit instead.
    path->setMinimumWidth(1);
    rightLayout->addWidget(path);
    (config ? m_devTitle : m_keyTitle) = path;
    auto *titleRow = new QHBoxLayout;
    auto *pages = new QStackedWidget(right);
    const QString firstPage = config ? QStringLiteral("Текущее значение параметров") : QStringLiteral("Список ключей");
    // The two page buttons show one page at a time.
    auto *group = new QActionGroup(this);
    const auto pageAction = [this, group](const QString &text) {
        auto *a = new QAction(text, this);
        a->setCheckable(true);
        group->addAction(a);
        return a;
    };
    QAction *valuesButton = pageAction(firstPage);
    QAction *journalButton = pageAction(QStringLiteral("Журнал изменений"));
    valuesButton->setChecked(true);
    (config ? m_devValuesPage : m_keyValuesPage) = valuesButton;
    (config ? m_devJournalButton : m_keyJournalButton) = journalButton;
    // Shows the inspector and redraws through the tree's change handler, which moves on to the
    // grid or blank page where the node needs it.
    connect(valuesButton, &QAction::triggered, this, [this, pages, config] {
        pages->setCurrentIndex(config ? InspectorPage : KeyInspectorPage);
        config ? DevTreeViewChange() : KeyTreeViewChange();
    });
    connect(journalButton, &QAction::triggered, this, [this, mode] { showJournal(mode); });
    for (QAction *a : {valuesButton, journalButton}) {
        addActionButton(titleRow, right, a)->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // m_pageActions is what linkStateChanged enables and resets.
        m_pageActions << a;
    }
    titleRow->addStretch();
    rightLayout->addLayout(titleRow);

    // Pages go in as inspector, grid (configuration only), blank, journal; setCurrentIndex
    // elsewhere addresses them by index constants counting on this order.
    auto *inspector = new sardon::devtune::TAInspector(pages);
    inspector->SetAutoAligment(true);
    inspector->SetHotHint(true);
    pages->addWidget(inspector);
    (config ? m_devInspector : m_keyInspector) = inspector;
    if (config) {
        inspector->OnChangeValue = [this](const QString &key, const QString &name, const QString &value, bool &canExit) {
            DevAInspectorChangeValue(key, name, value, canExit);
        };
        m_devGrid = new TYSGrid(pages);
        m_devGrid->SetHotHint(true);
        // The grid's viewport is watched for resizes, which refit its columns.
        m_devGrid->viewport()->installEventFilter(this);
        // The grid holds no text of its own; each name and cell is asked of m_view when drawn.
        m_devGrid->OnGetColumnName = [this](int col, QColor &color, QString &data) { gridGetColumnName(col, color, data); };
        m_devGrid->OnGetCellData = [this](int row, int col, QColor &color, QString &data) {
            gridGetCellData(row, col, color, data);
        };
        pages->addWidget(m_devGrid);
    } else {
        inspector->OnChangeValue = [this](const QString &key, const QString &name, const QString &value, bool &canExit) {
            KeyAInspectorChangeValue(key, name, value, canExit);
        };
    }
    pages->addWidget(new QWidget(pages));   // blank page
    auto *journal = new TYSGrid(pages);
    pages->addWidget(journal);
    (config ? m_devHistoryGrid : m_keyHistoryGrid) = journal;
    setupJournalGrid(journal, config ? *m_devJournal : *m_keyJournal);
    rightLayout->addWidget(pages, 1);
    (config ? m_devPages : m_keyPages) = pages;

    // Extra width goes to the right side; the left keeps its size.
    splitter->setStretchFactor(1, 1);
    // The left panels of both modes keep the same width.
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
        m_session->setLeftWidth(splitter->sizes().value(0));
        QSplitter *other = splitter == m_devSplitter ? m_keySplitter : m_devSplitter;
        if (other)
            other->setSizes(splitter->sizes());
        showNodePath();
    });

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);

    if (config) {
        // Only the configuration tree tracks collapsing, to store each row's Expanded state.
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDevtuneForm::DevTreeViewChange);
        connect(tree, &QTreeView::expanded, this, &TDevtuneForm::DevTreeViewExpanding);
        connect(tree, &QTreeView::collapsed, this, &TDevtuneForm::DevTreeViewCollapsed);
    } else {
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDevtuneForm::KeyTreeViewChange);
        connect(tree, &QTreeView::expanded, this, &TDevtuneForm::KeyTreeViewExpanding);
    }
    return panel;
}

QTreeView *TDevtuneForm::createTree(QWidget *parent, TDevTreeModel *model)
{
    auto *tree = new QTreeView(parent);
    tree->setHeaderHidden(true);
    tree->setIconSize(QSize(16, 16));
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setItemDelegate(new TreeIconDelegate(tree));
    // Before the view's own handlers, which would drop the current row
    // without a word when a row above it goes.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, tree,
            [this, tree](const QModelIndex &parent, int first, int last) { keepCurrentRow(tree, parent, first, last); });
    // The model is set only after the connection above, which is what lets that handler run first.
    tree->setModel(model);
    return tree;
}

void TDevtuneForm::keepCurrentRow(QTreeView *tree, const QModelIndex &parent, int first, int last)
{
    // Climbs from the current row to its ancestor under `parent`; example: current is a parameter
    // inside the device at row 2, rows 1..2 go, so the current row moves to `parent`.
    QModelIndex row = tree->currentIndex();
    while (row.isValid() && row.parent() != parent)
        row = row.parent();
    if (row.isValid() && row.row() >= first && row.row() <= last)
        tree->setCurrentIndex(parent);
}

void TDevtuneForm::applyDescribeButtons()
{
    // The menu check follows the flag, so a change made in the settings dialog shows there too.
    const bool describe = Settings().has(sardon::devtune::DescribeButtons);
    m_describeAction->setChecked(describe);
    const struct { QAction *action; const char *caption; } captions[] = {
        {m_searchAction, "Найти"}, {m_loadAction, "Загрузить"}, {m_sourceAction, "Источник"},
        {m_viewAction, "Вид"},     {m_printAction, "Печать"},   {m_exportAction, "Экспорт"},
    };
    for (const auto &c : captions)
        c.action->setIconText(QString::fromUtf8(c.caption));
    // The mode button names the mode it switches to, not the one shown.
    m_modeAction->setIconText(m_mode == Mode::Configuration ? QStringLiteral("Ключи") : QStringLiteral("Конфиг."));
    m_toolPanel->setToolButtonStyle(describe ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // The designed 39-pixel buttons, or taller where the font needs it for
    // a caption under the icon.
    int buttonHeight = 39;
    if (describe)
        for (QToolButton *b : m_toolPanel->findChildren<QToolButton *>())
            buttonHeight = std::max(buttonHeight, b->sizeHint().height());
    // The panel is 7 pixels taller than its buttons when captions are shown, and 30 pixels for
    // icons alone.
    m_toolPanel->setFixedHeight(describe ? buttonHeight + 7 : 30);
    for (QToolButton *b : m_toolPanel->findChildren<QToolButton *>()) {
        if (describe) {
            b->setMinimumSize(54, buttonHeight);
            b->setMaximumSize(66, buttonHeight);
        } else {
            b->setMinimumSize(23, 23);
            b->setMaximumSize(23, 23);
        }
    }
    m_modeButton->SetCaption(describe ? m_modeAction->iconText() : QString());
    m_modeButton->SetLayout(describe ? TButtonLayout::blGlyphTop : TButtonLayout::blGlyphLeft);
    const int arrow = TMenuSpeedButton::kArrowWidth;
    // The mode button is widened by its drop-down arrow in both layouts.
    m_modeButton->setFixedSize(describe ? QSize(54 + arrow, buttonHeight) : QSize(23 + arrow, 23));
}

void TDevtuneForm::applyViewFont()
{
    QFont f = font();
    f.setPointSize(Settings().fontSize);
    f.setBold(Settings().fontBold);
    // Only the trees and page stacks take the chosen size and weight; menus and tool panel keep
    // the window font.
    for (QWidget *w : {static_cast<QWidget *>(m_devTree), static_cast<QWidget *>(m_keyTree),
                       static_cast<QWidget *>(m_devPages), static_cast<QWidget *>(m_keyPages)})
        if (w)
            w->setFont(f);
    // The journal grids are fitted again to the new font.
    fitJournalGrids();
}

// ---------------------------------------------------------------------------
// Connecting

void TDevtuneForm::JoinMenuItemClick()
{
    // The join action toggles: connected means disconnect.
    if (Connected())
        m_session->disconnectLink();
    else
        connectLink();
}

void TDevtuneForm::connectLink()
{
    QString login = Settings().login;
    QString password = Settings().password;
    // Asks until both login and password are filled; stored ones skip the dialog entirely.
    while (login.isEmpty() || password.isEmpty()) {
        // Said before the password is typed, so that "remember" is not trusted in vain.
        if (const std::optional<QString> notice = m_session->takeKeyringNotice())
            m_sequrityForm->showNotice(*notice);
        else
            m_sequrityForm->showNotice(QString());
        if (!m_sequrityForm->Ask(login, password)) {
            // Cancelling resets the join action's check, which its own click had already toggled.
            linkStateChanged();
            return;
        }
        login = m_sequrityForm->Login();
        password = m_sequrityForm->Password();
        // Without "remember" the login and password serve only this attempt.
        if (m_sequrityForm->Remember())
            m_session->rememberLogin(login, password);
    }
    // The notice appears only when connectAs failed and the link is still down.
    if (!m_session->connectAs(login, password) && !Connected())
        showNotice(QStringLiteral("Не удалось подключиться к рабочей станции: она не запущена "
                                  "или не приняла имя «%1» и пароль.").arg(login));
}

void TDevtuneForm::R7700ClientXmlEvents(const std::string &events)
{
    m_session->xmlEvents(events);
}

void TDevtuneForm::R7700ClientCloseServer()
{
    m_session->closeServer();
}

void TDevtuneForm::linkStateChanged()
{
    const bool connected = Connected();
    // The setup note shows only while disconnected with no login stored.
    m_setupNote->setVisible(!connected && Settings().login.isEmpty());
    if (connected) {
        for (QAction *a : m_pageActions)
            a->setEnabled(true);
        m_statusPanel->setText(kConnected);
    } else {
        // Going down: the wait is ended, both stacks return to their values pages, and every page
        // button is disabled with the non-journal one checked.
        m_printAction->setEnabled(false);
        m_exportAction->setEnabled(false);
        if (m_progress->IsWaiting())
            m_progress->Finish(QString());
        m_devPages->setCurrentIndex(InspectorPage);
        m_keyPages->setCurrentIndex(KeyInspectorPage);
        for (QAction *a : m_pageActions) {
            a->setEnabled(false);
            if (a->text() != QStringLiteral("Журнал изменений"))
                a->setChecked(true);
        }
        m_refreshAction->setEnabled(false);
        m_statusPanel->setText(kDisconnected);
    }
    m_joinAction->setChecked(connected);
    m_searchAction->setEnabled(connected);
    m_loadAction->setEnabled(connected);
    // Command, key and export actions follow the new link state.
    updateCommandState();
}

void TDevtuneForm::showNotice(const QString &text)
{
    // Not modal: the operator reads it when he looks, and nothing waits on it.
    if (m_notice)
        m_notice->close();
    // Any earlier notice is closed first, so at most one is open; each deletes itself on closing.
    m_notice = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    m_notice->setAttribute(Qt::WA_DeleteOnClose);
    m_notice->setWindowModality(Qt::NonModal);
    m_notice->show();
}

void TDevtuneForm::showFailure(const QString &title, const QString &message)
{
    // An empty title falls back to the window title.
    QMessageBox::warning(this, title.isEmpty() ? windowTitle() : title, message);
}

// ---------------------------------------------------------------------------
// Devices

void TDevtuneForm::clearViews()
{
    // The right side's views hold pointers into the tree: empty them first.
    resetDevView();
    m_keyView = sardon::devtune::TKeyView{};
    m_keyInspector->LoadXML(std::string_view("<Параметры />"));
    // The tree is enabled again for the new device list.
    m_devTree->setEnabled(true);
}

void TDevtuneForm::resetDevView()
{
    // m_view is emptied with the grid and inspector, so the grid callbacks find nothing left of
    // the old node.
    m_view = sardon::devtune::TNodeView{};
    m_devGrid->SetRowCount(0);
    m_devGrid->SetColCount(0);
    m_devInspector->LoadXML(std::string_view("<Параметры />"));
}

void TDevtuneForm::expandRoots()
{
    // Both trees open their root row to show the listed devices.
    for (QTreeView *tree : {m_devTree, m_keyTree})
        tree->expand(tree->model()->index(0, 0));
    updateCommandState();
}

void TDevtuneForm::LoadSpeedButtonClick()
{
    m_session->loadDeviceList();
}

void TDevtuneForm::SearchSpeedButtonClick()
{
    m_session->searchDevices();
}

sardon::devtune::TDevNode *TDevtuneForm::currentDevNode() const
{
    return m_session->deviceModel()->node(m_devTree->currentIndex());
}

void TDevtuneForm::DevTreeViewExpanding(const QModelIndex &index)
{
    TDevTreeModel *model = m_session->deviceModel();
    sardon::devtune::TDevice *device = model->device(index);
    // Device rows are those with an address; an unloaded device's description is asked for instead
    // of opening it.
    const bool isDeviceRow = index.data(TDevTreeModel::DeviceAddressRole).isValid();
    if (isDeviceRow && device && !device->ParamsLoaded) {
        // Refused until the description has arrived; its answer expands it.
        {
            // Blocked so the collapse does not reach DevTreeViewCollapsed and store Expanded as
            // false.
            QSignalBlocker block(m_devTree);
            m_devTree->collapse(index);
        }
        // The row may be gone when the wait returns: nothing of it is
        // touched after this call.
        m_session->loadDescription(device->Address);
        return;
    }
    // Other rows only record that they are open.
    model->setData(index, true, TDevTreeModel::ExpandedRole);
}

void TDevtuneForm::DevTreeViewCollapsed(const QModelIndex &index)
{
    m_session->deviceModel()->setData(index, false, TDevTreeModel::ExpandedRole);
}

void TDevtuneForm::DevTreeViewChange()
{
    // The path, the right side, then the journal when shown, then the actions that depend on all
    // three.
    showNodePath();
    showDevNode();
    if (journalShown(Mode::Configuration))
        refreshJournal(Mode::Configuration);
    updateCommandState();
}

void TDevtuneForm::expandLoaded(QTreeView *tree, const sardon::devtune::TDevNode &deviceNode)
{
    const QModelIndex index = static_cast<TDevTreeModel *>(tree->model())->indexOf(&deviceNode);
    // Blocked so the expansion does not call DevTreeViewExpanding, which would ask for the
    // description again.
    QSignalBlocker block(tree);
    tree->setExpanded(index, deviceNode.Expanded());
}

void TDevtuneForm::valuesChanged(const std::vector<const sardon::devtune::TDevNode *> &nodes)
{
    const sardon::devtune::TDevNode *shown = currentDevNode();
    // Only configuration mode with a selected node redraws.
    if (m_mode != Mode::Configuration || !shown)
        return;
    const auto touches = [&](const sardon::devtune::TDevNode *node) {
        // A device among them stands for everything below it.
        return node == shown || (node->Parent() == &m_session->devices().Root() && shown->DeviceNode() == node);
    };
    if (std::any_of(nodes.begin(), nodes.end(), touches)) {
        // The tree's painting is held off while the right side is rebuilt, and the inspector keeps
        // its row.
        m_devTree->setUpdatesEnabled(false);
        showDevNode(true);
        m_devTree->setUpdatesEnabled(true);
    }
}

TDevtuneForm::DevPage TDevtuneForm::currentDevPage() const
{
    switch (m_devPages->currentIndex()) {
    case GridPage: return DevPage::Grid;
    case BlankPage: return DevPage::Blank;
    case DevJournalPage: return DevPage::Journal;
    // The inspector and any unknown index count as the inspector page.
    default: return DevPage::Inspector;
    }
}

QString TDevtuneForm::nodePathTitle() const { return m_devTitle->text(); }

void TDevtuneForm::showDevNode(bool keepInspectorRow)
{
    if (!m_devInspector)
        return;   // still building the window
    // A row of -1 selects the first row below.
    const int row = keepInspectorRow ? m_devInspector->SelectedRow() : -1;
    const sardon::devtune::TDevNode *node = currentDevNode();
    // The document and its page kind come from the node and the setting flags.
    m_view = sardon::devtune::NodeDocument(node, Settings().flags);
    // Before the page buttons exist, the values page counts as chosen.
    const bool onValuesPage = !m_devValuesPage || m_devValuesPage->isChecked();

    if (m_view.Page == sardon::devtune::TRightPage::Grid) {
        m_devInspector->LoadXML(std::string_view("<Параметры />"));
        m_devGrid->SetColCount(m_view.Grid.ColCount());
        m_devGrid->SetRowCount(m_view.Grid.RowCount());
    } else {
        m_devGrid->SetRowCount(0);
        m_devGrid->SetColCount(0);
        m_devInspector->LoadXML(std::string_view(m_view.Document));
        // Two columns that leave a gap or spill over are split evenly.
        const int client = m_devInspector->viewport()->width();
        // Example: viewport 401, columns 150 and 150: both become 200; columns already summing to
        // 401 are left alone.
        if (m_devInspector->ColumnWidth(0) + m_devInspector->ColumnWidth(1) != client) {
            m_devInspector->SetColumnWidth(0, (client - 1) / 2);
            m_devInspector->SetColumnWidth(1, (client - 1) / 2);
        }
        if (m_devInspector->RowCount() > 0)
            m_devInspector->SetSelectedRow(std::min(row < 0 ? 0 : row, m_devInspector->RowCount() - 1));
    }
    // With the journal page chosen, only the contents change, not the page shown.
    if (onValuesPage) {
        switch (m_view.Page) {
        case sardon::devtune::TRightPage::Inspector: m_devPages->setCurrentIndex(InspectorPage); break;
        case sardon::devtune::TRightPage::Grid: m_devPages->setCurrentIndex(GridPage); break;
        case sardon::devtune::TRightPage::Blank: m_devPages->setCurrentIndex(BlankPage); break;
        }
    }
    if (m_view.Page == sardon::devtune::TRightPage::Grid)
        fitGridColumns();
    // Default values need the link, the values page and a node that allows them.
    m_defValueAction->setEnabled(Connected() && onValuesPage && m_view.DefaultEnabled);
}

void TDevtuneForm::fitGridColumns()
{
    // Widths follow the grid's width, so they are set once it is on screen
    // and again whenever it is resized.
    if (m_view.Page != sardon::devtune::TRightPage::Grid)
        return;
    const std::vector<int> widths = m_view.Grid.ColumnWidths(m_devGrid->viewport()->width());
    // Bounded both by the computed widths and by the grid's columns.
    for (int col = 0; col < int(widths.size()) && col < m_devGrid->ColCount(); ++col)
        m_devGrid->SetColWidth(col, widths[col]);
    m_devGrid->viewport()->update();
}

bool TDevtuneForm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_devGrid && watched == m_devGrid->viewport() && event->type() == QEvent::Resize)
        fitGridColumns();
    // The event is never swallowed; the resize only refits the columns.
    return QMainWindow::eventFilter(watched, event);
}

void TDevtuneForm::gridGetColumnName(int col, QColor &color, QString &data)
{
    const sardon::devtune::TGridText text = m_view.Grid.ColumnName(col);
    data = qs(text.Text);
    // Grey text is drawn grey; otherwise the grid's colour stays.
    if (text.Grey)
        color = Qt::gray;
}

void TDevtuneForm::gridGetCellData(int row, int col, QColor &color, QString &data)
{
    // YesAsPlus is passed on each call, so a settings change shows at the next repaint.
    const sardon::devtune::TGridText text = m_view.Grid.CellData(row, col, Settings().has(sardon::devtune::YesAsPlus));
    data = qs(text.Text);
    if (text.Grey)
        color = Qt::gray;
}

void TDevtuneForm::KeyTreeViewChange()
{
    showNodePath();
    showKeyNode();
    if (journalShown(Mode::Keys))
        refreshJournal(Mode::Keys);
    updateCommandState();
}

void TDevtuneForm::updateCommandState()
{
    // What the selection allows is the view's to say; the window adds only
    // whether the link is up and whether the command exists yet.
    const bool connected = Connected();
    m_refreshAction->setEnabled(connected && m_view.RefreshEnabled);
    // The command actions follow the view of the mode shown.
    const bool commands = m_mode == Mode::Configuration ? m_view.CommandsEnabled : m_keyView.CommandsEnabled;
    for (QAction *a : m_commandActions)
        a->setEnabled(connected && commands);
    updateKeyActions();
    // The journal pages have nothing to print or export, whatever the
    // selection would allow on the values page.
    const bool printExport = kPrintExportBuilt && connected && m_mode == Mode::Configuration
                             && !journalShown(Mode::Configuration) && m_view.PrintExportEnabled;
    m_printAction->setEnabled(printExport);
    m_exportAction->setEnabled(printExport);
}

void TDevtuneForm::showNodePath()
{
    QTreeView *tree = m_mode == Mode::Configuration ? m_devTree : m_keyTree;
    QLabel *title = m_mode == Mode::Configuration ? m_devTitle : m_keyTitle;
    if (!tree || !title)
        return;
    // The path leaves the root out.
    QStringList parts;
    // Stops below the root; example: root, device, group, parameter gives
    // "device.group.parameter".
    for (QModelIndex i = tree->currentIndex(); i.isValid() && i.parent().isValid(); i = i.parent())
        parts.prepend(i.data().toString());
    QString text = parts.join(u'.');
    title->setToolTip(text);
    // Cut one character at a time and mark the cut with "..."; the whole
    // path stays in the tooltip.
    const int room = title->contentsRect().width() - 2 * title->margin() - 4;
    const QFontMetrics fm(title->font());
    if (!text.isEmpty() && fm.horizontalAdvance(text) > room) {
        while (!text.isEmpty() && fm.horizontalAdvance(text + QStringLiteral("...")) > room)
            text.chop(1);
        text += QStringLiteral("...");
    }
    title->setText(text);
}

void TDevtuneForm::setMode(Mode mode, bool byUser)
{
    const Mode old = m_mode;
    m_mode = mode;
    const bool config = mode == Mode::Configuration;
    m_workAreas->setCurrentWidget(config ? m_devicePanel : m_keyPanel);
    m_configModeAction->setChecked(config);
    m_keysModeAction->setChecked(!config);
    // The tooltip and caption name the mode the button switches to.
    m_modeAction->setToolTip(config ? QStringLiteral("Показать ключи  Ctrl-F1") : QStringLiteral("Показать конфигурацию  Ctrl-F1"));
    m_modeAction->setIconText(config ? QStringLiteral("Ключи") : QStringLiteral("Конфиг."));
    m_modeButton->setToolTip(m_modeAction->toolTip());
    if (Settings().has(sardon::devtune::DescribeButtons))
        m_modeButton->SetCaption(m_modeAction->iconText());
    // Keys mode has nothing to print or export.
    if (!config) {
        m_printAction->setEnabled(false);
        m_exportAction->setEnabled(false);
    }
    // Only a switch the operator made to a different mode carries the selection over, and only
    // with KeepSameDevice set.
    if (byUser && old != mode && Settings().has(sardon::devtune::KeepSameDevice)) {
        QTreeView *from = config ? m_keyTree : m_devTree;
        QTreeView *to = config ? m_devTree : m_keyTree;
        const auto *fromModel = static_cast<const TDevTreeModel *>(from->model());
        const auto *toModel = static_cast<const TDevTreeModel *>(to->model());
        const QModelIndex selected = from->currentIndex();
        // A selected root selects the other tree's root.
        if (selected.isValid() && !selected.parent().isValid()) {
            to->setCurrentIndex(toModel->index(0, 0));
        } else if (sardon::devtune::TDevice *device = fromModel->device(selected);
                   device && toModel->device(to->currentIndex()) != device) {
            // The same device is found by address; when the other tree lacks it, the selection
            // stays.
            const QModelIndex same = toModel->deviceIndex(device->Address);
            if (same.isValid())
                to->setCurrentIndex(same);
        }
    }
    // Redraws the side now shown.
    config ? DevTreeViewChange() : KeyTreeViewChange();
}

void TDevtuneForm::showSettings(int page)
{
    // The dialog starts from the current settings; only "Принять" applies its copy, and the
    // session then emits settingsChanged.
    if (m_settingsForm->Execute(TSettingsForm::Page(page), Settings()))
        m_session->applyEditedSettings(m_settingsForm->Edited());
}

void TDevtuneForm::settingsChanged()
{
    applyViewFont();
    applyDescribeButtons();
    m_devGrid->viewport()->update();   // "+" for "Да", or not
}

// ---------------------------------------------------------------------------
// Reading and writing configuration

void TDevtuneForm::RefreshSpeedButtonClick()
{
    // Reading starts from the selected node, device or part of one.
    if (const sardon::devtune::TDevNode *node = currentDevNode())
        m_session->readParameters(*node);
}

void TDevtuneForm::DevAInspectorChangeValue(const QString &key, const QString &name, const QString &value, bool &canExit)
{
    QString refusal;
    // Nothing is said when the value was sent or no refusal was given.
    if (m_session->writeValue(key.toInt(), name, value, &refusal) || refusal.isEmpty())
        return;
    canExit = false;   // the inspector keeps showing the old value
    QMessageBox::warning(this, QString::fromUtf8(sardon::devtune::commands::kWriteName), refusal);
}

void TDevtuneForm::DefParamValueSpeedButtonClick()
{
    const int row = m_devInspector->SelectedRow();
    // The key is the inspector's own, the row's name picks the parameter.
    if (row >= 0)
        m_session->writeDefault(QString::fromStdString(m_devInspector->Key()).toInt(), m_devInspector->RowName(row));
}

void TDevtuneForm::AboutMenuItemClick()
{
    // The root icon at 48 pixels, the menu name and the maker's site.
    const TAboutInfo info{sardon::devtune::icons::icon(sardon::devtune::icons::kRoot).pixmap(48, 48), sardon::devtune::kMenuName, sardon::makerWebAddress(),
                          {}};
    TAbout about(info, this);
    about.exec();
}

// ---------------------------------------------------------------------------

void TDevtuneForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The node path is shortened again for the new width.
    showNodePath();
}

void TDevtuneForm::closeEvent(QCloseEvent *event)
{
    // Without splitter sizes the stored left width is saved; shutdown also drops the link.
    m_session->shutdown(geometry(), m_devSplitter->sizes().value(0, Settings().leftWidth));
    event->accept();
}

} // namespace sardon::devtune
