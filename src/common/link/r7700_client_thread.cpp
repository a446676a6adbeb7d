#include "common/link/r7700_client_thread.h"

#include "common/link/UR7700Client.h"

#include <QThread>

namespace sardon::link {

// Lives on the link's thread; so does its client, made there at the first job.
class TR7700ClientThread::Worker : public QObject
{
public:
    Worker(QString classId, int requestTimeoutMs, TR7700ClientThread *owner)
        : m_classId(std::move(classId))
        , m_requestTimeoutMs(requestTimeoutMs)
        , m_owner(owner)
    {
    }

    void run(const std::function<void(TR7700Client &)> &job)
    {
        if (!m_client) {
            m_client = std::make_unique<TR7700Client>();
            if (!m_classId.isEmpty())
                m_client->setClassID(m_classId);
            m_client->setRequestTimeout(m_requestTimeoutMs);
            // The owner outlives this thread (it waits for it), so it can be posted to.
            TR7700ClientThread *owner = m_owner;
            connect(m_client.get(), &TR7700Client::OnCloseServer, this, [owner] {
                QMetaObject::invokeMethod(owner, &TR7700ClientThread::OnCloseServer, Qt::QueuedConnection);
            });
        }
        job(*m_client);
    }

    // The link goes with the thread that made it.
    void release() { m_client.reset(); }

private:
    QString m_classId;
    int m_requestTimeoutMs;
    TR7700ClientThread *m_owner;
    std::unique_ptr<TR7700Client> m_client;
};

TR7700ClientThread::TR7700ClientThread(QString classId, int requestTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_thread(new QThread(this))
    , m_worker(new Worker(std::move(classId), requestTimeoutMs, this))
{
    m_thread->setObjectName(QStringLiteral("TR7700ClientThread"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

TR7700ClientThread::~TR7700ClientThread()
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->release(); }, Qt::QueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool TR7700ClientThread::run(std::function<void(TR7700Client &)> job, std::function<void()> done)
{
    if (m_busy)
        return false;
    m_busy = true;
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [this, worker, job = std::move(job), done = std::move(done)]() mutable {
            worker->run(job);
            // Back on the owner's thread; the owner waits for this thread
            // before it goes, and a call posted to it then is dropped.
            QMetaObject::invokeMethod(this, [this, done = std::move(done)] {
                m_busy = false;
                done();
            }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace sardon::link
