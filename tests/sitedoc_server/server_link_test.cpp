// The client role against the message server and base keeper stand-ins,
// hosted in the test on an ephemeral port.

#include "base_keeper.h"
#include "message_server.h"

#include "sitedoc/server/client_cso_session.h"

#include "wait_for.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace sardon;
using namespace sardon::sitedoc::server;
using sardon::testing::waitFor;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ServerLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_keeperBase = m_dir.filePath(QStringLiteral("keeper"));
        m_clientBase = m_dir.filePath(QStringLiteral("client/gbase"));
        QDir().mkpath(m_keeperBase);
    }

    // A base of plans whose files hold distinct bytes; sizes make each "m" file span many reads.
    // Another edition of the base holds other bytes under the same names.
    void writeBase(int plans, int edition = 0)
    {
        QDir(m_keeperBase).removeRecursively();
        QDir().mkpath(m_keeperBase);
        QByteArray index(220, '\0');
        index[28] = char(plans);
        index[100] = char(edition);
        writeFile(m_keeperBase + QStringLiteral("/ghbase.dat"), index);
        for (int i = 1; i <= plans; ++i) {
            QByteArray plan;
            for (int k = 0; k < 150000 * i; ++k)
                plan.append(char((k * 31 + i + edition) & 0xFF));
            writeFile(m_keeperBase + QStringLiteral("/m%1.dat").arg(i), plan);
            writeFile(m_keeperBase + QStringLiteral("/g%1.emf").arg(i), QByteArray(5000, char('a' + i)));
            writeFile(m_keeperBase + QStringLiteral("/e%1.dat").arg(i), QByteArray(300, char('e' + i)));
        }
    }

    void start(int timeOut = 1, int timeIn = 30)
    {
        m_server = std::make_unique<sim::MessageServer>();
        m_server->listen(QHostAddress::LocalHost, 0);
        m_keeper = std::make_unique<sim::BaseKeeper>(m_keeperBase, m_server->serverPort());
        m_keeper->start();
        ASSERT_TRUE(waitFor([&] { return m_server->linkCount(kBaseKeeperName) == 2; }));
        TClientCSOOptions options;
        options.baseFolder = m_clientBase;
        options.logFolder = m_dir.filePath(QStringLiteral("client"));
        options.port = m_server->serverPort();
        options.timeControlOut = timeOut;
        options.timeControlIn = timeIn;
        m_session = std::make_unique<TClientCSOSession>(options);
        m_restarts = std::make_unique<QSignalSpy>(m_session.get(), &TClientCSOSession::loadingRestartRequested);
        m_status = std::make_unique<QSignalSpy>(m_session.get(), &TClientCSOSession::statusChanged);
        m_session->start(QStringLiteral("127.  0.  0.  1"));
    }

    QByteArray clientName() const { return m_session->clientName().toLatin1(); }

    void expectSameBase(int plans)
    {
        QStringList names{QStringLiteral("ghbase.dat")};
        for (int i = 1; i <= plans; ++i)
            names << QStringLiteral("m%1.dat").arg(i) << QStringLiteral("g%1.emf").arg(i)
                  << QStringLiteral("e%1.dat").arg(i);
        for (const QString &name : names)
            EXPECT_EQ(fileBytes(m_clientBase + QLatin1Char('/') + name), fileBytes(m_keeperBase + QLatin1Char('/') + name))
                << qPrintable(name);
        // Nothing half written beside the files.
        EXPECT_EQ(QDir(m_clientBase).entryList(QDir::Files | QDir::Hidden).size(), names.size());
    }

    // Every file of a folder by name, with its bytes.
    static std::map<QString, QByteArray> folderFiles(const QString &folder)
    {
        std::map<QString, QByteArray> files;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files[name] = fileBytes(QDir(folder).filePath(name));
        return files;
    }

    bool logHas(const QString &text) const
    {
        for (const QString &line : m_session->log().lines())
            if (line.endsWith(QLatin1Char(' ') + text))
                return true;
        return false;
    }

    QTemporaryDir m_dir;
    QString m_keeperBase;
    QString m_clientBase;
    std::unique_ptr<sim::MessageServer> m_server;
    std::unique_ptr<sim::BaseKeeper> m_keeper;
    std::unique_ptr<TClientCSOSession> m_session;
    std::unique_ptr<QSignalSpy> m_restarts;
    std::unique_ptr<QSignalSpy> m_status;
};

TEST_F(ServerLink, ThreePlanBaseIsCompleteAfterM3WithOneRestart)
{
    writeBase(3);
    start();
    QSignalSpy finished(m_keeper.get(), &sim::BaseKeeper::transferFinished);
    EXPECT_TRUE(m_session->addressText() == QStringLiteral("Адрес:127.0.0.1"));
    EXPECT_EQ(m_session->nameText(), QStringLiteral("Имя:") + m_session->clientName());
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() >= 1; }, 15000));
    // The keeper's last acknowledgement arrives after the restart; no second one follows.
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }, 5000));
    EXPECT_EQ(m_restarts->size(), 1);
    EXPECT_EQ(m_session->state(), TClientCSOSession::State::Complete);
    EXPECT_EQ(m_session->planCount(), 3);
    expectSameBase(3);
    EXPECT_TRUE(logHas(QStringLiteral("Send Requierest DataBase")));
    EXPECT_TRUE(logHas(QStringLiteral("Обработано: 1 ghbase.dat")));
    EXPECT_TRUE(logHas(QStringLiteral("Обработано: 3 m2")));
    EXPECT_TRUE(logHas(QStringLiteral("Посылка подтверждения")));
    EXPECT_TRUE(m_status->contains(QVariantList{QStringLiteral("Подключение к серверу")}));
}

// Both sides declare the total length of what they send: the keeper reads a
// request only by its declared length, and the client logs the keeper's
// declared length ("SumCheck:") right after the size it received.
TEST_F(ServerLink, EveryMessageDeclaresItsOwnTotalLength)
{
    writeBase(2);
    start();
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    EXPECT_EQ(m_keeper->requestsReceived(), 1);
    const QStringList lines = m_session->log().lines();
    int checked = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(QStringLiteral("SumCheck:"));
        if (at < 0)
            continue;
        const QString received = lines[i - 1].section(QStringLiteral("Получено: "), 1);
        ASSERT_FALSE(received.isEmpty()) << qPrintable(lines[i - 1]);
        EXPECT_EQ(lines[i].mid(at + 9), received) << qPrintable(lines[i]);
        ++checked;
    }
    EXPECT_EQ(checked, 3); // the index and two plans
}

TEST_F(ServerLink, ListCutShortIsAcknowledgedWithTheNegativeCount)
{
    writeBase(1);
    start();
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    // An entry whose size (10000) runs past the end of the message; nothing of it is written.
    QByteArray cut("x.txt");
    cut += QByteArray(14 - cut.size(), '\0');
    cut += QByteArray::fromHex("10270000") + "short";
    m_keeper->addRawTail(cut);
    m_keeper->announceBaseChange({clientName()});
    // Acknowledged: the keeper went on with the plan, which completed the base again.
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 2; }, 15000));
    EXPECT_TRUE(logHas(QStringLiteral("Обработано: -211 ghbase.dat")));
    EXPECT_FALSE(QFile::exists(m_clientBase + QStringLiteral("/x.txt")));
    expectSameBase(1);
}

TEST_F(ServerLink, TwoBaseChangesSendTwoRequests)
{
    writeBase(1);
    start();
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    m_keeper->announceBaseChange({clientName()});
    m_keeper->announceBaseChange({clientName()});
    ASSERT_TRUE(waitFor([&] { return m_keeper->requestsReceived() == 3; }, 10000));
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() >= 2; }, 10000));
    EXPECT_TRUE(logHas(QStringLiteral("DataBaseChanged")));
    expectSameBase(1);
}

TEST_F(ServerLink, LinkDroppedMidFileReconnectsAndTheBaseArrivesWhole)
{
    writeBase(3);
    bool armed = false;
    start();
    QSignalSpy disconnected(&m_session->client(), &net::TSardonClient::OnDisconnect);
    // Cut the second delivery (plan 1) half way.
    QObject::connect(m_server.get(), &sim::MessageServer::packetRelayed, m_server.get(),
                     [&](const QByteArray &from, const QByteArray &to) {
                         if (!armed && from == kBaseKeeperName && to == clientName()) {
                             armed = true;
                             m_server->dropNextPacketTo(clientName());
                         }
                     });
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 20000));
    EXPECT_GE(disconnected.size(), 1);
    EXPECT_EQ(m_keeper->requestsReceived(), 2);
    expectSameBase(3);
}

// A changed base with fewer plans: the plans the server no longer has do not
// stay behind to be loaded with the new ones.
TEST_F(ServerLink, ChangedBaseReplacesTheOldOneWholly)
{
    writeBase(3);
    start();
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    expectSameBase(3);
    writeBase(1, /*edition*/ 1);
    m_keeper->announceBaseChange({clientName()});
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 2; }, 15000));
    expectSameBase(1); // and nothing of plans 2 and 3
    EXPECT_EQ(m_session->planCount(), 1);
}

// A new base whose transfer breaks off: until it has arrived whole, the base
// in use is the old one, every file of it as it was.
TEST_F(ServerLink, TransferCutMidwayLeavesTheOldBaseAsItWas)
{
    writeBase(2);
    start();
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    const std::map<QString, QByteArray> old = folderFiles(m_clientBase);
    ASSERT_EQ(old.size(), 7u);

    writeBase(3, /*edition*/ 1);
    int relayed = 0;
    QObject::connect(m_server.get(), &sim::MessageServer::packetRelayed, m_server.get(),
                     [&](const QByteArray &from, const QByteArray &to) {
                         // The new index has gone; cut the plan after it half way.
                         if (from == kBaseKeeperName && to == clientName() && ++relayed == 2)
                             m_server->dropNextPacketTo(clientName());
                     });
    std::map<QString, QByteArray> whileBroken;
    QObject::connect(&m_session->client(), &net::TSardonClient::OnDisconnect, m_session.get(),
                     [&] { if (whileBroken.empty()) whileBroken = folderFiles(m_clientBase); });
    m_keeper->announceBaseChange({clientName()});
    ASSERT_TRUE(waitFor([&] { return !whileBroken.empty(); }, 15000));
    EXPECT_TRUE(whileBroken == old) << "the base in use changed before the new one was whole";
    // Back on line, the new base is asked for again and arrives whole.
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 2; }, 20000));
    expectSameBase(3);
}

TEST_F(ServerLink, CorruptCheckByteDropsTheLinksAndTheBaseStillArrives)
{
    writeBase(2);
    start();
    ASSERT_TRUE(waitFor([&] { return m_server->linkCount(clientName()) == 2; }));
    m_server->corruptNextPacketTo(clientName());
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 20000));
    EXPECT_TRUE(m_status->contains(
        QVariantList{QStringLiteral("Error:TSardonClient.Receive: Ошибка контрольной суммы в принятом пакете")}));
    expectSameBase(2);
}

TEST_F(ServerLink, SilenceLongerThanTheLimitRebuildsTheLinks)
{
    writeBase(1);
    start(/*timeOut*/ 1, /*timeIn*/ 1);
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    QSignalSpy disconnected(&m_session->client(), &net::TSardonClient::OnDisconnect);
    QSignalSpy connected(&m_session->client(), &net::TSardonClient::OnConnect);
    m_server->stallClient(clientName(), 3000);
    ASSERT_TRUE(waitFor([&] { return disconnected.size() == 1; }, 6000));
    ASSERT_TRUE(waitFor([&] { return connected.size() == 1; }, 8000));
    // Back with the whole base: it only announces itself.
    ASSERT_TRUE(waitFor([&] { return logHas(QStringLiteral("Send LiveClientCheck")); }));
    EXPECT_EQ(m_keeper->requestsReceived(), 1);
}

TEST_F(ServerLink, HostileFileNamesWriteNothingOutsideTheFolder)
{
    writeBase(1);
    start();
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    m_keeper->addExtraFile("../evil.dat", "evil");
    m_keeper->addExtraFile("..\\evil.dat", "evil");
    m_keeper->addExtraFile(".m1.dat", "evil");
    m_keeper->addExtraFile("m1\x01.dat", "evil");
    m_keeper->addExtraFile("svlog.txt", "plain");
    m_keeper->addExtraFile("\xCF\xEB\xE0\xED.txt", "plain");
    m_keeper->announceBaseChange({clientName()});
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 2; }, 15000));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("client/evil.dat"))));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("client/svlog.txt"))));
    // Plain names are files of the base folder, written and logged.
    EXPECT_EQ(fileBytes(m_clientBase + QStringLiteral("/svlog.txt")), QByteArray("plain"));
    EXPECT_EQ(fileBytes(m_clientBase + QStringLiteral("/План.txt")), QByteArray("plain"));
    QDir(m_clientBase).remove(QStringLiteral("svlog.txt"));
    QDir(m_clientBase).remove(QStringLiteral("План.txt"));
    expectSameBase(1); // and no other file in the folder
    EXPECT_TRUE(logHas(QStringLiteral("Refused file name: ../evil.dat")));
    EXPECT_TRUE(logHas(QStringLiteral("Refused file name: m1\\x01.dat")));
    EXPECT_TRUE(logHas(QStringLiteral("Written file not of the base: svlog.txt")));
    EXPECT_TRUE(logHas(QStringLiteral("Written file not of the base: План.txt")));
}

TEST_F(ServerLink, ServerApplicationClosingIsAnnounced)
{
    writeBase(1);
    start();
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    QSignalSpy closed(m_session.get(), &TClientCSOSession::serverClosed);
    m_keeper->announceServerClosed(m_server->clientNames());
    ASSERT_TRUE(closed.wait(5000));
}

class NoPlansProbe : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public slots:
    void BaseHasNoPlans() { ++count; }
};

TEST_F(ServerLink, BaseWithoutPlansIsCompleteAndAnnouncedOnTheBus)
{
    writeBase(0);
    NoPlansProbe probe;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.connect(QString(), QStringLiteral("/ru/kavrel/Sardon/Sitedoc"), QStringLiteral("ru.kavrel.Sardon.Sitedoc"),
                            QStringLiteral("BaseHasNoPlans"), &probe, SLOT(BaseHasNoPlans())));
    start();
    ASSERT_TRUE(waitFor([&] { return m_restarts->size() == 1; }, 15000));
    EXPECT_TRUE(waitFor([&] { return probe.count == 1; }));
    EXPECT_EQ(m_session->planCount(), 0);
}

} // namespace

#include "server_link_test.moc"
