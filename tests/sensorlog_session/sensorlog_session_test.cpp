// The session against the ADC service stand-in hosted in the test: loading
// the configuration, sensor commands, the password exchange, losing and
// regaining the connection, hostile and chopped streams; and the file source.

#include "adc_service.h"

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/session/sensorlog_session.h"

#include "link_test_support.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>

#include <memory>

using namespace sardon::sensorlog;
using sardon::sim::AdcInstallation;
using sardon::sim::AdcService;
using sardon::sim::AdcServiceOptions;
using sardon::testing::waitFor;

namespace {

// Each test owns one service hosted in the test process and one session. Members are destroyed in
// reverse order, so the session goes before the service it talks to. startService must run before
// openRemote, because openRemote reads the port the service was given.
class SensorlogSessionTest : public ::testing::Test
{
protected:
    void startService(AdcServiceOptions options = {})
    {
        // These settings are forced whatever the caller passed, while the caller's other fields
        // are kept. One day of history at 900-second steps gives 86400 / 900 = 96 steps per
        // sensor, which keeps every load short.
        options.liveIntervalMs = 0;
        options.historyDays = 1;
        options.historyStepSeconds = 900;
        service = std::make_unique<AdcService>(AdcInstallation::demo(nullptr), options);
        // Port 0 lets the system choose a free port; serverPort() reports it afterwards.
        ASSERT_NO_THROW(service->listen(QHostAddress::LocalHost, 0));
    }

    // The connection and the configuration arrive later through the event loop, so every caller
    // follows this with a waitFor.
    void openRemote()
    {
        TSensorlogSettings settings;
        settings.source = kSourceRemote;
        settings.ipAddress = QStringLiteral("127.0.0.1");
        settings.port = service->serverPort();
        session.setSettings(settings);
        session.OpenDataSource();
    }

    // The configuration has arrived and been handled.
    bool loaded()
    {
        // All five conditions must hold together. Sensors may already be in the store while the
        // loading window is still up or the total is still unknown, and that state does not count
        // as loaded.
        return session.isConnected() && !session.lists().devices().empty() && session.store().size() > 0
            && !session.loadProgress().shown() && session.loadProgress().totalKnown();
    }

    // The total history bytes in the store serve as a duplicate detector: a history received twice
    // and stored twice would roughly double this figure.
    std::size_t historyBytes() const { return session.store().historyBytes(); }

    std::unique_ptr<AdcService> service;
    TSensorlogSession session;
};

} // namespace

// Exactly one loadingShown, one loadingClosed and one connectionStateChanged are expected for a
// single clean load.
TEST_F(SensorlogSessionTest, LoadsTheConfigurationWithTheLoadingWindow)
{
    startService();
    QSignalSpy shown(&session, &TSensorlogSession::loadingShown);
    QSignalSpy closed(&session, &TSensorlogSession::loadingClosed);
    QSignalSpy state(&session, &TSensorlogSession::connectionStateChanged);
    openRemote();
    ASSERT_TRUE(waitFor([&] { return loaded(); }));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(state.count(), 1);
    // The count of done items may pass the announced total, so only "at least" is checked.
    EXPECT_GE(session.loadProgress().done(), session.loadProgress().total());
    const AdcInstallation &demo = service->installation();
    EXPECT_EQ(session.store().size(), demo.sensors.size());
    EXPECT_EQ(session.lists().devices().size(), demo.devices.size());
    EXPECT_EQ(session.lists().zones().size(), demo.zones.size());
    EXPECT_FALSE(session.visibleSensors().empty());
    // The raw temperatures arrived as converted values once the type was known.
    const TSensorRecord *raw = session.store().find(2, 2);
    // Loop 2/2 of the demo installation is the one whose values arrive raw and are converted once
    // its type code is known.
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::uint16_t(raw->typeCode), sardon::sim::kTypeTemperatureRaw);
    EXPECT_GT(raw->convertedRecords, 0);
    EXPECT_EQ(raw->zone, demo.findLoop(2, 2)->zone);
    EXPECT_TRUE(session.canAdd());
    EXPECT_TRUE(session.canRestoreByList());
    EXPECT_GT(session.bytesReceived(), 0u);
    // Eight bytes sent means the hello alone went out: no password and no command.
    EXPECT_EQ(session.bytesSent(), 8u); // hello
}

TEST_F(SensorlogSessionTest, AddedSensorComesBackAndSurvivesAReconnectWithoutRepeats)
{
    startService();
    openRemote();
    ASSERT_TRUE(waitFor([&] { return loaded(); }));
    ASSERT_EQ(session.store().find(2, 4), nullptr);
    // The command asks for an interval of 90, so seeing 90 later shows the stored record came from
    // this command.
    session.SendSensorCommand(2, 4, kStateAdded, 90, 2);
    // Immediately after sending, the store is unchanged; the sensor appears only once the service
    // echoes it back.
    EXPECT_EQ(session.store().find(2, 4), nullptr); // only the service's answer changes the store
    ASSERT_TRUE(waitFor([&] { return session.store().find(2, 4) != nullptr; }));
    const std::size_t rows = session.visibleSensors().size();
    EXPECT_EQ(session.store().find(2, 4)->interval, 90);
    // Exactly one command reached the service, so the request was not sent twice.
    ASSERT_EQ(service->receivedCommands().size(), 1u);

    const std::size_t held = historyBytes();
    QSignalSpy state(&session, &TSensorlogSession::connectionStateChanged);
    // Cutting the link in the middle of a message leaves the session holding a partial message. It
    // must throw that away and reconnect, which produces at least two state changes: one for the
    // loss and one for the return.
    service->dropConnectionsMidMessage();
    ASSERT_TRUE(waitFor([&] { return state.count() >= 2 && session.isConnected() && loaded(); }, 10000));
    // Live samples are pushed only after the service counts the reconnected client as ready, so
    // the round below goes to this session.
    ASSERT_TRUE(waitFor([&] { return service->readyClientCount() == 1; }));
    // The service sent its whole history again: nothing was stored twice. Only
    // the live round it sent before dropping may have added a sample each.
    service->sendLiveSamples();
    ASSERT_TRUE(waitFor([&] { return historyBytes() > held; }));
    // Worked bound: with N sensors, the history may grow by at most 2 × N × kAcpSampleSize. That
    // is one sample from the round sent before the drop and one from this round. A history stored
    // twice would overshoot it by far.
    EXPECT_LE(historyBytes(), held + 2 * service->installation().sensors.size() * kAcpSampleSize);
    // The configuration sent again after the reconnect adds no grid rows.
    EXPECT_EQ(session.visibleSensors().size(), rows);
}

TEST_F(SensorlogSessionTest, CommandsWhileNotConnectedAreDropped)
{
    startService();
    const quint16 port = service->serverPort();
    // Destroying the service frees its port, so the session's connection attempt finds nobody
    // listening.
    service.reset();
    TSensorlogSettings settings;
    settings.source = kSourceRemote;
    settings.port = port;
    session.setSettings(settings);
    session.OpenDataSource();
    // The command is sent while no connection exists; it reaches no one and the store stays empty.
    session.SendSensorCommand(1, 1, kStateAdded, 60, 1);
    EXPECT_EQ(session.store().size(), 0u);
    EXPECT_FALSE(session.canAdd());
    EXPECT_FALSE(session.canRestoreByList());
}

TEST_F(SensorlogSessionTest, ChoppedStreamLoadsTheSame)
{
    startService();
    // With a chunk size of 3, every message arrives in pieces of at most three bytes. The reader
    // must rebuild messages across many reads, so the wait is longer here.
    service->setChunkSize(3);
    openRemote();
    ASSERT_TRUE(waitFor([&] { return loaded(); }, 20000));
    EXPECT_EQ(session.store().size(), service->installation().sensors.size());
}

TEST_F(SensorlogSessionTest, HostileLengthDropsTheConnectionAndItComesBack)
{
    startService();
    openRemote();
    ASSERT_TRUE(waitFor([&] { return loaded(); }));
    const std::size_t held = historyBytes();
    QSignalSpy errors(&session, &TSensorlogSession::connectionError);
    QSignalSpy state(&session, &TSensorlogSession::connectionStateChanged);
    // A length field far beyond any real message makes the session raise a connection error, drop
    // the link and reconnect. The history must stay exactly as it was: nothing partial is stored
    // and nothing is stored twice.
    service->sendHostileLength(0x7FFFFFF0);
    ASSERT_TRUE(waitFor([&] { return state.count() >= 2 && loaded(); }, 10000));
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("FClient.WmSocketEvent.Recv: Сообщение очень длинно"));
    EXPECT_EQ(historyBytes(), held);

    // A length of 3 takes a separate path: it yields a second error with a different text.
    service->sendHostileLength(3);
    ASSERT_TRUE(waitFor([&] { return errors.count() >= 2; }));
    EXPECT_EQ(errors.last().first().toString(), QStringLiteral("FClient.WmSocketEvent.Recv: Неправильный аргумент"));
}

TEST_F(SensorlogSessionTest, NoStorageFileEndsTheLoadWithAWarning)
{
    AdcServiceOptions options;
    // The service reports that it has no storage file. The session must raise the noStorageFile
    // warning and still close its loading window.
    options.noStorageFile = true;
    startService(options);
    QSignalSpy warning(&session, &TSensorlogSession::noStorageFile);
    QSignalSpy shown(&session, &TSensorlogSession::loadingShown);
    openRemote();
    // The loading window was shown once and closed again by the warning, not left open.
    ASSERT_TRUE(warning.wait(5000));
    EXPECT_FALSE(session.loadProgress().shown());
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(SensorlogSessionTest, EmbeddedGraphTakesOnlyItsSensor)
{
    startService();
    // With an embedded sensor set, the session keeps only sensor 3/1. The store therefore never
    // holds more than this one record, and the add command is unavailable.
    session.setEmbeddedSensor(TSensorKey{3, 1});
    openRemote();
    ASSERT_TRUE(waitFor([&] { return session.isConnected() && session.store().size() == 1
                                 && session.store()[0].history.size() > 1000; }));
    EXPECT_EQ(session.store()[0].address, 3);
    EXPECT_FALSE(session.canAdd());
}

// ------------------------------------------------------------------ password

namespace {

// Every test in this group runs against a service that requires a password; SetUp starts that
// service before each test.
class PasswordTest : public SensorlogSessionTest
{
protected:
    void SetUp() override
    {
        AdcServiceOptions options;
        options.password = QStringLiteral("Пароль7");
        startService(options);
    }
};

} // namespace

TEST_F(PasswordTest, RememberedPasswordIsSentWithoutAsking)
{
    QSignalSpy wanted(&session, &TSensorlogSession::passwordWanted);
    // A remembered password that matches is sent as soon as the service asks, so passwordWanted is
    // never emitted.
    session.setRememberedPassword(QStringLiteral("Пароль7"));
    openRemote();
    ASSERT_TRUE(waitFor([&] { return loaded(); }));
    EXPECT_EQ(wanted.count(), 0);
}

TEST_F(PasswordTest, AskedPasswordIsUsedAndKeptWhenToBeRemembered)
{
    QSignalSpy wanted(&session, &TSensorlogSession::passwordWanted);
    openRemote();
    ASSERT_TRUE(wanted.wait(5000));
    EXPECT_TRUE(session.passwordPending());
    // The second argument asks for the password to be remembered; passwordToRemember then returns
    // it after a successful load.
    session.answerPassword(QStringLiteral("Пароль7"), true);
    ASSERT_TRUE(waitFor([&] { return loaded(); }));
    EXPECT_EQ(session.passwordToRemember(), QStringLiteral("Пароль7"));
    EXPECT_EQ(wanted.count(), 1);
}

TEST_F(PasswordTest, SecondRequestOnAConnectionAsksTheUserAgain)
{
    QSignalSpy wanted(&session, &TSensorlogSession::passwordWanted);
    // The service refuses the remembered password, so the session asks the user once. Answering
    // with remember off still completes the load.
    session.setRememberedPassword(QStringLiteral("старый"));
    openRemote();
    ASSERT_TRUE(wanted.wait(5000)); // the remembered one was refused
    session.answerPassword(QStringLiteral("Пароль7"), false);
    ASSERT_TRUE(waitFor([&] { return loaded(); }));
    EXPECT_EQ(wanted.count(), 1);
}

TEST_F(PasswordTest, CancelSendsNothing)
{
    QSignalSpy wanted(&session, &TSensorlogSession::passwordWanted);
    openRemote();
    ASSERT_TRUE(wanted.wait(5000));
    // Cancelling clears the pending request and sends nothing. The link stays up, only the 8-byte
    // hello has gone out, and the service counts no ready client.
    session.cancelPassword();
    EXPECT_FALSE(session.passwordPending());
    // Still connected, nothing loaded, nothing sent but hello.
    ASSERT_TRUE(waitFor([&] { return session.isConnected(); }));
    EXPECT_EQ(session.bytesSent(), 8u);
    EXPECT_EQ(session.store().size(), 0u);
    EXPECT_EQ(service->readyClientCount(), 0);
}

// ---------------------------------------------------------------- file source

namespace {

// The settings of a session that reads path, re-reading it at every tick
// when asked.
TSensorlogSettings fileSource(const QString &path, bool rereadEveryTick = false)
{
    TSensorlogSettings settings;
    settings.source = kSourceFile;
    settings.acpFile = path;
    // updateCheck turns re-reading at every tick on or off; updateSeconds sets the tick length to
    // one second.
    settings.updateCheck = rereadEveryTick;
    settings.updateSeconds = 1;
    return settings;
}

} // namespace

TEST(SensorlogFileSource, CommandsGoToTheFileAndTheStoreAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.acp"));
    TSensorlogSession session;
    const TSensorlogSettings settings = fileSource(path);
    session.setSettings(settings);
    // With a file source, each command is written to the file and applied to the store at once. No
    // answer is awaited.
    session.OpenDataSource(); // a missing file is created
    EXPECT_TRUE(session.fileLoaded());
    EXPECT_TRUE(session.canAdd());
    EXPECT_FALSE(session.canRestoreByList());
    EXPECT_EQ(session.windowTitle(), QStringLiteral("sensorlog - Управление считыванием и просмотр АЦП [") + path + "]");

    session.SendSensorCommand(4, 2, kStateAdded, 60, 1);
    // The add and the delete are two settings records for the same loop, so they make one row
    // whose state is the last one written.
    session.SendSensorCommand(4, 2, kStateDeleted, 60, 1);
    ASSERT_EQ(session.visibleSensors().size(), 1u);
    EXPECT_EQ(session.store()[0].state, kStateDeleted);

    // A second session opened on the same file sees what was written. Its one sensor holds both
    // settings records, 2 × kAcpSettingsSize bytes of history.
    TSensorlogSession reader;
    reader.setSettings(settings);
    reader.OpenDataSource();
    ASSERT_EQ(reader.store().size(), 1u);
    EXPECT_EQ(reader.store()[0].state, kStateDeleted);
    EXPECT_EQ(reader.store()[0].history.size(), 2 * kAcpSettingsSize);
}

// With re-reading on, a command's settings record is written to the file and
// taken once: the next re-read starts after it, and what others appended
// before it comes in too, in the file's order.
TEST(SensorlogFileSource, ReReadingDoesNotTakeOurOwnCommandTwice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.acp"));
    TSensorlogSession session;
    session.setSettings(fileSource(path, true));
    session.OpenDataSource();
    ASSERT_TRUE(session.fileLoaded());

    session.SendSensorCommand(4, 2, kStateAdded, 60, 1);
    // The tick re-reads the file, but the command's own record was already taken when it was
    // written. The history therefore still holds a single record.
    ASSERT_TRUE(session.refreshTick());
    ASSERT_EQ(session.store().size(), 1u);
    EXPECT_EQ(session.store()[0].history.size(), kAcpSettingsSize);

    // Another program appends between our commands.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // This record is written straight to the file, bypassing the session, as another program
        // would append it.
        const auto foreign = encodeAcpRecord(AcpSettings{4, 2, 1, 30, kStateChanged, 45000});
        file.write(reinterpret_cast<const char *>(foreign.data()), qint64(foreign.size()));
    }
    session.SendSensorCommand(4, 2, kStateDeleted, 60, 1);
    ASSERT_TRUE(session.refreshTick());
    // Two ticks run so that a second re-read finds nothing new. The totals are then three records
    // in history and in the file: ours, the foreign one, then ours. Worked size: header + 3 ×
    // kAcpSettingsSize.
    ASSERT_TRUE(session.refreshTick());
    ASSERT_EQ(session.store().size(), 1u);
    EXPECT_EQ(session.store()[0].history.size(), 3 * kAcpSettingsSize);
    EXPECT_EQ(session.store()[0].state, kStateDeleted);
    EXPECT_EQ(QFileInfo(path).size(), qint64(kAcpFileHeaderSize + 3 * kAcpSettingsSize));
}

// A data file rewritten in place by a longer one is loaded afresh.
TEST(SensorlogFileSource, ReReadingLoadsARewrittenFileAfresh)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.acp"));
    // fileOf builds a complete data file in memory: the header followed by the given records in
    // order.
    const auto fileOf = [](std::initializer_list<AcpSettings> records) {
        const auto header = encodeAcpFileHeader();
        QByteArray bytes(reinterpret_cast<const char *>(header.data()), qsizetype(header.size()));
        for (const AcpSettings &r : records) {
            const auto rec = encodeAcpRecord(r);
            bytes.append(reinterpret_cast<const char *>(rec.data()), qsizetype(rec.size()));
        }
        return bytes;
    };
    const auto overwrite = [&](const QByteArray &bytes) {
        QFile file(path);
        // Truncate rewrites the file in place, so the new contents start at offset zero rather
        // than being appended.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    overwrite(fileOf({AcpSettings{1, 1, 1, 60, kStateAdded, 1}}));
    TSensorlogSession session;
    session.setSettings(fileSource(path, true));
    session.OpenDataSource();
    ASSERT_EQ(session.store().size(), 1u);

    // The rewrite is longer than the old file, so it cannot pass for a plain append. After one
    // tick the store holds only the three new sensors at address 7, each with one settings record;
    // sensor 1/1 is gone.
    overwrite(fileOf({AcpSettings{7, 3, 1, 60, kStateAdded, 2}, AcpSettings{7, 4, 1, 60, kStateAdded, 2},
                      AcpSettings{7, 5, 1, 60, kStateAdded, 2}}));
    ASSERT_TRUE(session.refreshTick());
    ASSERT_EQ(session.store().size(), 3u);
    for (const TSensorRecord &s : session.store()) {
        EXPECT_EQ(s.address, 7);
        EXPECT_EQ(s.history.size(), kAcpSettingsSize);
    }
}

TEST(SensorlogFileSource, ForeignFileLeavesThePlainTitle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foreign.acp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes that do not start with a data file header make the file foreign to the session.
    file.write("not an acp file");
    file.close();
    TSensorlogSession session;
    TSensorlogSettings settings;
    settings.acpFile = path;
    session.setSettings(settings);
    QSignalSpy failed(&session, &TSensorlogSession::failed);
    session.OpenDataSource();
    EXPECT_FALSE(session.fileLoaded());
    EXPECT_FALSE(session.canAdd());
    EXPECT_EQ(session.windowTitle(), QStringLiteral("sensorlog - Управление считыванием и просмотр АЦП"));
    // Exactly one failure is reported, carrying the operator-facing text.
    ASSERT_EQ(failed.count(), 1);
    // What the operator reads: the text, not the operation's internal name.
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("Не наш файл"));

    // No file chosen yet (a first start): nothing is tried, nothing failed.
    session.setSettings(TSensorlogSettings{});
    // Empty settings name no file. Opening then tries nothing, and the failure count stays at one.
    session.OpenDataSource();
    EXPECT_FALSE(session.fileLoaded());
    EXPECT_EQ(failed.count(), 1);
}

// ------------------------------------------------- workstation synchronisation

TEST(SensorlogWorkstationSync, OffDoesNothingAndAMissingWorkstationMeansNoLink)
{
    TSensorlogSession session;
    TSensorlogSettings settings;
    session.setSettings(settings);
    // Synchronisation is off by default, and a new period does not switch it on.
    EXPECT_EQ(session.syncState(), TSyncState::Disabled);
    session.periodBeganAt(45000.5);
    EXPECT_EQ(session.syncState(), TSyncState::Disabled);

    settings.synchronise = true;
    session.setSettings(settings);
    EXPECT_EQ(session.syncState(), TSyncState::Enabled);
    // A server class nobody serves or activates: the link cannot be made.
    session.setWorkstationClassId(QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
    QSignalSpy changes(&session, &TSensorlogSession::syncStateChanged);
    session.periodBeganAt(45000.5);
    ASSERT_TRUE(waitFor([&] { return session.syncState() == TSyncState::NoLink; }, 10000));
    // Exactly two changes are expected: Request when the period begins, then NoLink when the link
    // cannot be made.
    ASSERT_EQ(changes.count(), 2); // request under way, then no link
}

// Against r7700sim started by D-Bus activation on the test's private bus.
TEST(SensorlogWorkstationSync, TheWorkstationsSettingsDecideBetweenEnabledAndMismatch)
{
    TSensorlogSession session;
    TSensorlogSettings settings;
    settings.synchronise = true;
    settings.ipAddress = QStringLiteral("127.0.0.1");
    session.setSettings(settings);
    session.periodBeganAt(45000.5);
    // Waiting until the state leaves Request lets the outcome be read from a single answer of the
    // workstation.
    ASSERT_TRUE(waitFor([&] { return session.syncState() != TSyncState::Request; }, 15000));
    EXPECT_EQ(session.syncState(), TSyncState::Enabled);

    // The local service is not the one configured.
    settings.ipAddress = QStringLiteral("192.0.2.77");
    session.setSettings(settings);
    session.periodBeganAt(45000.75);
    ASSERT_TRUE(waitFor([&] { return session.syncState() != TSyncState::Request; }, 15000));
    EXPECT_EQ(session.syncState(), TSyncState::Mismatch);
}

// A workstation that holds its name on the bus but answers nothing (stopped):
// the window goes on while the request waits on the link's thread, the wait
// ends after the request timeout, and the steps that follow do not ask again
// at once.
TEST(SensorlogWorkstationSync, StoppedWorkstationHoldsNeitherTheWindowNorEveryStep)
{
    sardon::linktest::SimProcess workstation;
    ASSERT_TRUE(workstation.started());
    const auto pid = pid_t(workstation.process().processId());
    // SIGSTOP freezes the workstation process, so it keeps its name on the bus but answers
    // nothing.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // The destructor sends SIGCONT whenever the test leaves this scope, including when an ASSERT
    // returns early. The frozen process is never left behind.
    struct Resume
    {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};

    TSensorlogSession session;
    session.setWorkstationClassId(workstation.classId());
    // A 700 ms timeout bounds the wait on the link's thread.
    session.setWorkstationRequestTimeout(700);
    TSensorlogSettings settings;
    settings.synchronise = true;
    settings.ipAddress = QStringLiteral("127.0.0.1");
    session.setSettings(settings);
    QSignalSpy changes(&session, &TSensorlogSession::syncStateChanged);

    session.periodBeganAt(45000.5);
    // Back at once: the request is under way, not waited for here.
    EXPECT_EQ(session.syncState(), TSyncState::Request);
    int ticks = 0;
    QTimer ticker;
    // The ticker calls periodBeganAt every 20 ms with a growing value, much as the window's timer
    // does. At 700 ms per timeout, about 35 ticks fit into the wait, so 5 is a low floor.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; session.periodBeganAt(45000.5 + ticks); });
    ticker.start(20);
    ASSERT_TRUE(waitFor([&] { return session.syncState() == TSyncState::NoLink; }, 10000));
    // The window's timer kept running meanwhile, every step of it.
    EXPECT_GE(ticks, 5);
    // The steps during the wait and after the failure asked nothing more:
    // a good number of further steps go by without a new request.
    const int failedAt = ticks;
    // Fifteen more ticks, about 300 ms at 20 ms each, must pass without any new request.
    ASSERT_TRUE(waitFor([&] { return ticks >= failedAt + 15; }, 10000));
    ticker.stop();
    // Still only two changes: Request, then NoLink. A new request during the wait or after the
    // failure would have added more.
    ASSERT_EQ(changes.count(), 2) << "asked again at a step after the failure";
    EXPECT_EQ(changes[0][0].value<TSyncState>(), TSyncState::Request);
    EXPECT_EQ(session.syncState(), TSyncState::NoLink);
}
