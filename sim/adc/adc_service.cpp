/*
 * Simulates the ADC service over TCP for tests and the demo. Each connection gets a Client whose
 * frame assembler cuts the byte stream into messages for handle(). A first hello leads to a
 * password request or the configuration, a matching password leads to the configuration, and once
 * a client is ready its sensor commands are kept and applied. Sensor histories are generated once,
 * at construction. Live samples and command answers are appended to them and broadcast to every
 * ready client as a data block followed by a refresh, with every write passing through send(),
 * where chunking, mid-message drops and the backlog limit apply.
 */
#include "adc_service.h"

#include <QLoggingCategory>

#include "common/core/date_time_value.h"
#include "common/core/error.h"
#include "common/core/text_codec.h"
#include "sensorlog/core/adc_protocol.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace sardon::sim {

// Logs at info level and above by default.
Q_LOGGING_CATEGORY(lcSimAdc, "sardon.sim.adc", QtInfoMsg)

using namespace sardon::sensorlog;

// Per-connection state. greeted is set by the first hello. ready is set once the configuration or
// the no-storage-file answer has gone out, and is cleared on disconnect or when send() drops the
// client. Only ready clients get broadcasts or have their commands accepted.
struct AdcService::Client
{
    QTcpSocket *socket = nullptr;
    net::TFrameAssembler assembler;
    bool greeted = false;
    bool ready = false;
};

AdcService::AdcService(AdcInstallation installation, AdcServiceOptions options, QObject *parent)
    : QObject(parent)
    , m_installation(std::move(installation))
    , m_options(std::move(options))
    , m_random(m_options.seed)
{
    // An empty key falls back to the protocol's default before any password is scrambled.
    if (m_options.passwordKey.isEmpty())
        m_options.passwordKey = QByteArray(adc::kDefaultPasswordKey);
    // The history ends at the moment of construction, so the first live samples follow it closely
    // in time.
    m_installation.generateHistory(datetime::now(), m_options.historyDays, m_options.historyStepSeconds,
                                   m_options.seed);
    m_live = new QTimer(this);
    connect(m_live, &QTimer::timeout, this, &AdcService::sendLiveSamples);
    // With liveIntervalMs of 0 or less the timer stays stopped; sendLiveSamples() can still be
    // called directly.
    if (m_options.liveIntervalMs > 0)
        m_live->start(m_options.liveIntervalMs);
}

AdcService::~AdcService() = default;

void AdcService::listen(const QHostAddress &address, quint16 port)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &AdcService::onNewConnection);
    // The socket's error text becomes the thrown error's message.
    if (!m_server->listen(address, port))
        throw sardon::Error({}, m_server->errorString());
    qCInfo(lcSimAdc).noquote() << QStringLiteral("ADC service on %1:%2").arg(address.toString()).arg(m_server->serverPort());
}

quint16 AdcService::serverPort() const
{
    // Returns 0 until listen() has created the server.
    return m_server ? m_server->serverPort() : 0;
}

int AdcService::readyClientCount() const
{
    return int(std::count_if(m_clients.begin(), m_clients.end(), [](const auto &c) { return c->ready; }));
}

QByteArray AdcService::scrambledPassword() const
{
    // The configured password is converted by text::toCp1251Bytes and scrambled with the key;
    // handle() compares the result byte for byte with what the client sends.
    return adc::scramblePassword(text::toCp1251Bytes(m_options.password), m_options.passwordKey);
}

void AdcService::onNewConnection()
{
    // Takes every pending connection, not just one, since one signal can stand for several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto client = std::make_unique<Client>();
        client->socket = socket;
        net::TFrameFormat format;
        format.maxTotal = 64 * 1024; // the client sends only short messages
        client->assembler = net::TFrameAssembler(format);
        // The Client is held by unique_ptr, so this address stays valid while m_clients grows or
        // shifts. The lambdas use it until the queued erase destroys the Client.
        Client *raw = client.get();
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(*raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            qCInfo(lcSimAdc).noquote() << QStringLiteral("client gone");
            raw->ready = false;
            // Forgotten later: this may run inside a loop over the clients.
            QMetaObject::invokeMethod(this, [this, raw] {
                // Run from the event loop, the erase destroys the Client, and deleteLater removes
                // the socket after the current handlers return.
                raw->socket->deleteLater();
                std::erase_if(m_clients, [raw](const auto &c) { return c.get() == raw; });
            }, Qt::QueuedConnection);
        });
        m_clients.push_back(std::move(client));
        qCInfo(lcSimAdc).noquote() << QStringLiteral("client connected");
    }
}

void AdcService::onReadyRead(Client &client)
{
    // Complete messages are collected first and handled only after feed() has consumed every byte
    // read.
    const QByteArray bytes = client.socket->readAll();
    std::vector<QByteArray> messages;
    const auto status = client.assembler.feed(bytes.constData(), std::size_t(bytes.size()),
                                              [&](QByteArray m) { messages.push_back(std::move(m)); });
    QTcpSocket *socket = client.socket;
    for (const QByteArray &m : messages)
        handle(client, m); // may drop the client
    // A status other than Ok means the assembler refused the input; the socket is aborted unless
    // handling already closed it.
    if (status != net::TFrameAssembler::Status::Ok && socket->state() == QAbstractSocket::ConnectedState) {
        qCWarning(lcSimAdc).noquote() << QStringLiteral("refused a message length from a client");
        socket->abort();
    }
}

void AdcService::handle(Client &client, const QByteArray &message)
{
    const auto bytes = adc::bytesOf(message);
    const auto header = adc::readHeader(bytes);
    // Messages whose header cannot be read are ignored.
    if (!header)
        return;
    switch (header->code) {
    case adc::kHello:
        // Once per connection: every further hello would send the whole
        // history again to a client that may not even read it.
        if (client.greeted) {
            qCInfo(lcSimAdc).noquote() << QStringLiteral("repeated hello ignored");
            break;
        }
        client.greeted = true;
        // With no password set, the configuration follows the hello at once.
        if (!m_options.password.isEmpty())
            send(client, adc::buildMessage(adc::kPasswordRequest));
        else
            sendConfiguration(client);
        break;
    case adc::kPassword: {
        // A password that arrives before any hello is ignored.
        if (!client.greeted)
            break;
        const auto password = adc::readPassword(bytes);
        // A wrong or unreadable password gets a fresh request, and the client may try any number
        // of times.
        if (password && *password == scrambledPassword()) {
            qCInfo(lcSimAdc).noquote() << QStringLiteral("password accepted");
            sendConfiguration(client);
        } else {
            qCInfo(lcSimAdc).noquote() << QStringLiteral("wrong password");
            send(client, adc::buildMessage(adc::kPasswordRequest));
        }
        break;
    }
    case adc::kSensorCommand:
        if (client.ready) {
            // Commands are stored before they are checked, so refused ones also appear in
            // receivedCommands(). At 1024 stored commands, the oldest is dropped first.
            if (m_commands.size() == kKeptCommands)
                m_commands.pop_front();
            m_commands.push_back(message);
            applyCommand(message);
            emit commandReceived();
        }
        break;
    default:
        break;
    }
}

void AdcService::sendConfiguration(Client &client)
{
    // With noStorageFile set, only that one message goes out and the client is ready at once.
    if (m_options.noStorageFile) {
        send(client, adc::buildMessage(adc::kNoStorageFile));
        client.ready = true;
        emit clientReady();
        return;
    }
    // Sent in this order: clear, zones, devices, every device's loops, one data block of type
    // names, each sensor's history blocks, then refresh.
    std::vector<QByteArray> messages;
    messages.push_back(adc::buildMessage(adc::kClearConfiguration));
    for (const AdcZone &z : m_installation.zones)
        messages.push_back(adc::buildZone(z.number, z.name));
    for (const AdcDevice &d : m_installation.devices)
        messages.push_back(adc::buildDevice(d.address, d.name));
    for (const AdcDevice &d : m_installation.devices) {
        for (const AdcLoop &l : d.loops)
            messages.push_back(adc::buildLoop(d.address, l.loop, std::int16_t(l.zone), l.name));
    }
    QByteArray names;
    for (const AdcTypeName &t : m_installation.typeNames)
        names += adc::encodeTypeName(t.classKey, t.typeCode, t.name);
    messages.push_back(adc::buildDataBlock(adc::bytesOf(names)));
    for (const AdcSensor &s : m_installation.sensors) {
        // Each sensor's history is split on its own, so no block mixes two sensors.
        for (QByteArray &block : dataBlocks(s.history, m_options.blockBytes))
            messages.push_back(std::move(block));
    }
    messages.push_back(adc::buildMessage(adc::kRefresh));
    qint64 total = 0;
    for (const QByteArray &m : messages)
        total += m.size();
    // The size message announces the byte total of all the messages that follow it, not counting
    // itself.
    send(client, adc::buildConfigurationSize(std::int32_t(total)));
    for (const QByteArray &m : messages)
        send(client, m);
    client.ready = true;
    qCInfo(lcSimAdc).noquote() << QStringLiteral("configuration sent: %1 messages, %2 bytes").arg(messages.size()).arg(total);
    emit clientReady();
}

void AdcService::send(Client &client, const QByteArray &bytes)
{
    QTcpSocket *socket = client.socket;
    // Writes to a socket that is not connected are skipped silently.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Checked before writing: a client with more than maxUnsentBytes still queued (64 MiB by
    // default) is aborted, and this message is not sent.
    if (socket->bytesToWrite() > m_options.maxUnsentBytes) {
        qCWarning(lcSimAdc).noquote() << QStringLiteral("client dropped: %1 bytes sent to it wait unread")
                                             .arg(socket->bytesToWrite());
        client.ready = false;
        socket->abort();
        return;
    }
    if (m_dropMidMessage) {
        // Only the first half is written, and at least one byte: a 10-byte message sends 5 bytes,
        // a 1-byte message its one byte. The connection is then closed.
        socket->write(bytes.left(std::max<qsizetype>(1, bytes.size() / 2)));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (m_chunkSize <= 0) {
        socket->write(bytes);
        return;
    }
    // Each chunk is flushed on its own: 8 bytes with a chunk size of 3 go out as 3, 3 and 2.
    for (qsizetype at = 0; at < bytes.size(); at += m_chunkSize) {
        socket->write(bytes.mid(at, m_chunkSize));
        socket->flush();
    }
}

void AdcService::broadcast(const QByteArray &bytes)
{
    // Clients that are not yet ready get nothing.
    for (const auto &c : m_clients) {
        if (c->ready)
            send(*c, bytes);
    }
}

void AdcService::sendRaw(const QByteArray &bytes)
{
    broadcast(bytes);
}

void AdcService::dropConnectionsMidMessage()
{
    // The flag holds for only one round of live samples. With no sensor in state 3, nothing is
    // sent and no client is dropped.
    m_dropMidMessage = true;
    sendLiveSamples();
    m_dropMidMessage = false;
}

void AdcService::sendHostileLength(std::int32_t total)
{
    // Builds an 8-byte header with no body. Bytes 0..3 carry total, low byte first; bytes 4..5
    // carry the data block code, low byte first; bytes 6..7 stay zero. A total of 0x01000000 gives
    // 00 00 00 01.
    QByteArray header(8, '\0');
    for (int i = 0; i < 4; ++i)
        header[i] = char(std::uint32_t(total) >> (8 * i));
    header[4] = char(adc::kDataBlock & 0xFF);
    header[5] = char(adc::kDataBlock >> 8);
    broadcast(header);
}

bool AdcService::commandAllowed(const adc::SensorCommand &command)
{
    // What the sensor dialog can ask for: add, change or delete a loop of
    // device 1..127, loop 1..127, read every second or less often, with a
    // change threshold of at least one step.
    const bool state = command.state == 0 || command.state == 1 || command.state == 5;
    return state && command.address >= 1 && command.address <= 127 && command.loop >= 1 && command.loop <= 127
        && command.interval >= 1 && command.threshold >= 1;
}

// Parses, checks and applies one sensor command. An unknown sensor is added only for state 0. The
// new settings record, plus the loop type and a state 3 record for state 0, is appended to the
// sensor's history and broadcast as one data block with a refresh.
void AdcService::applyCommand(const QByteArray &message)
{
    const auto command = adc::readSensorCommand(adc::bytesOf(message));
    if (!command)
        return;
    if (!commandAllowed(*command)) {
        qCWarning(lcSimAdc).noquote() << QStringLiteral("sensor command refused: device %1 loop %2 state %3 interval %4 threshold %5")
                                             .arg(command->address).arg(command->loop).arg(command->state)
                                             .arg(command->interval).arg(command->threshold);
        return;
    }
    const double now = datetime::now();
    AdcSensor *sensor = m_installation.findSensor(command->address, command->loop);
    QByteArray records;
    if (!sensor) {
        // Any command other than an add for a sensor that does not exist is dropped.
        if (command->state != 0)
            return;
        AdcSensor added;
        added.address = command->address;
        added.loop = command->loop;
        const AdcLoop *loop = m_installation.findLoop(command->address, command->loop);
        // The new sensor takes its loop's type code, or the smoke code when the loop is unknown.
        added.typeCode = loop ? loop->typeCode : std::uint16_t(kTypeSmoke);
        added.level = 100;
        // upper_bound places it after any equal key, which keeps sensors sorted by (address,
        // loop).
        auto at = std::upper_bound(m_installation.sensors.begin(), m_installation.sensors.end(), added,
                                   [](const AdcSensor &a, const AdcSensor &b) {
                                       return std::pair(a.address, a.loop) < std::pair(b.address, b.loop);
                                   });
        // insert can move the other sensors, so sensor is taken from the returned iterator.
        sensor = &*m_installation.sensors.insert(at, std::move(added));
    }
    sensor->interval = command->interval;
    sensor->threshold = command->threshold;
    sensor->state = command->state;
    records += settingsSubRecord(*sensor, now);
    if (command->state == 0) {
        // The loop's type, then sampling starts.
        records += loopTypeSubRecord(*sensor, now);
        // State 3 makes the sensor active, so the next live round samples it.
        sensor->state = 3;
        records += settingsSubRecord(*sensor, now);
    }
    sensor->history += records;
    broadcast(adc::buildDataBlock(adc::bytesOf(records)));
    broadcast(adc::buildMessage(adc::kRefresh));
}

void AdcService::sendLiveSamples()
{
    // Every sample of one round carries the same time.
    const double now = datetime::now();
    QByteArray records;
    for (AdcSensor &s : m_installation.sensors) {
        // Only sensors in state 3 are sampled; sensors in any other state are skipped.
        if (s.state != 3)
            continue;
        const QByteArray sample = sampleSubRecord(s, nextLevel(s, now, m_random), now);
        s.history += sample;
        s.lastTime = now;
        records += sample;
    }
    if (records.isEmpty())
        return;
    // The whole round goes out as one data block and is not split by blockBytes.
    broadcast(adc::buildDataBlock(adc::bytesOf(records)));
    broadcast(adc::buildMessage(adc::kRefresh));
}

} // namespace sardon::sim
