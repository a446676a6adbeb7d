#include "common/net/UACustomSocket.h"

#include "common/net/socket_thread.h"

#include <QThread>

namespace sardon::net {

TACustomSocket::TACustomSocket(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<TSocketShared>())
{
}

TACustomSocket::~TACustomSocket()
{
    SetActive(false);
}

void TACustomSocket::SetIPAddress(const QString &host)
{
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
            QMutexLocker locker(&m_shared->lock);
            m_shared->received.clear();
            m_shared->toSend.clear();
        }
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("TSocketThread"));
        m_worker = new TSocketThreadWorker(m_shared, m_host, m_port, m_reconnect, m_format, m_greeting);
        m_worker->moveToThread(m_thread);
        connect(m_thread, &QThread::started, m_worker, &TSocketThreadWorker::start);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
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
    m_worker->disconnect(this);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr; // deleted with the thread's end
    QMutexLocker locker(&m_shared->lock);
    m_shared->received.clear();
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
        if (!m_shared->connected || !m_worker)
            return false;
        wake = m_shared->toSend.empty();
        m_shared->toSend.push_back(std::move(bytes));
    }
    if (wake)
        QMetaObject::invokeMethod(m_worker, &TSocketThreadWorker::flushSendQueue, Qt::QueuedConnection);
    return true;
}

bool TACustomSocket::takeMessage(QByteArray &message)
{
    QMutexLocker locker(&m_shared->lock);
    if (m_shared->received.empty())
        return false;
    message = std::move(m_shared->received.front());
    m_shared->received.pop_front();
    return true;
}

std::size_t TACustomSocket::queuedMessages() const
{
    QMutexLocker locker(&m_shared->lock);
    return m_shared->received.size();
}

} // namespace sardon::net
