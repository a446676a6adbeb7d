#include "common/link/UIR7700Events.h"

#include "common/link/UIR7700Interfaces.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <utility>

namespace sardon::link {

TR7700Events::TR7700Events(QString serverName, XmlEventsHandler onXmlEvents, CloseRoutine closeRoutine, QObject *client)
    : QObject(nullptr)
    , m_serverName(std::move(serverName))
    , m_onXmlEvents(std::move(onXmlEvents))
    , m_closeRoutine(std::move(closeRoutine))
    , m_client(client)
{
}

bool TR7700Events::callerIsServer()
{
    if (!calledFromDBus() || message().service() == m_serverName)
        return true;
    sendErrorReply(QLatin1String(kErrorAccessDenied), QStringLiteral("Отправитель не является сервером клиента"));
    return false;
}

void TR7700Events::XmlEvents(const QString &Events)
{
    if (!callerIsServer())
        return;
    // The handler runs before the call returns to the server: the server does
    // not send this client's next event until then, so events stay in order.
    if (m_onXmlEvents)
        m_onXmlEvents(Events.toStdString());
}

void TR7700Events::CloseServer()
{
    if (!callerIsServer())
        return;
    // Tearing the link down here would unadvise from inside the server's own
    // call; the client acts once this call has returned.
    if (m_closeRoutine)
        QMetaObject::invokeMethod(m_client, m_closeRoutine, Qt::QueuedConnection);
}

} // namespace sardon::link
