#pragma once
// r7700sim's message service: the message server and the base keeper as one
// unit, its command-line options, and its control operations for demos on the
// session bus (object /MessageServer of r7700sim's connection, interface
// ru.kavrel.Sardon.Sim.MessageServer).

#include "base_keeper.h"
#include "message_server.h"

#include <QObject>

#include <memory>

class QCommandLineParser;
class QDBusConnection;

namespace sardon::sim {

class MessageService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ru.kavrel.Sardon.Sim.MessageServer")
public:
    MessageService(const QString &baseFolder, quint16 port, std::uint32_t lengthAddend, QObject *parent = nullptr);

    MessageServer &server() { return m_server; }
    BaseKeeper &keeper() { return *m_keeper; }

    static void addOptions(QCommandLineParser &cli);
    // The service the options ask for; nullptr for --msg-port 0. Throws
    // sardon::Error for a bad option or a port that cannot be listened on.
    static std::unique_ptr<MessageService> fromOptions(const QCommandLineParser &cli);
    void exportOn(QDBusConnection &bus);
    // Clients linked to the message server, the base keeper (our own) left out.
    int clientCount() const;
    // The generated demo base: installed or in the build tree, the first
    // folder that holds one (the installed place when none does).
    static QString defaultBaseFolder();

public slots:
    // Control operations: tell every client that the base changed / that the
    // server application closes; drop every link of one client, or the next
    // packet to it half way; corrupt the next packet's check byte; stall it.
    Q_SCRIPTABLE void ChangeBase();
    Q_SCRIPTABLE void CloseServerApplication();
    Q_SCRIPTABLE void DropLinks(const QString &client);
    Q_SCRIPTABLE void DropMidPacket(const QString &client);
    Q_SCRIPTABLE void CorruptCheckByte(const QString &client);
    Q_SCRIPTABLE void Stall(const QString &client, int ms);
    Q_SCRIPTABLE QStringList Clients() const;

private:
    MessageServer m_server;
    std::unique_ptr<BaseKeeper> m_keeper;
};

} // namespace sardon::sim
