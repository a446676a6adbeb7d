// Drives a libFuzzer entry point without libFuzzer: a fixed-seed stream of
// random and mutated inputs, plus any files named on the command line. Built
// with the sanitizers it is the fuzz target's short smoke run in ctest.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional: a target may provide typical inputs to mutate.
extern "C" __attribute__((weak)) size_t SardonFuzzSeedCount();
extern "C" __attribute__((weak)) std::string SardonFuzzSeed(size_t index);

int main(int argc, char **argv)
{
    long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::vector<std::string> seeds;
    if (SardonFuzzSeedCount)
        for (size_t i = 0; i < SardonFuzzSeedCount(); ++i)
            seeds.push_back(SardonFuzzSeed(i));
    for (const auto &s : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(s.data()), s.size());

    std::mt19937_64 rng(20261212);
    std::vector<uint8_t> buf;
    for (long r = 0; r < runs; ++r) {
        if (!seeds.empty() && r % 2 == 0) {
            const std::string &s = seeds[rng() % seeds.size()];
            buf.assign(s.begin(), s.end());
            const int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits && !buf.empty(); ++e) {
                const size_t at = rng() % buf.size();
                switch (rng() % 4) {
                case 0: buf[at] = static_cast<uint8_t>(rng()); break;
                case 1: buf.erase(buf.begin() + static_cast<long>(at)); break;
                case 2: buf.insert(buf.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
                case 3: buf.resize(at); break;
                }
            }
        } else {
            buf.resize(rng() % 512);
            for (auto &b : buf)
                b = static_cast<uint8_t>(rng());
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    return 0;
}
