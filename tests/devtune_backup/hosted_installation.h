#pragma once
// The stand-in workstation's core on a thread of its own, answering from a
// fixture the caller shapes (the large installation of tests and
// benchmarks), with a way to change its devices while it runs.

#include "common/core/error.h"
#include "installation_fixture.h"
#include "r7700_server.h"
#include "device_service.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QThread>
#include <QUuid>

#include <functional>

namespace sardon::devtune::testing {

class HostedInstallation
{
public:
    explicit HostedInstallation(sardon::sim::InstallationFixture fixture)
        : m_classId(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
    {
        qRegisterMetaType<QDBusObjectPath>();
        sardon::sim::ServerOptions options;
        options.classId = m_classId;
        m_server = new sardon::sim::R7700Server(std::move(fixture), options);
        m_server->moveToThread(&m_thread);
        m_thread.start();
        static int serial = 0;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("backup-host-%1").arg(++serial));
        QMetaObject::invokeMethod(m_server, [&] {
            try {
                m_server->attach(bus);
                m_attached = true;
            } catch (const sardon::Error &) {
                m_attached = false;
            }
        }, Qt::BlockingQueuedConnection);
    }
    ~HostedInstallation()
    {
        QMetaObject::invokeMethod(m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    HostedInstallation(const HostedInstallation &) = delete;
    HostedInstallation &operator=(const HostedInstallation &) = delete;

    bool attached() const { return m_attached; }
    const QString &classId() const { return m_classId; }

    // Runs `change` on the server's thread with its devices.
    void onCatalog(const std::function<void(sardon::sim::DeviceCatalog &)> &change)
    {
        QMetaObject::invokeMethod(m_server, [&] { change(m_server->devices().catalog()); }, Qt::BlockingQueuedConnection);
    }

    // The demo installation's types, `count` devices, quick timings.
    static sardon::sim::InstallationFixture Large(int count, int readMs = 20)
    {
        auto fixture = sardon::sim::LargeInstallation(
            sardon::sim::InstallationFixture::load(QStringLiteral(SARDON_SOURCE_DIR "/data/demo/installation.xml")), count);
        fixture.devices.timing.readMs = readMs;
        fixture.devices.timing.describeMs = 2;
        fixture.devices.timing.writeMs = 2;
        fixture.devices.timing.commandMs = 2;
        return fixture;
    }

private:
    QString m_classId;
    QThread m_thread;
    sardon::sim::R7700Server *m_server = nullptr;
    bool m_attached = false;
};

// Turns over the first bit parameter under `node`; `done` says whether one was found.
inline void flipFirstBit(sardon::sim::ConfigNode &node, bool &done)
{
    for (auto &child : node.children) {
        if (done)
            return;
        if (child.isParam && child.kind == "бит") {
            child.value = child.value == "1" ? "0" : "1";
            done = true;
            return;
        }
        flipFirstBit(child, done);
    }
}

} // namespace sardon::devtune::testing
