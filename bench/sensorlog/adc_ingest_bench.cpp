// adc-ingest: the ADC service's stream of 5 000 000 samples over loopback into
// sensorlog's client, session and store, against a plain socket read of the
// same bytes (kept in a buffer of the stream's size) in the same run. Also the longest gap of a 10 ms timer on the UI
// thread while the ingest runs.

#include "bench/bench_smoke.h"
#include "adc_installation.h"

#include "common/net/frame_assembler.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/adc_ingest.h"
#include "sensorlog/core/adc_protocol.h"
#include "sensorlog/core/config_lists.h"
#include "sensorlog/session/sensorlog_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

using namespace sardon::sensorlog;

namespace {

const std::int64_t kSamples = sardon::BenchSize<std::int64_t>(5'000'000, 50'000);
constexpr int kSensors = 64;
constexpr int kBlockBytes = 4096;
const int kRuns = sardon::BenchSize(3, 1);

// Listens on a free loopback port; accept() in a thread sends the stream once.
struct Sender
{
    int listener = -1;
    quint16 port = 0;
    std::thread thread;

    explicit Sender(const QByteArray &stream)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(listener, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        thread = std::thread([this, &stream] {
            const int peer = ::accept(listener, nullptr, nullptr);
            ::close(listener); // later attempts are refused
            const char *p = stream.constData();
            qsizetype left = stream.size();
            while (left > 0) {
                const ssize_t n = ::send(peer, p, size_t(left), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                p += n;
                left -= n;
            }
            ::shutdown(peer, SHUT_WR);
            char sink[256];
            while (::recv(peer, sink, sizeof sink, 0) > 0) {
            }
            ::close(peer);
        });
    }
    ~Sender() { thread.join(); }
};

double plainRead(const QByteArray &stream)
{
    Sender sender(stream);
    QElapsedTimer clock;
    clock.start();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(sender.port);
    ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    // Into a fresh buffer of the stream's size: the bytes are kept, as the
    // store keeps what it is sent (the same page faults on both sides).
    std::unique_ptr<char[]> buffer(new char[std::size_t(stream.size())]);
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.get() + total, std::size_t(stream.size() - total), 0);
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (total != stream.size())
        std::fprintf(stderr, "plain read got %lld of %lld bytes\n", qint64(total), qint64(stream.size()));
    return ms;
}

struct IngestRun
{
    double ms = 0;
    double worstGapMs = 0;
    std::int64_t samples = 0;
};

IngestRun ingest(const QByteArray &stream, std::size_t expectedHistory)
{
    Sender sender(stream);
    TSensorlogSession session;
    TSensorlogSettings settings;
    settings.source = kSourceRemote;
    settings.port = sender.port;
    session.setSettings(settings);

    IngestRun run;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.worstGapMs = std::max(run.worstGapMs, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    QElapsedTimer clock;
    clock.start();
    gap.start();
    ticker.start(10);
    session.OpenDataSource();
    while (session.store().historyBytes() < expectedHistory && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    // The timer's own period is not a stall.
    run.worstGapMs = std::max(0.0, run.worstGapMs - 10);
    for (const auto &s : session.store())
        run.samples += std::int64_t(s.history.size() - kAcpSettingsSize - kAcpLoopTypeSize) / std::int64_t(kAcpSampleSize);
    return run;
}

// The same messages cut and applied without a socket or threads: what the
// store and the parsing cost alone.
double inMemory(const QByteArray &stream)
{
    QElapsedTimer clock;
    clock.start();
    TSensorRecords store;
    TConfigLists lists;
    TAdcIngest ingest;
    sardon::net::TFrameAssembler assembler;
    assembler.feed(stream.constData(), std::size_t(stream.size()), [&](QByteArray message) {
        const auto bytes = adc::bytesOf(message);
        if (adc::readHeader(bytes)->code == adc::kDataBlock)
            ingest.applyDataBlock(store, lists, bytes);
    });
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray stream = sardon::sim::generatedStream(kSensors, kSamples, kBlockBytes, 7700);
    const std::size_t expectedHistory = std::size_t(kSamples) * kAcpSampleSize
        + std::size_t(kSensors) * (kAcpSettingsSize + kAcpLoopTypeSize);
    std::printf("stream: %.1f MB, %lld samples in blocks of up to %d bytes\n", stream.size() / 1048576.0,
                qint64(kSamples), kBlockBytes);

    double bestRead = 1e18;
    for (int i = 0; i < kRuns; ++i) {
        const double ms = plainRead(stream);
        bestRead = std::min(bestRead, ms);
        std::printf("plain read %d: %.1f ms\n", i + 1, ms);
    }
    for (int i = 0; i < kRuns; ++i)
        std::printf("in memory %d: %.1f ms (no socket, no threads)\n", i + 1, inMemory(stream));
    double bestIngest = 1e18;
    double worstGap = 0;
    std::int64_t samples = 0;
    for (int i = 0; i < kRuns; ++i) {
        const IngestRun run = ingest(stream, expectedHistory);
        bestIngest = std::min(bestIngest, run.ms);
        worstGap = std::max(worstGap, run.worstGapMs);
        samples = run.samples;
        std::printf("ingest %d: %.1f ms, longest UI stall %.1f ms, %lld samples stored\n", i + 1, run.ms,
                    run.worstGapMs, qint64(run.samples));
    }
    std::printf("adc-ingest: ratio %.2f (ingest %.1f ms, plain read %.1f ms, %.1f MB, %lld samples stored, "
                "longest UI stall %.1f ms, target ratio <= 3.0 and stall < 50 ms)\n",
                bestIngest / bestRead, bestIngest, bestRead, stream.size() / 1048576.0, qint64(samples), worstGap);
    return 0;
}
