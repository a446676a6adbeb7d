#pragma once
// Where the message server client gets its connections: a factory makes a
// configured, not yet active TCP connection; an enumerator holds several
// factories and offers them by descending priority, one per attempt.

#include "common/net/UACustomSocket.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace sardon::net {

class TSardonClientFactoryEnumerator;

class TSardonClientConnectionFactory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Priority READ Priority WRITE SetPriority)

public:
    using QObject::QObject;

    int Priority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; }

    // Factories to try in turn; when set, connections come from it, not from this factory.
    TSardonClientFactoryEnumerator *Enumerator() const { return m_enumerator; }
    void SetEnumerator(TSardonClientFactoryEnumerator *enumerator) { m_enumerator = enumerator; }

    // A new connection, owned by parent, configured and inactive.
    virtual TACustomSocket *createConnection(QObject *parent) const = 0;
    // Where it connects, for logs.
    virtual QString description() const = 0;

private:
    int m_priority = 0;
    TSardonClientFactoryEnumerator *m_enumerator = nullptr;
};

class TSardonTCPClientConnectionFactory : public TSardonClientConnectionFactory
{
    Q_OBJECT
    Q_PROPERTY(QString IPAddress READ IPAddress WRITE SetIPAddress)
    Q_PROPERTY(quint16 Port READ Port WRITE SetPort)
    Q_PROPERTY(int PacketSize READ PacketSize WRITE SetPacketSize)

public:
    using TSardonClientConnectionFactory::TSardonClientConnectionFactory;

    QString IPAddress() const { return m_address; }
    void SetIPAddress(const QString &address) { m_address = address; }
    quint16 Port() const { return m_port; }
    void SetPort(quint16 port) { m_port = port; }
    // The largest piece handed to one socket write.
    int PacketSize() const { return m_packetSize; }
    void SetPacketSize(int size) { m_packetSize = size > 0 ? size : 8192; }

    TACustomSocket *createConnection(QObject *parent) const override;
    QString description() const override;

private:
    QString m_address = QStringLiteral("127.0.0.1");
    quint16 m_port = 2001;
    int m_packetSize = 8192;
};

class TSardonClientFactoryEnumerator : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Kept in descending priority; among equal priorities in the order added.
    void add(TSardonClientConnectionFactory *factory);
    void remove(TSardonClientConnectionFactory *factory);
    bool isEmpty() const;
    // The factory for the attempt-th try (0-based), cycling through the list;
    // nullptr when the list is empty.
    TSardonClientConnectionFactory *factoryFor(int attempt) const;

    static QString emptyListText() { return QStringLiteral("FactoryList is Emty"); }

private:
    QList<QPointer<TSardonClientConnectionFactory>> m_factories;
};

} // namespace sardon::net
