// link-roundtrip: Request round trips and event deliveries through the link
// against a raw QtDBus ping-pong of the same payloads, in the same run and
// over the same bus. The server side runs on a thread of its own, as it
// would in its own process.

#include "bench/bench_smoke.h"
#include "bench/private_bus.h"
#include "common/core/error.h"
#include "common/core/logging.h"
#include "common/link/UIR7700Interfaces.h"
#include "common/link/UR7700Client.h"
#include "common/xml/USimpleXMLParser.h"
#include "r7700_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace sardon::link;
using namespace sardon::sim;

// The raw side: an echo method and an event sink with nothing in between.
class RawEcho : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "bench.Raw")

public Q_SLOTS:
    // A set m_answer makes the raw reply as long as the link's answer rather than echoing the
    // request, so both sides move the same bytes back.
    Q_SCRIPTABLE QString Echo(const QString &text) { return m_answer.isEmpty() ? text : m_answer; }
    // Only non-empty event payloads are counted, which matches the link side counting delivered
    // events.
    Q_SCRIPTABLE void XmlEvents(const QString &events) { received += events.isEmpty() ? 0 : 1; }

public:
    // Written from the main thread through a blocking queued call, so it changes only on the
    // server thread where Echo runs.
    QString m_answer;
    int received = 0;
};

// Sends events one call at a time, the next when the previous is answered,
// as the server does.
class RawPinger : public QObject
{
public:
    RawPinger(QString connectionName, QString target) : m_connectionName(std::move(connectionName)), m_target(std::move(target)) {}
    void start(const QString &text, int count)
    {
        m_text = text;
        m_left = count;
        next();
    }

private:
    // At most one call is in flight: the next starts only when the watcher reports the previous
    // answered, and each watcher is deleted later.
    void next()
    {
        // The decrement comes after the test; with a count of 3 it sends at m_left 3, 2 and 1 and
        // stops at 0.
        if (m_left-- <= 0)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(m_target, QStringLiteral("/Raw"), QStringLiteral("bench.Raw"),
                                                           QStringLiteral("XmlEvents"));
        call << m_text;
        // The connection is looked up by name, so it is the one main opened as "bench-server".
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection(m_connectionName).asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            next();
        });
    }

    QString m_connectionName, m_target, m_text;
    int m_left = 0;
};

namespace {

// Waits for more events but wakes at least every 50 ms to check done again.
void spin(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Appends whole elements until the size reaches bytes, so the result can overshoot by one element;
// each element is numbered by the length so far.
std::string payload(std::size_t bytes)
{
    std::string p;
    while (p.size() < bytes)
        p += "<Параметр номер=\"" + std::to_string(p.size()) + "\" значение=\"12\"/>";
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    sardon::RunOnPrivateBus(argc, argv);
    QCoreApplication app(argc, argv);
    qRegisterMetaType<QDBusObjectPath>();

    ServerOptions options;
    // A new random id in upper case with braces, so the client pairs only with this run's server.
    options.classId = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    sardon::applyVerbosity(0);
    QThread serverThread;
    // The smallest installation the stand-in accepts: no devices, operators
    // or keys; the benchmark brings its own echo command.
    R7700Server *server = nullptr;
    try {
        // Construction may throw sardon::Error, for example on an installation it rejects; that
        // ends the run with exit code 1.
        server = new R7700Server(InstallationFixture::fromText("<Установка/>"), options);
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "link-roundtrip: the stand-in server cannot start: %s\n", qPrintable(e.message()));
        return 1;
    }
    // The answer body is the inner XML of /Данные, which is the payload itself, so it equals
    // R7700Server::answer("Команда выполнена", data) computed below and the size check holds.
    server->addCommand("Эхо", [](CommandCall &call) {
        call.request.Select("/Данные");
        return R7700Server::answer("Команда выполнена", call.request.InnerXML(true));
    });
    auto *rawServer = new RawEcho;
    // Both objects are moved before the thread starts; from here on, main reaches them only
    // through invokeMethod.
    server->moveToThread(&serverThread);
    rawServer->moveToThread(&serverThread);
    serverThread.start();
    const QString serverConnection = QStringLiteral("bench-server");
    QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, serverConnection);
    bool attached = false;
    QString attachError;
    // attach runs on the server thread; the blocking call makes attached and attachError final
    // before they are read below.
    QMetaObject::invokeMethod(server, [&] {
        try {
            server->attach(serverBus);
            attached = true;
        } catch (const sardon::Error &e) {
            attachError = e.message();
        }
    }, Qt::BlockingQueuedConnection);
    // The raw echo is registered on the same connection as the link server, so both request paths
    // end at one bus connection.
    serverBus.registerObject(QStringLiteral("/Raw"), rawServer, QDBusConnection::ExportScriptableSlots);
    auto *pinger = new RawPinger(serverConnection, QString());
    pinger->moveToThread(&serverThread);
    if (!attached) {
        std::fprintf(stderr, "link-roundtrip: the server could not attach to the bus: %s\n", qPrintable(attachError));
        return 1;
    }

    TR7700Client client;
    client.setClassID(options.classId);
    client.setActive(true);
    if (!client.Active()) {
        std::fprintf(stderr, "link-roundtrip: the client could not connect\n");
        return 1;
    }
    int linkEvents = 0;
    QObject::connect(&client, &TR7700PublicClient::OnXmlEvents, [&](const std::string &) { ++linkEvents; });

    const QString rawConnection = QStringLiteral("bench-raw-client");
    // The raw client side has its own connection, as the link client does; its sink is where the
    // pinger's events arrive.
    QDBusConnection rawBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, rawConnection);
    RawEcho rawSink;
    rawBus.registerObject(QStringLiteral("/Raw"), &rawSink, QDBusConnection::ExportScriptableSlots);
    delete pinger;
    // It sends from the server's connection to the raw client's unique name, the same direction
    // the server's events take.
    pinger = new RawPinger(serverConnection, rawBus.baseService());
    pinger->moveToThread(&serverThread);

    double worstRequest = 1e9, worstEvents = 1e9;
    std::printf("%-8s %14s %14s %7s %14s %14s %7s\n", "payload", "link req/s", "raw req/s", "ratio", "link ev/s",
                "raw ev/s", "ratio");
    for (const std::size_t size : {64u, 1024u, 16384u}) {
        // Large payloads get fewer rounds; a smoke run does 50 for every size.
        const int rounds = sardon::BenchSize(size > 4096 ? 1500 : 4000, 50);
        const std::string data = payload(size);
        const std::string request = "<Команда><Название>Эхо</Название><Данные>" + data + "</Данные></Команда>";
        const std::string answer = R7700Server::answer("Команда выполнена", data);
        const QString qRequest = QString::fromStdString(request);
        // The echo answer is set on the server thread before any timing.
        QMetaObject::invokeMethod(rawServer, [&] { rawServer->m_answer = QString::fromStdString(answer); },
                                  Qt::BlockingQueuedConnection);
        const std::string event = "<Прогрес выполнено=\"50\"><Название>Чтение</Название><Результат>" + data
            + "</Результат></Прогрес>";
        const QString qEvent = QString::fromStdString(event);

        // Returns calls per second: rounds x 1e9 / elapsed ns; for example, 4000 rounds in 0.5 s
        // gives 8000.
        auto timeRequests = [&](bool link) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < rounds; ++i) {
                if (link) {
                    if (client.Request(request).size() != answer.size())
                        std::abort();
                } else {
                    // The raw call is blocking, from the raw client connection to the server
                    // connection's unique name, one round trip per round.
                    QDBusMessage call = QDBusMessage::createMethodCall(serverBus.baseService(), QStringLiteral("/Raw"),
                                                                       QStringLiteral("bench.Raw"), QStringLiteral("Echo"));
                    call << qRequest;
                    if (rawBus.call(call, QDBus::Block).type() != QDBusMessage::ReplyMessage)
                        std::abort();
                }
            }
            return rounds * 1e9 / static_cast<double>(t.nsecsElapsed());
        };
        auto timeEvents = [&](bool link) {
            QElapsedTimer t;
            t.start();
            if (link) {
                linkEvents = 0;
                // One posted task raises all n events on the server thread; the timer stops only
                // when the client has counted every one.
                QMetaObject::invokeMethod(server, [&, n = rounds] {
                    for (int i = 0; i < n; ++i)
                        server->raiseEvent(event);
                });
                spin([&] { return linkEvents >= rounds; });
            } else {
                rawSink.received = 0;
                QMetaObject::invokeMethod(pinger, [&, n = rounds] { pinger->start(qEvent, n); });
                spin([&] { return rawSink.received >= rounds; });
            }
            return rounds * 1e9 / static_cast<double>(t.nsecsElapsed());
        };

        // Alternate the two sides and keep each one's best of three, so that
        // a burst of other load on the machine does not decide the ratio.
        double linkReq = 0, rawReq = 0, linkEv = 0, rawEv = 0;
        // These are rates, so the best is the maximum.
        for (int run = 0; run < sardon::BenchSize(3, 1); ++run) {
            rawReq = std::max(rawReq, timeRequests(false));
            linkReq = std::max(linkReq, timeRequests(true));
            rawEv = std::max(rawEv, timeEvents(false));
            linkEv = std::max(linkEv, timeEvents(true));
        }
        // Across payload sizes the lowest link-to-raw ratio is kept, so the printed figure is the
        // worst case.
        worstRequest = std::min(worstRequest, linkReq / rawReq);
        worstEvents = std::min(worstEvents, linkEv / rawEv);
        std::printf("%-8zu %14.0f %14.0f %7.2f %14.0f %14.0f %7.2f\n", size, linkReq, rawReq, linkReq / rawReq, linkEv,
                    rawEv, linkEv / rawEv);
    }

    client.setActive(false);
    // The objects live on the server thread and are deleted there; blocking ensures this finishes
    // before the thread is told to quit.
    QMetaObject::invokeMethod(server, [&] { delete server; delete rawServer; delete pinger; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    std::printf("link-roundtrip: ratio %.2f (requests %.2f, events %.2f of raw QtDBus; worst payload size each)\n",
                std::min(worstRequest, worstEvents), worstRequest, worstEvents);
    return 0;
}

#include "link_roundtrip.moc"
