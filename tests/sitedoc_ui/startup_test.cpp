// sitedoc's start-up forms and exit codes, run as the program itself.

#include "common/core/registry.h"
#include "common/core/text_codec.h"
#include "sitedoc/session/exit_codes.h"
#include "sitedoc/session/password_hash.h"
#include "sitedoc/session/sitedoc_settings.h"
#include "wait_for.h"

#include <QDir>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

// The built program; TwentyThreeRegistersOnly also expects this exact string as the registered
// "Path".
const QString kProgram = QStringLiteral(SARDON_BINARY_DIR "/bin/sitedoc");
// The bus name whose appearance SecondStartRaisesTheFirst takes as the sign that the first
// instance is up.
const QString kServiceName = QStringLiteral("ru.kavrel.Sardon.Sitedoc");

// A session bus of the test's own: the programs started here own sitedoc's
// name on it, so that tests running side by side never see each other's.
class PrivateBus
{
public:
    // Starts dbus-daemon with the build tree's config. --nofork keeps it as this QProcess's child,
    // and --print-address=1 writes its address on standard output. The first line is read as the
    // address. If the daemon fails to start, or prints nothing within 10 seconds, the address
    // stays empty, and Startup::SetUp asserts on that.
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=" SARDON_BINARY_DIR "/dbus/session.conf"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && sardon::testing::waitFor([this] { return m_daemon.canReadLine(); }, 10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Terminates the daemon and waits, so no bus outlives its test.
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    const QString &address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Members are built in declaration order and destroyed in reverse, so the private bus is up before
// the directory exists and goes down only after the directory is removed.
class Startup : public ::testing::Test
{
protected:
    // Every run of the program gets the same environment: the private bus, a registry file and
    // home inside the temporary folder, no keyring, and the offscreen platform so the program can
    // build its window without a display.
    void SetUp() override
    {
        ASSERT_FALSE(m_bus.address().isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("SARDON_REGISTRY"), m_dir.filePath(QStringLiteral("registry.ini")));
        env.insert(QStringLiteral("SARDON_HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("SARDON_NO_KEYRING"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env = env;
    }

    // Returns -1 when the program has not finished within 30 seconds, so a hang shows up as a
    // mismatch with the expected status instead of blocking the suite.
    int run(const QStringList &args, QProcess &process)
    {
        process.setProcessEnvironment(m_env);
        process.start(kProgram, args);
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitCode();
    }

    PrivateBus m_bus;
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

} // namespace

// Both the "23" form and "--register" must end with kExitRegistered. Afterwards the plugin key
// holds the program path and the menu name, while the settings key stays absent, so registering
// writes nothing else.
TEST_F(Startup, TwentyThreeRegistersOnly)
{
    for (const QStringList &args : {QStringList{QStringLiteral("23")}, QStringList{QStringLiteral("--register")}}) {
        QProcess process;
        EXPECT_EQ(run(args, process), kExitRegistered) << process.readAllStandardError().toStdString();
    }
    Registry registry(m_dir.filePath(QStringLiteral("registry.ini")));
    const RegistryKey key = registry.openKey(kPluginKeyPath, false);
    EXPECT_EQ(key.readString(QStringLiteral("Path")), kProgram);
    EXPECT_EQ(key.readString(QStringLiteral("MenuName")), QStringLiteral("ПО Автодокументирования"));
    EXPECT_FALSE(registry.keyExists(kSettingsKeyPath));
}

TEST_F(Startup, SecondStartRaisesTheFirst)
{
    // A named connection of the test's own to the private bus, used only to watch for the service
    // name; it is dropped by name at the end.
    QDBusConnection connection = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("startup-test"));
    QDBusConnectionInterface *bus = connection.interface();
    ASSERT_TRUE(bus);
    QProcess first;
    first.setProcessEnvironment(m_env);
    first.start(kProgram, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first instance may take a while to come up, so the second start is made only once the
    // first owns kServiceName; otherwise both could race for it.
    ASSERT_TRUE(sardon::testing::waitFor([&] { return bus->isServiceRegistered(kServiceName).value(); }, 20000));
    QProcess second;
    EXPECT_EQ(run({}, second), kExitAlreadyRunning);
    first.terminate();
    first.waitForFinished(10000);
    QDBusConnection::disconnectFromBus(QStringLiteral("startup-test"));
}

// A verbosity of 9 and an unknown option must both be refused with status 2.
TEST_F(Startup, WrongOptionsAreRefused)
{
    QProcess process;
    EXPECT_EQ(run({QStringLiteral("--verbosity"), QStringLiteral("9")}, process), 2);
    QProcess unknown;
    EXPECT_EQ(run({QStringLiteral("--nonsense")}, unknown), 2);
}

// A command-line report run with the demo base must exit 0, leave three *.htm* pages, and print
// one "Отчет:" line per page on standard output.
TEST_F(Startup, ReportFromTheCommandLineWritesHtmlWithoutAWindow)
{
    QTemporaryDir out;
    QProcess process;
    const int status = run({QStringLiteral("--report"), QStringLiteral("all"), QStringLiteral("--base"),
                            QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase"), QStringLiteral("--format"),
                            QStringLiteral("html"), QStringLiteral("--output"), out.path()},
                           process);
    EXPECT_EQ(status, 0) << process.readAllStandardError().toStdString();
    const QStringList pages = QDir(out.path()).entryList({QStringLiteral("*.htm*")}, QDir::Files);
    EXPECT_EQ(pages.size(), 3) << pages.join(u' ').toStdString();
    const QString printed = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(printed.count(QStringLiteral("Отчет:")), pages.size()) << printed.toStdString();
    // The workstation (started on demand by the bus) gave the console: its
    // zones, and the plans its loops are shown on.
    QFile logical(QDir(out.path()).filePath(QStringLiteral("frazd.htm")));
    ASSERT_TRUE(logical.open(QIODevice::ReadOnly));
    // The page is stored in CP1251, so it is decoded before searching for Cyrillic text.
    const QString zones = sardon::text::fromCp1251ToQString(logical.readAll().toStdString());
    EXPECT_TRUE(zones.contains(QStringLiteral("[1] Вестибюль"))) << zones.left(2000).toStdString();
    EXPECT_TRUE(zones.contains(QStringLiteral("[2]СК-20</TD><TD>[Корпус А, этаж 1]"), Qt::CaseInsensitive))
        << zones.left(4000).toStdString();
    // The run is no start of the program: it registers nothing.
    Registry registry(m_dir.filePath(QStringLiteral("registry.ini")));
    // A report run must not write the plugin key that a registering start writes.
    EXPECT_FALSE(registry.keyExists(kPluginKeyPath));
}

// The command line's reports take the stored row colours and sections as
// the window's do: plan rows highlighted blue, and only the links section.
TEST_F(Startup, ReportFromTheCommandLineUsesTheStoredRowColours)
{
    {
        // The Registry lives in its own block, so it is synced and gone before the program reads
        // the same file.
        Registry registry(m_dir.filePath(QStringLiteral("registry.ini")));
        RegistryKey key = registry.openKey(kSettingsKeyPath, true);
        // 16711680 is 0xFF0000, and the page is expected to show it as #0000FF, so the stored
        // value keeps blue in its high byte.
        key.writeInteger(QStringLiteral("tblcl0"), 16711680);   // blue, highlight on
        key.writeInteger(QStringLiteral("tblcl4"), -1);         // link rows: highlight off
        // With only the links bit, the plans page must have "Ссылка" rows and neither zone nor
        // device rows.
        key.writeInteger(QStringLiteral("rfiltr"), 0x01);       // links only
        ASSERT_TRUE(registry.sync());
    }
    QTemporaryDir out;
    QProcess process;
    const int status = run({QStringLiteral("--report"), QStringLiteral("plans"), QStringLiteral("--base"),
                            QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase"), QStringLiteral("--output"), out.path()},
                           process);
    ASSERT_EQ(status, 0) << process.readAllStandardError().toStdString();
    QFile plans(QDir(out.path()).filePath(QStringLiteral("plans.htm")));
    ASSERT_TRUE(plans.open(QIODevice::ReadOnly));
    const QString page = sardon::text::fromCp1251ToQString(plans.readAll().toStdString());
    EXPECT_TRUE(page.contains(QStringLiteral("<TD bgColor=#0000FF>План помещения</TD>"))) << page.left(3000).toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<TD>Ссылка</TD>"))) << page.left(3000).toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<TD>Раздел</TD>")));
    EXPECT_FALSE(page.contains(QStringLiteral(">Прибор</TD>")));
}

// The reports show the whole installation: with a program password set,
// the command line asks for it as the window does. Standard input that gives
// nothing, and a wrong password, each end the run with a status of their own
// before any report is written.
TEST_F(Startup, ReportFromTheCommandLineAsksForTheProgramPassword)
{
    {
        Registry registry(m_dir.filePath(QStringLiteral("registry.ini")));
        RegistryKey key = registry.openKey(kSettingsKeyPath, true);
        // Only the hash made by PasswordHash::make is stored, never the plain password.
        key.writeString(QStringLiteral("mainstr"), PasswordHash::make(QStringLiteral("секрет12")));
        ASSERT_TRUE(registry.sync());
    }
    struct Case
    {
        const char *name;
        // When empty, nothing is written and standard input is closed at once, so the program
        // meets end of input on its first read.
        std::optional<QByteArray> input; // nothing: standard input closed at once
        // Expected exit status: 5 when no input arrives, 4 for a wrong password, and 0 for the
        // right one.
        int status;
    };
    for (const Case &c : {Case{"no input", std::nullopt, 5}, Case{"wrong", QByteArray("секрет13\n"), 4},
                          Case{"right", QByteArray("секрет12\n"), 0}}) {
        QTemporaryDir out;
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(kProgram, {QStringLiteral("--report"), QStringLiteral("plans"), QStringLiteral("--base"),
                                 QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase"), QStringLiteral("--output"),
                                 out.path()});
        ASSERT_TRUE(process.waitForStarted(5000));
        if (c.input)
            process.write(*c.input);
        // Closing the write channel after the optional write lets the program see end of input
        // instead of waiting for more.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(30000)) << c.name;
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), c.status) << c.name << ": " << errors.toStdString();
        // AllEntries with NoDotAndDotDot counts any file or folder left behind, so a refused run
        // must leave the output folder completely empty.
        const QStringList written = QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (c.status == 0) {
            EXPECT_TRUE(written.contains(QStringLiteral("plans.htm"))) << c.name;
        } else {
            EXPECT_TRUE(written.isEmpty()) << c.name;
            // A refused run must say why on standard error, in a message containing "password".
            EXPECT_TRUE(errors.contains(QStringLiteral("password"))) << c.name << ": " << errors.toStdString();
        }
        // In every case, right or wrong, standard error must not echo the password text.
        EXPECT_FALSE(errors.contains(QStringLiteral("секрет"))) << c.name;
    }
}

TEST_F(Startup, HelpListsTheReportOptions)
{
    QProcess process;
    // --help must exit 0 and print every report option on standard output.
    EXPECT_EQ(run({QStringLiteral("--help")}, process), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    for (const char *option : {"--report", "--base", "--format", "--output"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}
