/*
 * Runs the operator's session with the workstation: it connects, loads the device list, sends
 * commands, waits for their answers, and applies the XML events that come back to the device and
 * key trees. A command that needs an answer goes out through request, then runWait blocks in a
 * nested event loop or in the window's waiter. The wait ends when an event calls finishWait, or on
 * a cancel, a timeout or a lost link. Incoming XML is parsed into the shared m_xml and routed by
 * tag and by command or event name through the Routes tables to private handlers that read m_xml
 * where it stands. m_generation counts clearings of the trees so that code waiting can tell its
 * nodes are gone, and QuietScope turns boxes into collected text for series over many devices.
 */
#include "devtune/session/devtune_session.h"

#include "common/core/error.h"
#include "common/keyring/password_vault.h"
#include "common/link/UR7700Client.h"
#include "devtune/core/config_commands.h"
#include "devtune/core/device_commands.h"
#include "devtune/core/device_description.h"
#include "devtune/core/device_keys.h"
#include "devtune/core/devtune_commands.h"
#include "devtune/session/logging.h"
#include "devtune/core/programming_change.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <string_view>

namespace sardon::devtune {

namespace cmd = sardon::devtune::commands;

namespace {

QString qs(const std::string &s) { return QString::fromStdString(s); }

// A handler of the session found by a name.
using Handler = void (TDevtuneSession::*)();
struct Route
{
    std::string_view name;
    Handler handler;
};

// A linear search for the exact name: the first match wins and an unknown name gives null, which
// every caller checks.
template <std::size_t N>
Handler find(const Route (&table)[N], std::string_view name)
{
    for (const Route &r : table)
        if (r.name == name)
            return r.handler;
    return nullptr;
}

} // namespace

QString TDevtuneSession::operatorText(const std::string &linkError)
{
    // The link words a failed call for developers and names the bus's error;
    // the operator is told what it means for him.
    const auto has = [&](const char *part) { return linkError.find(part) != std::string::npos; };
    // Parts are matched anywhere in the text; e.g. a text holding "Error.NoReply" gives the
    // timeout message, with a request timeout of 25000 ms shown as 25.
    if (has("disconnected") || has("Error.ServiceUnknown") || has("Error.Disconnected") || has("Error.UnknownObject")
        || has("Error.NameHasNoOwner"))
        return QStringLiteral("Связь с рабочей станцией потеряна: программа рабочей станции закрылась или не отвечает.");
    if (has("Error.NoReply") || has("Error.Timeout") || has("Error.TimedOut"))
        return QStringLiteral("Рабочая станция не ответила вовремя (%1 с). Команда, возможно, не выполнена.")
            .arg(m_client->RequestTimeout() / 1000.0);
    return QStringLiteral("Ошибка связи с рабочей станцией: %1").arg(QString::fromStdString(linkError));
}

// The tables live in the class's scope so that they may name its private
// handlers.
struct TDevtuneSession::Routes
{
    // Routed by the document element's tag name in xmlEvents.
    static constexpr Route documents[] = {
        {"Ответ", &TDevtuneSession::onAnswer},
        {"Прогрес", &TDevtuneSession::onProgress},
        {"Событие", &TDevtuneSession::onEvent},
        {"БД", &TDevtuneSession::onDatabase},
    };
    // Answers are routed by their "Название" text; the three key commands share one handler.
    static constexpr Route answers[] = {
        {cmd::kCancelTaskName, &TDevtuneSession::answerCancelTask},
        {cmd::kDescriptionName, &TDevtuneSession::answerDescription},
        {cmd::kReadName, &TDevtuneSession::answerRead},
        {cmd::kWriteName, &TDevtuneSession::answerWrite},
        {cmd::kSearchName, &TDevtuneSession::answerSearch},
        {cmd::kChangeAddressName, &TDevtuneSession::answerChangeAddress},
        {cmd::kKeyFormatName, &TDevtuneSession::answerKeyFormat},
        {cmd::kReadKeysName, &TDevtuneSession::answerReadKeys},
        {cmd::kResetName, &TDevtuneSession::answerReset},
        {cmd::kAddKeyName, &TDevtuneSession::answerKeyCommand},
        {cmd::kEditKeyName, &TDevtuneSession::answerKeyCommand},
        {cmd::kDeleteKeysName, &TDevtuneSession::answerKeyCommand},
    };
    // Progress reports are routed by the same command names as answers; only search and read have
    // handlers.
    static constexpr Route progress[] = {
        {cmd::kSearchName, &TDevtuneSession::progressSearch},
        {cmd::kReadName, &TDevtuneSession::progressRead},
    };
    // The four access events share the key-code handler.
    static constexpr Route events[] = {
        {"Программирование", &TDevtuneSession::eventProgramming},
        {"Сброс прибора", &TDevtuneSession::eventJournal},
        {"Доступ отклонен", &TDevtuneSession::eventKeyCode},
        {"Доступ предоставлен", &TDevtuneSession::eventKeyCode},
        {"Доступ запрещен", &TDevtuneSession::eventKeyCode},
        {"Идентификация хозоргана", &TDevtuneSession::eventKeyCode},
    };
    // Database notices are routed by the "операция" attribute, not by an element.
    static constexpr Route database[] = {
        {"очистка_конфигурации", &TDevtuneSession::databaseCleared},
        {"очистка_событий", &TDevtuneSession::eventsCleared},
        {"загрузка завершена", &TDevtuneSession::databaseLoadedNotice},
    };
};

TDevtuneSession::TDevtuneSession(QObject *parent)
    : QObject(parent)
    , m_client(new sardon::link::TR7700Client(this))
    , m_vault(std::make_unique<sardon::PasswordVault>(QStringLiteral("sardon-devtune")))
    , m_deviceModel(std::make_unique<TDevTreeModel>(m_devices))
    , m_keyModel(std::make_unique<TDevTreeModel>(m_keys))
{
    // connectAs replaces this template with the operator's login.
    m_client->setTemplate(QStringLiteral("VADOZADIV"));
    m_client->setRequestTimeout(kRequestTimeoutMs);
    // Connected before any view's handlers: the rows are there (or gone)
    // when a window hears the same signals.
    for (TDevTreeModel *model : {m_deviceModel.get(), m_keyModel.get()}) {
        connect(this, &TDevtuneSession::devicesAboutToClear, model, &TDevTreeModel::hideRoot);
        connect(this, &TDevtuneSession::devicesListed, model, &TDevTreeModel::showRoot);
    }
}

TDevtuneSession::~TDevtuneSession() = default;

bool TDevtuneSession::connected() const { return m_client->Active(); }

void TDevtuneSession::setWaiter(Waiter waiter) { m_waiter = std::move(waiter); }

void TDevtuneSession::routeLinkEvents()
{
    connect(m_client, &sardon::link::TR7700Client::OnXmlEvents, this, &TDevtuneSession::xmlEvents);
    connect(m_client, &sardon::link::TR7700Client::OnCloseServer, this, &TDevtuneSession::closeServer);
}

// ---------------------------------------------------------------------------
// Connecting

bool TDevtuneSession::connectAs(const QString &login, const QString &password)
{
    m_client->setTemplate(login);
    m_client->setPassword(password);
    m_client->setActive(true);
    // setActive reports no failure itself; connected() is the check, and a failed attempt clears
    // the trees and tells the window as a dropped link does.
    if (!connected()) {
        qCInfo(lcSession) << "link not activated for" << login;
        linkDropped();
        return false;
    }
    qCInfo(lcSession) << "connected as" << login;
    emit linkChanged(true);

    // The filter's answer is not looked at.
    request(cmd::kMessageFilter, {});
    const auto answer = request(cmd::kDatabaseLoadedQuery, {});
    // The link may have gone while the query was away.
    if (!connected())
        return false;
    // Only the exact text "Загружена" counts as a loaded database; any other answer, or none,
    // leads to a wait for the loaded notice.
    if (answer && m_xml.Parse(*answer) && m_xml.InnerXML(false) == "Загружена") {
        m_databaseLoaded = true;
        startWork();
        return connected();
    }
    m_databaseLoaded = false;
    // Out of the caller's handler: the wait runs a loop of its own.
    QMetaObject::invokeMethod(this, &TDevtuneSession::waitForDatabase, Qt::QueuedConnection);
    // True here means connected but not yet working: the device list comes only after the loaded
    // notice ends the queued wait.
    return true;
}

void TDevtuneSession::waitForDatabase()
{
    if (!connected() || m_databaseLoaded)
        return;
    // Outside a quiet series there is no deadline, so this wait ends by the loaded notice, the
    // operator's cancel (which disconnects) or the link going.
    if (runWait(QString::fromUtf8(cmd::kDatabaseLoadTitle)) == WaitState::Answered) {
        if (connected())
            startWork();
    } else if (connected()) {
        disconnectLink();
    }
}

void TDevtuneSession::startWork()
{
    const auto answer = request(cmd::kRightsQuery, {});
    if (!connected() || !answer || !m_xml.Parse(*answer))
        return;
    // Only "Разрешено" grants work; any other text drops the link, and rightsRefused is emitted
    // after it, with the trees already empty.
    if (m_xml.InnerXML(false) == "Разрешено") {
        loadDeviceList();
        readStoredEvents();
        return;
    }
    qCInfo(lcSession) << "programming right refused";
    disconnectLink();
    emit rightsRefused();
}

void TDevtuneSession::disconnectLink()
{
    m_client->setActive(false);
    // The dropped-link steps run only if the link really went inactive.
    if (!connected())
        linkDropped();
}

void TDevtuneSession::closeServer()
{
    if (!connected())
        return;
    qCInfo(lcSession) << "workstation closed the link";
    // A closing server may refuse or miss the Unadvise; the link goes anyway.
    m_client->setActive(false);
    linkDropped();
    emit linkLost(QStringLiteral("Рабочая станция закрыла соединение. Подключитесь снова (F4), когда она будет запущена."));
}

void TDevtuneSession::linkDropped()
{
    m_databaseLoaded = false;
    // An open wait ends as LinkLost, so code blocked in runWait returns.
    if (isWaiting())
        endWait(WaitState::LinkLost);
    clearDevices();
    clearJournal();
    emit linkChanged(false);
}

// ---------------------------------------------------------------------------
// Requests and the wait

std::optional<std::string> TDevtuneSession::request(const std::string &command, const QString &title)
{
    try {
        // Link failures come as exceptions; they become a reported message and an empty result, so
        // callers need check only for nullopt.
        return m_client->Request(command);
    } catch (const std::exception &e) {
        qCWarning(lcSession) << "request failed:" << e.what();
        report(title, operatorText(e.what()));
        return std::nullopt;
    }
}

bool TDevtuneSession::requestAndWait(const std::string &command, const QString &title)
{
    // Reset first, so a return before any wait leaves Idle rather than the previous command's end,
    // which readingEnd reads.
    m_lastWaitEnd = WaitState::Idle;
    const std::optional<std::string> result = request(command, title);
    if (!result || !connected())
        return false;
    // A command refused on the spot gets no "Ответ": a wait for it would
    // stay open until the operator cancelled it.
    if (const std::optional<std::string> refusal = cmd::Refusal(*result)) {
        report(title, QStringLiteral("Рабочая станция не приняла команду: %1").arg(qs(*refusal)));
        return false;
    }
    const WaitState end = runWait(title);
    m_lastWaitEnd = end;
    // A device given up on keeps its task at the workstation otherwise.
    if ((end == WaitState::Cancelled || end == WaitState::TimedOut) && connected()) {
        const std::optional<std::string> accepted = request(cmd::kCancelTask, title);
        // The cancel's own answer ends whatever wait is open when it comes;
        // a series going on after a silent device waits for it here, so
        // that it cannot end the next device's wait.
        if (end == WaitState::TimedOut && accepted && connected() && !cmd::Refusal(*accepted))
            runWait(QString::fromUtf8(cmd::kCancelTaskName));
    }
    // Only an answer counts as success; cancel, timeout and lost link all give false.
    return end == WaitState::Answered;
}

TDevtuneSession::WaitState TDevtuneSession::runWait(const QString &title)
{
    m_waitState = WaitState::Waiting;
    m_waitTitle = title;
    QTimer deadline;
    // A timeout of 0, as outside a quiet series, sets no deadline: the wait lasts until answered,
    // cancelled or the link goes.
    if (m_waitTimeoutMs > 0) {
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [this] {
            // An answer may have ended the wait first; the timer then changes nothing.
            if (isWaiting())
                endWait(WaitState::TimedOut);
        });
        deadline.start(m_waitTimeoutMs);
    }
    emit waitStarted(title);
    if (m_waiter) {
        // The waiter may run the window's modal dialog, during which the session can be destroyed;
        // the guard notices that and returns without touching members.
        QPointer<TDevtuneSession> self(this);
        m_waiter(title);
        if (!self)
            return WaitState::LinkLost;
    } else {
        QEventLoop loop;
        connect(this, &TDevtuneSession::waitEnded, &loop, &QEventLoop::quit);
        // A handler of waitStarted may already have ended the wait; exec would then wait for a
        // quit that never comes.
        if (m_waitState == WaitState::Waiting)
            loop.exec();
    }
    // Still waiting after the waiter returned: the window's dialog was
    // cancelled by the operator.
    const WaitState end = m_waitState == WaitState::Waiting ? WaitState::Cancelled : m_waitState;
    // Back to Idle, so that a late answer's finishWait finds no wait open.
    m_waitState = WaitState::Idle;
    m_waitTitle.clear();
    return end;
}

void TDevtuneSession::cancelWait()
{
    if (isWaiting())
        endWait(WaitState::Cancelled);
}

void TDevtuneSession::finishWait(const QString &title)
{
    // An empty title ends any open wait; a named one only the wait with that title, so an answer
    // to another command leaves the wait open.
    if (isWaiting() && (title.isEmpty() || title == m_waitTitle))
        endWait(WaitState::Answered);
}

void TDevtuneSession::endWait(WaitState state)
{
    m_waitState = state;
    // Each WaitState other than Answered, Cancelled and TimedOut is reported as LinkLost.
    emit waitEnded(state == WaitState::Answered    ? WaitEnd::Answered
                   : state == WaitState::Cancelled ? WaitEnd::Cancelled
                   : state == WaitState::TimedOut  ? WaitEnd::TimedOut
                                                   : WaitEnd::LinkLost);
}

// ---------------------------------------------------------------------------
// Devices

void TDevtuneSession::clearDevices()
{
    // The generation changes before the trees empty, so code holding the old value sees the
    // clearing even if a new list fills the trees before it checks.
    ++m_generation;
    // The models hide their root on this signal, so the clearing below announces no rows one by
    // one.
    emit devicesAboutToClear();
    m_keys.Clear();
    m_devices.Clear();
    emit devicesCleared();
}

void TDevtuneSession::addDevice(std::unique_ptr<TDevice> device)
{
    // Without an icon chooser every device gets kOtherDevice.
    const int iconIndex = m_iconIndex ? m_iconIndex(*device) : icons::kOtherDevice;
    TDevNode *node = m_devices.AddDevice(std::move(device), iconIndex);
    // The key tree gets the same device, with the same icon.
    m_keys.AddSharedDevice(*node->Device(), iconIndex);
    emit deviceAdded(node);
}

void TDevtuneSession::loadDeviceList()
{
    if (!connected())
        return;
    clearDevices();
    const unsigned generation = m_generation;
    const auto answer = request(cmd::kDeviceListQuery, QString::fromUtf8(cmd::kDeviceListName));
    // The link may have gone, and the list been emptied, while the request
    // was away: only a list still waiting for its devices gets them.
    if (!connected() || generation != m_generation)
        return;
    if (answer && m_xml.Parse(*answer) && m_xml.Select("/Приборы")) {
        std::string base = "/Приборы";
        // Devices may sit under a "Пульт" element; the base path then includes it.
        if (m_xml.Select("Пульт"))
            base += "/Пульт";
        for (auto &device : cmd::ParseDeviceList(m_xml, base))
            addDevice(std::move(device));
    }
    // Emitted on a failed or empty answer too, so the root row shows an empty list.
    emit devicesListed();
}

void TDevtuneSession::searchDevices()
{
    if (!connected())
        return;
    clearDevices();
    // Devices arrive during the wait through progressSearch; the search's result is not checked,
    // and the list is announced either way.
    requestAndWait(cmd::kSearchDevices, QString::fromUtf8(cmd::kSearchName));
    emit devicesListed();
}

bool TDevtuneSession::loadDescription(int address)
{
    if (!connected())
        return false;
    const unsigned generation = m_generation;
    requestAndWait(cmd::DeviceParamsQuery(address), QString::fromUtf8(cmd::kDescriptionName));
    // A clearing during the wait means the tree the address was asked for is gone.
    if (generation != m_generation)
        return false;
    const TDevNode *node = m_devices.FindDevice(address);
    // Success is judged by the device's ParamsLoaded flag, which the description answer sets, not
    // by how the wait ended.
    return node && node->Device()->ParamsLoaded;
}

void TDevtuneSession::readParameters(const TDevNode &node)
{
    if (!connected())
        return;
    const std::optional<std::string> command = ReadCommand(node, m_flags);
    if (!command)
        return;
    // Refusals are collected by the progress and answer handlers during the wait and reported once
    // after it.
    m_refusals.clear();
    requestAndWait(*command, QString::fromUtf8(cmd::kReadName));
    reportRefusals();
}

bool TDevtuneSession::writeValue(int key, const QString &rowName, const QString &value, QString *refusal)
{
    const TDevNode *node = m_devices.FindByKey(key);
    if (!connected() || !node)
        return false;
    const std::optional<TWriteTarget> target = LocateWriteTarget(*node, rowName.toStdString());
    // An unsafe character is refused even without a parameter; otherwise the parameter's own rules
    // decide. A refused value sends nothing.
    if (refusedValue(target ? target->ParamNode->Param() : nullptr, value, refusal))
        return false;
    if (const auto write = WriteValueCommand(*node, rowName.toStdString(), value.toStdString())) {
        m_refusals.clear();
        requestAndWait(*write, QString::fromUtf8(cmd::kWriteName));
        reportRefusals();
    }
    // True also when no command could be built; false only for no link, no node or a refused
    // value.
    return true;
}

bool TDevtuneSession::refusedValue(const TParam *param, const QString &value, QString *refusal)
{
    QString why;
    // The character check comes first, so its message wins over the parameter's.
    if (const std::optional<char> unsafe = UnsafeAttributeChar(value.toStdString()))
        why = QStringLiteral("символ «%1» в значении параметра недопустим").arg(QChar::fromLatin1(*unsafe));
    else if (param)
        why = qs(ValueRefusal(*param, value.toStdString()));
    // The reason is worded into a full sentence only when the caller asked for it; the return
    // value alone tells refusal.
    if (!why.isEmpty() && refusal)
        *refusal = QStringLiteral("Значение «%1» не записано: %2. Прежнее значение сохранено.").arg(value, why);
    return !why.isEmpty();
}

void TDevtuneSession::writeDefault(int key, const QString &rowName)
{
    const TDevNode *node = m_devices.FindByKey(key);
    if (!connected() || !node)
        return;
    if (const auto command = WriteDefaultCommand(*node, rowName.toStdString())) {
        m_refusals.clear();
        requestAndWait(*command, QString::fromUtf8(cmd::kWriteName));
        reportRefusals();
    }
}

int TDevtuneSession::writeParameters(const std::vector<std::pair<int, std::string>> &values)
{
    int written = 0;
    const unsigned generation = m_generation;
    // The one wait dialog stands for the whole series: its bar shows how far
    // the series has come.
    QObject progress;
    int done = 0;
    // done counts every value handled, those with no command too; e.g. with 4 values the wait for
    // the third write shows 2 * 100 / 4 = 50.
    connect(this, &TDevtuneSession::waitStarted, &progress, [this, &done, &values] {
        emit waitProgress(QString::number(done * 100 / int(values.size())));
    });
    for (const auto &[key, value] : values) {
        // The tree may have been emptied while the last write was waited for.
        const TDevNode *node = generation == m_generation ? m_devices.FindByKey(key) : nullptr;
        if (!connected() || !node || !node->Param())
            break;
        const auto command = WriteValueCommand(*node, {}, value);
        if (command) {
            m_refusals.clear();
            // A write not answered ends the series; written counts only answered writes.
            if (!requestAndWait(*command, QString::fromUtf8(cmd::kWriteName)))
                break;
            reportRefusals();
            ++written;
        }
        ++done;
    }
    return written;
}

// ---------------------------------------------------------------------------
// Events

void TDevtuneSession::xmlEvents(const std::string &text)
{
    // Text that does not parse is dropped, as is a document whose tag has no route.
    if (!m_xml.Parse(text))
        return;
    const Handler handler = find(Routes::documents, m_xml.TagName());
    if (!handler)
        return;
    try {
        (this->*handler)();
    } catch (const std::exception &e) {
        // A description or value the model refuses must not leave a wait
        // open for ever; the window shows the message after this call.
        finishWait(QString());
        const QString message = QString::fromUtf8(e.what());
        qCWarning(lcSession) << "event refused:" << message;
        if (m_quiet) {
            m_quietError = message;
            return;
        }
        QMetaObject::invokeMethod(this, [this, message] { emit failed(QString(), message); }, Qt::QueuedConnection);
    }
}

void TDevtuneSession::onAnswer()
{
    if (!m_xml.Select("Название")) {
        // Nothing names the command it answers, so no handler can take it;
        // but it is the answer to something, and nothing else will end the
        // wait of that something.
        finishWait(QString());
        return;
    }
    // Kept for reportAnswerError's box title and for the wait it ends below.
    m_answerName = qs(m_xml.InnerXML(false));
    const std::string name = m_answerName.toStdString();
    if (const Handler handler = find(Routes::answers, name))
        (this->*handler)();
    // A cancel's answer ends a wait only through answerCancelTask, when it reports success; every
    // other answer ends the wait titled with its name.
    if (name != cmd::kCancelTaskName)
        finishWait(m_answerName);
}

void TDevtuneSession::onProgress()
{
    const std::string percent = m_xml.Attribute("выполнено");
    if (m_xml.Select("Название"))
        if (const Handler handler = find(Routes::progress, m_xml.InnerXML(false)))
            (this->*handler)();
    // In a series the bar joins finished devices and this one's clamped percent: e.g. 2 done of 4
    // at 50% gives (200 + 50) / 4 = 62.
    if (m_seriesTotal > 0)
        emit waitProgress(QString::number((m_seriesDone * 100 + qBound(0, qs(percent).toInt(), 100)) / m_seriesTotal));
    else
        emit waitProgress(qs(percent));
}

void TDevtuneSession::onEvent()
{
    if (!m_xml.Select("Название"))
        return;
    if (const Handler handler = find(Routes::events, m_xml.InnerXML(false)))
        (this->*handler)();
}

void TDevtuneSession::onDatabase()
{
    if (const Handler handler = find(Routes::database, m_xml.Attribute("операция")))
        (this->*handler)();
}

void TDevtuneSession::answerCancelTask()
{
    // Only a result described "Команда выполнена" ends the wait; a refused cancel leaves it open.
    if (m_xml.Select("/Результат") && m_xml.Attribute("описание") == "Команда выполнена")
        finishWait(QString());
}

void TDevtuneSession::answerDescription()
{
    // The error is noted before the answer is applied, so a quiet series sees it when the wait
    // returns.
    reportAnswerError();
    if (TDevNode *node = LoadDescriptionAnswer(m_devices, m_xml))
        emit descriptionLoaded(node);
}

void TDevtuneSession::answerRead()
{
    reportAnswerError();
    const TReadApplied applied = ApplyReadAnswer(m_devices, m_xml);
    // Refusals of single values are collected, not shown here; the caller reports them after the
    // wait.
    noteRefusals(applied.Result.Errors);
    if (applied.DeviceNode)
        emit valuesChanged({applied.DeviceNode});
}

void TDevtuneSession::answerWrite()
{
    reportAnswerError();
    // The tree's value changes with the workstation's live change; the
    // screen goes back to what the tree holds, so that a refused value does
    // not stay on it.
    int address = 0;
    // The device to refresh is the one named by the answer's "адрес" attribute.
    if (m_xml.Select("/Данные/Прибор"))
        address = qs(m_xml.Attribute("адрес")).toInt();
    if (const TDevNode *device = m_devices.FindDevice(address))
        emit valuesChanged({device});
}

void TDevtuneSession::answerSearch()
{
    // The same command asks one device for its type and version.
    if (!IsSingleDeviceAnswer(m_xml)) {
        progressSearch();
        return;
    }
    reportAnswerError();
    const int address = qs(m_xml.Select("/Данные/Прибор") ? m_xml.Attribute("адрес") : std::string()).toInt();
    if (TDevNode *node = ApplyTypeVersionAnswer(m_devices, m_xml)) {
        // The key tree's row for the same address takes the new text too, so both trees name the
        // device alike.
        if (TDevNode *keyNode = m_keys.FindDevice(address))
            keyNode->SetText(node->Text());
        emit deviceChanged(node, address);
    }
    // The type-and-version wait has its own title, so a device-list search's wait is not ended
    // here.
    finishWait(QString::fromUtf8(cmd::kTypeVersionTitle));
}

void TDevtuneSession::progressSearch()
{
    if (!m_xml.Select("/Результат"))
        return;
    for (auto &device : cmd::ParseDeviceList(m_xml, "/Результат"))
        if (!m_devices.FindDevice(device->Address))
            addDevice(std::move(device));
    // Announced after every report, so the root row is shown while a search is still running.
    emit devicesListed();
}

void TDevtuneSession::progressRead()
{
    // Values show in the tree's objects at once; the screen follows with the
    // final answer.
    noteRefusals(ApplyReadProgress(m_devices, m_xml).Result.Errors);
}

void TDevtuneSession::eventProgramming()
{
    // Events that arrive after the link has gone are not recorded.
    if (connected())
        recordEvent(m_xml, true);
}

void TDevtuneSession::databaseCleared()
{
    // The database's configuration is gone, so the devices go too; the flag stays false until a
    // loaded notice comes.
    m_databaseLoaded = false;
    clearDevices();
}

void TDevtuneSession::eventsCleared()
{
    clearJournal();
}

void TDevtuneSession::databaseLoadedNotice()
{
    m_databaseLoaded = true;
    finishWait(QString::fromUtf8(cmd::kDatabaseLoadTitle));
}

void TDevtuneSession::reportAnswerError()
{
    // An answer that carries "Ошибка" tells why the command did nothing.
    if (!m_xml.Select("/Ошибка"))
        return;
    // An empty description gets a general text.
    QString text = qs(UnescapeXML(m_xml.Attribute("описание")));
    if (text.isEmpty())
        text = QStringLiteral("Команда не выполнена");
    qCInfo(lcSession) << m_answerName << "answered with an error:" << text;
    // In a quiet series the text is kept for the series' result instead of a box; a later error
    // replaces it rather than adding to it.
    if (m_quiet) {
        m_quietError = text;
        return;
    }
    const QString title = m_answerName;
    // After the wait has ended, so that the box does not hold it open.
    QMetaObject::invokeMethod(this, [this, title, text] { emit failed(title, text); }, Qt::QueuedConnection);
}

void TDevtuneSession::noteRefusals(const std::vector<TApplyError> &errors)
{
    m_refusals.insert(m_refusals.end(), errors.begin(), errors.end());
}

void TDevtuneSession::reportRefusals()
{
    if (m_refusals.empty())
        return;
    const QString text = qs(ErrorsText(m_refusals));
    m_refusals.clear();
    report(QStringLiteral("Значения, не принятые параметрами"), text);
}

void TDevtuneSession::report(const QString &title, const QString &message)
{
    if (!m_quiet) {
        emit failed(title, message);
        return;
    }
    // Messages of a quiet series are joined one per line.
    if (!m_quietError.isEmpty())
        m_quietError += QLatin1Char('\n');
    m_quietError += message;
}

// ---------------------------------------------------------------------------
// Series over many devices

// Failures of a quiet series are the series' own; the session's usual boxes
// and its untimed wait come back when it ends.
struct TDevtuneSession::QuietScope
{
    // The destructor restores the usual state even when a reading returns early: boxes again, and
    // a timeout of 0, no deadline.
    TDevtuneSession &s;
    QuietScope(TDevtuneSession &session, int timeoutMs)
        : s(session)
    {
        s.m_quiet = true;
        s.m_quietError.clear();
        s.m_waitTimeoutMs = timeoutMs;
    }
    ~QuietScope()
    {
        s.m_quiet = false;
        s.m_waitTimeoutMs = 0;
    }
};

TDevtuneSession::TDeviceReading TDevtuneSession::readingEnd(unsigned generation, const QString &fallback) const
{
    using End = TDeviceReading::End;
    // A changed generation counts as a lost link: the tree the reading used is gone.
    if (!connected() || generation != m_generation)
        return {End::LinkLost, QStringLiteral("Связь с рабочей станцией потеряна")};
    if (m_lastWaitEnd == WaitState::Cancelled)
        return {End::Cancelled, QStringLiteral("Отменено")};
    if (m_lastWaitEnd == WaitState::TimedOut)
        return {End::Failed, QStringLiteral("Прибор не ответил за %1 с").arg(m_waitTimeoutMs / 1000.0)};
    // Any collected error text wins over the general fallback.
    return {End::Failed, m_quietError.isEmpty() ? fallback : m_quietError};
}

TDevtuneSession::TDeviceReading TDevtuneSession::readDeviceWhole(int address, int timeoutMs)
{
    using End = TDeviceReading::End;
    if (!connected())
        return {End::LinkLost, QStringLiteral("Нет связи с рабочей станцией")};
    const unsigned generation = m_generation;
    // Made after the link check, so from here every return restores the session through the
    // scope's destructor.
    QuietScope quiet(*this, timeoutMs);
    const TDevNode *node = m_devices.FindDevice(address);
    if (!node)
        return {End::Failed, QStringLiteral("Прибора нет в списке рабочей станции")};
    if (!node->Device()->ParamsLoaded) {
        // The description is asked for only when it is not loaded yet.
        const bool answered = requestAndWait(cmd::DeviceParamsQuery(address), QString::fromUtf8(cmd::kDescriptionName));
        node = generation == m_generation ? m_devices.FindDevice(address) : nullptr;
        // Any error text collected during the wait fails the reading even when the answer came.
        if (!answered || !node || !node->Device()->ParamsLoaded || !m_quietError.isEmpty())
            return readingEnd(generation, QStringLiteral("Описание прибора не получено"));
    }
    const std::optional<std::string> command = ReadCommand(*node, m_flags);
    if (!command)
        return {End::Failed, QStringLiteral("Прибор без параметров")};
    m_refusals.clear();
    const bool answered = requestAndWait(*command, QString::fromUtf8(cmd::kReadName));
    if (!answered || !m_quietError.isEmpty())
        return readingEnd(generation, QStringLiteral("Параметры не прочитаны"));
    // Refusals go into m_quietError through report, so a Read end carries them as its text; the
    // text is empty when there were none.
    reportRefusals();
    return {End::Read, m_quietError};
}

TDevtuneSession::TDeviceReading TDevtuneSession::readDeviceKeys(int address, int timeoutMs)
{
    using End = TDeviceReading::End;
    if (!connected())
        return {End::LinkLost, QStringLiteral("Нет связи с рабочей станцией")};
    const unsigned generation = m_generation;
    QuietScope quiet(*this, timeoutMs);
    if (!m_keys.FindDevice(address))
        return {End::Failed, QStringLiteral("Прибора нет в списке рабочей станции")};
    // Reset so that readingEnd does not see the previous reading's end.
    m_lastWaitEnd = WaitState::Idle;
    // The format's answer may carry the error (a device without keys); it
    // does not end the wait, the keys' answer does.
    const bool answered = requestKeys(address, QString::fromUtf8(cmd::kReadKeysName));
    const TDevNode *node = generation == m_generation ? m_keys.FindDevice(address) : nullptr;
    // Keys answered, format never loaded and an error noted mark a device without keys; noKeys
    // lets the caller tell that from a failed reading.
    if (answered && node && !node->Device()->KeyFormatLoaded && !m_quietError.isEmpty()) {
        TDeviceReading none{End::Failed, m_quietError};
        none.noKeys = true;
        return none;
    }
    if (!answered || !node || !m_quietError.isEmpty())
        return readingEnd(generation, QStringLiteral("Ключи не прочитаны"));
    // An answer may come without the keys loaded; that is a failure too.
    if (!node->Device()->KeysLoaded)
        return {End::Failed, QStringLiteral("Ключи не прочитаны")};
    reportRefusals();
    return {End::Read, m_quietError};
}

} // namespace sardon::devtune
