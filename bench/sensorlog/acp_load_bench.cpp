// Loading a 10-million-sample .acp file into the sensor store, against reading
// the same file into memory with plain read(). Page cache warm for both.

#include "sensorlog/core/acp_file.h"
#include "bench_acp_common.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::bench;

namespace {

// Reads the whole file into a buffer of its size; returns the bytes read.
std::size_t plainRead(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_RDONLY);
    struct stat st;
    ::fstat(fd, &st);
    // One buffer of the whole file's size, so the read pays for faulting in as much memory as the
    // store does.
    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer.get() + got, size - got);
        // Stops at end of file or on error; the caller prints the bytes actually read.
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got;
}

} // namespace

int main()
{
    const QString path = benchFile();
    const QByteArray name = QFile::encodeName(path);
    // The file size feeds the MB/s figure and the memory limit.
    const double fileBytes = static_cast<double>(QFileInfo(path).size());

    // Warm the page cache without growing the resident set.
    {
        // Reading in 64 KiB chunks into a stack buffer that is overwritten each time loads the
        // file into the page cache without keeping it in memory.
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        char chunk[1 << 16];
        while (f.read(chunk, sizeof chunk) > 0) {
        }
    }

    double bestLoad = 1e9;
    std::size_t samples = 0, sensors = 0;
    for (int run = 0; run < kRuns; ++run) {
        // A new store on each run, so every load starts empty.
        TSensorRecords store;
        int reports = 0;
        const double t0 = seconds();
        try {
            // The callback only counts progress reports; a load error ends the benchmark with exit
            // code 1.
            LoadAcpFile(store, path, [&](const AcpProgress &) { ++reports; });
        } catch (const EAcpFileError &e) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(e.message()));
            return 1;
        }
        // The time covers LoadAcpFile alone; counting samples below is outside it.
        const double t = seconds() - t0;
        bestLoad = std::min(bestLoad, t);
        sensors = store.size();
        samples = 0;
        // Walks each sensor's history record by record and counts only records of kind kAcpSample.
        for (const auto &s : store) {
            AcpRecordReader reader(s.history.bytes());
            while (const auto rec = reader.next())
                samples += rec->kind == kAcpSample;
        }
        std::printf("load %d: %.1f ms, %d progress reports\n", run + 1, t * 1000, reports);
    }
    // Read after the loads and before the plain reads, so the peak covers the loads and not the
    // read() buffers.
    const double rss = peakRssMb();

    double bestRead = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const double t0 = seconds();
        const std::size_t got = plainRead(name);
        const double t = seconds() - t0;
        bestRead = std::min(bestRead, t);
        std::printf("read() %d: %.1f ms (%.1f MB)\n", run + 1, t * 1000, mb(static_cast<double>(got)));
    }

    // For example, a 100 MB file allows 1.3 x 100 + 50 = 180 MB.
    const double rssLimit = 1.3 * mb(fileBytes) + 50;
    std::printf("file %.1f MB, %zu sensors, %zu samples\n", mb(fileBytes), sensors, samples);
    std::printf("peak RSS during loads %.1f MB, target <= %.1f MB (1.3 x file + 50 MB): %s\n", rss, rssLimit,
                rss <= rssLimit ? "met" : "MISSED");
    // The ratio is the best load over the best read().
    std::printf("acp-load: ratio %.2f (load %.1f ms, read() %.1f ms, %.0f MB/s, file %.1f MB, %zu samples, "
                "peak RSS %.1f MB of %.1f MB allowed)\n",
                bestLoad / bestRead, bestLoad * 1000, bestRead * 1000, mb(fileBytes) / bestLoad, mb(fileBytes),
                samples, rss, rssLimit);
    return 0;
}
