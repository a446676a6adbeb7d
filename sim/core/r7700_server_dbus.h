#pragma once
// The two objects r7700sim exports: the request interface the programs call
// and the control interface of tests and demos. Both forward to R7700Server;
// what they add is D-Bus: who is calling, error replies, delayed replies.

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

namespace sardon::sim {

class R7700Server;

class R7700ServerObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ru.kavrel.Sardon.IR7700Server")

public:
    explicit R7700ServerObject(R7700Server &server) : m_server(server) {}

public Q_SLOTS:
    Q_SCRIPTABLE void SetFilter(const QString &filter);
    Q_SCRIPTABLE QString FirstEvent();
    Q_SCRIPTABLE QString NextEvent();
    Q_SCRIPTABLE QString Request(const QString &request);
    Q_SCRIPTABLE bool QueryInterface(const QString &iid);
    Q_SCRIPTABLE bool FindConnectionPoint(const QString &iid);
    Q_SCRIPTABLE uint Advise(const QDBusObjectPath &sink);
    Q_SCRIPTABLE bool Unadvise(uint cookie);

private:
    QString caller() const;
    R7700Server &m_server;
};

class R7700ControlObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ru.kavrel.Sardon.R7700Control")

public:
    explicit R7700ControlObject(R7700Server &server) : m_server(server) {}

public Q_SLOTS:
    // client: empty for every registered client, else a client or bus name.
    Q_SCRIPTABLE uint RaiseEvent(const QString &event, const QString &client);
    // 0 ms answers at once again.
    Q_SCRIPTABLE void DelayAnswer(const QString &command, uint ms);
    Q_SCRIPTABLE void DropAnswer(const QString &command, bool drop);
    Q_SCRIPTABLE void CloseServer();
    Q_SCRIPTABLE QString ListClients();
    // A "БД" notice ("очистка_конфигурации", "загрузка завершена", ...) to
    // every client; returns how many it was queued for.
    Q_SCRIPTABLE uint DatabaseNotice(const QString &operation);
    // A key presented at a reader: the access event `event` of device
    // `address`, reader `reader` (0: none), key holder `holder` (0: none)
    // with `code` (empty: the device keeps it) and "локальный" when local.
    Q_SCRIPTABLE uint PresentKey(const QString &event, uint address, uint reader, const QString &code, uint holder,
                                 bool local);

private:
    R7700Server &m_server;
};

} // namespace sardon::sim
