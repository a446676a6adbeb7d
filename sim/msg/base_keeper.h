#pragma once
// The stand-in of the client that keeps the graphic base ("CPIAvfrzn7"): a
// client of the message server that answers "DataBase Requierest" with the
// base, the index first, then one plan per acknowledgement (the plan's "m"
// file last in its message), and can tell clients that the base changed or
// that the server application closes.

#include "sitedoc/server/app_message.h"

#include "common/net/sardon_client.h"
#include "common/net/sardon_connection_factory.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

namespace sardon::sim {

class BaseKeeper : public QObject
{
    Q_OBJECT
public:
    BaseKeeper(QString baseFolder, quint16 serverPort,
               std::uint32_t lengthAddend = net::kDefaultLengthAddend, QObject *parent = nullptr);

    void start();
    bool isConnected() const { return m_client.isConnected(); }
    void setBaseFolder(const QString &folder) { m_folder = folder; }
    const QString &baseFolder() const { return m_folder; }

    // "DataBase Change" to each client named.
    void announceBaseChange(const QList<QByteArray> &clients);
    // Kind 2201 to each client named: the server application closes.
    void announceServerClosed(const QList<QByteArray> &clients);

    int requestsReceived() const { return m_requests; }
    // Control operation: the index message also carries this file, under a
    // name as hostile as a test wants it.
    void addExtraFile(const QByteArray &name, const QByteArray &bytes) { m_extraFiles.append({name, bytes}); }
    // Control operation: the index message ends with these bytes, as they
    // stand (a list entry cut short, say).
    void addRawTail(const QByteArray &bytes) { m_rawTail += bytes; }

    // Whether the folder holds a graphic base (its index "ghbase.dat").
    static bool holdsBase(const QString &folder);
    // The messages of the base in the order they travel, each a list of file names.
    static QList<QStringList> baseMessages(const QString &folder);

signals:
    void requestReceived(const QByteArray &client);
    void transferFinished(const QByteArray &client);

private:
    struct Transfer
    {
        QList<QStringList> messages;
        int next = 0;
        sitedoc::server::TMessageNumber awaiting;
    };

    void onEvent(const net::TSardonEventRecord &record);
    void sendNext(const QByteArray &client);
    void send(const QByteArray &client, std::int32_t kind, QByteArray payload,
              std::optional<sitedoc::server::TMessageNumber> *number = nullptr);

    QString m_folder;
    net::TSardonClient m_client;
    net::TSardonTCPClientConnectionFactory m_factory;
    net::TSardonCommand m_command;
    net::TSardonEvent m_event;
    sitedoc::server::TMessageCounter m_counter;
    std::map<QByteArray, Transfer> m_transfers;
    int m_requests = 0;
    QList<QPair<QByteArray, QByteArray>> m_extraFiles;
    QByteArray m_rawTail;
};

} // namespace sardon::sim
