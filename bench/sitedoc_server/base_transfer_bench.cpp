// base-transfer: fetching a 200 MB graphic base (20 plans of 10 MB) from the
// message server and base keeper stand-ins over loopback into the base
// folder, against a plain loopback copy of the same files (read, sent over
// one TCP connection, written) in the same run. Best of three each.

#include "bench/bench_smoke.h"
#include "base_keeper.h"
#include "message_server.h"

#include "common/core/allocator_tuning.h"
#include "sitedoc/server/client_cso_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace sardon;

namespace {

// kPlans is the number of plan files; each file is kPlanBytes (10 MiB), so 20 plans make 200 MiB.
const int kPlans = sardon::BenchSize(20, 2);
constexpr int kPlanBytes = 10 << 20;

// Writes the keeper's base: a 220-byte index with kPlans stored in byte 28, then files m1.dat to
// mN.dat of generated bytes. The returned names start with the index and follow the order in which
// the files are written, and copyOnce uses that same order on both ends.
QStringList writeBase(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList names{QStringLiteral("ghbase.dat")};
    QByteArray index(220, '\0');
    index[28] = char(kPlans);
    QFile f(folder + QStringLiteral("/ghbase.dat"));
    f.open(QIODevice::WriteOnly);
    f.write(index);
    f.close();
    QByteArray plan(kPlanBytes, '\0');
    // One xorshift state runs across all files, so each file gets different bytes; each step
    // writes 4 bytes, which fills the buffer exactly because kPlanBytes is a multiple of 4.
    std::uint32_t x = 2463534242u;
    for (int i = 1; i <= kPlans; ++i) {
        for (int k = 0; k + 4 <= kPlanBytes; k += 4) {
            x ^= x << 13; x ^= x >> 17; x ^= x << 5;
            std::memcpy(plan.data() + k, &x, 4);
        }
        const QString name = QStringLiteral("m%1.dat").arg(i);
        QFile p(folder + QLatin1Char('/') + name);
        p.open(QIODevice::WriteOnly);
        p.write(plan);
        names.append(name);
    }
    return names;
}

// Times one fetch of the base into a freshly emptied client folder, with a new server and keeper
// for each call.
double transferOnce(const QString &keeperBase, const QString &clientBase)
{
    QDir(clientBase).removeRecursively();
    sim::MessageServer server;
    // Port 0 lets the system choose a free port, which is then read back through serverPort().
    server.listen(QHostAddress::LocalHost, 0);
    sim::BaseKeeper keeper(keeperBase, server.serverPort());
    keeper.start();
    QEventLoop loop;
    QTimer poll;
    // Polls every 5 ms until the server counts two links under the keeper's name, so the keeper is
    // connected before the session starts.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (server.linkCount(sitedoc::server::kBaseKeeperName) == 2)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    poll.stop();

    sitedoc::server::TClientCSOOptions options;
    options.baseFolder = clientBase;
    options.port = server.serverPort();
    options.notifyOverDBus = false;
    sitedoc::server::TClientCSOSession session(options);
    // The loop ends on loadingRestartRequested or after 300 s; the state check afterwards
    // separates a finished fetch from a timeout, and any state other than Complete exits with
    // status 1.
    QObject::connect(&session, &sitedoc::server::TClientCSOSession::loadingRestartRequested, &loop, &QEventLoop::quit);
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    session.start(QStringLiteral("127.0.0.1"));
    loop.exec();
    // This measures elapsed time rather than thread CPU time, because the work is spread across
    // the server, keeper and session.
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (session.state() != sitedoc::server::TClientCSOSession::State::Complete) {
        std::fprintf(stderr, "base-transfer: the base did not arrive\n");
        std::exit(1);
    }
    return seconds;
}

// The same files read, sent over one loopback connection and written, with plain sockets.
double copyOnce(const QString &keeperBase, const QStringList &names, const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    // The listener binds loopback port 0, and getsockname writes the chosen port back into
    // address, which the sender thread then connects to.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);

    QElapsedTimer timer;
    timer.start();
    // For each file, the sender writes an 8-byte size and then the bytes, repeating send until
    // everything is out or a call fails.
    std::thread sender([&] {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
        for (const QString &name : names) {
            QFile file(keeperBase + QLatin1Char('/') + name);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            const std::int64_t size = bytes.size();
            ::send(s, &size, sizeof size, 0);
            for (qsizetype at = 0; at < bytes.size();) {
                const ssize_t sent = ::send(s, bytes.constData() + at, size_t(bytes.size() - at), 0);
                if (sent <= 0)
                    break;
                at += sent;
            }
        }
        ::close(s);
    });
    // The receiver reads the files in the same names order, so each size header lines up with its
    // file.
    const int connection = ::accept(listener, nullptr, nullptr);
    std::vector<char> buffer(64 * 1024);
    for (const QString &name : names) {
        std::int64_t size = 0;
        ::recv(connection, &size, sizeof size, MSG_WAITALL);
        QFile out(target + QLatin1Char('/') + name);
        out.open(QIODevice::WriteOnly);
        while (size > 0) {
            // Reads are capped at the remaining size, so a read never takes bytes from the next
            // file's header.
            const ssize_t got = ::recv(connection, buffer.data(), size_t(std::min<std::int64_t>(size, buffer.size())), 0);
            if (got <= 0)
                break;
            out.write(buffer.data(), got);
            size -= got;
        }
    }
    // Joining before reading the timer makes the time cover both ends finishing.
    sender.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(connection);
    ::close(listener);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    // As the programs on both ends of the link do.
    keepLargeBuffersForReuse();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString keeperBase = dir.filePath(QStringLiteral("keeper"));
    const QStringList names = writeBase(keeperBase);
    double transfer = 1e9, copy = 1e9;
    // Copy and transfer alternate in each run, and each keeps its best, printed after every run.
    for (int run = 0; run < sardon::BenchSize(3, 1); ++run) {
        copy = std::min(copy, copyOnce(keeperBase, names, dir.filePath(QStringLiteral("copy"))));
        transfer = std::min(transfer, transferOnce(keeperBase, dir.filePath(QStringLiteral("client"))));
        std::printf("run %d: copy %.3f s, transfer %.3f s\n", run + 1, copy, transfer);
    }
    // Megabytes here are MiB: 20 x 10 MiB = 200.
    const double megabytes = double(kPlans) * kPlanBytes / (1 << 20);
    std::printf("base-transfer: ratio %.2f (transfer %.3f s, loopback copy %.3f s, %.0f MB)\n", transfer / copy,
                transfer, copy, megabytes);
    return 0;
}
