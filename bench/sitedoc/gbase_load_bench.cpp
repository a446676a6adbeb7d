// gbase-load: loading a large graphic base (100 plans, each with 50 zones, 1000
// loops, 5000 detector marks and 200 devices; pictures off) against the bare
// cost of reading all its files into memory with read() in the same run.

#include "bench/bench_smoke.h"
#include "common/core/error.h"
#include "gbase_writer.h"
#include "sitedoc/model/graphic_base_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace sardon::sitedoc;

namespace {

const int kPlans = sardon::BenchSize(100, 5);

// Each plan gets 50 zones of 20 loops, i.e. 1 000 loops and 5 000 marks, plus 200 devices; every
// tenth device (0, 10, 20, ...) is an R7711 with 2 readers and one reader entry, the others R7701
// with none.
gen::BaseSpec largeBase()
{
    gen::BaseSpec base;
    for (int p = 0; p < kPlans; ++p) {
        gen::PlanSpec plan;
        plan.name = "План " + std::to_string(p + 1);
        plan.description = "Корпус " + std::to_string(p / 10);
        plan.number = p + 1;
        for (int z = 0; z < 50; ++z) {
            gen::ZoneSpec zone;
            zone.number = z + 1;
            zone.name = "Раздел " + std::to_string(z + 1);
            // Four corners of a 10 by 10 square shifted right by the zone index.
            zone.outline = {{z, 0, 0, 0}, {z + 10, 0, 0, 0}, {z + 10, 10, 0, 0}, {z, 10, 0, 0}};
            for (int l = 0; l < 20; ++l) {
                gen::LoopSpec loop;
                loop.address = z + 1;
                loop.loop = l + 1;
                loop.text = "Шлейф " + std::to_string(l + 1) + " раздела " + std::to_string(z + 1);
                for (int m = 0; m < 5; ++m)
                    loop.marks.push_back({static_cast<std::uint8_t>(m * 20 + l), z * 10 + m, l * 10});
                zone.loops.push_back(std::move(loop));
            }
            plan.zones.push_back(std::move(zone));
        }
        for (int d = 0; d < 200; ++d) {
            gen::DeviceSpec device;
            device.name = "Прибор " + std::to_string(d + 1);
            device.address = d + 1;
            device.typeName = d % 10 == 0 ? "R7711" : "R7701";
            device.readerCount = d % 10 == 0 ? 2 : 0;
            device.place = DevicePlace{7, 0, d, d, 0, 80, 20, 20, 0};
            if (d % 10 == 0)
                device.readers = {{1, 1, d, d, d + 10, d + 10, DevicePlace{8, 0, d, d, 20, 80, 10, 10, 0}}};
            plan.devices.push_back(std::move(device));
        }
        base.plans.push_back(std::move(plan));
    }
    return base;
}

// The machine is shared: the thread's own CPU time is steadier than wall time
// and counts the kernel's copying of the file bytes on both sides.
double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Reads each file directly inside dir, subfolders not followed, and returns the number of bytes
// actually read; files that cannot be opened are skipped.
std::size_t readAllFiles(const QString &dir)
{
    std::size_t total = 0;
    std::vector<char> buffer;
    for (const QString &name : QDir(dir).entryList(QDir::Files)) {
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            continue;
        // The size comes from seeking to the end; the second seek rewinds before reading.
        const off_t size = ::lseek(fd, 0, SEEK_END);
        ::lseek(fd, 0, SEEK_SET);
        // One buffer serves all files, so it only reallocates when a file is larger than any
        // before.
        buffer.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        ssize_t n;
        // read may return fewer bytes than asked for, so it loops until the buffer is full or read
        // returns 0 or less.
        while (got < buffer.size() && (n = ::read(fd, buffer.data() + got, buffer.size() - got)) > 0)
            got += static_cast<std::size_t>(n);
        ::close(fd);
        total += got;
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The directory and the base written into it are removed when dir is destroyed at the end of
    // main.
    QTemporaryDir dir;
    try {
        gen::GraphicBaseWriter::write(dir.path(), largeBase());
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "gbase-load: %s\n", qPrintable(e.message()));
        return 1;
    }
    // This untimed read brings the files into the page cache, so each timed round reads cached
    // data on both sides.
    std::size_t bytes = readAllFiles(dir.path());   // warm the page cache

    const int kRounds = sardon::BenchSize(7, 1);
    double baseline = 1e9, load = 1e9;
    std::size_t marks = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round times the read and then the load back to back, sharing the middle clock
        // reading.
        const double t0 = cpuSeconds();
        bytes = readAllFiles(dir.path());
        const double t1 = cpuSeconds();
        PlanModel model;
        // The index is loaded into the model first, then the plan data into the same model.
        GraphicBaseLoader::LoadGraphicBaseIndex(model, dir.path(), false);
        try {
            GraphicBaseLoader::LoadPlanData(model, dir.path());
        } catch (const sardon::Error &e) {
            std::fprintf(stderr, "gbase-load: the base did not load: %s\n", qPrintable(e.message()));
            return 1;
        }
        const double t2 = cpuSeconds();
        if (model.plans.size() != std::size_t(kPlans)) {
            std::fprintf(stderr, "gbase-load: the base did not load: %zu plans\n", model.plans.size());
            return 1;
        }
        marks = 0;
        // With the full size, 100 plans of 5 000 marks give 500 000 marks.
        for (const TMapRec &plan : model.plans)
            marks += plan.marks.size();
        // Best of the rounds, taken separately for reading and loading.
        baseline = std::min(baseline, t1 - t0);
        load = std::min(load, t2 - t1);
    }
    std::printf("base: %.1f MB in %d plans, %zu detector marks\n", bytes / 1e6, kPlans, marks);
    std::printf("read(): %.1f ms, load: %.1f ms (thread CPU time, best of %d)\n", baseline * 1e3, load * 1e3, kRounds);
    // The ratio is only printed; the 3.0 target in the text is not checked, and main returns 0
    // either way.
    std::printf("gbase-load: ratio %.2f (load %.1f ms / read %.1f ms, target <= 3.0)\n", load / baseline, load * 1e3,
                baseline * 1e3);
    return 0;
}
