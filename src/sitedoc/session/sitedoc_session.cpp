/*
 * Runs one sitedoc session. It owns the settings, the model, the object tree and the workstation
 * client, and loads the console and the graphic base step by step on a single-shot timer.
 * activate() either asks the server for its base in network mode or starts local loading, where
 * tick() runs one step per timer shot until kLastStep, and finishLoading() may then ask for the
 * program password. Settings go through the registry. The console password is kept in the keyring
 * or, failing that, in its legacy registry form, and the program password is held only as a hash.
 * Each tree replacement is bracketed by treeAboutToChange and treeChanged.
 */
#include "sitedoc/session/sitedoc_session.h"

#include "common/core/registry.h"
#include "common/core/text_codec.h"
#include "common/keyring/keyring_notice.h"
#include "common/keyring/password_vault.h"
#include "common/link/UR7700Client.h"
#include "sitedoc/model/graphic_base_loader.h"
#include "sitedoc/model/legacy_password.h"
#include "sitedoc/session/console_loader.h"
#include "sitedoc/session/logging.h"
#include "sitedoc/session/password_hash.h"

#include <QFileInfo>

namespace sardon::sitedoc {

namespace {

const QString kKeyringService = QStringLiteral("sardon-sitedoc");
const QString kConsoleKeyringName = QStringLiteral("console");

QString unscramble(const QString &stored)
{
    // Goes through CP1251 bytes because the legacy unscrambling works on those bytes, then decodes
    // the result back.
    return text::fromCp1251ToQString(UnscrambleLegacyPassword(text::toCp1251(stored.toStdString())));
}

} // namespace

// Failures from the console loader are appended to the current hint instead of replacing it, so
// the step that was running stays in view.
TSitedocSession::TSitedocSession(SitedocFolders folders, QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
    , m_tree(MakeTreeRoot())
    , m_client(new link::TR7700Client(this))
    , m_console(std::make_unique<TConsoleLoader>(m_model, *m_client,
                                                 [this](const QString &message) { appendHint(QStringLiteral(" Ошибка: ") + message); }))
{
    m_settings.basePath = m_folders.base;
    m_settings.applyColoursTo(m_model);
    // Each workstation request gives up after kRequestTimeoutMs, which bounds how long one loading
    // step can hold the event loop.
    m_client->setRequestTimeout(kRequestTimeoutMs);
    // Single-shot: tick() starts the timer again only after its step is done, so steps never
    // overlap and events are handled between them.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &TSitedocSession::tick);
    connect(m_client, &link::TR7700Client::OnCloseServer, this, &TSitedocSession::serverClosed);
}

TSitedocSession::~TSitedocSession() = default;

QString TSitedocSession::graphicBaseFolder() const
{
    // In network mode, and whenever the configured path is empty, the program's own base folder is
    // used.
    if (m_settings.networkMode() || m_settings.basePath.isEmpty())
        return m_folders.base;
    return withTrailingSeparator(m_settings.basePath);
}

bool TSitedocSession::graphicBaseExists() const
{
    return QFileInfo(graphicBaseFolder() + QStringLiteral("ghbase.dat")).isFile();
}

// --- settings ---------------------------------------------------------------

namespace {

sardon::Registry openRegistry(const QString &file)
{
    // An empty file name selects a default-constructed Registry instead of a named file.
    return file.isEmpty() ? sardon::Registry() : sardon::Registry(file);
}

} // namespace

bool TSitedocSession::loadSettings()
{
    sardon::Registry registry = openRegistry(m_settingsFile);
    return loadSettings(registry);
}

void TSitedocSession::saveSettings()
{
    sardon::Registry registry = openRegistry(m_settingsFile);
    saveSettings(registry);
}

bool TSitedocSession::loadSettings(sardon::Registry &registry)
{
    // A missing settings key leaves every setting as it was and reports false.
    if (!registry.keyExists(kSettingsKeyPath))
        return false;
    QString storedProgram, storedConsole;
    const bool read = m_settings.load(registry.openKey(kSettingsKeyPath, false), &storedProgram, &storedConsole);
    if (!read)
        return false;
    // A stored program password in the older reversible form is turned into a hash here and is
    // held as a hash from then on.
    m_settings.programPasswordHash = programPasswordHashOf(storedProgram);
    if (!storedProgram.isEmpty() && !PasswordHash::isHashForm(storedProgram))
        qCInfo(lcSettings) << "program password converted to its hash form";
    PasswordVault vault(kKeyringService);
    // A console password still in the registry's legacy form wins over the keyring.
    // m_consoleFromLegacy makes the next save write it to the keyring.
    if (!storedConsole.isEmpty()) {
        m_settings.consolePassword = unscramble(storedConsole);
        m_consoleFromLegacy = true;
    } else if (const auto saved = vault.read(kConsoleKeyringName)) {
        m_settings.consolePassword = *saved;
    }
    m_settings.applyColoursTo(m_model);
    return true;
}

void TSitedocSession::setPalette(const PlanColors &planColors, const ReportRowColors &rowColors)
{
    m_settings.planColors = planColors;
    m_settings.rowColors = rowColors;
    m_settings.applyColoursTo(m_model);
    emit paletteChanged();
}

void TSitedocSession::setBaseLocation(const QString &serverAddress, const QString &folder)
{
    m_settings.serverAddress = serverAddress;
    // With a server address the local base path is left unchanged, because network mode does not
    // read it.
    if (serverAddress.isEmpty())
        m_settings.basePath = withTrailingSeparator(folder);
}

void TSitedocSession::setJpegQuality(int jpeg)
{
    m_settings.jpeg = jpeg;
}

void TSitedocSession::setWindowLayout(int width, int height, int treeWidth, bool toolPanel)
{
    m_settings.width = width;
    m_settings.height = height;
    m_settings.treeWidth = treeWidth;
    m_settings.toolPanel = toolPanel;
}

void TSitedocSession::setReportChoices(bool fullReport, std::uint32_t sections)
{
    m_settings.fullReport = fullReport;
    m_settings.reportSections = sections;
}

void TSitedocSession::shutdown()
{
    // Runs once; a repeated call does nothing.
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_timer.stop();
    m_phase = kIdle;
    saveSettings();
    // The tree is replaced by an empty root inside the change signals before the model is
    // released, so views let go of their node pointers first.
    emit treeAboutToChange();
    m_tree = MakeTreeRoot();
    ReleaseModel(m_model);
    emit treeChanged();
    m_client->setActive(false);
}

void TSitedocSession::saveSettings(sardon::Registry &registry)
{
    bool keepLegacyConsole = false;
    // The keyring is used only when there is a password to store or a legacy value to move. An
    // empty password removes the entry, and that counts as stored.
    if (m_consoleFromLegacy || !m_settings.consolePassword.isEmpty()) {
        PasswordVault vault(kKeyringService);
        const bool stored = m_settings.consolePassword.isEmpty() ? (vault.remove(kConsoleKeyringName), true)
                                                                 : vault.write(kConsoleKeyringName, m_settings.consolePassword);
        if (!stored) {
            qCWarning(lcSettings).noquote() << "console password not kept, the keyring is not available:" << vault.errorString();
            // When the keyring refuses the password, it is handed back to the registry only if it
            // came from there, so a legacy password is not lost.
            keepLegacyConsole = m_consoleFromLegacy;
        }
    }
    sardon::RegistryKey key = registry.openKey(kSettingsKeyPath, true);
    if (!key.isValid())
        return;
    m_settings.save(key, keepLegacyConsole);
    // Changes are written to the file only at sync, so a failure is logged here and not before.
    if (!registry.sync())
        qCWarning(lcSettings).noquote() << "settings not saved:" << registry.errorString();
}

QString TSitedocSession::programPasswordHashOf(const QString &stored)
{
    if (stored.isEmpty() || PasswordHash::isHashForm(stored))
        return stored;
    // An older version's reversible form: read once, kept from now on as a hash.
    const QString password = unscramble(stored);
    // A stored value that unscrambles to nothing means there is no program password.
    return password.isEmpty() ? QString() : PasswordHash::make(password);
}

bool TSitedocSession::checkProgramPassword(const QString &entry) const
{
    // An empty hash splits into a single field, so when no password is set verify() refuses every
    // entry.
    return PasswordHash::verify(m_settings.programPasswordHash, entry);
}

void TSitedocSession::setProgramPassword(const QString &password)
{
    // An empty password clears the hash, which turns the program password off.
    m_settings.programPasswordHash = password.isEmpty() ? QString() : PasswordHash::make(password);
}

void TSitedocSession::setConsolePassword(const QString &password)
{
    m_settings.consolePassword = password;
}

std::optional<QString> TSitedocSession::consolePasswordNotice() const
{
    PasswordVault vault(kKeyringService);
    return KeyringNotice::take(vault);
}

QString TSitedocSession::passwordProblem(const QString &entry, const QString &confirmation)
{
    // A mismatch is reported before length, so two different entries of any length get the
    // mismatch message. Lengths count QString units.
    if (entry != confirmation)
        return QStringLiteral("Несовпадение паролей - повторите попытку или нажмите <Отмена>");
    if (entry.size() < kMinPasswordLength)
        return QStringLiteral("Не менее 6 символов на пароль - повторите попытку или нажмите <Отмена>");
    if (entry.size() > kMaxPasswordLength)
        return QStringLiteral("Не более 10 символов на пароль - повторите попытку или нажмите <Отмена>");
    return {};
}

// --- loading ----------------------------------------------------------------

void TSitedocSession::activate()
{
    // Only the first call does anything.
    if (m_activated)
        return;
    m_activated = true;
    m_client->setActive(true);
    if (m_settings.networkMode()) {
        m_phase = kWaitingForServer;
        // Keeping m_step past kLastStep, with a phase other than kLocalLoading, makes tick() do
        // nothing until restartLoading() runs.
        m_step = kLastStep + 1;
        setHint(QStringLiteral("Запрос графической БД у сервера..."));
        emit serverBaseWanted(m_settings.serverAddress);
        return;
    }
    restartLoading();
}

void TSitedocSession::restartLoading()
{
    // Clears the previous error so that the closing hint shows only this run's error.
    m_baseError.clear();
    m_phase = kLocalLoading;
    m_step = 0;
    startTimer();
}

void TSitedocSession::startTimer()
{
    m_timer.start();
}

void TSitedocSession::setHint(const QString &hint)
{
    m_hint = hint;
    emit hintChanged(m_hint);
}

void TSitedocSession::appendHint(const QString &text)
{
    setHint(m_hint + text);
}

void TSitedocSession::tick()
{
    m_timer.stop();
    // A tick that fires after shutdown, or while the session waits for the server, does nothing.
    if (m_phase != kLocalLoading)
        return;
    bool stop = false;
    switch (m_step) {
    case 0:
        emit progressShown(true);
        // The link state is read once here and used by every later step, so a link that drops
        // during loading still takes the linked path.
        m_linked = m_client->Active();
        if (m_linked) {
            setHint(QStringLiteral("АРМ R7700 подключен.") + QStringLiteral(" Загрузка разделов..."));
        } else {
            setHint(QStringLiteral("Внимание! COM сервер АРМ R7700 не подключен"));
            if (graphicBaseExists()) {
                // Set to 4 and raised to 5 at the end of this tick, so the next tick loads the
                // graphic base and skips the console steps.
                m_step = 4;  // straight to the graphic base
            } else {
                setHint(QStringLiteral("Графическая БД не обнаружена"));
                // Without a link and without a base there is nothing to load, so loading ends
                // after this step.
                stop = true;
            }
        }
        emit progressChanged(10);
        break;
    case 1:
        if (m_linked) {
            setHint(QStringLiteral("1.Запрос по разделам"));
            m_console->loadZones();
            setHint(QStringLiteral("2.Формирование структуры разделов"));
            appendHint(QStringLiteral(" Загрузка приборов..."));
        }
        emit progressChanged(25);
        break;
    case 2:
        if (m_linked) {
            m_console->loadDevices();
            setHint(QStringLiteral(" Структура разделов..."));
        }
        emit progressChanged(40);
        break;
    case 3:
        if (m_linked) {
            m_console->loadZoneLoops();
            setHint(QStringLiteral(" Структура приборов..."));
        }
        emit progressChanged(50);
        break;
    case 4:
        if (m_linked) {
            m_console->loadDeviceDetails();
            setHint(QStringLiteral(" Загрузка графической базы."));
        }
        emit progressChanged(60);
        break;
    case 5:
        if (graphicBaseExists())
            loadGraphicBase();
        emit progressChanged(70);
        break;
    // Step 6 has no case of its own: it passes through the default and only moves the counter on.
    case 7:
        emit treeAboutToChange();
        // The console tree is built on a fresh root, so nothing of the previous tree survives the
        // rebuild.
        m_tree = MakeTreeRoot();
        BuildConsoleTree(*m_tree, m_model, m_linked);
        emit treeChanged();
        if (graphicBaseExists()) {
            setHint(QStringLiteral(" Формирование структур пульта."));
            emit progressChanged(80);
        } else {
            endHint();
            emit progressChanged(100);
            emit progressShown(false);
        }
        break;
    case 8:
        // Plans are added to the tree that already holds the console, inside a second change
        // bracket.
        if (graphicBaseExists()) {
            emit treeAboutToChange();
            BuildPlanTree(*m_tree, m_model);
            emit treeChanged();
            endHint();
            emit progressChanged(100);
            emit progressShown(false);
        }
        break;
    default:
        break;
    }
    // A stop in step 0 ends loading at once, the last step ends it normally, and any other step
    // starts the timer again for the next.
    if (stop || m_step >= kLastStep) {
        if (stop)
            emit progressShown(false);
        finishLoading();
        return;
    }
    ++m_step;
    startTimer();
}

void TSitedocSession::endHint()
{
    appendHint(QStringLiteral(" Загрузка данных окончена."));
    // A base that failed to read is not shown as a finished load.
    if (!m_baseError.isEmpty())
        appendHint(QLatin1Char(' ') + m_baseError);
}

void TSitedocSession::loadGraphicBase()
{
    emit planPageAvailable(true);
    // The views hold references into the plans about to be replaced: they
    // let go of them when the tree goes.
    emit treeAboutToChange();
    // Dropping the tree before the model's plans are replaced means no view still points into them
    // while they are loaded.
    m_tree = MakeTreeRoot();
    emit treeChanged();
    const QString folder = graphicBaseFolder();
    m_baseError.clear();
    try {
        GraphicBaseLoader::LoadGraphicBaseIndex(m_model, folder, true);
        const GraphicBaseLoadReport report = GraphicBaseLoader::LoadPlanData(m_model, folder);
        // Skipped route entries do not stop loading; only their count is logged.
        if (report.routeEntriesSkipped)
            qCWarning(lcSession) << report.routeEntriesSkipped << "route entries of the graphic base skipped";
        setHint(QStringLiteral(" Отображение..."));
    } catch (const EGraphicBaseError &e) {
        // The plans before the one that failed are whole; it and those after it are not read.
        m_model.plans.resize(std::min(m_model.plans.size(), std::size_t(std::max(0, e.failedPlan()))));
        // The resize above keeps the plans before failedPlan(). With failedPlan() at 3, plans 0 to
        // 2 stay; a negative value keeps none; a value past the end keeps all.
        failBase(e.text());
    } catch (const sardon::Error &e) {
        // Any other error gives no failing plan, so every plan is dropped.
        m_model.plans.clear();
        failBase(e.text());
    }
}

void TSitedocSession::failBase(const QString &message)
{
    qCWarning(lcSession).noquote() << "graphic base:" << message;
    // The message is kept for endHint() as well as shown now, so it is still in the closing hint.
    m_baseError = message;
    setHint(message);
    emit graphicBaseFailed(message);
}

void TSitedocSession::finishLoading()
{
    m_phase = kIdle;
    emit loadingFinished();
    // The password is asked for at most once per session, after the first loading that ends, and
    // only when one is set.
    if (!m_passwordAsked && hasProgramPassword()) {
        m_passwordAsked = true;
        emit passwordWanted();
    }
}

} // namespace sardon::sitedoc
