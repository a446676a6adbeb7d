#pragma once
// The part of TACustomSocket that lives on its connection thread. Internal
// to common/net.

#include "common/net/frame_assembler.h"
#include "common/net/reconnect_backoff.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <deque>
#include <memory>

class QTcpSocket;
class QTimer;

namespace sardon::net {

// What both threads touch.
struct TSocketShared
{
    QMutex lock;
    std::deque<QByteArray> toSend;    // guarded by lock
    std::deque<QByteArray> received;  // guarded by lock
    std::size_t receivedBytes = 0;    // guarded by lock: what `received` holds, with each message's keep
    std::size_t receiveLimit = 0;     // guarded by lock: reading stops while receivedBytes is at or past it
    bool readingPaused = false;       // guarded by lock: the worker stopped reading for the limit
    std::atomic<bool> connected{false};
    std::atomic<std::uint64_t> bytesSent{0};
    std::atomic<std::uint64_t> bytesReceived{0};
};

// What a received message counts for against the receive limit: its bytes
// and what keeping it in the queue costs besides, so that a flood of tiny
// messages is bounded as well as a few big ones.
inline std::size_t queuedCost(const QByteArray &message)
{
    return std::size_t(message.size()) + 64;
}

class TSocketThreadWorker : public QObject
{
    Q_OBJECT
public:
    TSocketThreadWorker(std::shared_ptr<TSocketShared> shared, QString host, quint16 port,
                        bool reconnect, TFrameFormat format, QByteArray greeting);

public slots:
    void start();
    void stop();
    void flushSendQueue();
    // The owner drained the receive queue below the limit: go on reading.
    void resumeReading();

signals:
    void connecting();
    void connectionUp();
    void connectionDown();
    void failed(const QString &text);
    void queueFilled();

private:
    void attempt();
    void onConnected();
    void onReadyRead();
    // Reads what the socket holds into the receive queue; stops at the
    // receive limit unless pastTheLimit.
    void readAvailable(bool pastTheLimit);
    void onBytesWritten(qint64 count);
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void dropConnection(const QString &text);
    void scheduleRetry(std::chrono::milliseconds delay);

    std::shared_ptr<TSocketShared> m_shared;
    QString m_host;
    quint16 m_port;
    bool m_reconnect;
    TFrameAssembler m_assembler;
    QByteArray m_greeting;
    TReconnectBackoff m_backoff;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_retry = nullptr;
    bool m_up = false;
    bool m_stopping = false;
    bool m_dropped = false; // we ended the connection over what it sent
    QByteArray m_buffer;
};

} // namespace sardon::net
