#pragma once
// Ends a stand-in that D-Bus activation started once no one has used it for
// a while: activation starts it on the first call of any session, and
// without this it would hold the workstation's bus name and ports until the
// session ends. It asks how many clients there are (bus clients, ADC and
// message server links together) at a steady pace rather than following
// each service's comings and goings, so that a service added later needs
// only to be counted.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace sardon::sim {

class IdleExit : public QObject
{
    Q_OBJECT
public:
    // idle() is emitted once clients() has been 0 for idleTime without a
    // break; checked every pollInterval.
    IdleExit(std::function<int()> clients, std::chrono::milliseconds idleTime,
             std::chrono::milliseconds pollInterval = std::chrono::seconds(1), QObject *parent = nullptr);

Q_SIGNALS:
    void idle();

private:
    void check();

    std::function<int()> m_clients;
    std::chrono::milliseconds m_idleTime;
    std::chrono::milliseconds m_idleFor{0};
    std::chrono::milliseconds m_pollInterval;
    QTimer m_poll;
};

} // namespace sardon::sim
