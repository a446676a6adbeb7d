#pragma once
// The client role of sitedoc's server link: joins the message server under a
// random name, asks the base keeper for the graphic base, writes the files it
// receives into the base folder, acknowledges each delivery and asks for the
// main window's loading to restart once the base is complete. No widgets:
// the server link window shows what its signals say.

#include "sitedoc/server/app_message.h"
#include "sitedoc/server/base_file_writer.h"
#include "sitedoc/server/received_base.h"
#include "sitedoc/server/server_log.h"

#include "common/net/sardon_client.h"
#include "common/net/sardon_connection_factory.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace sardon::sitedoc::server {

struct TClientCSOOptions
{
    QString baseFolder;              // where the received base is written
    QString logFolder;               // where svlog.txt / svlog1.txt go (empty: no log files)
    quint16 port = 2001;
    std::uint32_t lengthAddend = net::kDefaultLengthAddend;
    int timeControlOut = 10;         // seconds
    int timeControlIn = 30;          // seconds
    int maxConnections = 2;
    bool notifyOverDBus = true;      // announce a base without plans on the session bus
};

class TClientCSOSession : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Waiting, Receiving, Complete };
    Q_ENUM(State)

    explicit TClientCSOSession(TClientCSOOptions options, QObject *parent = nullptr);
    ~TClientCSOSession() override;

    // Starts the client once per run with the settings' address text; later calls do nothing.
    void start(const QString &settingsAddress);
    bool started() const { return m_started; }

    QString addressText() const { return m_addressText; } // "Адрес:" + address
    QString nameText() const { return m_nameText; }       // "Имя:" + name
    QString clientName() const { return m_client.ClientName(); }
    State state() const { return m_state; }
    qint64 planCount() const { return m_planCount; }
    const TServerLog &log() const { return m_log; }
    net::TSardonClient &client() { return m_client; }

signals:
    void statusChanged(const QString &text);
    void loadingRestartRequested();
    void serverClosed();
    void baseHasNoPlans();
    // A received file could not be written; the message is not acknowledged.
    void failed(const QString &message);
    void stateChanged(sardon::sitedoc::server::TClientCSOSession::State state);

private:
    void ClientConnect();
    void ClientDisconnect();
    void ClientError(const QString &text);
    void EventProc(const net::TSardonEventRecord &record);

    void handleMessage(const TAppMessage &message);
    void handleFiles(const TAppMessage &message);
    void sendMessage(std::int32_t kind, const QByteArray &payload, const QByteArray &recipient,
                     std::int32_t reference = -1, std::optional<TMessageNumber> number = std::nullopt);
    void requestBase();
    void announceNoPlans();
    // The received base takes the place of the one in use (once per base);
    // false when it could not, which has been reported.
    bool completeBase();
    void setState(State state);

    TClientCSOOptions m_options;
    TServerLog m_log;
    TReceivedBase m_received;
    net::TSardonClient m_client;
    net::TSardonTCPClientConnectionFactory m_factory;
    net::TSardonCommand m_command;
    net::TSardonEvent m_event;
    TMessageCounter m_counter;
    QString m_addressText;
    QString m_nameText;
    bool m_started = false;
    bool m_dataArrived = false;
    bool m_baseComplete = false;
    bool m_indexReceived = false;    // the base being received has its index
    qint64 m_planCount = 0;
    State m_state = State::Idle;
};

} // namespace sardon::sitedoc::server
