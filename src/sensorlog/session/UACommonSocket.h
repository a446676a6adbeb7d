#pragma once
// The ADC service's client: a reconnecting TCP connection that says hello
// as soon as it is up and cuts the stream into the service's messages. What
// the messages mean is the session's business.

#include "common/net/UACustomSocket.h"

namespace sardon::sensorlog {

class TTcpClient : public net::TACustomSocket
{
    Q_OBJECT
public:
    // Connects by itself, and again whenever the connection is lost.
    TTcpClient(const QString &host, quint16 port, QObject *parent = nullptr);
    ~TTcpClient() override;
};

} // namespace sardon::sensorlog
