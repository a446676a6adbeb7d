#pragma once
// Fastest of several samples of a piece of work, in seconds.

#include <algorithm>
#include <chrono>

template <typename Work>
double BestSeconds(int samples, Work &&work)
{
    double best = 1e9;
    for (int s = 0; s < samples; ++s) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
