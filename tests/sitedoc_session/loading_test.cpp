// The loading sequence against the workstation stand-in and the demo graphic
// base: the tree it builds, the rows each kind of node shows, and how it ends
// without the workstation, without the base, or with a damaged base.

#include "common/core/registry.h"
#include "common/link/UR7700Client.h"
#include "link_test_support.h"
#include "sitedoc/model/node_details.h"
#include "sitedoc/session/console_loader.h"
#include "sitedoc/session/sitedoc_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

// The trailing slash is needed because the damaged-base test builds file paths as kDemoBase + name
// with no separator of its own.
const QString kDemoBase = QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase/");

// Runs the loading to its end (the timer's steps, as the window would).
bool loadAll(TSitedocSession &session)
{
    // The spy is attached before activate() so that a loadingFinished emitted inside activate()
    // itself is still counted.
    QSignalSpy finished(&session, &TSitedocSession::loadingFinished);
    session.activate();
    // If the signal already fired, count() > 0 and no waiting happens. Otherwise wait() runs the
    // event loop, so the session's timer steps can proceed, for up to 30 s. It returns false on
    // time-out, and the callers' ASSERT_TRUE turns that into a failure.
    return finished.count() > 0 || finished.wait(30000);
}

QStringList childCaptions(const TObjectNode *node)
{
    QStringList out;
    // The null check in the loop condition makes a missing node give an empty list. This lets
    // callers chain childAt() without testing its result.
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->node(i)->caption();
    return out;
}

const TObjectNode *childAt(const TObjectNode *node, std::initializer_list<int> path)
{
    // Once a step yields null, every later step stays null. An empty path returns the starting
    // node, so childAt(root, {}) is the root.
    for (const int i : path)
        node = node ? node->node(i) : nullptr;
    return node;
}

PropertyRows rowsOf(const TSitedocSession &session, const TObjectNode *node)
{
    // A missing node gives no rows instead of a crash. The node is resolved against the session's
    // model first, and the rows are then built from that resolved object.
    return node ? NodeProperties(ResolveNode(*node, session.model()), session.model()) : PropertyRows{};
}

class Loading : public ::testing::Test
{
protected:
    // qputenv changes the whole process environment and stays set afterwards. Setting it here puts
    // it in place before any test body constructs its session.
    void SetUp() override { qputenv("SARDON_NO_KEYRING", "1"); }
    // Every test gets a fresh QTemporaryDir, which is removed with the fixture. Settings and base
    // folders written by one test therefore never reach the next.
    SitedocFolders folders() const { return SitedocFolders::under(m_home.path()); }
    // The folders() helper and the settings-file paths depend on this directory being valid for
    // the whole test.
    QTemporaryDir m_home;
};

} // namespace

TEST_F(Loading, DemoInstallationFillsAllThreeBranches)
{
    linktest::SimProcess sim({QStringLiteral("--adc-port"), QStringLiteral("0")});
    // The process output is streamed on failure so the reason it did not start is visible.
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    TSitedocSession session(folders());
    // The session's client is pointed at the class ID the started process serves, so the session
    // links to that process.
    session.client()->setClassID(sim.classId());
    // An empty address with a local folder selects local loading. The network test passes the
    // reverse pair and ends in kWaitingForServer instead.
    session.setBaseLocation(QString(), kDemoBase);
    ASSERT_TRUE(loadAll(session));
    // The hint is printed on failure because it is the only record of why linking failed.
    ASSERT_TRUE(session.linked()) << session.hint().toStdString();
    EXPECT_TRUE(session.hint().endsWith(QStringLiteral(" Загрузка данных окончена."))) << session.hint().toStdString();

    // The root has three branches: plans at index 0, console zones at index 1 and console devices
    // at index 2.
    const TObjectNode *root = session.tree();
    EXPECT_EQ(root->caption(), QStringLiteral("Пульт R7700:"));
    EXPECT_EQ(childCaptions(root->node(0)),
              (QStringList{QStringLiteral("План:[Корпус А, этаж 1]"), QStringLiteral("План:[Корпус А, этаж 2]"),
                           QStringLiteral("План:[Корпус А, этаж 3]")}));
    // Only the first five children are pinned. Their order is the links list, the device list, the
    // outside loops, then the zones. Children after these are not checked.
    const QStringList plan1 = childCaptions(childAt(root, {0, 0}));
    EXPECT_EQ(plan1.mid(0, 5), (QStringList{QStringLiteral("Перечень ссылок:"), QStringLiteral("Список приборов:"),
                                            QStringLiteral("ШС:[3/1]Периметр, этаж 1, участок 1"),
                                            QStringLiteral("ШС:[3/2]Периметр, этаж 1, участок 2"),
                                            QStringLiteral("Раздел:1:[Вестибюль]")}));
    // Devices keep the base's own order (addresses 2, 3, 1, then one without an address), not an
    // order sorted by address.
    EXPECT_EQ(childCaptions(childAt(root, {0, 0, 1})),
              (QStringList{QStringLiteral("Адрес:[2]:Тип прибора:СК-20"), QStringLiteral("Адрес:[3]:Тип прибора:СК-20"),
                           QStringLiteral("Адрес:[1]:Тип прибора:R7700"), QStringLiteral("Адрес:[-]:Тип прибора:БИРП-12")}));
    // The path {0, 0, 1, 2} means: the plans branch, plan 1, its device list, then the third
    // device (address 1).
    EXPECT_EQ(childCaptions(childAt(root, {0, 0, 1, 2})), (QStringList{QStringLiteral("Считыватель:[1][Фото]")}));
    // The path {0, 1, 1, 1} means: the plans branch, plan 2, its device list, then the second
    // device, which has two readers.
    EXPECT_EQ(childCaptions(childAt(root, {0, 1, 1, 1})),
              (QStringList{QStringLiteral("Считыватель:[1][Инфо]"), QStringLiteral("Считыватель:[2][Инфо][Фото]")}));

    const TObjectNode *zones = root->node(1);
    // ASSERT rather than EXPECT, so node(0) is never reached when the count is wrong.
    ASSERT_EQ(zones->childCount(), 12);
    EXPECT_EQ(zones->node(0)->caption(), QStringLiteral("Раздел:1:[Вестибюль]"));
    EXPECT_EQ(zones->node(0)->node(0)->caption(), QStringLiteral("ШС:2/1:[Дымовые извещатели, вестибюль]"));

    const TObjectNode *devices = root->node(2);
    const QStringList deviceCaptions = childCaptions(devices);
    // The first device has address 1 and the last has address 0, so the console's order is kept
    // and nothing is sorted.
    EXPECT_EQ(deviceCaptions.first(), QStringLiteral("Адрес:[1]:Тип прибора:R7700"));
    EXPECT_EQ(deviceCaptions.last(), QStringLiteral("Адрес:[0]:Тип прибора:R7700"));
    // The device is found by its caption rather than its position, so the check holds whatever the
    // device order.
    const TObjectNode *kda = devices->node(deviceCaptions.indexOf(QStringLiteral("Адрес:[5]:Тип прибора:КДА-2")));
    ASSERT_TRUE(kda);
    // The key holders sit under the device's last child.
    const TObjectNode *keys = kda->node(kda->childCount() - 1);
    EXPECT_EQ(keys->caption(), QStringLiteral("Ключи прибора:"));
    EXPECT_EQ(childCaptions(keys).first(), QStringLiteral("Хозорган[Иванов И.И.]:N1"));
    // NodeKind is checked as well as the caption, because the row builder and the icons select on
    // the kind.
    EXPECT_EQ(NodeKind(*keys->node(0)), nodekind::kKeyHolder);
    // The first console device has no children, so a device holding no loops or keys shows no
    // empty headings.
    EXPECT_EQ(childCaptions(devices->node(0)).size(), 0);
}

TEST_F(Loading, EveryKindShowsItsRows)
{
    linktest::SimProcess sim({QStringLiteral("--adc-port"), QStringLiteral("0")});
    ASSERT_TRUE(sim.started());
    TSitedocSession session(folders());
    session.client()->setClassID(sim.classId());
    session.setBaseLocation(QString(), kDemoBase);
    ASSERT_TRUE(loadAll(session));
    const TObjectNode *root = session.tree();
    // Each row is rendered as "name=value". A path that leads nowhere therefore gives an empty
    // list through rowsOf.
    const auto names = [&](std::initializer_list<int> path) {
        QStringList out;
        for (const auto &row : rowsOf(session, childAt(root, path)))
            out << row.first + QLatin1Char('=') + row.second;
        return out;
    };
    EXPECT_EQ(names({0, 0}), (QStringList{QStringLiteral("Название=Корпус А, этаж 1"),
                                          QStringLiteral("Описание=План 1-го этажа корпуса А")}));
    // Child 4 of plan 1 is its first zone, as the captions checked in the previous test show.
    EXPECT_EQ(names({0, 0, 4}), (QStringList{QStringLiteral("Номер раздела=1"), QStringLiteral("Описание=Вестибюль")}));
    EXPECT_EQ(names({0, 0, 4, 1}), (QStringList{QStringLiteral("Адрес прибора=2"), QStringLiteral("Номер шлейфа=2"),
                                                QStringLiteral("Номер раздела=1"),
                                                QStringLiteral("Описание=Ручные извещатели, вестибюль")}));
    // An outside loop belongs to no zone, so its zone row holds " - " rather than being omitted.
    EXPECT_EQ(names({0, 0, 2}), (QStringList{QStringLiteral("Адрес прибора=3"), QStringLiteral("Номер шлейфа=1"),
                                             QStringLiteral("Номер раздела= - "),
                                             QStringLiteral("Описание=Периметр, этаж 1, участок 1")}));
    EXPECT_EQ(names({0, 0, 1, 0}), (QStringList{QStringLiteral("Адрес прибора=2"), QStringLiteral("Тип=СК-20")}));
    // The device without an address has no address row at all; its rows start with the type.
    EXPECT_EQ(names({0, 0, 1, 3}), (QStringList{QStringLiteral("Тип=БИРП-12"), QStringLiteral("Версия=1.2"),
                                                QStringLiteral("Дополнительно=резервированный")}));
    // A reader's rows name its device's address and the reader's own number.
    EXPECT_EQ(names({0, 1, 1, 1, 1}), (QStringList{QStringLiteral("Адрес прибора=5"), QStringLiteral("Считыватель=2")}));
    EXPECT_EQ(names({0, 0, 0, 0}), (QStringList{QStringLiteral("Ссылка на=Корпус А, этаж 2")}));
    // The links heading is only a grouping node and shows no rows.
    EXPECT_TRUE(names({0, 0, 0}).isEmpty());
    // The console's zone 1 shows the same rows as the plan's zone 1.
    EXPECT_EQ(names({1, 0}), (QStringList{QStringLiteral("Номер раздела=1"), QStringLiteral("Описание=Вестибюль")}));
    EXPECT_EQ(names({1, 0, 0}), (QStringList{QStringLiteral("Адрес прибора=2"), QStringLiteral("Номер шлейфа=1"),
                                             QStringLiteral("Номер раздела=1"),
                                             QStringLiteral("Описание=Дымовые извещатели, вестибюль")}));
    // The path {2, 1} is the second console device. Its first loop, at {2, 1, 0}, shows the
    // console's zone 1 values.
    EXPECT_EQ(names({2, 1}), (QStringList{QStringLiteral("Адрес прибора=2"), QStringLiteral("Тип=СК-20")}));
    EXPECT_EQ(names({2, 1, 0}), (QStringList{QStringLiteral("Адрес прибора=2"), QStringLiteral("Номер шлейфа=1"),
                                             QStringLiteral("Номер раздела=1"),
                                             QStringLiteral("Описание=Дымовые извещатели, вестибюль")}));
    // An empty path resolves to the root, which has no rows.
    EXPECT_TRUE(names({}).isEmpty());
}

TEST_F(Loading, WithoutTheWorkstationOnlyThePlansAreLoaded)
{
    TSitedocSession session(folders());
    session.client()->setClassID(linktest::newClassId());   // nobody serves it
    session.setBaseLocation(QString(), kDemoBase);
    // The spy starts before loading, so hints.first() is the very first hint emitted.
    QSignalSpy hints(&session, &TSitedocSession::hintChanged);
    ASSERT_TRUE(loadAll(session));
    EXPECT_FALSE(session.linked());
    EXPECT_EQ(hints.first().at(0).toString(), QStringLiteral("Внимание! COM сервер АРМ R7700 не подключен"));
    // The plans still load in full (3 plans) while both console branches stay empty.
    EXPECT_EQ(session.tree()->node(0)->childCount(), 3);
    EXPECT_EQ(session.tree()->node(1)->childCount(), 0);
    EXPECT_EQ(session.tree()->node(2)->childCount(), 0);
}

TEST_F(Loading, WithNeitherItStopsAtOnce)
{
    TSitedocSession session(folders());
    session.client()->setClassID(linktest::newClassId());
    // The folder named "nothing/" is never created inside the temporary home, so no base is found
    // there.
    session.setBaseLocation(QString(), m_home.filePath(QStringLiteral("nothing/")));
    ASSERT_TRUE(loadAll(session));
    EXPECT_EQ(session.hint(), QStringLiteral("Графическая БД не обнаружена"));
    // Loading ends right away: the phase returns to kIdle and the step counter to 0, without any
    // plan having been read.
    EXPECT_EQ(session.phase(), TSitedocSession::kIdle);
    EXPECT_EQ(session.step(), 0);
    EXPECT_EQ(session.tree()->node(0)->childCount(), 0);
}

TEST_F(Loading, DamagedBaseIsReportedAndTheRestStillShown)
{
    QTemporaryDir base;
    // Only plain files are copied (QDir::Files), which matches the flat layout read from the demo
    // base.
    for (const QString &name : QDir(kDemoBase).entryList(QDir::Files))
        QFile::copy(kDemoBase + name, base.filePath(name));
    // The second plan's main file cut short.
    QFile m2(base.filePath(QStringLiteral("m2.dat")));
    ASSERT_TRUE(m2.open(QIODevice::ReadWrite));
    // Truncating m2.dat to 10 bytes leaves the second plan unreadable while the first plan's files
    // stay intact.
    m2.resize(10);
    m2.close();
    TSitedocSession session(folders());
    session.client()->setClassID(linktest::newClassId());
    // base.path() has no trailing slash, so one is appended to match the form used for kDemoBase.
    session.setBaseLocation(QString(), base.path() + QLatin1Char('/'));
    QSignalSpy hints(&session, &TSitedocSession::hintChanged);
    QSignalSpy failures(&session, &TSitedocSession::graphicBaseFailed);
    ASSERT_TRUE(loadAll(session));
    bool reported = false;
    // The test passes if any hint contains the read-error text; its position among the hints does
    // not matter.
    for (const auto &h : hints)
        reported = reported || h.at(0).toString().contains(QStringLiteral("Ошибка чтения файла"));
    EXPECT_TRUE(reported);
    // In the operator's words: no internal operation name.
    for (const auto &h : hints)
        EXPECT_FALSE(h.at(0).toString().contains(QStringLiteral("LoadPlanData"))) << h.at(0).toString().toStdString();
    // Told once, and still there when the loading has ended.
    ASSERT_EQ(failures.count(), 1);
    // The single failure message must name the damaged file.
    EXPECT_TRUE(failures.at(0).at(0).toString().contains(QStringLiteral("m2.dat")));
    EXPECT_TRUE(session.hint().contains(QStringLiteral("Загрузка данных окончена.")));
    // The final hint must contain both the end-of-loading text and the failure text, so the
    // failure is still shown once loading is complete.
    EXPECT_TRUE(session.hint().contains(failures.at(0).at(0).toString())) << session.hint().toStdString();
    // The first plan loaded whole and is shown with its objects; no empty plans after it.
    ASSERT_EQ(session.model().plans.size(), 1u);
    EXPECT_FALSE(session.model().plans[0].zones.empty());
    const TObjectNode *plans = session.tree()->node(0);
    ASSERT_EQ(plans->childCount(), 1);
    // At least three children are expected: the links list, the device list and at least one
    // object.
    EXPECT_GE(plans->node(0)->childCount(), 3);
}

TEST_F(Loading, GarbageAnswersLeaveTheConsoleBranchesEmpty)
{
    linktest::FakeServer server;
    TSitedocSession session(folders());
    session.client()->setClassID(server.classId());
    session.setBaseLocation(QString(), kDemoBase);
    ASSERT_TRUE(loadAll(session));
    // The server answers, so the session counts as linked. Yet the zones branch stays empty while
    // the three plans still load from the base.
    EXPECT_TRUE(session.linked());
    EXPECT_EQ(session.tree()->node(1)->childCount(), 0);
    EXPECT_EQ(session.tree()->node(0)->childCount(), 3);
}

TEST_F(Loading, NetworkModeWaitsForTheServersBase)
{
    TSitedocSession session(folders());
    session.client()->setClassID(linktest::newClassId());
    // In network mode the address is passed exactly as given, spaces included, with an empty local
    // folder.
    session.setBaseLocation(QStringLiteral("127.  0.  0.  1"), QString());
    QSignalSpy wanted(&session, &TSitedocSession::serverBaseWanted);
    session.activate();
    // activate() enters the waiting phase synchronously and emits serverBaseWanted once, carrying
    // the address unchanged.
    EXPECT_EQ(session.phase(), TSitedocSession::kWaitingForServer);
    ASSERT_EQ(wanted.count(), 1);
    EXPECT_EQ(wanted.first().at(0).toString(), QStringLiteral("127.  0.  0.  1"));
    // While waiting, the base folder falls back to the default base under the test's home.
    EXPECT_EQ(session.graphicBaseFolder(), folders().base);
    QSignalSpy finished(&session, &TSitedocSession::loadingFinished);
    // restartLoading() switches to local loading from that folder, and loading must finish within
    // 10 s.
    session.restartLoading();
    EXPECT_EQ(session.phase(), TSitedocSession::kLocalLoading);
    ASSERT_TRUE(finished.wait(10000));
}

TEST_F(Loading, PasswordIsAskedOnceWhenSet)
{
    TSitedocSession session(folders());
    session.client()->setClassID(linktest::newClassId());
    session.setBaseLocation(QString(), kDemoBase);
    session.setProgramPassword(QStringLiteral("abcdef"));
    QSignalSpy asked(&session, &TSitedocSession::passwordWanted);
    // Nothing answers passwordWanted, yet the loading still ends. The prompt fires exactly once in
    // the first load.
    ASSERT_TRUE(loadAll(session));
    EXPECT_EQ(asked.count(), 1);
    QSignalSpy finished(&session, &TSitedocSession::loadingFinished);
    session.restartLoading();
    ASSERT_TRUE(finished.wait(10000));
    // The count is still 1 after a restart, so a password already asked for is not asked for
    // again.
    EXPECT_EQ(asked.count(), 1);
}

// --- the console loaded at once, as reports without a window load it -------

namespace {

// What the reports read of the console, flattened for comparison.
QStringList consoleOf(const PlanModel &model)
{
    // The fields are joined in a fixed order, so any difference in content or order makes the
    // comparison fail.
    QStringList out;
    for (const TPultObject &zone : model.pultZones) {
        out << QString::fromStdString("zone " + zone.number + " " + zone.name);
        for (const TPultShleifs &loop : zone.loops)
            out << QString::fromStdString("  loop " + loop.address + "/" + loop.loop + " " + loop.name);
    }
    for (const TPultRSDevices &device : model.pultDevices) {
        out << QString::fromStdString("device " + device.address + " " + device.type);
        for (const TPultShleifs &loop : device.loops)
            out << QString::fromStdString("  loop " + loop.address + "/" + loop.loop + " zone " + loop.zone);
    }
    // The key ranges are printed as the stored indices, firstKey..lastKey, not as key codes.
    for (const TDeviceHoz &entry : model.deviceHoz)
        out << QStringLiteral("keys of %1: %2..%3").arg(entry.deviceIndex).arg(entry.firstKey).arg(entry.lastKey);
    for (const THozKey &key : model.hozKeys)
        out << QString::fromStdString("key " + key.code);
    return out;
}

} // namespace

TEST_F(Loading, ConsoleAtOnceEqualsTheWindowsTimedLoading)
{
    linktest::SimProcess sim({QStringLiteral("--adc-port"), QStringLiteral("0")});
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    TSitedocSession session(folders());
    session.client()->setClassID(sim.classId());
    // No base location is set, because only the console part of the model is compared here.
    ASSERT_TRUE(loadAll(session));
    ASSERT_TRUE(session.linked());

    // A separate model and a separate client use the same class ID, so the two loadings share
    // nothing but the served data.
    PlanModel model;
    link::TR7700Client client;
    client.setClassID(sim.classId());
    QStringList failures;
    // loadConsoleData returns true once linked and reports each failed request through the
    // callback; that is why the failures list must stay empty.
    ASSERT_TRUE(loadConsoleData(model, client, [&failures](const QString &m) { failures << m; }));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    const QStringList console = consoleOf(model);
    EXPECT_EQ(console, consoleOf(session.model()));
    // Keys included: the demo's access controllers hold some.
    EXPECT_FALSE(model.hozKeys.empty()) << console.join(u'\n').toStdString();
}

TEST_F(Loading, ConsoleAtOnceWithoutTheWorkstationLeavesTheModelAlone)
{
    PlanModel model;
    // A zone is preset so the test can show that a failed load keeps existing content instead of
    // clearing it.
    model.pultZones = {TPultObject{"1", "kept", 0, 0, {}}};
    link::TR7700Client client;
    client.setClassID(linktest::newClassId());   // nobody serves it
    // No link means the call returns false and leaves the model as it was.
    EXPECT_FALSE(loadConsoleData(model, client));
    ASSERT_EQ(model.pultZones.size(), 1u);
    EXPECT_EQ(model.pultZones[0].name, "kept");
}

TEST_F(Loading, AWorkstationThatStopsAnsweringIsAskedNoFurther)
{
    linktest::SimProcess sim({QStringLiteral("--adc-port"), QStringLiteral("0")});
    ASSERT_TRUE(sim.started()) << sim.output().toStdString();
    // Zones and devices answered, then no zone's loops: every further request
    // would wait its whole time-out.
    linktest::control(sim.classId(), "DropAnswer", {QStringLiteral("Раздел"), true});
    PlanModel model;
    link::TR7700Client client;
    client.setClassID(sim.classId());
    // With a 300 ms time-out, ten unanswered zone requests would already take 3 s. The 3000 ms
    // bound therefore proves the loading stops after the first one.
    client.setRequestTimeout(300);
    QStringList failures;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(loadConsoleData(model, client, [&failures](const QString &m) { failures << m; }));
    // Exactly one failure is reported, for the first unanswered request.
    EXPECT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    EXPECT_LT(timer.elapsed(), 3000);   // one time-out, not one per zone
    EXPECT_FALSE(model.pultZones.empty());
    EXPECT_FALSE(model.pultDevices.empty());
    EXPECT_TRUE(model.pultZones.front().loops.empty());
    // Keys are requested after the loops, so once the workstation is given up they are never
    // fetched.
    EXPECT_TRUE(model.hozKeys.empty());

    // The next load asks afresh.
    linktest::control(sim.classId(), "DropAnswer", {QStringLiteral("Раздел"), false});
    PlanModel again;
    failures.clear();
    // The same client object is reused, so giving up in one call carries no state into the next.
    ASSERT_TRUE(loadConsoleData(again, client, [&failures](const QString &m) { failures << m; }));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_FALSE(again.pultZones.front().loops.empty());
}

// What the window changes goes through the session: the palette reaches the
// model the plan view and the reports draw from, and the shutdown writes
// every change and lets go of the tree before the model.
TEST_F(Loading, WindowChangesReachTheModelAndTheSettingsFile)
{
    TSitedocSession session(folders());
    session.client()->setClassID(linktest::newClassId());
    const QString file = m_home.filePath(QStringLiteral("registry.ini"));
    // The settings file sits in the temporary home, so shutdown writes there and the test reads it
    // back afterwards.
    session.setSettingsFile(file);
    session.setBaseLocation(QString(), kDemoBase);
    ASSERT_TRUE(loadAll(session));
    ASSERT_FALSE(session.model().plans.empty());

    PlanColors plan = session.settings().planColors;
    // Colour index 2 is set to 0x123456. It comes back below under the key "plancl2".
    plan.setColor(2, 0x123456);
    QSignalSpy repaint(&session, &TSitedocSession::paletteChanged);
    // Before the assertions, setPalette emits paletteChanged once and copies the plan colours into
    // the model the views draw from.
    session.setPalette(plan, session.settings().rowColors);
    EXPECT_EQ(repaint.count(), 1);
    EXPECT_EQ(session.model().planColors.color(2), 0x123456);
    // A negative quality is stored exactly as given; -70 is read back.
    session.setJpegQuality(-70);
    // The folder is given without a slash, and it is written back with a trailing '/' appended.
    session.setBaseLocation(QString(), m_home.filePath(QStringLiteral("elsewhere")));

    QSignalSpy letGo(&session, &TSitedocSession::treeAboutToChange);
    session.shutdown();
    // A second shutdown emits no further treeAboutToChange, so the tree is released only once.
    session.shutdown();
    EXPECT_EQ(letGo.count(), 1);
    EXPECT_TRUE(session.model().plans.empty());
    // After shutdown the model holds no plans and the tree is a bare root whose branches are
    // empty.
    EXPECT_EQ(session.tree()->node(0)->childCount(), 0);

    // The file is read only after shutdown, which shows that shutdown itself writes every changed
    // setting.
    Registry registry(file);
    const RegistryKey key = registry.openKey(kSettingsKeyPath, false);
    EXPECT_EQ(key.readInteger(QStringLiteral("plancl2"), 0), 0x123456);
    EXPECT_EQ(key.readInteger(QStringLiteral("JPEGmain"), 0), -70);
    EXPECT_EQ(key.readString(QStringLiteral("GPath")), m_home.filePath(QStringLiteral("elsewhere/")));
}
