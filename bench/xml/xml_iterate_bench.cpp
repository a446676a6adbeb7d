// Walking a list as callers do — Count once, then Select "/Результат/*[i]"
// and an attribute for each i — must grow linearly with the list. Last line:
// "xml-iterate: ratio R (...)" with R = time(20000) / time(2000).

#include "bench/bench_smoke.h"
#include "common/xml/USimpleXMLParser.h"
#include "answer_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace sardon;

namespace {

// Seconds of one full walk over a list of n children: the fastest of many
// samples, each a batch of walks long enough (about 2 ms) that the scheduler
// of a busy machine disturbs few of them.
double walkSeconds(int n, int samples)
{
    TSimpleXMLParser p;
    if (!p.Parse(xmlbench::listAnswer(n)))
        std::abort();
    const int batch = std::max(1, 20000 / n);
    double best = 1e9;
    for (int s = 0; s < samples; ++s) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < batch; ++b) {
            const int count = p.Count("/Результат/*");
            std::size_t checksum = 0;
            for (int i = 0; i < count; ++i) {
                if (!p.Select("/Результат/*[" + std::to_string(i) + "]"))
                    std::abort();
                checksum += p.Attribute("номер").size();
            }
            if (count != n || checksum == 0)
                std::abort();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds / batch);
    }
    return best;
}

} // namespace

int main()
{
    const int samples = sardon::BenchSize(200, 2);
    const double small = walkSeconds(2000, samples);
    const double large = walkSeconds(20000, samples);
    const double ratio = large / small;
    std::printf("n=2000:  %8.3f ms (%.0f ns per element)\n", small * 1e3, small * 1e9 / 2000);
    std::printf("n=20000: %8.3f ms (%.0f ns per element)\n", large * 1e3, large * 1e9 / 20000);
    std::printf("xml-iterate: ratio %.2f (time 20000 %.3f ms / time 2000 %.3f ms; target <= 12)\n", ratio,
                large * 1e3, small * 1e3);
    return 0;
}
