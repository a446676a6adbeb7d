/*
 * Ties a TCP message server on the loopback address to a base keeper, and drives both from
 * command-line options and session-bus slots. fromOptions checks the options, picks a base folder
 * and builds the service, or returns nullptr when the port is 0. The constructor listens before it
 * starts the keeper, so the keeper learns the port actually bound. The exported slots pass control
 * operations to the server or the keeper, most of them naming a client by its Latin-1 name, and
 * the client lists come from the server's clientNames().
 */
#include "message_service.h"

#include "common/core/error.h"
#include "common/core/program_folders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace sardon::sim {

namespace {
const QString kPortOption = QStringLiteral("msg-port");
const QString kBaseOption = QStringLiteral("msg-base");
const QString kAddendOption = QStringLiteral("msg-addend");
} // namespace

MessageService::MessageService(const QString &baseFolder, quint16 port, std::uint32_t lengthAddend, QObject *parent)
    : QObject(parent)
    , m_server(lengthAddend)
{
    m_server.listen(QHostAddress::LocalHost, port);
    // Listening comes first so that serverPort() reports the bound port; with port 0 the system
    // would pick one, and the keeper would still learn it.
    m_keeper = std::make_unique<BaseKeeper>(baseFolder, m_server.serverPort(), lengthAddend);
    m_keeper->start();
}

void MessageService::addOptions(QCommandLineParser &cli)
{
    cli.addOption({kPortOption,
                   QStringLiteral("TCP port of the message server stand-in on 127.0.0.1 (default 2001; 0: none)."),
                   QStringLiteral("PORT"), QStringLiteral("2001")});
    cli.addOption({kBaseOption,
                   QStringLiteral("Graphic base the base keeper serves (default: the demo base)."),
                   QStringLiteral("DIR")});
    cli.addOption({kAddendOption,
                   QStringLiteral("Addend of the packets' length check word (default %1).")
                       .arg(net::kDefaultLengthAddend),
                   QStringLiteral("NUMBER")});
}

std::unique_ptr<MessageService> MessageService::fromOptions(const QCommandLineParser &cli)
{
    bool ok = false;
    // Text that is not a number fails toUInt; 70000 parses but fails the range test; 0 turns the
    // service off.
    const uint port = cli.value(kPortOption).toUInt(&ok);
    if (!ok || port > 65535)
        throw Error(QStringLiteral("--msg-port"), QStringLiteral("takes 0..65535"));
    if (port == 0)
        return nullptr;
    std::uint32_t addend = net::kDefaultLengthAddend;
    if (cli.isSet(kAddendOption)) {
        // Base 0 takes C-style prefixes: "0x10" reads as 16, "010" as 8 and "10" as 10. A value
        // that does not fit 32 bits fails.
        addend = cli.value(kAddendOption).toUInt(&ok, 0);
        if (!ok)
            throw Error(QStringLiteral("--msg-addend"), QStringLiteral("takes a 32-bit number"));
    }
    QString base = cli.value(kBaseOption);
    if (base.isEmpty())
        base = defaultBaseFolder();
    // The check only chooses which line goes to stderr; the service is built either way.
    if (!BaseKeeper::holdsBase(base))
        std::fprintf(stderr,
                     "r7700sim: WARNING: the graphic base folder %s holds no ghbase.dat; "
                     "the base keeper answers every request with an empty base\n",
                     qPrintable(QDir::toNativeSeparators(base)));
    else
        std::fprintf(stderr, "r7700sim: the base keeper serves the graphic base in %s\n",
                     qPrintable(QDir::toNativeSeparators(base)));
    return std::make_unique<MessageService>(base, quint16(port), addend);
}

QString MessageService::defaultBaseFolder()
{
    // Installed, the generated demo base lies in the data folder. In a build
    // tree the data folder beside the programs is the sources' own, which
    // holds only the base's description; the build generates the base into
    // data/ of the build folder.
    QStringList candidates;
    if (const QString data = dataFolder(); !data.isEmpty())
        candidates << QDir(data).filePath(QStringLiteral("demo/gbase"));
    candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../data/demo/gbase"));
    for (const QString &candidate : std::as_const(candidates))
        if (BaseKeeper::holdsBase(candidate))
            return QDir::cleanPath(candidate);
    // When no candidate holds a base, the data-folder path comes back if dataFolder() gave one,
    // and otherwise the build-tree path, with "." and ".." parts removed.
    return QDir::cleanPath(candidates.first());
}

void MessageService::exportOn(QDBusConnection &bus)
{
    // ExportScriptableSlots puts only the Q_SCRIPTABLE slots on the bus, under the interface named
    // by the class info.
    bus.registerObject(QStringLiteral("/MessageServer"), this, QDBusConnection::ExportScriptableSlots);
}

void MessageService::ChangeBase()
{
    // The keeper gets the current client list and makes the announcement to each client itself.
    m_keeper->announceBaseChange(m_server.clientNames());
}

void MessageService::CloseServerApplication()
{
    m_keeper->announceServerClosed(m_server.clientNames());
}

void MessageService::DropLinks(const QString &client)
{
    // Client names travel as Latin-1 bytes, the same encoding Clients() uses to turn the server's
    // names back into strings.
    m_server.dropLinksOf(client.toLatin1());
}

void MessageService::DropMidPacket(const QString &client)
{
    m_server.dropNextPacketTo(client.toLatin1());
}

void MessageService::CorruptCheckByte(const QString &client)
{
    m_server.corruptNextPacketTo(client.toLatin1());
}

void MessageService::Stall(const QString &client, int ms)
{
    m_server.stallClient(client.toLatin1(), ms);
}

int MessageService::clientCount() const
{
    const QList<QByteArray> names = m_server.clientNames();
    // count() removes every entry equal to the keeper's name: the names A, keeper and B give 2.
    return int(names.size() - names.count(sitedoc::server::kBaseKeeperName));
}

QStringList MessageService::Clients() const
{
    QStringList names;
    for (const QByteArray &name : m_server.clientNames())
        names.append(QString::fromLatin1(name));
    return names;
}

} // namespace sardon::sim
