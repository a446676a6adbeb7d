#pragma once
// A workstation link of its own on a thread of its own, for a program whose
// window must never wait on the workstation. Jobs run one at a time on that
// thread against the link, with its blocking calls; what a job finds comes
// back to the owner's thread. A workstation that hangs holds the link's
// thread, never the window.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace sardon::link {

class TR7700Client;

class TR7700ClientThread : public QObject
{
    Q_OBJECT
public:
    // classId empty: the workstation's server. Every call waits at most
    // requestTimeoutMs.
    TR7700ClientThread(QString classId, int requestTimeoutMs, QObject *parent = nullptr);
    // Waits for the job under way, which its calls' timeout bounds.
    ~TR7700ClientThread() override;

    // A job is under way: its done has not run yet.
    bool busy() const { return m_busy; }

    // Runs job on the link's thread with the link, then done on the owner's
    // thread. Refused (false) while another job is under way.
    bool run(std::function<void(TR7700Client &)> job, std::function<void()> done);

signals:
    // The workstation closed the link or went away (on the owner's thread).
    void OnCloseServer();

private:
    class Worker;
    QThread *m_thread = nullptr;
    Worker *m_worker = nullptr;
    bool m_busy = false;
};

} // namespace sardon::link
