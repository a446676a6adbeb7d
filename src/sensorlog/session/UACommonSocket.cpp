/*
 * Sets up the ADC service client. The constructor sets reconnecting, the address, the message
 * framing and the greeting before switching the socket on, and the destructor switches it off.
 */
#include "sensorlog/session/UACommonSocket.h"

#include "sensorlog/core/adc_protocol.h"

namespace sardon::sensorlog {

TTcpClient::TTcpClient(const QString &host, quint16 port, QObject *parent)
    : net::TACustomSocket(parent)
{
    SetReconnect(true);
    SetIPAddress(host);
    SetPort(port);
    net::TFrameFormat format;
    format.headerSize = adc::kHeaderSize;
    format.minTotal = std::int64_t(adc::kHeaderSize);
    format.maxTotal = adc::kMaxMessageSize;
    setFrameFormat(format);
    // The service expects hello before anything else on each connection.
    setGreeting(adc::buildHello());
    // Switched on last, so the first connection already uses the framing and greeting set above.
    SetActive(true);
}

TTcpClient::~TTcpClient()
{
    SetActive(false);
}

} // namespace sardon::sensorlog
