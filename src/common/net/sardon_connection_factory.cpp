/*
 * Builds TCP connections for the message server client and picks among several factories on
 * repeated attempts. The TCP factory hands back a new socket set to its address and port and not
 * yet active. The enumerator keeps its factories sorted by descending priority and, for a given
 * attempt number, cycles through those still alive.
 */
#include "common/net/sardon_connection_factory.h"

#include <algorithm>

namespace sardon::net {

TACustomSocket *TSardonTCPClientConnectionFactory::createConnection(QObject *parent) const
{
    auto *socket = new TACustomSocket(parent);
    socket->SetIPAddress(m_address);
    socket->SetPort(m_port);
    return socket;
}

QString TSardonTCPClientConnectionFactory::description() const
{
    return m_address + QLatin1Char(':') + QString::number(m_port);
}

void TSardonClientFactoryEnumerator::add(TSardonClientConnectionFactory *factory)
{
    if (!factory || m_factories.contains(factory))
        return;
    // Inserting before the first lower-priority factory keeps equal priorities in the order added:
    // with priorities 5 and 3 and a new 3, the new one lands after the old 3.
    const auto at = std::find_if(m_factories.begin(), m_factories.end(), [&](const auto &other) {
        return other && other->Priority() < factory->Priority();
    });
    m_factories.insert(at, factory);
}

void TSardonClientFactoryEnumerator::remove(TSardonClientConnectionFactory *factory)
{
    m_factories.removeAll(factory);
}

bool TSardonClientFactoryEnumerator::isEmpty() const
{
    return factoryFor(0) == nullptr;
}

TSardonClientConnectionFactory *TSardonClientFactoryEnumerator::factoryFor(int attempt) const
{
    QList<TSardonClientConnectionFactory *> live;
    for (const auto &factory : m_factories)
        if (factory)
            live.append(factory);
    if (live.isEmpty())
        return nullptr;
    // With three live factories, attempt 5 gives index 2; a negative attempt gives the first.
    return live.at(std::max(attempt, 0) % live.size());
}

} // namespace sardon::net
