// Copying a configuration through a saved export, end to end against the
// stand-in workstation's core (the demo installation) hosted on a thread of
// the test: export a device, change two values in it, compare (exactly the
// two), write the file's values back with the ordinary write command, read
// again and compare (nothing left).

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "common/link/UR7700Client.h"
#include "devtune/export/config_compare.h"
#include "devtune/export/config_print.h"
#include "devtune/export/config_tables.h"
#include "devtune/export/export_files.h"
#include "devtune/session/devtune_session.h"
#include "installation_fixture.h"
#include "r7700_server.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace sardon::devtune;
using namespace sardon::devtune::exporting;

namespace {

// The demo installation's workstation on a thread of its own.
class HostedWorkstation
{
public:
    // Each host gets a fresh upper-cased class id in braces; the session's client is pointed at
    // that id, so it reaches this host's server.
    HostedWorkstation()
        : m_classId(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
    {
        // Registering the type lets QDBusObjectPath values cross the queued connections between
        // the test thread and the server thread.
        qRegisterMetaType<QDBusObjectPath>();
        sardon::sim::ServerOptions options;
        options.classId = m_classId;
        m_server = new sardon::sim::R7700Server(
            sardon::sim::InstallationFixture::load(QStringLiteral(SARDON_SOURCE_DIR "/data/demo/installation.xml")),
            options);
        // The server is moved before the thread starts, so its slots and the attach below run on
        // that thread.
        m_server->moveToThread(&m_thread);
        m_thread.start();
        // Each connection needs a distinct name, because connectToBus returns an already open
        // connection when the name is reused.
        static int serial = 0;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("export-host-%1").arg(++serial));
        // The attach runs on the server's thread while the test waits, which also keeps the
        // captured `bus` alive. `m_attached` is set only when attach succeeds; a thrown error is
        // recorded as a failure.
        QMetaObject::invokeMethod(m_server, [&] {
            try {
                m_server->attach(bus);
                m_attached = true;
            } catch (const sardon::Error &e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }, Qt::BlockingQueuedConnection);
    }
    ~HostedWorkstation()
    {
        // The server is deleted on the thread it lives on, before that thread is stopped and
        // joined.
        QMetaObject::invokeMethod(m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool attached() const { return m_attached; }
    const QString &classId() const { return m_classId; }

private:
    QString m_classId;
    QThread m_thread;
    sardon::sim::R7700Server *m_server = nullptr;
    bool m_attached = false;
};

// Looks only at direct children and returns the first whose text matches, or nullptr.
const TDevNode *child(const TDevNode &node, const std::string &text)
{
    for (const auto &c : node.Children())
        if (c->Text() == text)
            return c.get();
    return nullptr;
}

// Reads the file with the same size cap and the same decoding the comparison is given in use.
std::string savedFile(const QString &path)
{
    QByteArray bytes;
    EXPECT_EQ(sardon::io::readWholeFile(path, bytes, kMaxSavedBytes), sardon::io::ReadStatus::Ok);
    return DecodeSavedText(bytes);
}

} // namespace

TEST(CopyConfiguration, ASavedExportIsComparedAndWrittenBackIntoTheDevice)
{
    qputenv("SARDON_NO_KEYRING", "1");
    HostedWorkstation workstation;
    ASSERT_TRUE(workstation.attached());
    TDevtuneSession session;
    // The session addresses the class id of this test's own host.
    session.client()->setClassID(workstation.classId());
    session.routeLinkEvents();
    QStringList failures;
    // Failures the session reports are collected and checked at the end, so a reported failure
    // fails the test even when every step returned success.
    QObject::connect(&session, &TDevtuneSession::failed, [&](const QString &t, const QString &m) { failures << t + m; });
    ASSERT_TRUE(session.connectAs(QStringLiteral("VADOZADIV"), QStringLiteral("1234")));
    ASSERT_TRUE(session.loadDescription(2));
    const TDevNode *device = session.devices().FindDevice(2);
    ASSERT_NE(device, nullptr);
    // Values must be read before exporting; otherwise the file would hold "?" for each parameter.
    session.readParameters(*device);

    // With SARDON_SCREENSHOT_DIR the demo device's exports and print stay
    // there to be looked at.
    if (const QString pictures = qEnvironmentVariable("SARDON_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        for (const auto format : {TExportFormat::Html, TExportFormat::Text, TExportFormat::Xml})
            WriteExport(device, format, pictures);
        QPdfWriter writer(pictures + QStringLiteral("/devtune-print.pdf"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        EXPECT_GT(TConfigPrinter(writer, TPrintSettings{}).Print(ConfigSections(*device)), 1);
    }

    QTemporaryDir dir;
    // WriteExport returns the written path, or an empty string when nothing was written.
    const QString saved = WriteExport(device, TExportFormat::Xml, dir.path());
    ASSERT_FALSE(saved.isEmpty());
    const std::string file = savedFile(saved);
    EXPECT_TRUE(CompareWithSaved(*device, file).Items.empty());

    // Two values change on the device.
    const TDevNode *common = child(*device, "Общие");
    const TDevNode *loop3 = child(*child(*device, "Шлейфы"), "Шлейф 3");
    ASSERT_TRUE(common && loop3);
    // Both values are changed on the device, then read back so the tree holds them; the saved file
    // keeps the old ones.
    ASSERT_TRUE(session.writeValue(common->Key(), QStringLiteral("Яркость индикации"), QStringLiteral("200")));
    ASSERT_TRUE(session.writeValue(loop3->Key(), QStringLiteral("Раздел"), QStringLiteral("5")));
    session.readParameters(*device);

    const TComparison changed = CompareWithSaved(*device, file);
    ASSERT_EQ(changed.Items.size(), 2u);
    EXPECT_EQ(changed.Items[0].Path, "Общие.Яркость индикации");
    // DeviceValue is the newly read tree value; FileValue is the one exported earlier.
    EXPECT_EQ(changed.Items[0].DeviceValue, "200");
    EXPECT_EQ(changed.Items[1].Path, "Шлейфы.Шлейф 3.Раздел");
    EXPECT_EQ(changed.Items[1].DeviceValue, "5");
    EXPECT_EQ(changed.WritableCount(), 2);

    // Written back from the file, with the ordinary command.
    std::vector<std::pair<int, std::string>> values;
    // Pairs of parameter key and file value are the form writeParameters takes.
    for (const TConfigDifference &d : changed.Items)
        values.emplace_back(d.Param->Key(), d.FileValue);
    QSignalSpy progress(&session, &TDevtuneSession::waitProgress);
    // The write is expected to report both values as written and to emit at least two progress
    // signals.
    EXPECT_EQ(session.writeParameters(values), 2);
    EXPECT_TRUE(progress.count() >= 2);
    session.readParameters(*device);
    // After another reading the device matches the file again, so the values written back came
    // from the file.
    EXPECT_TRUE(CompareWithSaved(*device, file).Items.empty());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

TEST(CopyConfiguration, AFileOfAnotherTypeOrWithUnknownPathsWritesNothing)
{
    qputenv("SARDON_NO_KEYRING", "1");
    HostedWorkstation workstation;
    ASSERT_TRUE(workstation.attached());
    TDevtuneSession session;
    session.client()->setClassID(workstation.classId());
    session.routeLinkEvents();
    ASSERT_TRUE(session.connectAs(QStringLiteral("VADOZADIV"), QStringLiteral("1234")));
    ASSERT_TRUE(session.loadDescription(2));
    const TDevNode *device = session.devices().FindDevice(2);
    session.readParameters(*device);

    // A file of another device type is refused as a whole.
    EXPECT_THROW(CompareWithSaved(*device, "<Конфигурация><Прибор адрес=\"7\" тип=\"БРИ-8\"/></Конфигурация>"),
                 sardon::Error);
    // Same type and address, but "Громкость" is unknown and the second value is refused, so both
    // are listed and neither counts as writable.
    const TComparison unknown = CompareWithSaved(
        *device, "<Конфигурация><Прибор адрес=\"2\" тип=\"СК-20\"><Общие>"
                 "<Параметр название=\"Громкость\" значение=\"3\"/>"
                 "<Параметр название=\"Яркость_индикации\" значение=\"300\"/></Общие></Прибор></Конфигурация>");
    ASSERT_EQ(unknown.Items.size(), 2u);
    EXPECT_EQ(unknown.WritableCount(), 0);
}
