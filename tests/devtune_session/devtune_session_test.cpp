// devtune's session against a workstation on the test's private bus, without
// a window: connecting, rights, device lists, database notices, waits and
// their cancelling, reading, writing, live changes and what goes wrong on
// the way (refused commands, answers with errors, a server that closes or
// vanishes).

#include "devtune/core/devtune_commands.h"
#include "devtune/session/devtune_session.h"
#include "common/link/UR7700Client.h"
#include "wait_for.h"
#include "workstation_stub.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace sardon::devtune;

using sardon::devtune::testing::StubOptions;
using sardon::devtune::testing::WorkstationStub;
using sardon::testing::waitFor;

namespace cmd = sardon::devtune::commands;

namespace {

// What the window would have shown: every failure, in order, and whether a
// wait was open when it came.
struct Shown
{
    // Titles and messages are appended in pairs by the failed handler, so index i of each list
    // belongs to the same failure.
    QStringList titles;
    QStringList messages;
    // Once a failure arrives while a wait is open this stays true, so a single false check at the
    // end covers every failure in the test.
    bool duringWait = false;
};

class DevtuneSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("SARDON_NO_KEYRING", "1"); }

    // Builds a session tied to the stub's class ID and records its failures, but does not log in.
    // Tests that need to see what connectAs itself does start from here.
    std::unique_ptr<TDevtuneSession> session(const WorkstationStub &stub)
    {
        auto s = std::make_unique<TDevtuneSession>();
        s->client()->setClassID(stub.classId());
        s->routeLinkEvents();
        // The lambda captures a raw pointer because `s` is a local unique_ptr: capturing it by
        // reference would dangle once it is returned.
        QObject::connect(s.get(), &TDevtuneSession::failed, [this, raw = s.get()](const QString &t, const QString &m) {
            m_shown.titles << t;
            m_shown.messages << m;
            m_shown.duringWait = m_shown.duringWait || raw->isWaiting();
        });
        return s;
    }

    // Logs in with the operator credentials. Callers that depend on a working link check
    // connected() themselves.
    std::unique_ptr<TDevtuneSession> connected(const WorkstationStub &stub)
    {
        auto s = session(stub);
        s->connectAs(sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword);
        return s;
    }

    // The operator cancels the next wait as soon as it is up.
    static void cancelNextWait(TDevtuneSession &s, QString *title = nullptr)
    {
        // The helper object is owned by the session and deletes itself after the first
        // waitStarted. Its connection therefore fires for one wait only, and later waits in the
        // same test are not cancelled.
        auto *once = new QObject(&s);
        QObject::connect(&s, &TDevtuneSession::waitStarted, once, [&s, once, title](const QString &t) {
            if (title)
                *title = t;
            // The cancel is queued with a zero delay rather than called directly, so it runs from
            // the event loop the blocking call spins while waiting, after every waitStarted
            // handler has returned.
            QTimer::singleShot(0, &s, [&s] { s.cancelWait(); });
            once->deleteLater();
        });
    }

    static QStringList childTexts(const TDevNode &node)
    {
        QStringList texts;
        for (const auto &child : node.Children())
            texts << QString::fromStdString(child->Text());
        return texts;
    }

    // Returns the first direct child whose text matches exactly, or nullptr. Tests dereference the
    // result, so a missing child ends that test with a crash rather than a failed expectation.
    static TDevNode *child(TDevNode *node, const char *text)
    {
        for (const auto &c : node->Children())
            if (c->Text() == text)
                return c.get();
        return nullptr;
    }

    Shown m_shown;
};

// Viewer credentials are refused: the link is dropped before any device list is requested, so the
// tree stays empty.
TEST_F(DevtuneSessionTest, RefusedRightsDropTheLink)
{
    WorkstationStub stub;
    auto s = session(stub);
    QSignalSpy refused(s.get(), &TDevtuneSession::rightsRefused);
    s->connectAs(sardon::devtune::testing::kViewer, sardon::devtune::testing::kViewerPassword);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_FALSE(s->connected());
    EXPECT_EQ(s->devices().Root().Count(), 0);
    EXPECT_EQ(stub.count("Получить список приборов"), 0);
}

// Each answer shape must yield the same three devices, announced by one devicesListed. Device 3
// gets a single placeholder child until its description is loaded.
TEST_F(DevtuneSessionTest, BothDeviceListShapesFillTheTree)
{
    for (const bool underConsole : {false, true}) {
        SCOPED_TRACE(underConsole ? "Приборы/Пульт" : "Приборы");
        WorkstationStub stub(StubOptions{.listUnderConsole = underConsole});
        auto s = session(stub);
        QSignalSpy added(s.get(), &TDevtuneSession::deviceAdded);
        QSignalSpy listed(s.get(), &TDevtuneSession::devicesListed);
        s->connectAs(sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword);
        ASSERT_TRUE(s->connected());
        EXPECT_EQ(added.count(), 3);
        EXPECT_EQ(listed.count(), 1);
        EXPECT_EQ(childTexts(s->devices().Root()),
                  (QStringList{QStringLiteral("Адрес : 1 Тип: СК-20"), QStringLiteral("Адрес : 2 Тип: R7700"),
                               QStringLiteral("Адрес : 3 Тип: БРИ-8")}));
        EXPECT_EQ(s->devices().Root().Item(2)->Count(), 1);   // the placeholder
    }
}

// Clearing the configuration empties the tree and marks the database unloaded. The later
// load-complete notice sets it loaded again, but the device list request count stays at the single
// one sent while connecting, so the tree is not refilled.
TEST_F(DevtuneSessionTest, DatabaseClearingEmptiesTheTreeAndItsReloadDoesNotRefillIt)
{
    WorkstationStub stub;
    auto s = connected(stub);
    ASSERT_TRUE(s->loadDescription(1));
    QSignalSpy cleared(s.get(), &TDevtuneSession::devicesCleared);

    stub.raise("<БД операция=\"очистка_конфигурации\"/>");
    ASSERT_TRUE(waitFor([&] { return cleared.count() == 1; }, 5000));
    EXPECT_EQ(s->devices().Root().Count(), 0);
    EXPECT_FALSE(s->databaseLoaded());

    stub.raise("<БД операция=\"загрузка завершена\"/>");
    ASSERT_TRUE(waitFor([&] { return s->databaseLoaded(); }, 5000));
    EXPECT_TRUE(stub.quietFor());
    EXPECT_EQ(s->devices().Root().Count(), 0);
    EXPECT_EQ(stub.count("Получить список приборов"), 1);
    EXPECT_TRUE(s->connected());
}

TEST_F(DevtuneSessionTest, DatabaseNotLoadedWaitsForItsNotice)
{
    WorkstationStub stub(StubOptions{.databaseLoaded = false});
    auto s = session(stub);
    QString title;
    // The load-complete notice is raised from inside waitStarted, so it reaches the session only
    // once the database wait is open.
    QObject::connect(s.get(), &TDevtuneSession::waitStarted, [&](const QString &t) {
        title = t;
        stub.raise("<БД операция=\"загрузка завершена\"/>");
    });
    s->connectAs(sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword);
    // connectAs has already returned at this point, yet no device is listed: the list is requested
    // only after the notice.
    EXPECT_EQ(s->devices().Root().Count(), 0);   // nothing before the notice
    ASSERT_TRUE(waitFor([&] { return s->devices().Root().Count() == 3; }, 5000));
    EXPECT_EQ(title, QString::fromUtf8(cmd::kDatabaseLoadTitle));
}

TEST_F(DevtuneSessionTest, CancellingTheDatabaseWaitDropsTheLink)
{
    WorkstationStub stub(StubOptions{.databaseLoaded = false});
    auto s = session(stub);
    // Cancelling the database wait leaves the session unconnected, and the device list is never
    // requested.
    cancelNextWait(*s);
    s->connectAs(sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword);
    ASSERT_TRUE(waitFor([&] { return !s->connected(); }, 5000));
    EXPECT_EQ(stub.count("Получить список приборов"), 0);
}

// The stub never answers descriptions, so only the cancel ends the wait. loadDescription then
// returns false, one cancel task goes out, and the device keeps its placeholder.
TEST_F(DevtuneSessionTest, CancellingAWaitSendsTheCancelTask)
{
    WorkstationStub stub(StubOptions{.answerDescriptions = false});
    auto s = connected(stub);
    QString title;
    cancelNextWait(*s, &title);
    EXPECT_FALSE(s->loadDescription(1));
    EXPECT_EQ(title, QString::fromUtf8(cmd::kDescriptionName));
    EXPECT_FALSE(s->isWaiting());
    EXPECT_EQ(stub.count("Отмена задания"), 1);
    EXPECT_EQ(s->devices().FindDevice(1)->Count(), 1);   // still the placeholder
    EXPECT_TRUE(s->connected());
}

// A description replaces the placeholder with groups. "Общие" holds four parameters and the loops
// run up to "Шлейф 3". A device whose description has no parameters still counts as loaded, with
// zero children.
TEST_F(DevtuneSessionTest, ADescriptionBuildsTheDeviceSubtreeOnce)
{
    WorkstationStub stub;
    auto s = connected(stub);
    QSignalSpy loaded(s.get(), &TDevtuneSession::descriptionLoaded);
    ASSERT_TRUE(s->loadDescription(1));
    ASSERT_EQ(loaded.count(), 1);
    TDevNode *device = s->devices().FindDevice(1);
    EXPECT_EQ(loaded.at(0).at(0).value<TDevNode *>(), device);
    EXPECT_EQ(childTexts(*device), (QStringList{QStringLiteral("Общие"), QStringLiteral("Шлейфы")}));
    EXPECT_EQ(childTexts(*child(device, "Шлейфы")).last(), QStringLiteral("Шлейф 3"));
    EXPECT_EQ(child(device, "Общие")->Count(), 4);
    // A device without parameters is loaded as well, and empty.
    ASSERT_TRUE(s->loadDescription(3));
    EXPECT_EQ(s->devices().FindDevice(3)->Count(), 0);
}

// Reads fill the tree in one command. Writes do not change the tree directly, so each check waits
// for the live change to arrive.
TEST_F(DevtuneSessionTest, ReadingFillsTheValuesAndWritingFollowsTheLiveChange)
{
    WorkstationStub stub;
    auto s = connected(stub);
    ASSERT_TRUE(s->loadDescription(1));
    TDevNode *device = s->devices().FindDevice(1);
    QSignalSpy changed(s.get(), &TDevtuneSession::valuesChanged);
    s->readParameters(*device);
    EXPECT_EQ(stub.count(cmd::kReadName), 1);
    // The device reads as a whole: its element holds nothing.
    EXPECT_NE(stub.requests().back().find("<Данные><Прибор адрес=\"1\"/></Данные>"), std::string::npos);
    EXPECT_GE(changed.count(), 1);
    TDevNode *common = child(device, "Общие");
    EXPECT_EQ(common->FindParam("Звук")->GetText(), "Да");
    EXPECT_EQ(common->FindParam("Задержка_входа")->GetText(), "5");
    EXPECT_EQ(child(child(device, "Шлейфы"), "Шлейф 2")->FindParam("Тип")->GetText(), "Пожарный");

    // "Нет" goes as "0"; the tree takes the value from the live change.
    EXPECT_TRUE(s->writeValue(common->Key(), QStringLiteral("Звук"), QStringLiteral("Нет")));
    EXPECT_EQ(stub.written("Звук"), "0");
    ASSERT_TRUE(waitFor([&] { return common->FindParam("Звук")->GetText() == "Нет"; }, 5000));
    // A range value travels as shown, not raw.
    EXPECT_TRUE(s->writeValue(common->Key(), QStringLiteral("Задержка входа"), QStringLiteral("7.5")));
    EXPECT_EQ(stub.written("Задержка_входа"), "7.5");
    // Writing the default sends the parameter's default text, 2.5 here, through the same write
    // path.
    s->writeDefault(common->Key(), QStringLiteral("Задержка входа"));
    EXPECT_EQ(stub.written("Задержка_входа"), "2.5");
    EXPECT_TRUE(m_shown.messages.isEmpty()) << m_shown.messages.join(u'\n').toStdString();
}

// With one value refused inside the read, exactly one message is shown, after the wait has closed.
// It names "Шлейф 3", and the read values of both loops are still in the tree.
TEST_F(DevtuneSessionTest, RefusedValuesAreReportedOnceAfterTheWaitAndTheRestIsKept)
{
    WorkstationStub stub(StubOptions{.refusedValueInRead = true});
    auto s = connected(stub);
    ASSERT_TRUE(s->loadDescription(1));
    TDevNode *device = s->devices().FindDevice(1);
    s->readParameters(*device);
    ASSERT_EQ(m_shown.messages.size(), 1);
    EXPECT_FALSE(m_shown.duringWait);
    EXPECT_TRUE(m_shown.messages[0].contains(QStringLiteral("Шлейф 3"))) << m_shown.messages[0].toStdString();
    TDevNode *loops = child(device, "Шлейфы");
    EXPECT_EQ(child(loops, "Шлейф 2")->FindParam("Тип")->GetText(), "Пожарный");
    EXPECT_EQ(child(loops, "Шлейф 3")->FindParam("Тип")->GetText(), "Охранный");
}

// Both texts contain a double quote. Each is refused, with a message quoting that character,
// before any request is sent or any wait is opened, so the stored name stays empty.
TEST_F(DevtuneSessionTest, UnsafeValueTextsAreRefusedBeforeAnythingIsSent)
{
    WorkstationStub stub;
    auto s = connected(stub);
    ASSERT_TRUE(s->loadDescription(1));
    TDevNode *common = child(s->devices().FindDevice(1), "Общие");
    for (const QString value : {QStringLiteral("Склад \"Север\""), QStringLiteral("\"/><Параметр название=\"Адрес")}) {
        SCOPED_TRACE(value.toStdString());
        const std::size_t sentBefore = stub.requests().size();
        QString refusal;
        EXPECT_FALSE(s->writeValue(common->Key(), QStringLiteral("Название объекта"), value, &refusal));
        EXPECT_TRUE(refusal.contains(QStringLiteral("«\"»"))) << refusal.toStdString();
        EXPECT_EQ(stub.requests().size(), sentBefore);
        EXPECT_FALSE(s->isWaiting());
    }
    EXPECT_EQ(stub.written("Название_объекта"), "");
}

TEST_F(DevtuneSessionTest, ACommandRefusedOnTheSpotOpensNoWait)
{
    // The stub answers reads with a worded refusal. The session must show it at once and open no
    // wait, and with no wait there is nothing to cancel.
    WorkstationStub stub(StubOptions{.busyForReads = true});
    auto s = connected(stub);
    ASSERT_TRUE(s->loadDescription(1));
    QSignalSpy waits(s.get(), &TDevtuneSession::waitStarted);
    // Without the check this call would not return until the wait was
    // cancelled.
    s->readParameters(*s->devices().FindDevice(1));
    EXPECT_EQ(waits.count(), 0);
    ASSERT_EQ(m_shown.messages.size(), 1);
    EXPECT_TRUE(m_shown.messages[0].contains(QStringLiteral("Сервер занят"))) << m_shown.messages[0].toStdString();
    EXPECT_EQ(stub.count("Отмена задания"), 0);
}

// The error answer names no command, yet it still closes the open wait. No cancel task is sent and
// the link stays up.
TEST_F(DevtuneSessionTest, AnAnswerNamingNoCommandEndsTheWait)
{
    WorkstationStub stub(StubOptions{.answerDescriptions = false});
    auto s = connected(stub);
    QObject::connect(s.get(), &TDevtuneSession::waitStarted,
                     [&] { stub.raise("<Ответ><Ошибка описание=\"Прибор не отвечает\"/></Ответ>"); });
    s->loadDescription(1);   // returns only once the wait has ended
    EXPECT_FALSE(s->isWaiting());
    EXPECT_EQ(stub.count("Отмена задания"), 0);
    EXPECT_TRUE(s->connected());
}

// Search results arrive in steps: device 1 is reported twice but listed once, and two progress
// signals come, the second carrying "70".
TEST_F(DevtuneSessionTest, SearchAddsDevicesAsTheyAreFound)
{
    WorkstationStub stub;
    auto s = connected(stub);
    QSignalSpy progress(s.get(), &TDevtuneSession::waitProgress);
    s->searchDevices();
    EXPECT_EQ(stub.count(cmd::kSearchName), 1);
    // Device 1, reported twice, is added once.
    EXPECT_EQ(childTexts(s->devices().Root()),
              (QStringList{QStringLiteral("Адрес : 1 Тип: СК-20"), QStringLiteral("Адрес : 3 Тип: БРИ-8")}));
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.at(1).at(0).toString(), QStringLiteral("70"));
}

// Answers that carry "Ошибка" say why the command did nothing: the operator
// is told under the command's name, after its wait.
TEST_F(DevtuneSessionTest, AnswersWithAnErrorAreReportedUnderTheirCommand)
{
    // Reads fail and writes are refused by answers that carry an error. Each message appears under
    // the command's name constant, and none of them arrives while a wait is open.
    WorkstationStub stub(StubOptions{.failReads = true, .refuseWrites = true});
    auto s = connected(stub);
    ASSERT_TRUE(s->loadDescription(1));
    TDevNode *device = s->devices().FindDevice(1);
    s->readParameters(*device);
    ASSERT_TRUE(waitFor([&] { return m_shown.messages.size() == 1; }, 5000));
    EXPECT_EQ(m_shown.titles[0], QString::fromUtf8(cmd::kReadName));
    EXPECT_EQ(m_shown.messages[0], QStringLiteral("Нет связи с прибором"));

    // A refused write also puts the screen back to the value the tree holds.
    QSignalSpy changed(s.get(), &TDevtuneSession::valuesChanged);
    TDevNode *common = child(device, "Общие");
    const std::string before = common->FindParam("Задержка_входа")->GetText();
    // writeValue returns true because the request went out. The refusal comes later, and
    // valuesChanged then puts the shown value back to what the tree held before.
    EXPECT_TRUE(s->writeValue(common->Key(), QStringLiteral("Задержка входа"), QStringLiteral("7.5")));
    ASSERT_TRUE(waitFor([&] { return m_shown.messages.size() == 2; }, 5000));
    EXPECT_EQ(m_shown.titles[1], QString::fromUtf8(cmd::kWriteName));
    EXPECT_EQ(m_shown.messages[1], QStringLiteral("Значение вне диапазона параметра"));
    EXPECT_FALSE(m_shown.duringWait);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(common->FindParam("Задержка_входа")->GetText(), before);
}

// The workstation's close notice drops the link and empties the tree, and
// says so, however the events come.
TEST_F(DevtuneSessionTest, TheCloseNoticeDropsTheLink)
{
    // Runs twice, idle and with a description wait open. In both, the close notice must drop the
    // link, empty the tree, close any wait without a cancel task, and emit linkLost exactly once.
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "during a wait" : "idle");
        WorkstationStub stub(StubOptions{.answerDescriptions = false});
        auto s = connected(stub);
        ASSERT_EQ(s->devices().Root().Count(), 3);
        QSignalSpy lost(s.get(), &TDevtuneSession::linkLost);
        QSignalSpy link(s.get(), &TDevtuneSession::linkChanged);
        if (waiting) {
            QObject::connect(s.get(), &TDevtuneSession::waitStarted, [&] { stub.closeServer(); });
            EXPECT_FALSE(s->loadDescription(1));
            EXPECT_EQ(stub.count("Отмена задания"), 0);
        } else {
            stub.closeServer();
        }
        ASSERT_TRUE(waitFor([&] { return !s->connected(); }, 5000));
        EXPECT_EQ(s->devices().Root().Count(), 0);
        EXPECT_FALSE(s->isWaiting());
        EXPECT_EQ(lost.count(), 1);
        ASSERT_GE(link.count(), 1);
        EXPECT_FALSE(link.last().at(0).toBool());
        // The notice of a server that has also gone does not come twice.
        EXPECT_FALSE(waitFor([&] { return lost.count() > 1; }, 200));
    }
}

// Pins the default answer timeout at 5000 ms, then lowers it to 300 on this client so the dropped
// description answer fails quickly. The failure is reported under the command's name and the link
// stays up.
TEST_F(DevtuneSessionTest, ARequestThatGetsNoAnswerFailsInWordsTheOperatorUnderstands)
{
    EXPECT_EQ(TDevtuneSession::kRequestTimeoutMs, 5000);
    WorkstationStub stub(StubOptions{.answerDescriptions = false});
    auto s = connected(stub);
    s->client()->setRequestTimeout(300);
    stub.dropAnswer(cmd::kDescriptionName);
    EXPECT_FALSE(s->loadDescription(1));
    ASSERT_EQ(m_shown.messages.size(), 1);
    EXPECT_EQ(m_shown.titles[0], QString::fromUtf8(cmd::kDescriptionName));
    EXPECT_TRUE(m_shown.messages[0].startsWith(QStringLiteral("Рабочая станция не ответила"))) << m_shown.messages[0].toStdString();
    EXPECT_TRUE(s->connected());
}

} // namespace
