/*
 * Drives sensorlog from settings to data. Settings come from the registry and the password from
 * the keyring. OpenDataSource drops everything read so far, then either loads the .acp file into
 * the store or starts a TTcpClient. Received messages are drained on the event loop in
 * time-limited slices. Each message is dispatched by its header code into the store, the
 * configuration lists and the load progress, and draining stops while the user is asked for a
 * password. Store changes are announced once per drain. Workstation synchronisation runs on the
 * link's thread, with a retry pause after failures and only the latest waiting step kept.
 */
#include "sensorlog/session/sensorlog_session.h"

#include "common/core/date_time_value.h"
#include "common/core/error.h"
#include "common/core/registry.h"
#include "common/keyring/keyring_notice.h"
#include "common/keyring/password_vault.h"
#include "common/link/UR7700Client.h"
#include "common/link/r7700_client_thread.h"
#include "common/core/text_codec.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/adc_protocol.h"
#include "sensorlog/session/UACommonSocket.h"
#include "sensorlog/session/logging.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTimer>

#include <chrono>
#include <utility>

namespace sardon::sensorlog {

QString sensorlogTitle(const QString &file)
{
    const QString title = QStringLiteral("sensorlog - Управление считыванием и просмотр АЦП");
    // An empty name gives the bare title; otherwise the file follows in brackets, e.g. "…АЦП
    // [data.acp]".
    return file.isEmpty() ? title : title + QStringLiteral(" [") + file + QLatin1Char(']');
}

TSensorlogSession::TSensorlogSession(QObject *parent)
    : QObject(parent)
    , m_title(sensorlogTitle())
    , m_workstationTimeoutMs(link::kRequestTimeoutMs)
{
}

TSensorlogSession::~TSensorlogSession()
{
    // closeClient cuts the client's signals before destroying it, so no slot of the session runs
    // from the client's teardown.
    closeClient();
}

namespace {

// The name the remembered password is kept under in the keyring.
const QString kRememberedPasswordName = QStringLiteral("HLM");

Registry openRegistry(const QString &file)
{
    // An empty file name opens the default registry; tests set their own file through
    // setSettingsFile.
    return file.isEmpty() ? Registry() : Registry(file);
}

} // namespace

void TSensorlogSession::loadSettings()
{
    Registry registry = openRegistry(m_settingsFile);
    TSensorlogSettings loaded;
    // Cleared first, so a key without the old password leaves nothing from an earlier load;
    // setSettings then brings the sync state in line.
    m_legacyPassword.clear();
    loaded.load(registry.openKey(kSettingsKeyPath, false), &m_legacyPassword);
    setSettings(loaded);
}

THealthSettings TSensorlogSession::loadHealthSettings() const
{
    Registry registry = openRegistry(m_settingsFile);
    THealthSettings health;
    // Read afresh on each call; the session keeps no copy.
    health.load(registry.openKey(kSettingsKeyPath, false));
    return health;
}

void TSensorlogSession::keepWindowLayout(const QRect &bounds, const std::vector<int> &columnWidths)
{
    m_settings.bounds = bounds;
    // Only the first kGridColumns widths are taken: extra entries are ignored and missing ones
    // keep their value. Each width is at least 1, so a collapsed column of 0 or -5 is kept as 1.
    for (int c = 0; c < kGridColumns && c < int(columnWidths.size()); ++c)
        m_settings.gridWidths[std::size_t(c)] = std::max(1, columnWidths[std::size_t(c)]);
}

void TSensorlogSession::saveSettings()
{
    // Embedded runs write nothing, not even the password.
    if (embedded())
        return;
    Registry registry = openRegistry(m_settingsFile);
    RegistryKey key = registry.openKey(kSettingsKeyPath, true);
    m_settings.save(key);
    // The keyring is written only when the user asked to remember a password during this run.
    if (const auto password = passwordToRemember())
        PasswordVault(keyringService()).write(kRememberedPasswordName, *password);
}

std::optional<QString> TSensorlogSession::readRememberedPassword() const
{
    PasswordVault vault(keyringService());
    // The keyring wins; the older settings form is tried only when the keyring has nothing.
    if (std::optional<QString> kept = vault.read(kRememberedPasswordName))
        return kept;
    if (m_legacyPassword.isEmpty())
        return std::nullopt;
    // An older version kept the scrambled form in the settings file; the
    // scrambler undoes itself.
    return text::fromCp1251ToQString(adc::scramblePassword(m_legacyPassword, m_settings.passwordKey).toStdString());
}

void TSensorlogSession::setSettings(const TSensorlogSettings &settings)
{
    m_settings = settings;
    // Turning synchronisation off forces Disabled. Turning it on moves only from Disabled to
    // Enabled, so a NoLink or Mismatch state already set is kept.
    if (!m_settings.synchronise)
        setSyncState(TSyncState::Disabled);
    else if (m_syncState == TSyncState::Disabled)
        setSyncState(TSyncState::Enabled);
}

void TSensorlogSession::changeSettings(const TSensorlogSettings &settings)
{
    const TSensorlogSettings old = m_settings;
    setSettings(settings);
    // The file counts only for the file source, and address and port only for the remote one; e.g.
    // editing the address while a file is read does not reopen anything.
    const bool sourceChanged = old.source != settings.source
        || (settings.source == kSourceFile && old.acpFile != settings.acpFile)
        || (settings.source == kSourceRemote && (old.ipAddress != settings.ipAddress || old.port != settings.port));
    // Reset in both branches, so the next applyPeriod starts from the new settings; the signals
    // follow the rebuild so views redraw over the new data.
    m_periodApplier.reset();
    if (sourceChanged)
        OpenDataSource();
    else
        rebuildVisibleSensors();
    emit graphOptionsChanged();
    emit periodChanged();
}

void TSensorlogSession::setSyncState(TSyncState state)
{
    // Only a real change is emitted.
    if (state == m_syncState)
        return;
    m_syncState = state;
    emit syncStateChanged(state);
}

namespace {

// The names and addresses this computer goes by.
QStringList localNames()
{
    // The host name first, then every interface address as text; checkWorkstationSettings receives
    // them together with the configured address.
    QStringList names{QHostInfo::localHostName()};
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        names << address.toString();
    return names;
}

std::int64_t monotonicMs()
{
    using namespace std::chrono;
    // A steady clock, so retry pauses do not move with changes to the wall clock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One synchronisation, on the link's thread: the workstation's settings are
// checked, then its event view is moved to the period's begin.
TSyncState synchroniseWorkstation(link::TR7700Client &link, const QString &configuredAddress, double periodBegin)
{
    try {
        // A closed link is opened once per attempt; if it is still not active, the attempt ends as
        // NoLink without any request.
        if (!link.Active())
            link.setActive(true);
        if (!link.Active())
            return TSyncState::NoLink;
        // The settings are checked before the event move; a reply that is not settings throws and,
        // through the catch below, ends as NoLink.
        const TSettingsCheck check = checkWorkstationSettings(link.Request(settingsRequestCommand()),
                                                              configuredAddress, localNames());
        if (check == TSettingsCheck::NotSettings)
            throw Error(QStringLiteral("SynchronizeWithR7700"), QStringLiteral("Настройки не получены"));
        // The move is made on a mismatch as well; the mismatch only changes the state returned.
        link.Request(gotoEventCommand(periodBegin));
        return check == TSettingsCheck::Mismatch ? TSyncState::Mismatch : TSyncState::Enabled;
    } catch (const Error &e) { // the link's errors and ours
        qCInfo(lcSensorlogSession) << "workstation synchronisation:" << e.what();
        // Every Error closes the link, so the next attempt starts by opening it again.
        link.setActive(false);
        return TSyncState::NoLink;
    }
}

} // namespace

void TSensorlogSession::periodBeganAt(double periodBegin)
{
    if (!m_settings.synchronise)
        return;
    // While a request runs, only the latest begin is kept; synchronised takes it up when the
    // request ends.
    if (m_link && m_link->busy()) {
        m_pendingBegin = periodBegin;
        return;
    }
    if (!m_syncRetry.due(monotonicMs()))
        return; // the workstation failed a moment ago: it is not asked at every step
    synchronise(periodBegin);
}

void TSensorlogSession::synchronise(double periodBegin)
{
    // The state shows Request before the job is queued.
    setSyncState(TSyncState::Request);
    if (!m_link) {
        // The link thread is made on first use and kept. Its server closing starts the retry
        // pause, and it shows NoLink only while synchronisation is on.
        m_link = std::make_unique<link::TR7700ClientThread>(m_workstationClassId, m_workstationTimeoutMs);
        connect(m_link.get(), &link::TR7700ClientThread::OnCloseServer, this, [this] {
            m_syncRetry.failed(monotonicMs());
            if (m_settings.synchronise)
                setSyncState(TSyncState::NoLink);
        });
    }
    // Shared by the job and its completion callback; it holds NoLink unless the job writes another
    // state.
    auto outcome = std::make_shared<TSyncState>(TSyncState::NoLink);
    // Copied into the job, so the link's thread never reads m_settings.
    const QString address = m_settings.ipAddress;
    m_link->run([outcome, address, periodBegin](link::TR7700Client &link) {
        *outcome = synchroniseWorkstation(link, address, periodBegin);
    }, [this, outcome] { synchronised(*outcome); });
}

void TSensorlogSession::synchronised(TSyncState state)
{
    // Runs when each request ends. NoLink starts the retry pause, and any other state clears it.
    if (state == TSyncState::NoLink)
        m_syncRetry.failed(monotonicMs());
    else
        m_syncRetry.succeeded();
    // The waiting step is taken even when synchronisation has been turned off, so a stale step is
    // never replayed later.
    const std::optional<double> pending = std::exchange(m_pendingBegin, std::nullopt);
    if (!m_settings.synchronise)
        return; // turned off while the workstation was asked
    setSyncState(state);
    // A waiting step is sent only when TSyncRetry says it is due; otherwise it is dropped and the
    // next periodBeganAt asks again.
    if (pending && m_syncRetry.due(monotonicMs()))
        synchronise(*pending);
}

void TSensorlogSession::setEmbeddedSensor(std::optional<TSensorKey> sensor)
{
    // A filter makes embedded() true, which also hides deleted sensors and blocks saving, adding
    // and restoring.
    m_ingest.setFilter(sensor);
}

void TSensorlogSession::rememberSaveChoice(const QString &fileName, bool append, int scope)
{
    // Only kept in the settings; the next saveSettings writes them.
    m_settings.saveFileName = fileName;
    m_settings.notRewrite = append;
    m_settings.saveData = scope;
}

void TSensorlogSession::setRememberedPassword(const QString &password)
{
    // An empty password is ignored and leaves any earlier one in place. The scrambled bytes are
    // what is sent; the plain text is what saveSettings puts in the keyring.
    if (password.isEmpty())
        return;
    m_password = adc::scramblePassword(text::toCp1251Bytes(password), m_settings.passwordKey);
    m_passwordToRemember = password;
}

bool TSensorlogSession::isConnected() const
{
    return m_client && m_client->isConnected();
}

std::uint64_t TSensorlogSession::bytesReceived() const
{
    // Zero without a client; the count starts again with each new client.
    return m_client ? m_client->bytesReceived() : 0;
}

std::uint64_t TSensorlogSession::bytesSent() const
{
    return m_client ? m_client->bytesSent() : 0;
}

void TSensorlogSession::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void TSensorlogSession::closeClient()
{
    if (!m_client)
        return;
    // Taken before the signals are cut, since the session reports the loss itself, and only when
    // the connection was up.
    const bool wasConnected = m_client->isConnected();
    m_client->disconnect(this);
    m_client.reset();
    // An open password question is dropped, so a later answer or cancel is ignored.
    m_passwordPending = false;
    if (m_load.shown()) {
        m_load.connectionDown();
        emit loadingClosed();
    }
    if (wasConnected)
        emit connectionStateChanged(false);
}

void TSensorlogSession::OpenDataSource()
{
    closeClient();
    // Everything from the earlier source goes, the problem counts included, before the new one
    // opens.
    m_store.clear();
    m_ingest.forget();
    m_lists.clear();
    m_fileLoaded = false;
    m_problems = {};
    switch (m_settings.source) {
    case kSourceFile: {
        if (m_settings.acpFile.isEmpty()) {
            // Nothing chosen yet (a first start): the window says what to do.
            setTitle(sensorlogTitle());
            emit fileLoadEnded();
            break;
        }
        try {
            // The mark records how far the file was read, so rereadFile and sensor commands
            // continue from there.
            m_fileMark = LoadAcpFile(m_store, m_settings.acpFile, [this](const AcpProgress &progress) {
                             emit fileLoadProgress(progress.done, progress.total);
                         }).mark;
            m_fileLoaded = true;
            setTitle(sensorlogTitle(m_settings.acpFile));
        } catch (const Error &e) {
            setTitle(sensorlogTitle());
            qCWarning(lcSensorlogSession).noquote() << e.message();
            emit failed(e.text());
        }
        // Sent on success and failure alike, so the window can always leave its loading state.
        emit fileLoadEnded();
        break;
    }
    case kSourceRemote: {
        setTitle(sensorlogTitle());
        // The client connects by itself; data arrives later through scheduleDrain, not here.
        m_client = std::make_unique<TTcpClient>(m_settings.ipAddress, quint16(m_settings.port));
        connect(m_client.get(), &TTcpClient::OnConnect, this, &TSensorlogSession::onConnect);
        connect(m_client.get(), &TTcpClient::OnDisconnect, this, &TSensorlogSession::onDisconnect);
        connect(m_client.get(), &TTcpClient::dataReady, this, &TSensorlogSession::scheduleDrain);
        connect(m_client.get(), &TTcpClient::OnError, this, [this](const QString &text) {
            qCDebug(lcSensorlogSession) << text;
            emit connectionError(text);
        });
        break;
    }
    default:
        setTitle(sensorlogTitle());
        break;
    }
    // Rebuilt in every case, even after a failed load, so the grid never shows rows of the dropped
    // store.
    rebuildVisibleSensors();
}

TPeriod TSensorlogSession::applyPeriod(double now, int graphWidth)
{
    // The applier keeps sliding state between calls; changeSettings and choosePeriod reset it when
    // the period setting changes.
    return m_periodApplier.apply(m_settings.periodIndex, now, {m_settings.periodBegin, m_settings.periodEnd},
                                 graphWidth);
}

void TSensorlogSession::choosePeriod(int periodType, double begin, double end)
{
    // An unknown period type falls back to the default index; begin and end are kept as given.
    m_settings.periodIndex = isPeriodIndex(periodType) ? periodType : kDefaultPeriodIndex;
    m_settings.periodBegin = begin;
    m_settings.periodEnd = end;
    m_periodApplier.reset();
    emit periodChanged();
}

QString TSensorlogSession::periodText() const
{
    return periodStatusText(m_settings.periodIndex, m_settings.periodBegin);
}

void TSensorlogSession::toggleGraphOption(GraphToggle toggle)
{
    // MinMax and Averaged set graphType to 0 or 1 and act as a pair of radio choices; the other
    // three each flip their flag.
    switch (toggle) {
    case GraphToggle::MinMax:
        m_settings.graphType = 0;
        break;
    case GraphToggle::Averaged:
        m_settings.graphType = 1;
        break;
    case GraphToggle::Histogram:
        m_settings.histogram = !m_settings.histogram;
        break;
    case GraphToggle::ScaleY:
        m_settings.scaleY = !m_settings.scaleY;
        break;
    case GraphToggle::Convert:
        m_settings.convert = !m_settings.convert;
        break;
    }
    emit graphOptionsChanged();
}

bool TSensorlogSession::graphOptionOn(GraphToggle toggle) const
{
    switch (toggle) {
    case GraphToggle::MinMax:
        return m_settings.graphType == 0;
    case GraphToggle::Averaged:
        return m_settings.graphType == 1;
    case GraphToggle::Histogram:
        return m_settings.histogram;
    case GraphToggle::ScaleY:
        return m_settings.scaleY;
    case GraphToggle::Convert:
        return m_settings.convert;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

bool TSensorlogSession::refreshTick()
{
    // The counter grows on every call, whether or not a refresh is due; periodRefreshDue decides
    // from it and the update settings.
    ++m_tick;
    if (!periodRefreshDue(m_tick, m_settings.updateCheck, m_settings.updateSeconds, m_settings.periodIndex))
        return false;
    // Only a loaded file is read here; the service source gets its data from received messages.
    if (m_settings.source == kSourceFile && m_fileLoaded)
        rereadFile();
    return true;
}

void TSensorlogSession::rereadFile()
{
    const std::size_t sensors = m_store.size();
    try {
        // Reads on from the mark. A file that no longer matches the mark reopens the whole source;
        // a read error is reported and nothing is announced.
        if (!readAcpFileFrom(m_store, m_settings.acpFile, m_fileMark)) {
            // Replaced, cut back or rewritten: what was read no longer matches it.
            qCInfo(lcSensorlogSession) << "data file changed under us, loading it again";
            OpenDataSource();
            return;
        }
    } catch (const Error &e) {
        qCWarning(lcSensorlogSession).noquote() << e.message();
        emit failed(e.text());
        return;
    }
    // Rebuilt only when sensors were added, e.g. 12 sensors before the read and 13 after.
    if (m_store.size() != sensors)
        rebuildVisibleSensors();
    announceData();
}

void TSensorlogSession::onConnect()
{
    // Each connection gets a new number, and the password counts as unsent on it, so the kept
    // password answers the first request again.
    ++m_connection;
    m_passwordSent = false;
    m_load.connectionUp();
    qCInfo(lcSensorlogSession) << "connected to the ADC service at" << m_settings.ipAddress << m_settings.port;
    emit connectionStateChanged(true);
}

void TSensorlogSession::onDisconnect()
{
    qCInfo(lcSensorlogSession) << "ADC service connection lost";
    // The configuration lists of the lost connection are cleared; the store keeps its values, and
    // the client reconnects by itself.
    m_lists.clear();
    if (m_load.shown()) {
        m_load.connectionDown();
        emit loadingClosed();
    }
    emit connectionStateChanged(false);
}

void TSensorlogSession::rebuildVisibleSensors()
{
    TVisibleOptions options;
    options.remoteSource = m_settings.source == kSourceRemote;
    // Deleted sensors are always hidden in embedded runs, whatever the setting.
    options.hideDeleted = m_settings.hideDeleted || embedded();
    options.typeFilter = m_settings.typeFilter;
    options.shownTypes = m_settings.shownTypes;
    options.sortType = m_settings.sortType;
    m_visible = buildVisibleSensors(m_store, m_lists, options);
    // A rebuilt list is shown whole; the changes so far go with it.
    m_store.clearChanged();
    emit sensorsChanged();
}

bool TSensorlogSession::canAdd() const
{
    // Embedded runs never add. A file source needs a loaded file, the service needs a live
    // connection, and any other source never allows it.
    if (embedded())
        return false;
    if (m_settings.source == kSourceFile)
        return m_fileLoaded;
    return m_settings.source == kSourceRemote && isConnected();
}

bool TSensorlogSession::canRestoreByList() const
{
    return !embedded() && m_settings.source == kSourceRemote && isConnected();
}

void TSensorlogSession::SendSensorCommand(std::uint8_t address, std::uint8_t loop, std::uint8_t state,
                                          std::int32_t interval, std::uint8_t threshold)
{
    switch (m_settings.source) {
    case kSourceFile: {
        try {
            // Read back through the mark, so that re-reading does not take it again.
            AppendSensorSettings(m_store, m_settings.acpFile, address, loop, state, interval, threshold,
                                 datetime::now(), m_fileLoaded ? &m_fileMark : nullptr);
        } catch (const Error &e) {
            qCWarning(lcSensorlogSession).noquote() << e.message();
            emit failed(e.text());
        }
        break;
    }
    case kSourceRemote:
        // While disconnected, the command is not sent and nothing is reported.
        if (isConnected())
            m_client->Send(adc::buildSensorCommand(address, loop, threshold, interval, state));
        break;
    default:
        break;
    }
    // Rebuilt after every route, even when nothing was sent.
    rebuildVisibleSensors();
}

// ------------------------------------------------------------------ messages

void TSensorlogSession::scheduleDrain()
{
    // At most one drain is queued, and none while the user is asked for a password. The zero-time
    // single shot runs it on the next event loop turn, so a burst of dataReady signals becomes one
    // drain.
    if (m_drainScheduled || m_passwordPending)
        return;
    m_drainScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_drainScheduled = false;
        drainReceived();
    });
}

void TSensorlogSession::drainReceived()
{
    if (!m_client)
        return;
    QElapsedTimer clock;
    clock.start();
    QByteArray message;
    // Messages are handled one at a time until the queue is empty, a password question opens, or
    // the client is gone; the client is checked on every round.
    while (!m_passwordPending && m_client && m_client->takeMessage(message)) {
        handleMessage(message);
        // After kDrainBudgetMs (8 ms) the loop stops, and another drain is queued only when
        // messages remain.
        if (clock.elapsed() >= kDrainBudgetMs) {
            // Let paints and input through; the rest follows at once.
            if (m_client && m_client->queuedMessages() > 0)
                scheduleDrain();
            break;
        }
    }
    // Once for the messages of this turn: a view repaints once for all of them.
    announceData();
}

void TSensorlogSession::announceData()
{
    if (!m_store.changed())
        return;
    // Cleared before the signal, so changes made by listeners are announced next time.
    m_store.clearChanged();
    emit dataChanged();
}

void TSensorlogSession::handleMessage(const QByteArray &message)
{
    const auto bytes = adc::bytesOf(message);
    const auto header = adc::readHeader(bytes);
    // A message too short for a header is dropped without touching the load progress.
    if (!header)
        return;
    // beforeMessage decides whether the loading window appears now.
    if (m_load.beforeMessage(isConnected()))
        emit loadingShown();
    switch (header->code) {
    case adc::kPasswordRequest:
        // The kept password is sent once per connection. A second request on the same connection,
        // or no password at hand, asks the user and halts draining until the answer or cancel.
        if (!m_passwordSent && m_password) {
            sendPassword(*m_password);
        } else {
            m_passwordPending = true;
            m_pendingConnection = m_connection;
            emit passwordWanted();
        }
        break;
    case adc::kRefresh:
        rebuildVisibleSensors();
        break;
    case adc::kClearConfiguration:
        m_lists.clear();
        break;
    case adc::kZone:
        if (const auto zone = adc::readZone(bytes))
            m_lists.addZone(zone->number, zone->name);
        break;
    case adc::kDevice:
        if (const auto device = adc::readDevice(bytes))
            m_lists.addDevice(device->address, device->name);
        break;
    case adc::kLoop:
        if (const auto loop = adc::readLoop(bytes)) {
            // The sensor's zone follows the loop record only when addLoop accepts the loop.
            if (m_lists.addLoop(loop->address, loop->loop, std::uint16_t(loop->zone), loop->name)) {
                if (TSensorRecord *sensor = m_store.find(loop->address, loop->loop))
                    sensor->zone = std::uint16_t(loop->zone);
            }
        }
        break;
    case adc::kConfigurationSize:
        if (const auto size = adc::readConfigurationSize(bytes)) {
            // A negative size is taken as 0.
            m_load.setTotal(std::max<std::int32_t>(*size, 0));
            emit loadingProgress();
        }
        break;
    case adc::kNoStorageFile:
        m_load.noStorageFile();
        emit loadingClosed();
        emit noStorageFile();
        break;
    case adc::kDataBlock: {
        const TDataBlockReport report = m_ingest.applyDataBlock(m_store, m_lists, bytes);
        if (report.malformed || report.unconverted) {
            // Counts add up while the source stays open, e.g. blocks with 2 and then 3 malformed
            // entries leave 5; only the first conversion error text is kept.
            m_problems.malformed += report.malformed;
            m_problems.unconverted += report.unconverted;
            if (m_problems.firstConversionError.isEmpty())
                m_problems.firstConversionError = report.firstConversionError;
            qCDebug(lcSensorlogSession) << "data block:" << report.malformed << "malformed," << report.unconverted
                               << "raw values not converted" << report.firstConversionError;
        }
        break;
    }
    default:
        qCDebug(lcSensorlogSession) << "message with unknown code" << header->code << "dropped";
        break;
    }
    // Progress is tracked only while the window shows or a total is known. afterMessage adds this
    // message's size and says when loading is done, which closes the window; a window still shown
    // gets a progress update.
    if (m_load.shown() || m_load.totalKnown()) {
        const bool wasShown = m_load.shown();
        if (m_load.afterMessage(message.size()))
            emit loadingClosed();
        else if (wasShown)
            emit loadingProgress();
    }
}

void TSensorlogSession::sendPassword(const QByteArray &scrambled)
{
    // The password counts as sent only when Send succeeds, so after a failed send the next request
    // sends it again.
    if (m_client && m_client->Send(adc::buildPassword(scrambled)))
        m_passwordSent = true;
}

std::optional<QString> TSensorlogSession::passwordNotice() const
{
    PasswordVault vault(keyringService());
    return KeyringNotice::take(vault);
}

void TSensorlogSession::answerPassword(const QString &password, bool remember)
{
    // Ignored unless a question is open, e.g. when closeClient has already dropped it.
    if (!m_passwordPending)
        return;
    m_passwordPending = false;
    // Kept for the rest of the run whether or not remember is set; only the keyring copy depends
    // on it.
    m_password = adc::scramblePassword(text::toCp1251Bytes(password), m_settings.passwordKey);
    if (remember)
        m_passwordToRemember = password;
    // An answer for a connection that has since been lost is kept for the
    // next request but not sent unasked.
    if (m_pendingConnection == m_connection && isConnected())
        sendPassword(*m_password);
    // Draining resumes with the messages that queued while the user was asked.
    scheduleDrain();
}

void TSensorlogSession::cancelPassword()
{
    if (!m_passwordPending)
        return;
    // Nothing is sent; what the service sent behind its request is still handled.
    m_passwordPending = false;
    // Draining resumes; since nothing was marked sent, a later request on this connection asks the
    // user again.
    scheduleDrain();
}

} // namespace sardon::sensorlog
