// r7700sim's exit when idle: the rule on its own, then the program as the
// D-Bus service file starts it, kept alive by a client and ending once the
// client has gone.

#include "idle_exit.h"

#include "wait_for.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sim;
using namespace std::chrono_literals;

TEST(IdleExit, WaitsForTheWholeIdleTimeAfterTheLastClient)
{
    int clients = 0;
    IdleExit exit([&clients] { return clients; }, 200ms, 10ms);
    QSignalSpy idle(&exit, &IdleExit::idle);

    // A client that comes before the time is up starts the wait afresh.
    QTest::qWait(120);
    clients = 1;
    QTest::qWait(400);
    EXPECT_EQ(idle.count(), 0) << "idle while a client was connected";
    clients = 0;
    QTest::qWait(120);
    EXPECT_EQ(idle.count(), 0) << "the time before the client counted";
    ASSERT_TRUE(sardon::testing::waitFor([&] { return idle.count() > 0; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(idle.count(), 1) << "idle is said once";
}

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TEST(IdleExit, ActivatedStandInStaysWhileAClientIsLinkedAndEndsAfter)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    const quint16 port = freePort();
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedChannels);
    // A class of its own: the bus name is not the one other tests' stand-in holds.
    sim.start(QStringLiteral(SARDON_BINARY_DIR "/bin/r7700sim"),
              {QStringLiteral("-v"), QStringLiteral("0"), QStringLiteral("--exit-when-idle"), QStringLiteral("1"),
               QStringLiteral("--class-id"), QUuid::createUuid().toString(), QStringLiteral("--msg-port"),
               QStringLiteral("0"), QStringLiteral("--adc-port"), QString::number(port)});
    ASSERT_TRUE(sim.waitForStarted());
    QTcpSocket client;
    ASSERT_TRUE(sardon::testing::waitFor([&] {
        if (client.state() == QAbstractSocket::UnconnectedState)
            client.connectToHost(QHostAddress::LocalHost, port);
        return client.state() == QAbstractSocket::ConnectedState;
    }, 10000));
    // Three idle times with the client linked.
    EXPECT_FALSE(sim.waitForFinished(3000)) << "the stand-in ended with a client linked";
    client.disconnectFromHost();
    EXPECT_TRUE(sim.waitForFinished(10000)) << "the stand-in stayed after its last client had gone";
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished();
    }
}

TEST(IdleExit, RefusesAnIdleTimeOutOfRange)
{
    for (const char *seconds : {"0", "-5", "86401", "soon", ""}) {
        QProcess sim;
        sim.start(QStringLiteral(SARDON_BINARY_DIR "/bin/r7700sim"),
                  {QStringLiteral("--exit-when-idle"), QLatin1String(seconds), QStringLiteral("--adc-port"),
                   QStringLiteral("0"), QStringLiteral("--msg-port"), QStringLiteral("0")});
        ASSERT_TRUE(sim.waitForFinished(10000)) << seconds;
        EXPECT_EQ(sim.exitCode(), 2) << seconds;
        EXPECT_TRUE(sim.readAllStandardError().contains("--exit-when-idle takes 1..86400")) << seconds;
    }
}
