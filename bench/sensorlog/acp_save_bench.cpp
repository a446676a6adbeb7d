// Saving every sensor of a loaded 10-million-sample store to a new file,
// against writing the same number of bytes with plain write().

#include "sensorlog/core/acp_file.h"
#include "bench_acp_common.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::bench;

int main()
{
    const QString input = benchFile();
    TSensorRecords store;
    try {
        // Loaded once, outside any timing; a load error ends the run with exit code 1.
        LoadAcpFile(store, input);
    } catch (const EAcpFileError &e) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    // A relative name, so the file is written in the current directory.
    const QString output = QStringLiteral("acp-save-out.acp");
    const QByteArray outName = QFile::encodeName(output);

    double bestSave = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        ::unlink(outName.constData());
        const double t0 = seconds();
        try {
            SaveAcpFile(store, output, {});
        } catch (const EAcpFileError &e) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(e.message()));
            return 1;
        }
        const double t = seconds() - t0;
        bestSave = std::min(bestSave, t);
        std::printf("save %d: %.1f ms\n", run + 1, t * 1000);
    }
    // The size of the last saved file, so write() puts out exactly as many bytes as the save did.
    const auto bytes = static_cast<std::size_t>(QFileInfo(output).size());

    // The same number of bytes from one resident buffer.
    std::unique_ptr<char[]> buffer(new char[bytes]);
    // Filling the buffer touches every page before timing, so write() pays no page faults of its
    // own.
    std::memset(buffer.get(), 0x5A, bytes);
    double bestWrite = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        ::unlink(outName.constData());
        const double t0 = seconds();
        // Open and close are inside the timing, as file creation is inside the save.
        const int fd = ::open(outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        std::size_t put = 0;
        while (put < bytes) {
            const ssize_t n = ::write(fd, buffer.get() + put, bytes - put);
            // Stops on error or when nothing is written.
            if (n <= 0)
                break;
            put += static_cast<std::size_t>(n);
        }
        ::close(fd);
        const double t = seconds() - t0;
        bestWrite = std::min(bestWrite, t);
        std::printf("write() %d: %.1f ms\n", run + 1, t * 1000);
    }
    ::unlink(outName.constData());

    // The ratio is the best save over the best write().
    std::printf("acp-save: ratio %.2f (save %.1f ms, write() %.1f ms, %.1f MB, %zu sensors)\n", bestSave / bestWrite,
                bestSave * 1000, bestWrite * 1000, mb(static_cast<double>(bytes)), store.size());
    return 0;
}
