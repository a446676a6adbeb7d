/*
 * Lets the user choose where the base lives: either a folder picked in a directory tree with a
 * file list beside it, or a server address typed while in network mode. Prepare fills the dialog,
 * and ResultFolder and ResultAddress then read back whichever of the two the network mode selects;
 * the other one comes back empty. QFileSystemModel loads folders in the background, so showFolder
 * records its target in m_revealing and a zero-interval timer reruns revealShownFolder as each
 * level arrives, until the user selects some other folder. The search button posts SearchBase
 * through the event queue so its status text appears first, and the search reads a folder from a
 * registry setting instead of walking the disks.
 */
#include "sitedoc/ui/unSetPathToBase.h"

#include "common/core/registry.h"
#include "common/widgets/setup_note.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace sardon::sitedoc {

// Each group after a dot is padded with blanks to three characters, the stored form that the
// address validator below also accepts.
const QString TfrmPathSetup::kInitialAddress = QStringLiteral("127.  0.  0.  1");

TfrmPathSetup::TfrmPathSetup(QWidget *parent, sardon::Registry *registry)
    : QDialog(parent)
    , m_registry(registry)
{
    setObjectName(QStringLiteral("frmPathSetup"));
    auto *column = new QVBoxLayout(this);
    m_searchButton = new QPushButton(QStringLiteral("Запуск автоматического поиска БД на данном компьютере"), this);
    connect(m_searchButton, &QPushButton::clicked, this, &TfrmPathSetup::btSearchClick);
    column->addWidget(m_searchButton);
    // The demo base installed with the suite, for a first try.
    const QString demo = widgets::demoDataPath(QStringLiteral("gbase"));
    // The button is added only when a demo path is known. Clicking it goes through showFolder, so
    // the demo folder is both selected and revealed in the tree.
    if (!demo.isEmpty()) {
        auto *demoButton = new QPushButton(QStringLiteral("Демонстрационная база, установленная с программой"), this);
        demoButton->setObjectName(QStringLiteral("demoBase"));
        connect(demoButton, &QPushButton::clicked, this, [this, demo] { showFolder(demo); });
        column->addWidget(demoButton);
    }

    m_dirModel = new QFileSystemModel(this);
    // The tree's model lists folders only. Files come from the second model, so the list view can
    // show the contents of whatever folder the tree selects.
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // An empty root path makes the model start loading from the top of the file system, so any
    // drive can be reached in the tree.
    m_dirModel->setRootPath(QString());
    m_fileModel = new QFileSystemModel(this);
    m_fileModel->setFilter(QDir::Files);

    auto *browse = new QGridLayout;
    m_folders = new QTreeView(this);
    m_folders->setModel(m_dirModel);
    // Only the name column is kept; the other columns of the model are hidden.
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        m_folders->hideColumn(c);
    m_folders->setHeaderHidden(true);
    m_drives = new QComboBox(this);
    // Only mounted volumes that are valid and ready are offered. Activating one shows its root in
    // the tree through showFolder.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            m_drives->addItem(volume.rootPath());
    m_files = new QListView(this);
    m_files->setModel(m_fileModel);
    browse->addWidget(m_folders, 0, 0, 2, 1);
    browse->addWidget(m_drives, 0, 1);
    browse->addWidget(m_files, 1, 1);
    browse->setColumnStretch(0, 3);
    browse->setColumnStretch(1, 2);
    column->addLayout(browse, 1);
    // A selection made by showFolder or revealShownFolder equals m_revealing, so the reveal keeps
    // going; any other path ends it. Either way the file list is re-rooted on the selected folder.
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        const QString path = m_dirModel->filePath(index);
        if (path != m_revealing)
            m_revealing.clear();   // the user chose another folder: leave the tree to them
        m_files->setRootIndex(m_fileModel->setRootPath(path));
    });
    // The model reads folders in the background and sorts in what it read
    // a little later: each level that arrives lets the tree open one level
    // further down to the shown folder, and scroll to where it now lies.
    m_revealTimer.setSingleShot(true);
    // A single shot with zero interval lets several model signals from one pass of the event loop
    // collapse into a single reveal, run after they are processed.
    m_revealTimer.setInterval(0);
    connect(&m_revealTimer, &QTimer::timeout, this, &TfrmPathSetup::revealShownFolder);
    // Model signals restart the timer only while a reveal is pending, so a finished or abandoned
    // reveal adds no work.
    auto revealLater = [this] {
        if (!m_revealing.isEmpty())
            m_revealTimer.start();
    };
    connect(m_dirModel, &QFileSystemModel::directoryLoaded, this, revealLater);
    connect(m_dirModel, &QAbstractItemModel::rowsInserted, this, revealLater);
    connect(m_dirModel, &QAbstractItemModel::layoutChanged, this, revealLater);
    connect(m_drives, &QComboBox::textActivated, this, [this](const QString &root) { showFolder(root); });

    m_networkPanel = new QWidget(this);
    auto *net = new QHBoxLayout(m_networkPanel);
    net->setContentsMargins(0, 0, 0, 0);
    m_networkButton = new QPushButton(QStringLiteral("Подключение по сети"), m_networkPanel);
    connect(m_networkButton, &QPushButton::clicked, this, &TfrmPathSetup::btNetClick);
    m_address = new QLineEdit(m_networkPanel);
    // Four groups of up to three digits or blanks, as the address is stored
    // ("127.  0.  0.  1"); a validator keeps the blanks where they were typed.
    m_address->setMaxLength(15);
    m_address->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ]{0,3}\\.[0-9 ]{0,3}\\.[0-9 ]{0,3}\\.[0-9 ]{0,3}")), m_address));
    m_address->setText(kInitialAddress);
    m_address->setFixedWidth(140);
    net->addWidget(m_networkButton);
    net->addWidget(new QLabel(QStringLiteral("TCP/IP адрес сервера:"), m_networkPanel));
    net->addWidget(m_address);
    net->addStretch(1);
    column->addWidget(m_networkPanel);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    column->addWidget(m_status);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(620, 460);
}

TfrmPathSetup::~TfrmPathSetup() = default;

void TfrmPathSetup::Prepare(const QString &caption, const QString &folder, bool networkPanelShown,
                            const QString &serverAddress, const QString &programFolder)
{
    setWindowTitle(caption);
    // If the given folder cannot be shown, an error status is set and the program folder is shown
    // instead. If that fails too, the tree stays as it was.
    if (showFolder(folder)) {
        setStatus(QStringLiteral("БД:") + folder);
    } else {
        setStatus(QStringLiteral("Error 71. Ошибка определения пути к БД."));
        showFolder(programFolder);
    }
    // A non-empty server address opens the dialog in network mode with that address. Otherwise the
    // edit gets the plain loopback address and the dialog stays in folder mode.
    if (!serverAddress.isEmpty()) {
        m_address->setText(serverAddress);
        setNetworkMode(true);
    } else {
        m_address->setText(QStringLiteral("127.0.0.1"));
        setNetworkMode(false);
    }
    // Hiding the panel leaves the mode already chosen unchanged. A caller that hides it but passes
    // an address still gets network results.
    m_networkPanel->setVisible(networkPanelShown);
}

QString TfrmPathSetup::ResultFolder() const
{
    // The two results exclude each other: network mode gives an empty folder, folder mode gives an
    // empty address.
    return m_networkMode ? QString() : ShownFolder();
}

QString TfrmPathSetup::ResultAddress() const
{
    return m_networkMode ? m_address->text() : QString();
}

QString TfrmPathSetup::StatusText() const
{
    return m_status->text();
}

QString TfrmPathSetup::ShownFolder() const
{
    return m_dirModel->filePath(m_folders->currentIndex());
}

void TfrmPathSetup::setStatus(const QString &text)
{
    m_status->setText(text);
}

bool TfrmPathSetup::showFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // Empty, missing, non-folder and unreadable paths are refused before the model is touched, and
    // false lets callers report the failure.
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    // The cleaned absolute path is what gets stored in m_revealing and compared against the
    // model's filePath in the selection handler.
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const QModelIndex index = m_dirModel->index(path);
    if (!index.isValid())
        return false;
    // m_revealing is set before setCurrentIndex so the selection handler sees its own path and
    // does not cancel the reveal.
    m_revealing = path;
    m_folders->setCurrentIndex(index);
    // The first reveal runs at once. Levels the model has not loaded yet are reached by later
    // timer runs.
    revealShownFolder();
    return true;
}

void TfrmPathSetup::revealShownFolder()
{
    // If the model has not placed the path yet, nothing happens here and a later model signal
    // retries.
    const QModelIndex index = m_dirModel->index(m_revealing);
    if (!index.isValid())
        return;
    // Every ancestor, from the folder upward, is expanded so the folder itself becomes visible in
    // the tree.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_folders->expand(parent);
    m_folders->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Re-selecting only when the current index differs avoids raising a selection signal on every
    // pass.
    if (m_folders->currentIndex() != index)
        m_folders->setCurrentIndex(index);
}

void TfrmPathSetup::setNetworkMode(bool on)
{
    // Network mode disables every folder-picking control and the search button, and enables only
    // the address edit.
    m_networkMode = on;
    m_address->setEnabled(on);
    m_folders->setEnabled(!on);
    m_files->setEnabled(!on);
    m_drives->setEnabled(!on);
    m_searchButton->setEnabled(!on);
    m_networkButton->setText(on ? QStringLiteral("Отмена подключения по сети") : QStringLiteral("Подключение по сети"));
}

void TfrmPathSetup::btNetClick()
{
    if (m_networkMode) {
        setNetworkMode(false);
        setStatus(QStringLiteral("Подключение к БД по сети отменено"));
    } else {
        setNetworkMode(true);
        setStatus(QStringLiteral("Выбрано подключение к БД по сети"));
    }
}

void TfrmPathSetup::btSearchClick()
{
    setStatus(QStringLiteral("Выполняется автоматический поиск БД"));
    // Queued so the status text above is on screen before the search runs and replaces it.
    QMetaObject::invokeMethod(this, &TfrmPathSetup::SearchBase, Qt::QueuedConnection);
}

void TfrmPathSetup::SearchBase()
{
    // The graphic editor's setting names the folder; nothing is walked, so
    // the search ends at once whatever the disks hold.
    std::unique_ptr<sardon::Registry> own;
    // With no registry given, a temporary one is created for this call and released when the call
    // returns.
    sardon::Registry *registry = m_registry;
    if (!registry) {
        own = std::make_unique<sardon::Registry>();
        registry = own.get();
    }
    // The folder already shown is the fallback when the setting key or its Path value is missing.
    QString found = ShownFolder();
    if (registry->keyExists(kEditorSettingsKeyPath)) {
        const sardon::RegistryKey key = registry->openKey(kEditorSettingsKeyPath, false);
        if (key.valueExists(QStringLiteral("Path")))
            found = key.readString(QStringLiteral("Path"));
    }
    // There are three outcomes: no path at all, a path that showFolder accepts, or a path that
    // showFolder refuses.
    if (found.isEmpty())
        setStatus(QStringLiteral("Окончание поиска. Путь к БД не задан"));
    else if (showFolder(found))
        setStatus(QStringLiteral("Найдена БД:") + found);
    else
        setStatus(QStringLiteral("Найденной БД не существует:") + found);
}

} // namespace sardon::sitedoc
