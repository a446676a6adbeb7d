#include "idle_exit.h"

namespace sardon::sim {

IdleExit::IdleExit(std::function<int()> clients, std::chrono::milliseconds idleTime,
                   std::chrono::milliseconds pollInterval, QObject *parent)
    : QObject(parent)
    , m_clients(std::move(clients))
    , m_idleTime(idleTime)
    , m_pollInterval(pollInterval)
{
    connect(&m_poll, &QTimer::timeout, this, &IdleExit::check);
    m_poll.start(m_pollInterval);
}

void IdleExit::check()
{
    // Counted in poll steps, not by the clock: a stopped process (a
    // debugger, a suspended machine) does not come back to find itself idle.
    if (m_clients() > 0) {
        m_idleFor = std::chrono::milliseconds(0);
        return;
    }
    m_idleFor += m_pollInterval;
    if (m_idleFor >= m_idleTime) {
        m_poll.stop();
        Q_EMIT idle();
    }
}

} // namespace sardon::sim
