/*
 * Serves each D-Bus call on the two exported objects by handing its arguments, plus the calling
 * connection's unique name, to the one R7700Server both objects reference. The server keys its
 * clients by that name, so each bus connection counts as one client. For Request, the server first
 * produces the answer and the command name. The object then uses that name to send the reply now,
 * hold it on a timer or never send it. The control slots check argument sizes before the server
 * sees them and answer oversized input with an InvalidArgs error and 0.
 */
#include "r7700_server_dbus.h"

#include "common/core/error.h"
#include "common/link/UIR7700Interfaces.h"
#include "common/xml/USimpleXMLParser.h"
#include "r7700_server.h"
#include "key_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

namespace sardon::sim {

using namespace sardon::link;

QString R7700ServerObject::caller() const
{
    // The sender of the message being served is its unique connection name, which is the key
    // R7700Server uses for m_clients.
    return message().service();
}

void R7700ServerObject::SetFilter(const QString &filter)
{
    // Both of setFilter's failures, an unregistered client and a malformed filter, go back under
    // the not-registered error name, with the exception's text as the message.
    try {
        m_server.setFilter(caller(), filter);
    } catch (const sardon::Error &e) {
        sendErrorReply(QLatin1String(kErrorNotRegistered), e.message());
    }
}

QString R7700ServerObject::FirstEvent()
{
    return QString::fromStdString(m_server.firstEvent(caller()));
}

QString R7700ServerObject::NextEvent()
{
    return QString::fromStdString(m_server.nextEvent(caller()));
}

QString R7700ServerObject::Request(const QString &request)
{
    std::string command;
    // The request runs in full, with all its effects, before the drop and delay settings are
    // checked, because the command name they are looked up by only comes out of parsing it.
    const QString answer = QString::fromStdString(m_server.request(caller(), request, &command));
    if (m_server.answerDropped(command)) {
        qCInfo(lcSimServer).noquote() << QStringLiteral("%1: answer to \"%2\" dropped").arg(caller(), QString::fromStdString(command));
        // A delayed reply that is never sent means the client gets no answer at all, which is what
        // a dropped command should look like.
        setDelayedReply(true);
        return {};
    }
    if (const int delay = m_server.answerDelay(command); delay > 0) {
        setDelayedReply(true);
        // The reply is built now because message() and connection() are valid only during this
        // slot. The timer belongs to m_server, so the reply is not sent if the server is destroyed
        // first.
        QDBusMessage reply = message().createReply(answer);
        QDBusConnection conn = connection();
        QTimer::singleShot(delay, &m_server, [conn, reply]() mutable { conn.send(reply); });
        return {};
    }
    return answer;
}

bool R7700ServerObject::QueryInterface(const QString &iid)
{
    return m_server.queryInterface(iid);
}

bool R7700ServerObject::FindConnectionPoint(const QString &iid)
{
    return m_server.findConnectionPoint(iid);
}

uint R7700ServerObject::Advise(const QDBusObjectPath &sink)
{
    const uint cookie = m_server.advise(caller(), sink.path());
    // When the server refuses, the error reply replaces the 0 cookie on the bus.
    if (cookie == 0)
        sendErrorReply(QLatin1String(kErrorInvalidArgs), QStringLiteral("Нет точки подключения для событий"));
    return cookie;
}

bool R7700ServerObject::Unadvise(uint cookie)
{
    return m_server.unadvise(caller(), cookie);
}

uint R7700ControlObject::RaiseEvent(const QString &event, const QString &client)
{
    if (event.size() > R7700Server::kMaxRequestChars) {
        sendErrorReply(QLatin1String(kErrorInvalidArgs), QStringLiteral("Слишком длинное событие"));
        return 0;
    }
    return m_server.raiseEvent(event.toStdString(), client);
}

void R7700ControlObject::DelayAnswer(const QString &command, uint ms)
{
    // Capping at 600000 ms keeps the value inside int for the cast.
    m_server.setAnswerDelay(command.toStdString(), static_cast<int>(std::min<uint>(ms, 600000)));
}

void R7700ControlObject::DropAnswer(const QString &command, bool drop)
{
    m_server.setAnswerDropped(command.toStdString(), drop);
}

void R7700ControlObject::CloseServer()
{
    // After this call's reply: closing waits for the sinks, not for us.
    QTimer::singleShot(0, &m_server, [server = &m_server] { server->closeServer(); });
}

uint R7700ControlObject::DatabaseNotice(const QString &operation)
{
    // The operation is escaped before it is placed in the attribute, so a quote inside it cannot
    // end the attribute early.
    if (operation.size() > 256) {
        sendErrorReply(QLatin1String(kErrorInvalidArgs), QStringLiteral("Слишком длинная операция"));
        return 0;
    }
    return m_server.raiseEvent("<БД операция=\"" + EscapeXML(operation.toStdString()) + "\"/>");
}

uint R7700ControlObject::PresentKey(const QString &event, uint address, uint reader, const QString &code, uint holder,
                                    bool local)
{
    // These bounds keep every number inside int for the casts in the call below.
    if (event.size() > 256 || code.size() > 256 || address > 255 || reader > 255 || holder > 1000000) {
        sendErrorReply(QLatin1String(kErrorInvalidArgs), QStringLiteral("Неверные данные ключа"));
        return 0;
    }
    return m_server.keys().presentKey(event.toStdString(), int(address), int(reader), code.toStdString(), int(holder),
                                      local);
}

QString R7700ControlObject::ListClients()
{
    return QString::fromStdString(m_server.listClients());
}

} // namespace sardon::sim
