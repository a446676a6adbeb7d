// Adding every sensor a store can hold (65 536) in descending order, the
// worst order for a sorted list, against adding them in ascending order,
// where each new sensor simply follows the last. Positions are asked for
// once at the end, as a window showing the store would.

#include "bench/bench_smoke.h"
#include "sensorlog/core/UAcpRecords.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace sardon::sensorlog;

namespace {

constexpr int kSensors = 1 << 16;
const int kRuns = sardon::BenchSize(5, 1);

double secondsFor(bool descending)
{
    const auto t0 = std::chrono::steady_clock::now();
    TSensorRecords store;
    for (int i = 0; i < kSensors; ++i) {
        const int key = descending ? kSensors - 1 - i : i;
        store.UpsertSensor(static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key), 0, 1.0, 0, 60, 1);
    }
    if (store.indexOf(0, 0) != 0 || store.size() != kSensors) {
        std::fprintf(stderr, "store-upsert: the store lost its order\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main()
{
    double ascending = 1e9, descending = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        ascending = std::min(ascending, secondsFor(false));
        descending = std::min(descending, secondsFor(true));
        std::printf("run %d: ascending %.1f ms, descending %.1f ms\n", run + 1, ascending * 1e3, descending * 1e3);
    }
    std::printf("store-upsert: ratio %.2f (descending %.1f ms, ascending %.1f ms, %d sensors, best of %d)\n",
                descending / ascending, descending * 1e3, ascending * 1e3, kSensors, kRuns);
    return 0;
}
