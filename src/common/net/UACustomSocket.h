#pragma once
// A TCP client connection that lives on a thread of its own: it connects,
// reconnects, sends what its owner queues, and cuts what it receives into
// messages, which it hands to the owner's thread through a locked queue in
// the order they arrived. The owner's thread never waits on the network.
//
// The owner talks to it from the thread that created it: properties,
// Active, Send (which any thread may call), takeMessage. Its signals reach
// the owner's thread as queued calls.

#include "common/net/frame_assembler.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

class QThread;

namespace sardon::net {

class TSocketThreadWorker;
struct TSocketShared;

class TACustomSocket : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString IPAddress READ IPAddress WRITE SetIPAddress)
    Q_PROPERTY(quint16 Port READ Port WRITE SetPort)
    Q_PROPERTY(bool Reconnect READ Reconnect WRITE SetReconnect)

public:
    explicit TACustomSocket(QObject *parent = nullptr);
    ~TACustomSocket() override;

    bool Active() const { return m_thread != nullptr; }
    // true starts the connection thread, false stops it (the connection is
    // dropped, unsent buffers and queued messages are discarded).
    void SetActive(bool active);

    QString IPAddress() const { return m_host; }
    // Refused while active ("TCustomSocket.SetIPAddress: Клиент активен" on OnError).
    void SetIPAddress(const QString &host);
    quint16 Port() const { return m_port; }
    void SetPort(quint16 port);
    bool Reconnect() const { return m_reconnect; }
    void SetReconnect(bool on) { m_reconnect = on; }

    // Bytes sent first on every new connection, ahead of anything queued.
    void setGreeting(const QByteArray &bytes) { m_greeting = bytes; }

    // How the stream is cut into messages; taken when the thread starts.
    void setFrameFormat(const TFrameFormat &format) { m_format = format; }
    const TFrameFormat &frameFormat() const { return m_format; }

    bool isConnected() const;
    std::uint64_t bytesSent() const;
    std::uint64_t bytesReceived() const;

    // Queues bytes for sending, in order. Any thread may call it. While not
    // connected the bytes are dropped and false is returned.
    bool Send(QByteArray bytes);

    // The oldest received message not yet taken; false when none.
    bool takeMessage(QByteArray &message);
    std::size_t queuedMessages() const;
    // What the queued messages count for against the receive limit.
    std::size_t queuedBytes() const;

    // Reading from the network stops while the received messages not yet
    // taken come to this many bytes, and resumes once the owner has taken
    // them down to half of it; the peer is held back by TCP meanwhile. A
    // single message larger than the limit is still taken whole.
    static constexpr std::size_t kDefaultReceiveLimit = 32u << 20;
    void setReceiveLimit(std::size_t bytes);
    std::size_t receiveLimit() const;

signals:
    void OnConnected();                 // a connection attempt starts
    void OnConnect();                   // a connection is up
    void OnDisconnect();                // the connection is gone
    void OnError(const QString &text);
    void dataReady();                   // the receive queue went from empty to non-empty

private:
    void wakeReader();

    std::shared_ptr<TSocketShared> m_shared;
    QThread *m_thread = nullptr;
    TSocketThreadWorker *m_worker = nullptr;
    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = 2001;
    bool m_reconnect = false;
    TFrameFormat m_format;
    QByteArray m_greeting;
};

} // namespace sardon::net
