/*
 * Serves a graphic base folder to clients of the message server. m_client carries both directions:
 * onEvent decodes incoming dispatches, and send wraps each reply in a dispatch to one client. A
 * base request starts a per-client Transfer in m_transfers. The Transfer holds the message list
 * from baseMessages, the position of the next message and the number of the last one sent. Each
 * later plan waits for an acknowledgement of that number, and the acknowledgement after the last
 * message ends the transfer.
 */
#include "base_keeper.h"

#include "sitedoc/model/gbase_layout.h"

#include "common/core/byte_io.h"
#include "common/core/file_io.h"
#include "common/net/sardon_dispatch.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace sardon::sim {

Q_LOGGING_CATEGORY(lcSimKeeper, "sardon.sim.keeper", QtInfoMsg)

using namespace sitedoc::server;

namespace {
// A 256 MiB bound (256 << 20). It caps each file read for a transfer and the room reserved for one
// message's payload.
constexpr qint64 kLargestFile = 256 << 20;
}

BaseKeeper::BaseKeeper(QString baseFolder, quint16 serverPort, std::uint32_t lengthAddend, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(baseFolder))
{
    // The factory targets serverPort, and the same client is handed to the command and event
    // objects, so sends and received events share its connections.
    m_factory.SetPort(serverPort);
    m_client.SetConnectionFactory(&m_factory);
    m_client.SetClientName(QString::fromLatin1(kBaseKeeperName));
    m_client.SetMaxConnecion(2);
    m_client.SetTimeControlOut(1); // reconnects within seconds when the server comes back
    m_client.SetTimeControlIn(0);
    m_client.SetLengthAddend(lengthAddend);
    m_command.SetSardonClient(&m_client);
    m_event.SetSardonClient(&m_client);
    // Every received event reaches onEvent, which ignores all but dispatches.
    connect(&m_event, &net::TSardonEvent::OnEventProc, this, &BaseKeeper::onEvent);
}

void BaseKeeper::start()
{
    m_client.SetActive(true);
}

bool BaseKeeper::holdsBase(const QString &folder)
{
    // Only checks that the index exists as a regular file; plan files are not checked.
    return QFileInfo(QDir(folder).filePath(QStringLiteral("ghbase.dat"))).isFile();
}

QList<QStringList> BaseKeeper::baseMessages(const QString &folder)
{
    // The first message holds the index alone; each later message holds the files of one plan.
    QList<QStringList> messages{{QStringLiteral("ghbase.dat")}};
    QByteArray index;
    io::readWholeFile(QDir(folder).filePath(QStringLiteral("ghbase.dat")), index, 1 << 20);
    // The plan count is a little-endian 32-bit value at kHeaderPlanCountAt in the index, which is
    // read up to 1 MiB. It is read only when the index is long enough to hold it, so a missing or
    // short index yields zero plans and a list with only the index message.
    const int count = index.size() >= qsizetype(sitedoc::gbase::kHeaderPlanCountAt + 4)
        ? io::loadLittle<std::int32_t>(index.constData() + sitedoc::gbase::kHeaderPlanCountAt)
        : 0;
    const QDir dir(folder);
    for (int i = 0; i < count; ++i) {
        const QString plan = sitedoc::gbase::planFileName('m', i);
        // Plans stop at the first one whose m file is absent. With a count of 3 and m files only
        // for plans 0 and 2, the list is the index and plan 0.
        if (!dir.exists(plan))
            break;
        QStringList files;
        // Companion files join the message only when present, and the m file is appended after
        // them, so it always comes last.
        for (const QString &other : {sitedoc::gbase::planFileName('g', i, ".emf"),
                                     sitedoc::gbase::planFileName('g', i, ".bmp"),
                                     sitedoc::gbase::planFileName('e', i), sitedoc::gbase::planFileName('y', i),
                                     sitedoc::gbase::planFileName('k', i)})
            if (dir.exists(other))
                files.append(other);
        files.append(plan);
        messages.append(files);
    }
    return messages;
}

void BaseKeeper::onEvent(const net::TSardonEventRecord &record)
{
    if (record.type != net::packet_type::Dispatch)
        return;
    const auto dispatch = net::TMervenDispath::decode(record.data);
    if (!dispatch || !dispatch->data)
        return;
    auto message = TAppMessage::decode(*dispatch->data);
    if (!message)
        return;
    // The keeper reads the payload by the header's total length, as the
    // keepers of installations do: a header that understates it leaves an
    // empty request, one that overstates it is not a message.
    const qsizetype declared = qsizetype(message->totalLength) - kAppHeaderSize;
    if (declared < 0 || declared > message->payload.size()) {
        qCWarning(lcSimKeeper) << "message of" << message->senderName << "declares a total length of"
                               << message->totalLength << "for" << dispatch->data->size() << "bytes";
        return;
    }
    message->payload.truncate(declared);
    const QByteArray client = message->senderName;
    // Only the exact request text starts a transfer; any other text message is ignored.
    if (message->kind == message_kind::Text && message->payload == kBaseRequest) {
        ++m_requests;
        qCInfo(lcSimKeeper) << "base requested by" << client;
        if (!holdsBase(m_folder))
            qCWarning(lcSimKeeper).noquote() << "the base folder" << m_folder
                                             << "holds no ghbase.dat: sending an empty base";
        emit requestReceived(client);
        Transfer &transfer = m_transfers[client];
        // A new request replaces any transfer already under way for that client, restarting at the
        // index.
        transfer = Transfer{baseMessages(m_folder), 0, {}};
        sendNext(client);
    } else if (message->kind == message_kind::Acknowledgement) {
        const auto found = m_transfers.find(client);
        // Only a running transfer advances, and only when the number matches the last message
        // sent, so late or repeated acknowledgements of earlier messages do nothing.
        if (found != m_transfers.end() && found->second.awaiting == message->number)
            sendNext(client);
    }
}

void BaseKeeper::sendNext(const QByteArray &client)
{
    auto found = m_transfers.find(client);
    if (found == m_transfers.end())
        return;
    Transfer &transfer = found->second;
    // Reached on the acknowledgement that follows the last message. The record is removed, so any
    // further acknowledgement finds no transfer.
    if (transfer.next >= transfer.messages.size()) {
        m_transfers.erase(found);
        qCInfo(lcSimKeeper) << "base sent to" << client;
        emit transferFinished(client);
        return;
    }
    const QStringList names = transfer.messages.at(transfer.next);
    qint64 total = 0;
    for (const QString &name : names)
        total += 18 + QFileInfo(QDir(m_folder).filePath(name)).size();
    QByteArray payload = net::withFrontRoom(qsizetype(std::min<qint64>(total, kLargestFile)));
    QByteArray bytes;
    for (const QString &name : names) {
        const auto status = io::readWholeFile(QDir(m_folder).filePath(name), bytes, kLargestFile);
        // A file that cannot be read is logged and left out; the message still goes with the other
        // files.
        if (status != io::ReadStatus::Ok) {
            qCWarning(lcSimKeeper) << name << io::readStatusText(status, kLargestFile);
            continue;
        }
        appendListedFile(payload, name.toLatin1(), bytes);
    }
    // The extra files and the raw tail ride only in the index message, after the index entry.
    if (transfer.next == 0) {
        for (const auto &[name, bytes] : std::as_const(m_extraFiles))
            appendListedFile(payload, name, bytes);
        payload += m_rawTail;
    }
    // The position advances before the send, so the acknowledgement of this message makes sendNext
    // pick the following one.
    ++transfer.next;
    std::optional<TMessageNumber> number;
    send(client, message_kind::Files, std::move(payload), &number);
    // awaiting changes only when the send is reported, so an unsent message leaves the previous
    // number expected.
    if (number)
        transfer.awaiting = *number;
}

void BaseKeeper::send(const QByteArray &client, std::int32_t kind, QByteArray payload,
                      std::optional<TMessageNumber> *number)
{
    TAppMessage message;
    // Each message takes a fresh number from m_counter, and the dispatch names the single client
    // as its only recipient.
    message.number = m_counter.next();
    message.kind = kind;
    message.senderName = kBaseKeeperName;
    message.payload = std::move(payload);
    net::TMervenDispath dispatch;
    dispatch.recipients.append(client);
    dispatch.data = std::move(message).encode();
    // The number is reported back only when Send succeeds and the caller passed a place for it.
    if (m_command.Send(net::packet_type::Dispatch, std::move(dispatch).encode()) && number)
        *number = message.number;
}

void BaseKeeper::announceBaseChange(const QList<QByteArray> &clients)
{
    // The keeper's own name is skipped, so it never messages itself.
    for (const QByteArray &client : clients)
        if (client != kBaseKeeperName)
            send(client, message_kind::Text, kBaseChange);
}

void BaseKeeper::announceServerClosed(const QList<QByteArray> &clients)
{
    // Sends an empty payload of the ServerClosed kind; like the base change, it skips the keeper's
    // own name.
    for (const QByteArray &client : clients)
        if (client != kBaseKeeperName)
            send(client, message_kind::ServerClosed, {});
}

} // namespace sardon::sim
