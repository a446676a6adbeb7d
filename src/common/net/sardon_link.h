#pragma once
// One link of a TSardonClient: a connection from the factory, the opening
// handshake, and the work of its kind. Internal to common/net.

#include "common/net/sardon_packet.h"

#include <QObject>
#include <QPointer>

class QTimer;

namespace sardon::net {

class TACustomSocket;
class TSardonClient;

class TSardonLink : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Opening, Waiting, AwaitingAnswer, Working, Pausing };

    TSardonLink(TSardonClient *client, TSardonLinkKind kind, int index);
    ~TSardonLink() override;

    TSardonLinkKind kind() const { return m_kind; }
    State state() const { return m_state; }
    bool isUp() const { return m_state >= State::Waiting && m_state <= State::Working; }
    // Ready to take a packet at once.
    bool isWaiting() const;

    void start();
    // Ends the connection; with retry the link tries again after the pause.
    void stop(bool retry);
    // Sends at once; the link must be waiting.
    void send(TSardonPacket packet);
    // A closing notice before deactivation (request/answer links).
    void sendClose();

private:
    void onConnect();
    void onDisconnect();
    void onError(const QString &text);
    void onData();
    void fail(const QString &text);
    void lost();
    void handleAccepted(const TSardonPacket &packet);
    bool transmit(TSardonPacket packet);

    TSardonClient *m_client;
    TSardonLinkKind m_kind;
    int m_index;
    int m_attempt = 0;
    State m_state = State::Idle;
    TACustomSocket *m_socket = nullptr;
    QTimer *m_pause = nullptr;
};

} // namespace sardon::net
