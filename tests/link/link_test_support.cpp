/*
 * Test fixtures for the client link over the session D-Bus. Helpers make fresh class identifiers
 * and call the control interface, a wrapper launches the simulator binary and waits for its bus
 * name, and an in-process fake server stands in for it. The fake exports its scriptable slots from
 * an object moved to a worker thread on a private bus connection. It records calls and request
 * texts in a mutex-guarded State, which it shares with the FakeServer handle through shared_ptr.
 * Accessors on the test thread take the same mutex the object takes while serving calls and
 * recording the close result.
 */
#include "link_test_support.h"

#include "common/link/UIR7700Interfaces.h"
#include "common/link/UR7700Client.h"
#include "common/xml/USimpleXMLParser.h"
#include "wait_for.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUuid>

#include <atomic>
#include <csignal>
#include <deque>

namespace sardon::linktest {

using namespace sardon::link;

QString newClassId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString fixturePath(const char *name)
{
    // SARDON_SOURCE_DIR is pasted as a string literal, so the path is absolute whatever the
    // working directory.
    return QStringLiteral(SARDON_SOURCE_DIR "/tests/link/fixtures/") + QLatin1String(name);
}

QString demoFixture()
{
    return QStringLiteral(SARDON_SOURCE_DIR "/data/demo/installation.xml");
}

bool connectTo(TR7700Client &client, const QString &classId, bool autoReg)
{
    client.setClassID(classId);
    client.setAutoReg(autoReg);
    client.setActive(true);
    // Returns the client's own state after activation, so a refused connection or registration
    // shows as false.
    return client.Active();
}

QVariant control(const QString &classId, const char *method, const QVariantList &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busNameForClassId(classId), QLatin1String(kControlObjectPath),
                                                       QLatin1String(kControlInterface), QLatin1String(method));
    call.setArguments(args);
    // Blocks for up to five seconds. An error reply, a timeout or a reply without arguments all
    // give an invalid QVariant.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

SimProcess::SimProcess(QStringList extraArgs, QString fixture)
    : m_classId(newClassId())
{
    QStringList args{QStringLiteral("--class-id"), m_classId, QStringLiteral("--fixture"), fixture};
    args += extraArgs;
    // Stderr is merged with stdout so that output() shows both in failure messages.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(SARDON_BINARY_DIR "/bin/r7700sim"), args);
    const QString name = busNameForClassId(m_classId);
    // Started means the process launched within 5 s and its bus name was registered within 10 s.
    // Talking to the name before then would reach no owner.
    m_started = m_process.waitForStarted(5000) && sardon::testing::waitFor([&] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
    }, 10000);
}

SimProcess::~SimProcess()
{
    // SIGTERM lets the simulator shut down by itself. If it is still running after 5 s it is
    // killed, with up to 2 s more to finish.
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString SimProcess::output()
{
    // readAll drains the buffer, so each call returns only what arrived since the previous one.
    return QString::fromUtf8(m_process.readAll());
}

// ---------------------------------------------------------------- FakeServer

struct FakeServer::State
{
    // Mutable so that the const accessors can lock it.
    mutable QMutex mutex;
    bool offersEvents = true;
    // Answers handed out front first, one per registration request, until none are left.
    std::deque<std::string> script;
    std::vector<std::string> requests;
    int calls = 0;
    QString sinkOwner;
    QString sinkPath;
    // Pending until the close call ends, then Replied or Failed.
    CloseResult close = CloseResult::Pending;
    // Number of recorded requests when the close call ended; -1 before that.
    int requestsAtClose = -1;
};

class FakeServerObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ru.kavrel.Sardon.IR7700Server")

public:
    // Keeps the connection name, so the close call goes out on the same private connection the
    // object is registered on.
    FakeServerObject(std::shared_ptr<FakeServer::State> state, QString connectionName)
        : m_state(std::move(state)), m_connectionName(std::move(connectionName)) {}

    // Owner and path are copied under the lock and the call is made without it, so the accessors
    // on the test thread don't wait out the whole timeout.
    void closeSinkBlocking(int timeoutMs)
    {
        QString owner, path;
        {
            QMutexLocker lock(&m_state->mutex);
            owner = m_state->sinkOwner;
            path = m_state->sinkPath;
        }
        const QDBusMessage call = QDBusMessage::createMethodCall(owner, path, QLatin1String(kEventsInterface),
                                                                 QStringLiteral("CloseServer"));
        const QDBusMessage reply = QDBusConnection(m_connectionName).call(call, QDBus::Block, timeoutMs);
        QMutexLocker lock(&m_state->mutex);
        // The request count at this moment lets firstRequestAfterClose tell later requests apart.
        m_state->close = reply.type() == QDBusMessage::ReplyMessage ? FakeServer::CloseResult::Replied
                                                                     : FakeServer::CloseResult::Failed;
        m_state->requestsAtClose = static_cast<int>(m_state->requests.size());
    }

public Q_SLOTS:
    // Each counts as a call. FirstEvent always offers one stored event and NextEvent none.
    Q_SCRIPTABLE void SetFilter(const QString &) { count(); }
    Q_SCRIPTABLE QString FirstEvent() { count(); return QStringLiteral("<Событие/>"); }
    Q_SCRIPTABLE QString NextEvent() { count(); return {}; }
    // Counts and records every request. The challenge command gets a fixed answer, a registration
    // takes the next scripted answer while any remain, and anything else gets the plain done
    // answer. It increments calls itself, because count() would lock the non-recursive mutex a
    // second time.
    Q_SCRIPTABLE QString Request(const QString &request)
    {
        QMutexLocker lock(&m_state->mutex);
        ++m_state->calls;
        const std::string text = request.toStdString();
        m_state->requests.push_back(text);
        if (text.find("Получить магическое число") != std::string::npos)
            return QStringLiteral("<Результат описание=\"Команда выполнена\">0123456789ABCDEF</Результат>");
        if (text.find("Регистрация клиента") != std::string::npos && !m_state->script.empty()) {
            const std::string answer = m_state->script.front();
            m_state->script.pop_front();
            return QString::fromStdString(answer);
        }
        return QStringLiteral("<Результат описание=\"Команда выполнена\"/>");
    }
    Q_SCRIPTABLE bool QueryInterface(const QString &) { count(); return true; }
    // Returns the flag given at construction. False lets tests see a client give up before sending
    // any request.
    Q_SCRIPTABLE bool FindConnectionPoint(const QString &)
    {
        count();
        QMutexLocker lock(&m_state->mutex);
        return m_state->offersEvents;
    }
    Q_SCRIPTABLE uint Advise(const QDBusObjectPath &sink)
    {
        count();
        QMutexLocker lock(&m_state->mutex);
        // message() from QDBusContext is valid only inside a call delivered over D-Bus. Its sender
        // is where the close call is sent later.
        m_state->sinkOwner = message().service();
        m_state->sinkPath = sink.path();
        // Fixed cookie; Unadvise accepts only this value.
        return 7;
    }
    Q_SCRIPTABLE bool Unadvise(uint cookie) { count(); return cookie == 7; }

private:
    void count()
    {
        QMutexLocker lock(&m_state->mutex);
        ++m_state->calls;
    }

    std::shared_ptr<FakeServer::State> m_state;
    QString m_connectionName;
};

FakeServer::FakeServer(bool offersEvents)
    : m_classId(newClassId())
    , m_state(std::make_shared<State>())
{
    // Process-wide counter so that each fake gets a distinct connection name. connectToBus with a
    // name already in use returns the existing connection.
    static std::atomic<int> serial{0};
    m_state->offersEvents = offersEvents;
    const QString connectionName = QStringLiteral("fake-server-%1").arg(++serial);
    // Registered so that Advise's QDBusObjectPath argument can be demarshalled.
    qRegisterMetaType<QDBusObjectPath>();
    // Living on the server thread, the object gets its calls there.
    auto *object = new FakeServerObject(m_state, connectionName);
    // Moved before registration, so the first call is already delivered on the worker thread.
    object->moveToThread(&m_thread);
    m_thread.start();
    // A private connection, so the fake's calls are not served by the connection the client uses
    // on the test thread.
    QDBusConnection conn = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    conn.registerObject(QLatin1String(kServerObjectPath), object, QDBusConnection::ExportScriptableSlots);
    conn.registerService(busNameForClassId(m_classId));
    // Stored untyped; closeSinkBlocking casts it back.
    m_object = object;
}

FakeServer::~FakeServer()
{
    // The object belongs to m_thread, so it is deleted there, and the call blocks until it is
    // gone. Only then is the thread stopped.
    QMetaObject::invokeMethod(m_object, [object = m_object] { delete object; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakeServer::scriptRegistration(std::vector<std::string> answers)
{
    QMutexLocker lock(&m_state->mutex);
    // Replaces any answers left from an earlier script.
    m_state->script.assign(answers.begin(), answers.end());
}

std::vector<std::string> FakeServer::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    // Returns a copy made under the lock.
    return m_state->requests;
}

std::vector<std::string> FakeServer::registrationNames() const
{
    std::vector<std::string> names;
    for (const auto &request : requests()) {
        TSimpleXMLParser parser;
        // Only requests with a Клиент element under Данные count. The name is unescaped so that it
        // compares with the text as typed.
        if (parser.Parse(request) && parser.Select("/Данные/Клиент"))
            names.push_back(UnescapeXML(parser.Attribute("имя")));
    }
    return names;
}

int FakeServer::calls() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->calls;
}

void FakeServer::closeSinkBlocking(int timeoutMs)
{
    auto *object = static_cast<FakeServerObject *>(m_object);
    // Queued so that the blocking call runs on the worker thread while this returns at once; tests
    // poll closeResult.
    QMetaObject::invokeMethod(object, [object, timeoutMs] { object->closeSinkBlocking(timeoutMs); }, Qt::QueuedConnection);
}

FakeServer::CloseResult FakeServer::closeResult() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->close;
}

int FakeServer::firstRequestAfterClose() const
{
    QMutexLocker lock(&m_state->mutex);
    // -1 while the close has not finished or when no request arrived after it. Otherwise
    // requestsAtClose is the index of the first later request.
    if (m_state->close == CloseResult::Pending || m_state->requestsAtClose >= static_cast<int>(m_state->requests.size()))
        return -1;
    return m_state->requestsAtClose;
}

} // namespace sardon::linktest

#include "link_test_support.moc"
