#pragma once
// Servers for the link's tests, each under a class identifier of its own so
// that tests running side by side on one bus never meet.

namespace sardon::link {
class TR7700Client;
}

#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

namespace sardon::linktest {

QString newClassId();
QString fixturePath(const char *name); // tests/link/fixtures/<name>
QString demoFixture();

// Points the client at classId and activates it; true when it is active.
bool connectTo(sardon::link::TR7700Client &client, const QString &classId, bool autoReg = true);

// Calls a method of the server's control interface on the session bus and
// returns the reply's first argument.
QVariant control(const QString &classId, const char *method, const QVariantList &args = {});

// The real r7700sim as a child process.
class SimProcess
{
public:
    explicit SimProcess(QStringList extraArgs = {}, QString fixture = demoFixture());
    ~SimProcess();                 // SIGTERM, then waits

    bool started() const { return m_started; }
    const QString &classId() const { return m_classId; }
    QProcess &process() { return m_process; }
    QString output();              // what it logged so far

private:
    QString m_classId;
    QProcess m_process;
    bool m_started = false;
};

// An in-test server: answers the challenge, then "Регистрация клиента" from a
// script (then "Команда выполнена"), echoes a fixed answer to anything else,
// and records every request. It runs on a thread of its own so that the
// client's blocking calls can be answered.
class FakeServer
{
public:
    explicit FakeServer(bool offersEvents = true);
    ~FakeServer();

    const QString &classId() const { return m_classId; }
    void scriptRegistration(std::vector<std::string> answers);
    std::vector<std::string> requests() const;
    std::vector<std::string> registrationNames() const; // the "имя" of each registration request
    int calls() const;                                  // every call of the request interface

    // From the server's thread: a blocking CloseServer call to the advised
    // sink. Returns at once; closeResult() tells when it has finished.
    void closeSinkBlocking(int timeoutMs);
    enum class CloseResult { Pending, Replied, Failed };
    CloseResult closeResult() const;
    // Index in requests() of the first request received after the close
    // call ended; -1 if none.
    int firstRequestAfterClose() const;

    struct State;

private:
    QString m_classId;
    QThread m_thread;
    std::shared_ptr<State> m_state;
    QObject *m_object = nullptr;
};

} // namespace sardon::linktest
