// The main window of the client/server variant: with a server address in the
// settings it fetches the demo base from the message server and base keeper
// stand-ins hosted in the test, restarts its loading once and shows the plans;
// a server that closes is told to the user.

#include "base_keeper.h"
#include "message_server.h"

#include "common/core/registry.h"
#include "common/link/UR7700Client.h"
#include "link_test_support.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/unClientCSO.h"
#include "sitedoc/ui/unReportPlan.h"

#include "wait_for.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace sardon;
using namespace sardon::sitedoc;
using sardon::testing::waitFor;

namespace {

const QString kDemoBase = QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase/");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ServerVariant : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qputenv("SARDON_NO_KEYRING", "1");
        s_sim = std::make_unique<linktest::SimProcess>(
            QStringList{QStringLiteral("--adc-port"), QStringLiteral("0"), QStringLiteral("--msg-port"), QStringLiteral("0")});
    }
    static void TearDownTestSuite() { s_sim.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_sim->started());
        m_server = std::make_unique<sim::MessageServer>();
        m_server->listen(QHostAddress::LocalHost, 0);
        m_keeper = std::make_unique<sim::BaseKeeper>(kDemoBase, m_server->serverPort());
        m_keeper->start();
        ASSERT_TRUE(waitFor([&] { return m_keeper->isConnected(); }));

        m_registry = std::make_unique<Registry>(m_dir.filePath(QStringLiteral("registry.ini")));
        // The address as the path dialog's mask leaves it.
        m_registry->openKey(kSettingsKeyPath, true).writeString(QStringLiteral("GNetAdr"), QStringLiteral("127.  0.  0.  1"));
        m_session = std::make_unique<TSitedocSession>(SitedocFolders::under(m_dir.filePath(QStringLiteral("home"))));
        m_session->client()->setClassID(s_sim->classId());
        ASSERT_TRUE(m_registry->sync());
        m_session->setSettingsFile(m_dir.filePath(QStringLiteral("registry.ini")));
        m_session->loadSettings();
        m_window = std::make_unique<TfrmReportPlans>(*m_session);
        m_window->ClientCSO()->options().port = m_server->serverPort();
    }

    void TearDown() override
    {
        if (m_window)
            m_window->close();
    }

    static std::unique_ptr<linktest::SimProcess> s_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<sim::MessageServer> m_server;
    std::unique_ptr<sim::BaseKeeper> m_keeper;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<TSitedocSession> m_session;
    std::unique_ptr<TfrmReportPlans> m_window;
};

std::unique_ptr<linktest::SimProcess> ServerVariant::s_sim;

} // namespace

TEST_F(ServerVariant, FetchesTheDemoBaseAndLoadsItOnce)
{
    QSignalSpy finished(m_session.get(), &TSitedocSession::loadingFinished);
    m_window->show();
    ASSERT_TRUE(waitFor([&] { return m_window->ClientCSO()->link() != nullptr; }));
    auto *link = m_window->ClientCSO()->link();
    QSignalSpy restarts(link, &server::TClientCSOSession::loadingRestartRequested);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(restarts.count(), 1);
    EXPECT_EQ(finished.count(), 1);

    // The base landed in the program's base folder, file for file.
    const QList<QStringList> messages = sim::BaseKeeper::baseMessages(kDemoBase);
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(m_session->graphicBaseFolder(), m_session->folders().base);
    for (const QStringList &message : messages)
        for (const QString &name : message)
            EXPECT_EQ(fileBytes(m_session->folders().base + name), fileBytes(kDemoBase + name)) << qPrintable(name);
    EXPECT_EQ(qsizetype(m_session->model().plans.size()), messages.size() - 1);
}

TEST_F(ServerVariant, ServerClosedShowsTheNoticeAndItsOkClosesTheWindow)
{
    QSignalSpy finished(m_session.get(), &TSitedocSession::loadingFinished);
    m_window->show();
    ASSERT_TRUE(finished.wait(60000));
    auto *link = m_window->ClientCSO()->link();
    ASSERT_NE(link, nullptr);
    m_keeper->announceServerClosed({link->clientName().toLatin1()});
    ASSERT_TRUE(waitFor([&] { return m_window->ClientCSO()->closedNotice() != nullptr; }));
    QMessageBox *notice = m_window->ClientCSO()->closedNotice();
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Сообщение редактора"));
    EXPECT_EQ(notice->text(), QStringLiteral("Приложение-сервер закрылось - необходимо выйти из данного приложения!"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(m_window->isVisible());
    notice->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(waitFor([&] { return !m_window->isVisible(); }));
}

// The demo's own chain: r7700sim from the build tree, asked for nothing but
// its message server, serves the generated demo base and the window loads it.
TEST_F(ServerVariant, TheStandInServesTheGeneratedDemoBaseByDefault)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    linktest::SimProcess sim({QStringLiteral("--adc-port"), QStringLiteral("0"), QStringLiteral("--msg-port"),
                              QString::number(port)});
    ASSERT_TRUE(sim.started());
    m_window->ClientCSO()->options().port = port;
    QSignalSpy finished(m_session.get(), &TSitedocSession::loadingFinished);
    m_window->show();
    ASSERT_TRUE(finished.wait(60000)) << qPrintable(sim.output());
    const QList<QStringList> messages = sim::BaseKeeper::baseMessages(kDemoBase);
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(qsizetype(m_session->model().plans.size()), messages.size() - 1);
    EXPECT_TRUE(sim.output().contains(QStringLiteral("serves the graphic base in")));
}

// A base folder without a base is said at start, not only in an empty answer.
TEST(StandInBaseFolder, FolderWithoutABaseIsToldAtStart)
{
    QTemporaryDir empty;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    linktest::SimProcess sim({QStringLiteral("--adc-port"), QStringLiteral("0"), QStringLiteral("--msg-port"),
                              QString::number(port), QStringLiteral("--msg-base"), empty.path()});
    ASSERT_TRUE(sim.started());
    const QString output = sim.output();
    EXPECT_TRUE(output.contains(QStringLiteral("WARNING")) && output.contains(QStringLiteral("holds no ghbase.dat")))
        << qPrintable(output);
}

// A base folder that cannot be made is told in a box and the status line,
// not only in the server link's log.
TEST_F(ServerVariant, AFileThatCannotBeWrittenIsShown)
{
    QString base = m_session->folders().base;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QDir(base).removeRecursively();
    QDir().mkpath(QFileInfo(base).path());
    QFile blocker(base);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));   // a file where the folder should be
    blocker.close();
    m_window->show();
    ASSERT_TRUE(waitFor([&] { return m_window->ErrorNotice() != nullptr; }, 30000));
    EXPECT_TRUE(m_window->ErrorNotice()->isVisible());
    EXPECT_TRUE(m_window->ErrorNotice()->text().contains(QStringLiteral("Каталог не создан")))
        << m_window->ErrorNotice()->text().toStdString();
    EXPECT_TRUE(m_window->StatusLabel()->text().contains(QStringLiteral("Каталог не создан")));
}
