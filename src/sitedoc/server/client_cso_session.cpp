/*
 * Runs the client side of the base transfer. The constructor wires the connection factory, client,
 * command and event objects together and routes their connect, disconnect, error and event signals
 * into the session. After start, each connect either announces a returning complete client or asks
 * the keeper for the base. Incoming dispatches are decoded into application messages, and file
 * deliveries are written through the received-base folder, then acknowledged under the sender's
 * own number and reference. The state, the index's plan count and the m_baseComplete and
 * m_indexReceived flags carry over from one delivery to the next, so the last plan file of a base
 * triggers the commit and a restart of loading.
 */
#include "sitedoc/server/client_cso_session.h"

#include "sitedoc/server/client_identity.h"
#include "sitedoc/server/logging.h"

#include "sitedoc/model/gbase_layout.h"

#include "common/core/byte_io.h"
#include "common/core/text_codec.h"
#include "common/core/error.h"
#include "common/net/sardon_dispatch.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>

namespace sardon::sitedoc::server {

namespace {
// Byte offset of the plan count inside an index file; handleFiles reads a little-endian 32-bit
// value there, so an index must be at least this offset plus four bytes long to be read.
constexpr int kIndexPlanCountAt = int(gbase::kHeaderPlanCountAt);
// What the count of a file list reads when a size ran past the end of the message.
constexpr int kCutListCount = -211;

// Renders a received name for the log: printable ASCII bytes stay as characters and every other
// byte becomes \x and two lowercase hex digits, so the bytes 'a' and 0x0A give "a\x0a" and a
// control byte cannot break a log line.
QString printableName(const QByteArray &name)
{
    QString text;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte >= 0x20 && byte < 0x7F ? QString(QLatin1Char(c))
                                            : QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}
} // namespace

// m_log and m_received are built from fields of m_options, which works because m_options is
// declared before them. The client gets its factory and limits here, but nothing connects until
// start switches it on.
TClientCSOSession::TClientCSOSession(TClientCSOOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_log(m_options.logFolder)
    , m_received(m_options.baseFolder)
{
    m_factory.SetPort(m_options.port);
    m_client.SetConnectionFactory(&m_factory);
    m_client.SetClientType(net::TClientType::Shells);
    m_client.SetMaxConnecion(m_options.maxConnections);
    m_client.SetTimeControlOut(m_options.timeControlOut);
    m_client.SetTimeControlIn(m_options.timeControlIn);
    m_client.SetLengthAddend(m_options.lengthAddend);
    m_command.SetSardonClient(&m_client);
    m_event.SetSardonClient(&m_client);
    connect(&m_client, &net::TSardonClient::OnConnect, this, &TClientCSOSession::ClientConnect);
    connect(&m_client, &net::TSardonClient::OnDisconnect, this, &TClientCSOSession::ClientDisconnect);
    connect(&m_client, &net::TSardonClient::OnError, this, &TClientCSOSession::ClientError);
    connect(&m_event, &net::TSardonEvent::OnEventProc, this, &TClientCSOSession::EventProc);
}

// The client's signals are cut off from this session first, so switching the client off does not
// call back into an object being destroyed.
TClientCSOSession::~TClientCSOSession()
{
    m_client.disconnect(this);
    m_client.SetActive(false);
}

// The address is normalized before use, so a malformed settings text points the factory at
// 0.0.0.0. The client name is made fresh on each run. The state becomes Connecting before
// activation, so any later connect moves it on from there.
void TClientCSOSession::start(const QString &settingsAddress)
{
    if (m_started)
        return;
    m_started = true;
    const QString address = normalizeServerAddress(settingsAddress);
    m_client.SetClientName(randomClientName());
    m_factory.SetIPAddress(address);
    m_addressText = QStringLiteral("Адрес:") + address;
    m_nameText = QStringLiteral("Имя:") + m_client.ClientName();
    setState(State::Connecting);
    m_client.SetActive(true);
}

// Emits stateChanged only on a real change; repeated calls with the same state stay silent.
void TClientCSOSession::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void TClientCSOSession::ClientConnect()
{
    emit statusChanged(QStringLiteral("Подключение к серверу"));
    setState(m_baseComplete ? State::Complete : State::Waiting);
    // A client that already holds the whole base only announces its return;
    // one whose transfer broke off asks for the base again.
    if (m_baseComplete) {
        sendMessage(message_kind::Text, kLiveClientCheck, kBaseKeeperName);
        m_log.add(QStringLiteral("Send LiveClientCheck"));
    } else {
        requestBase();
    }
}

void TClientCSOSession::requestBase()
{
    sendMessage(message_kind::Text, kBaseRequest, kBaseKeeperName);
    m_log.add(QStringLiteral("Send Requierest DataBase"));
}

// Only m_dataArrived and the state are reset. m_baseComplete survives, so a reconnect after a
// complete base sends only the live check, while a reconnect after a broken transfer asks for the
// base again.
void TClientCSOSession::ClientDisconnect()
{
    m_dataArrived = false;
    setState(State::Connecting);
    emit statusChanged(QStringLiteral("Отключение от сервера"));
}

void TClientCSOSession::ClientError(const QString &text)
{
    emit statusChanged(QStringLiteral("Error:") + text);
}

// A given number is reused for acknowledgements so that they carry the number of the message they
// answer; otherwise the counter supplies the next one. The logged size is that of the encoded
// application message, read before the dispatch is moved into encode.
void TClientCSOSession::sendMessage(std::int32_t kind, const QByteArray &payload, const QByteArray &recipient,
                                    std::int32_t reference, std::optional<TMessageNumber> number)
{
    TAppMessage message;
    message.number = number ? *number : m_counter.next();
    message.kind = kind;
    message.reference = reference;
    message.senderName = m_client.ClientName().toLatin1();
    message.payload = payload;
    net::TMervenDispath dispatch;
    dispatch.recipients.append(recipient);
    dispatch.data = std::move(message).encode();
    const qsizetype size = dispatch.data->size();
    // The server's answer only confirms that it took the dispatch; delivery is reported by 148 / -15.
    m_command.Send(net::packet_type::Dispatch, std::move(dispatch).encode());
    m_log.add(QStringLiteral("Посылка данных: ") + QString::number(size) + QLatin1Char(' ')
              + QString::fromLatin1(recipient));
}

// Only Dispatch records carry data for the session. Done and failed notices are only logged,
// notices that do not decode are dropped silently, and every other record type is ignored.
void TClientCSOSession::EventProc(const net::TSardonEventRecord &record)
{
    switch (record.type) {
    case net::packet_type::DispatchDone:
        if (const auto notice = net::TDispatchNotice::decode(record.data))
            m_log.add(QStringLiteral("Dispatch Succeseded, # ") + QString::number(notice->number));
        return;
    case net::packet_type::DispatchFailed:
        if (const auto notice = net::TDispatchNotice::decode(record.data))
            m_log.add(QStringLiteral("Dispatch Failed, # ") + QString::number(notice->number)
                      + QStringLiteral(", Error: ") + text::fromCp1251ToQString(notice->text.toStdString()));
        return;
    case net::packet_type::Dispatch:
        break;
    default:
        return;
    }
    QString why;
    // A dispatch without data and a message that does not decode both log error 101, but only a
    // dispatch that fails to decode also warns with the decoder's reason.
    const auto dispatch = net::TMervenDispath::decode(record.data, &why);
    const std::optional<TAppMessage> message =
        dispatch && dispatch->data ? TAppMessage::decode(*dispatch->data) : std::nullopt;
    if (!message) {
        if (!dispatch)
            qCWarning(lcServerLink) << "malformed dispatch:" << why;
        m_log.add(QStringLiteral("Error: 101 получение данных"));
        return;
    }
    m_log.add(QStringLiteral("Получено: ") + QString::number(dispatch->data->size()));
    handleMessage(*message);
}

// A base-change text clears m_baseComplete, returns the state to Waiting and asks for the base
// again. Any other text payload is ignored.
void TClientCSOSession::handleMessage(const TAppMessage &message)
{
    switch (message.kind) {
    case message_kind::Files:
        handleFiles(message);
        return;
    case message_kind::Text:
        if (message.payload == kBaseChange) {
            m_log.add(QStringLiteral("DataBaseChanged"));
            m_baseComplete = false;
            setState(State::Waiting);
            requestBase();
        }
        return;
    case message_kind::ServerClosed:
        emit serverClosed();
        return;
    default:
        return; // kinds of the other roles of the link
    }
}

// Writes one delivery of files and then decides whether the base is complete. Each listed file
// points into the payload by offset and size. Names that classifyBaseFileName refuses are skipped,
// while a write failure ends the delivery without an acknowledgement.
void TClientCSOSession::handleFiles(const TAppMessage &message)
{
    m_dataArrived = true;
    if (m_state != State::Complete)
        setState(State::Receiving);
    m_log.add(QStringLiteral("IDSender:%1,IDrecord:%2,IDpeople:%3,SumCheck:%4")
                  .arg(message.number.low)
                  .arg(message.number.high)
                  .arg(message.reference)
                  .arg(message.totalLength));
    const TFileList list = parseFileList(message.payload);
    std::optional<TBaseFileName> last;
    int written = 0;
    // The keeper sends a base's index first: a message holding one begins a
    // new base, received beside the one in use.
    const bool newBase = std::any_of(list.files.begin(), list.files.end(), [](const TListedFile &file) {
        const std::optional<TBaseFileName> name = classifyBaseFileName(file.name);
        return name && name->kind == TBaseFileName::Kind::Index;
    });
    // begin discards any partly received base, so an index arriving in the middle of a transfer
    // starts the base over instead of mixing the files of two bases.
    try {
        if (newBase) {
            m_received.begin();
            m_indexReceived = false;
            m_baseComplete = false;
        }
    } catch (const Error &e) {
        m_log.add(e.message());
        emit failed(e.message());
        return;
    }
    for (const TListedFile &file : list.files) {
        const std::optional<TBaseFileName> name = classifyBaseFileName(file.name);
        if (!name) {
            // Refused, not fatal: the rest of the delivery goes on.
            qCWarning(lcServerLink) << "refused received file name" << printableName(file.name);
            m_log.add(QStringLiteral("Refused file name: ") + printableName(file.name));
            continue;
        }
        try {
            m_received.write(*name, message.payload.constData() + file.offset, file.size);
        } catch (const Error &e) {
            m_log.add(e.message());
            emit failed(e.message());
            return; // not acknowledged: the keeper does not go on with a base we could not store
        }
        ++written;
        if (name->kind == TBaseFileName::Kind::Plain)
            m_log.add(QStringLiteral("Written file not of the base: ") + name->fileName);
        if (name->kind == TBaseFileName::Kind::Index || name->kind == TBaseFileName::Kind::Plan)
            last = name;
        if (name->kind == TBaseFileName::Kind::Index) {
            m_indexReceived = true;
            // The plan count is read from the index's own bytes. An index too short to hold it
            // yields 0, and a negative stored count is clamped to 0 (for example -3 becomes 0),
            // which makes the base one without plans.
            const auto offset = file.offset + kIndexPlanCountAt;
            m_planCount = file.size >= kIndexPlanCountAt + 4
                ? std::max<qint64>(0, io::loadLittle<std::int32_t>(message.payload.constData() + offset))
                : 0;
        }
    }
    // A list that was cut short or too long only warns; the files listed before the cut are still
    // written and acknowledged.
    if (list.cutShort || list.tooMany)
        qCWarning(lcServerLink) << "file list of message" << message.number.low << "cut short after"
                                << list.files.size() << "files";
    // A list cut short logs the negative count the installations' clients log for it.
    const QString count = QString::number(list.cutShort ? kCutListCount : written);
    // Only the last index or plan file written in this delivery decides what follows. An index
    // whose plan count is zero completes the base at once, and a plan whose number reaches the
    // count completes it.
    if (last && last->kind == TBaseFileName::Kind::Index) {
        m_log.add(QStringLiteral("Обработано: ") + count + QStringLiteral(" ghbase.dat"));
        if (m_planCount == 0) {
            announceNoPlans();
            // Nothing more will come for a base without plans: it is complete now.
            if (!completeBase())
                return;
        }
    } else if (last && last->kind == TBaseFileName::Kind::Plan) {
        // Plans are numbered from 1, so with m_planCount 5, plans 1 to 4 only log progress and
        // plan 5 or above completes the base; the comparison is done in 64 bits.
        if (qint64(last->plan) - 1 < m_planCount - 1) {
            m_log.add(QStringLiteral("Обработано: ") + count + QStringLiteral(" m") + QString::number(last->plan));
        } else if (!completeBase()) {
            return;
        }
    } else {
        m_log.add(QStringLiteral("Обработано: ") + count);
    }
    // The acknowledgement goes back to the sender with its own message number and reference. It is
    // not reached when a write, begin or commit failed above.
    sendMessage(message_kind::Acknowledgement, kHaveRec, message.senderName, message.reference, message.number);
    m_log.add(QStringLiteral("Посылка подтверждения"));
}

// A base already complete returns true, so a repeated last plan does not commit twice. Without an
// index nothing is committed, yet true still lets the delivery be acknowledged. On success the
// state becomes Complete and loading is asked to restart.
bool TClientCSOSession::completeBase()
{
    // Plan files without the index they belong to are no base to replace ours with.
    if (m_baseComplete || !m_indexReceived)
        return true;
    try {
        m_received.commit();
    } catch (const Error &e) {
        // Not acknowledged: the base in use stays, and the keeper does not go on.
        m_log.add(e.message());
        emit failed(e.message());
        return false;
    }
    m_baseComplete = true;
    setState(State::Complete);
    emit loadingRestartRequested();
    return true;
}

// The Qt signal is always emitted. The session-bus signal goes out only when it is enabled in the
// options and a session bus is connected, and the result of send is not checked.
void TClientCSOSession::announceNoPlans()
{
    emit baseHasNoPlans();
    if (!m_options.notifyOverDBus)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.send(QDBusMessage::createSignal(QStringLiteral("/ru/kavrel/Sardon/Sitedoc"),
                                        QStringLiteral("ru.kavrel.Sardon.Sitedoc"),
                                        QStringLiteral("BaseHasNoPlans")));
}

} // namespace sardon::sitedoc::server
