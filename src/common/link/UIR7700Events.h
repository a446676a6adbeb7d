#pragma once
// The event sink a client exports on its own bus connection and advises the
// server with. The server calls it one event at a time; only the server the
// client is attached to may call it.

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace sardon::link {

class TR7700Events : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ru.kavrel.Sardon.IR7700Events")

public:
    using XmlEventsHandler = std::function<void(const std::string &events)>;
    using CloseRoutine = std::function<void()>;

    // serverName: the unique bus name of the server (calls from anyone else
    // are refused). closeRoutine runs later from the event loop of client's
    // thread, never inside the server's call.
    TR7700Events(QString serverName, XmlEventsHandler onXmlEvents, CloseRoutine closeRoutine, QObject *client);

public Q_SLOTS:
    Q_SCRIPTABLE void XmlEvents(const QString &Events);
    Q_SCRIPTABLE void CloseServer();

private:
    bool callerIsServer();

    QString m_serverName;
    XmlEventsHandler m_onXmlEvents;
    CloseRoutine m_closeRoutine;
    QObject *m_client;
};

} // namespace sardon::link
