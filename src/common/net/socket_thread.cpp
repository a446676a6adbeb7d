#include "common/net/socket_thread.h"

#include "common/net/logging.h"
#include "common/net/socket_errors.h"

#include <QTcpSocket>
#include <QTimer>

namespace sardon::net {

namespace {
constexpr qint64 kReadChunk = 64 * 1024;
// What the socket itself may hold unread: while the receive queue is full we
// stop reading, and this keeps the socket from reading on for us, so that
// TCP's own flow control holds the peer back.
constexpr qint64 kSocketReadBuffer = 4 * kReadChunk;
}

TSocketThreadWorker::TSocketThreadWorker(std::shared_ptr<TSocketShared> shared, QString host,
                                         quint16 port, bool reconnect, TFrameFormat format,
                                         QByteArray greeting)
    : m_shared(std::move(shared))
    , m_host(std::move(host))
    , m_port(port)
    , m_reconnect(reconnect)
    , m_assembler(format)
    , m_greeting(std::move(greeting))
{
}

void TSocketThreadWorker::start()
{
    m_socket = new QTcpSocket(this);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_buffer.resize(kReadChunk);
    m_socket->setReadBufferSize(kSocketReadBuffer);
    connect(m_retry, &QTimer::timeout, this, &TSocketThreadWorker::attempt);
    connect(m_socket, &QTcpSocket::connected, this, &TSocketThreadWorker::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TSocketThreadWorker::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TSocketThreadWorker::onBytesWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TSocketThreadWorker::onError);
    connect(m_socket, &QTcpSocket::disconnected, this, &TSocketThreadWorker::onDisconnected);
    attempt();
}

void TSocketThreadWorker::stop()
{
    m_stopping = true;
    if (m_retry)
        m_retry->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        // A closing notice queued just before the stop still leaves.
        if (m_up)
            m_socket->flush();
        m_socket->abort();
    }
    m_shared->connected = false;
    QMutexLocker locker(&m_shared->lock);
    m_shared->toSend.clear();
}

void TSocketThreadWorker::attempt()
{
    if (m_stopping)
        return;
    emit connecting();
    m_assembler.reset();
    m_socket->connectToHost(m_host, m_port);
}

void TSocketThreadWorker::onConnected()
{
    m_up = true;
    if (!m_greeting.isEmpty())
        m_socket->write(m_greeting);
    m_shared->connected = true;
    qCDebug(lcNet) << "connected to" << m_host << m_port;
    emit connectionUp();
    flushSendQueue();
}

void TSocketThreadWorker::onReadyRead()
{
    readAvailable(false);
}

void TSocketThreadWorker::readAvailable(bool pastTheLimit)
{
    for (;;) {
        {
            QMutexLocker locker(&m_shared->lock);
            if (!pastTheLimit && m_shared->receivedBytes >= m_shared->receiveLimit) {
                // The owner is not taking what we read (a modal dialog, a
                // slow handler): stop until it has drained the queue.
                if (!m_shared->readingPaused)
                    qCDebug(lcNet) << "receive queue full, reading paused for" << m_host << m_port;
                m_shared->readingPaused = true;
                return;
            }
        }
        const qint64 got = m_socket->read(m_buffer.data(), kReadChunk);
        if (got <= 0)
            break;
        m_shared->bytesReceived += std::uint64_t(got);
        bool filled = false;
        const auto status = m_assembler.feed(m_buffer.constData(), std::size_t(got), [&](QByteArray message) {
            QMutexLocker locker(&m_shared->lock);
            filled = filled || m_shared->received.empty();
            m_shared->receivedBytes += queuedCost(message);
            m_shared->received.push_back(std::move(message));
        });
        if (filled)
            emit queueFilled();
        if (status != TFrameAssembler::Status::Ok) {
            // A length the stream cannot hold: nothing after it can be trusted.
            qCWarning(lcNet) << "message length" << m_assembler.refusedLength() << "refused from"
                             << m_host << m_port;
            if (status == TFrameAssembler::Status::BadHeader) {
                dropConnection(m_assembler.format().badHeaderText);
                return;
            }
            const int code = status == TFrameAssembler::Status::TooLong ? 10040 : 10022;
            dropConnection(QStringLiteral("FClient.WmSocketEvent.Recv: ") + wsaErrorText(code));
            return;
        }
    }
}

void TSocketThreadWorker::resumeReading()
{
    if (m_stopping || !m_socket)
        return;
    qCDebug(lcNet) << "reading resumed for" << m_host << m_port;
    onReadyRead();
}

void TSocketThreadWorker::onBytesWritten(qint64 count)
{
    m_shared->bytesSent += std::uint64_t(count);
}

void TSocketThreadWorker::flushSendQueue()
{
    std::deque<QByteArray> batch;
    {
        QMutexLocker locker(&m_shared->lock);
        batch.swap(m_shared->toSend);
    }
    if (!m_up)
        return;
    for (const QByteArray &bytes : batch) {
        if (m_socket->write(bytes) != bytes.size()) {
            dropConnection(QStringLiteral("TClientThread.Sends.Send: ")
                           + socketErrorText(m_socket->error()));
            return;
        }
    }
}

void TSocketThreadWorker::onError(QAbstractSocket::SocketError error)
{
    if (m_stopping)
        return;
    if (m_up) {
        // A closing peer is an ordinary end of the connection; onDisconnected follows.
        if (error != QAbstractSocket::RemoteHostClosedError)
            emit failed(QStringLiteral("TSocketThread.WmSocketEvent: ") + socketErrorText(error));
        return;
    }
    const QString operation = error == QAbstractSocket::HostNotFoundError
        ? QStringLiteral("TClientThread.Execute.GetHostByName: ")
        : QStringLiteral("TClientThread.Execute.Connect: ");
    emit failed(operation + socketErrorText(error));
    m_socket->abort();
    if (m_reconnect)
        scheduleRetry(m_backoff.afterFailure());
}

void TSocketThreadWorker::dropConnection(const QString &text)
{
    emit failed(text);
    // Counted as a failed attempt, so a peer that keeps sending what we
    // refuse is not reconnected to at full speed.
    m_dropped = true;
    m_socket->abort(); // emits disconnected while up
    if (!m_up && m_reconnect)
        scheduleRetry(m_backoff.afterFailure());
}

void TSocketThreadWorker::onDisconnected()
{
    if (!m_up)
        return;
    // What the peer sent before it closed and we had not read yet (reading
    // was paused) would go with the socket: it is queued now, past the
    // limit, as it is no more than the socket's bounded read buffer.
    if (!m_dropped)
        readAvailable(true);
    if (!m_up)
        return;
    m_up = false;
    m_shared->connected = false;
    {
        QMutexLocker locker(&m_shared->lock);
        m_shared->toSend.clear();
    }
    emit connectionDown();
    const auto delay = m_dropped ? m_backoff.afterFailure() : m_backoff.afterLoss();
    m_dropped = false;
    if (m_reconnect && !m_stopping)
        scheduleRetry(delay);
}

void TSocketThreadWorker::scheduleRetry(std::chrono::milliseconds delay)
{
    if (m_stopping)
        return;
    m_retry->start(delay);
}

} // namespace sardon::net
