/*
 * Keeps one sitedoc per session bus. claim() tries to register the well-known name without
 * queueing or replacement, and when that works it exports this object's scriptable slots at the
 * object path so a later start can call Raise on it. When another process holds the name, claim()
 * calls Raise on that owner instead. release(), which the destructor also runs, gives back the
 * name and the object only if this instance took them.
 */
#include "sitedoc/session/sitedoc_bus.h"

#include "sitedoc/session/logging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace sardon::sitedoc {

const QString TSitedocBus::kServiceName = QStringLiteral("ru.kavrel.Sardon.Sitedoc");
const QString TSitedocBus::kObjectPath = QStringLiteral("/Sitedoc");
const QString TSitedocBus::kInterface = QStringLiteral("ru.kavrel.Sardon.Sitedoc");

namespace {
// A running sitedoc busy in a long loading step answers late; the new one
// does not wait for it longer than this.
constexpr int kRaiseTimeoutMs = 3000;
}

TSitedocBus::TSitedocBus(QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
}

TSitedocBus::~TSitedocBus()
{
    release();
}

TSitedocBus::Claim TSitedocBus::claim()
{
    if (!m_connection.isConnected() || !m_connection.interface())
        return Claim::NoBus;
    // DontQueueService makes the request fail at once when the name is taken, instead of waiting
    // in line for it.
    const auto reply = m_connection.interface()->registerService(kServiceName, QDBusConnectionInterface::DontQueueService,
                                                                 QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owned = true;
        m_connection.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots);
        return Claim::Owned;
    }
    QDBusMessage raise = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kInterface, QStringLiteral("Raise"));
    // Blocks for at most kRaiseTimeoutMs. A failed call is only logged, and the result is still
    // RaisedOther, so the caller ends either way.
    const QDBusMessage answer = m_connection.call(raise, QDBus::Block, kRaiseTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcSession).noquote() << "the running sitedoc did not answer Raise:" << answer.errorMessage();
    return Claim::RaisedOther;
}

void TSitedocBus::release()
{
    // Without a claimed name there is nothing to give back, so a second call or a failed claim
    // does nothing.
    if (!m_owned)
        return;
    m_connection.unregisterObject(kObjectPath);
    m_connection.unregisterService(kServiceName);
    m_owned = false;
}

void TSitedocBus::Raise()
{
    emit raiseRequested();
}

} // namespace sardon::sitedoc
