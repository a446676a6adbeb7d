/*
 * Owner-side half of a threaded TCP client. SetActive starts a QThread running a
 * TSocketThreadWorker that shares a locked TSocketShared with this object, and later stops and
 * joins it. Send appends to the shared send queue and wakes the worker only when that queue was
 * empty. takeMessage drains the received queue and tells a paused worker to resume once the queue
 * has fallen to half the receive limit. The worker's signals are relayed as this object's signals
 * on the owner's thread. Host, port, reconnect, format and greeting are copied into the worker
 * when it starts.
 */
#include "common/net/UACustomSocket.h"

#include "common/net/socket_thread.h"

#include <QThread>

#include <algorithm>

namespace sardon::net {

namespace {

// Under the lock: whether the worker, stopped for a full queue, may read
// again. Half the limit first, so that a queue at the edge does not wake the
// worker for every message taken.
bool releasePause(TSocketShared &shared)
{
    // Example: with a 32 MiB limit, a paused reader is released only once the queue holds 16 MiB
    // or less.
    if (!shared.readingPaused || shared.receivedBytes > shared.receiveLimit / 2)
        return false;
    shared.readingPaused = false;
    return true;
}

} // namespace

TACustomSocket::TACustomSocket(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<TSocketShared>())
{
    m_shared->receiveLimit = kDefaultReceiveLimit;
}

TACustomSocket::~TACustomSocket()
{
    // Joins the connection thread before the object's members are destroyed.
    SetActive(false);
}

void TACustomSocket::SetIPAddress(const QString &host)
{
    // Host and port are copied into the worker when the thread starts, so a change made while
    // active would not take effect; it is reported on OnError instead.
    if (Active()) {
        emit OnError(QStringLiteral("TCustomSocket.SetIPAddress: Клиент активен"));
        return;
    }
    m_host = host;
}

void TACustomSocket::SetPort(quint16 port)
{
    if (Active()) {
        emit OnError(QStringLiteral("TCustomSocket.SetPort: Клиент активен"));
        return;
    }
    m_port = port;
}

void TACustomSocket::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        {
            // Resets the shared queues and the pause flag so that nothing from an earlier run
            // reaches the new connection.
            QMutexLocker locker(&m_shared->lock);
            m_shared->received.clear();
            m_shared->receivedBytes = 0;
            m_shared->readingPaused = false;
            m_shared->toSend.clear();
        }
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("TSocketThread"));
        m_worker = new TSocketThreadWorker(m_shared, m_host, m_port, m_reconnect, m_format, m_greeting);
        m_worker->moveToThread(m_thread);
        // The worker starts from the thread's own event loop, and deleteLater on finished frees it
        // on that thread as the loop ends.
        connect(m_thread, &QThread::started, m_worker, &TSocketThreadWorker::start);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        // These are cross-thread connections, so the worker's signals arrive as queued calls on
        // the owner's thread.
        connect(m_worker, &TSocketThreadWorker::connecting, this, &TACustomSocket::OnConnected);
        connect(m_worker, &TSocketThreadWorker::connectionUp, this, &TACustomSocket::OnConnect);
        connect(m_worker, &TSocketThreadWorker::connectionDown, this, &TACustomSocket::OnDisconnect);
        connect(m_worker, &TSocketThreadWorker::failed, this, &TACustomSocket::OnError);
        connect(m_worker, &TSocketThreadWorker::queueFilled, this, &TACustomSocket::dataReady);
        m_thread->start();
        return;
    }
    // Stopping waits only for the worker to drop its socket, never on the network.
    QMetaObject::invokeMethod(m_worker, &TSocketThreadWorker::stop, Qt::BlockingQueuedConnection);
    // Detaches the worker's signals from this object before the thread is ended.
    m_worker->disconnect(this);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr; // deleted with the thread's end
    // Clears again under the lock, dropping messages and unsent bytes left behind when the worker
    // stopped.
    QMutexLocker locker(&m_shared->lock);
    m_shared->received.clear();
    m_shared->receivedBytes = 0;
    m_shared->readingPaused = false;
    m_shared->toSend.clear();
}

bool TACustomSocket::isConnected() const
{
    return m_shared->connected;
}

std::uint64_t TACustomSocket::bytesSent() const
{
    return m_shared->bytesSent;
}

std::uint64_t TACustomSocket::bytesReceived() const
{
    return m_shared->bytesReceived;
}

bool TACustomSocket::Send(QByteArray bytes)
{
    bool wake = false;
    {
        QMutexLocker locker(&m_shared->lock);
        // The check and the push happen under one lock, so bytes are refused rather than queued
        // once the link is down or the worker is gone.
        if (!m_shared->connected || !m_worker)
            return false;
        // Only a push onto an empty queue posts flushSendQueue, so a burst of sends posts one call
        // rather than one per message.
        wake = m_shared->toSend.empty();
        m_shared->toSend.push_back(std::move(bytes));
    }
    if (wake)
        QMetaObject::invokeMethod(m_worker, &TSocketThreadWorker::flushSendQueue, Qt::QueuedConnection);
    return true;
}

bool TACustomSocket::takeMessage(QByteArray &message)
{
    bool resume = false;
    {
        QMutexLocker locker(&m_shared->lock);
        if (m_shared->received.empty())
            return false;
        message = std::move(m_shared->received.front());
        m_shared->received.pop_front();
        // std::min keeps the unsigned byte count from wrapping below zero.
        m_shared->receivedBytes -= std::min(m_shared->receivedBytes, queuedCost(message));
        resume = releasePause(*m_shared);
    }
    // The worker is woken outside the lock, after the pause flag has already been cleared under
    // it.
    if (resume)
        wakeReader();
    return true;
}

std::size_t TACustomSocket::queuedMessages() const
{
    QMutexLocker locker(&m_shared->lock);
    return m_shared->received.size();
}

std::size_t TACustomSocket::queuedBytes() const
{
    QMutexLocker locker(&m_shared->lock);
    return m_shared->receivedBytes;
}

void TACustomSocket::setReceiveLimit(std::size_t bytes)
{
    bool resume = false;
    {
        QMutexLocker locker(&m_shared->lock);
        // A limit of zero becomes 1. A raised limit can release a reader that was paused under the
        // old one.
        m_shared->receiveLimit = std::max<std::size_t>(bytes, 1);
        resume = releasePause(*m_shared);
    }
    if (resume)
        wakeReader();
}

void TACustomSocket::wakeReader()
{
    // While inactive there is no worker to wake.
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, &TSocketThreadWorker::resumeReading, Qt::QueuedConnection);
}

std::size_t TACustomSocket::receiveLimit() const
{
    QMutexLocker locker(&m_shared->lock);
    return m_shared->receiveLimit;
}

} // namespace sardon::net
