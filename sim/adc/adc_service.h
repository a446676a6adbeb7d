#pragma once
// The stand-in of the workstation's ADC service on TCP: greets a client's
// hello (with a password request when one is set), sends the configuration
// and the stored history, then live samples every few seconds; answers
// sensor commands with the sensor's new settings record. Tests and the demo
// drive its control operations: drop connections in the middle of a message,
// send in tiny chunks, send a hostile length.

#include "adc_installation.h"

#include "common/net/frame_assembler.h"
#include "sensorlog/core/adc_protocol.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace sardon::sim {

struct AdcServiceOptions
{
    QString password;                 // empty: no password asked
    QByteArray passwordKey;           // the scrambler's key; empty: the default
    bool noStorageFile = false;       // answer hello with "no storage file"
    int liveIntervalMs = 5000;        // live samples; 0: none
    int historyDays = 3;
    int historyStepSeconds = 300;
    int blockBytes = 4096;            // largest data block sent
    std::uint32_t seed = 7700;
    // A client with this much sent to it and not yet read is dropped: it
    // does not read, and what it is sent must not pile up here.
    qint64 maxUnsentBytes = 64 << 20;
};

class AdcService : public QObject
{
    Q_OBJECT
public:
    AdcService(AdcInstallation installation, AdcServiceOptions options, QObject *parent = nullptr);
    ~AdcService() override;

    // Listens on address:port (0: any free port); throws sardon::Error with
    // the socket's reason when it cannot.
    void listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;

    AdcInstallation &installation() { return m_installation; }
    int clientCount() const { return int(m_clients.size()); }
    // Clients that passed hello (and the password, when asked).
    int readyClientCount() const;
    // The last kKeptCommands sensor commands received, oldest first.
    static constexpr std::size_t kKeptCommands = 1024;
    const std::deque<QByteArray> &receivedCommands() const { return m_commands; }

    // ------------------------------------------------------ control operations
    // Sends the next message of every client only in part, then drops it.
    void dropConnectionsMidMessage();
    // Sends every following message in pieces of this many bytes (0: whole).
    void setChunkSize(int bytes) { m_chunkSize = bytes; }
    // Sends a header declaring this total length to every ready client.
    void sendHostileLength(std::int32_t total);
    void setNoStorageFile(bool on) { m_options.noStorageFile = on; }
    void setPassword(const QString &password) { m_options.password = password; }
    // One round of live samples now.
    void sendLiveSamples();
    // Sends bytes as they are to every ready client (tests).
    void sendRaw(const QByteArray &bytes);
    // Applies one sensor command message as a ready client's (tests).
    void applyCommand(const QByteArray &message);
    // Whether a sensor command asks for what a sensor may be: state 0, 1 or
    // 5, device and loop 1..127, interval and threshold at least 1.
    static bool commandAllowed(const sensorlog::adc::SensorCommand &command);

signals:
    void clientReady();
    void commandReceived();

private:
    struct Client;

    void onNewConnection();
    void onReadyRead(Client &client);
    void handle(Client &client, const QByteArray &message);
    void sendConfiguration(Client &client);
    void send(Client &client, const QByteArray &bytes);
    void broadcast(const QByteArray &bytes);
    QByteArray scrambledPassword() const;

    AdcInstallation m_installation;
    AdcServiceOptions m_options;
    QTcpServer *m_server = nullptr;
    QTimer *m_live = nullptr;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::deque<QByteArray> m_commands;
    std::mt19937 m_random;
    int m_chunkSize = 0;
    bool m_dropMidMessage = false;
};

} // namespace sardon::sim
