#pragma once
// A smoke run (SARDON_BENCH_SMOKE=1, as the test suite's BenchSmoke set runs
// every benchmark) only shows that a benchmark still runs to its end and
// prints its figure; its figure means nothing. Each benchmark takes its sizes
// and repeats through BenchSize so that such a run lasts about a second and
// the ordinary run is left as it was.

#include <cstdlib>
#include <cstring>

namespace sardon {

inline bool BenchSmokeRun()
{
    static const bool smoke = [] {
        const char *value = std::getenv("SARDON_BENCH_SMOKE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return smoke;
}

template <typename T>
T BenchSize(T full, T smoke)
{
    return BenchSmokeRun() ? smoke : full;
}

} // namespace sardon
