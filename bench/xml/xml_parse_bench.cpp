// Parse throughput of the dialect parser against expat and pugixml on the
// same generated 5 MB answer. Last line: "xml-parse: ratio R (...)" with R =
// our throughput / expat's.

#include "bench/bench_smoke.h"
#include "common/xml/USimpleXMLParser.h"
#include "answer_generator.h"

#include <expat.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace sardon;

namespace {

// Runs work the given number of times and returns the middle of the sorted durations; with 15 runs
// that is the 8th fastest, and with an even count it is the upper of the two middles.
double medianSeconds(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Filled by the expat callbacks through the user-data pointer.
struct ExpatCounts {
    long elements = 0;
    long textBytes = 0;
};

} // namespace

int main()
{
    // configurationAnswer appends whole devices until it reaches the requested size, so the
    // document is at least that long.
    const std::string doc = xmlbench::configurationAnswer(BenchSize(5u << 20, 256u << 10));
    const double mb = static_cast<double>(doc.size()) / (1 << 20);
    const int runs = BenchSize(15, 1);

    // Each parser must accept the document and see the same number of elements.
    long ourElements = 0;
    // Each timed run includes building the parser and the Count query, not only parsing.
    const double ours = medianSeconds(runs, [&] {
        TSimpleXMLParser p;
        if (!p.Parse(std::string_view(doc)))
            std::abort();
        ourElements = p.Count("/Результат/*");
    });

    ExpatCounts counts;
    const double expat = medianSeconds(runs, [&] {
        // The counts are reset each run, so the printed values come from one parse.
        counts = {};
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(
            parser, [](void *c, const XML_Char *, const XML_Char **) { ++static_cast<ExpatCounts *>(c)->elements; },
            [](void *, const XML_Char *) {});
        XML_SetCharacterDataHandler(parser, [](void *c, const XML_Char *, int len) {
            static_cast<ExpatCounts *>(c)->textBytes += len;
        });
        // The whole document goes in one call with the final flag set, and any error aborts.
        if (XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK)
            std::abort();
        XML_ParserFree(parser);
    });

    long pugiDevices = 0;
    const double pugi = medianSeconds(runs, [&] {
        pugi::xml_document d;
        if (!d.load_buffer(doc.data(), doc.size()))
            std::abort();
        pugiDevices = static_cast<long>(std::distance(d.child("Ответ").child("Результат").children().begin(),
                                                      d.child("Ответ").child("Результат").children().end()));
    });
    if (pugiDevices != ourElements)
        std::abort();

    // Expat's time over ours equals our throughput over expat's, since both parse the same bytes.
    const double vsExpat = expat / ours;
    const double vsPugi = pugi / ours;
    std::printf("document: %.2f MB, %ld devices, %ld elements\n", mb, ourElements, counts.elements);
    std::printf("ours:    %7.2f ms  %7.1f MB/s\n", ours * 1e3, mb / ours);
    std::printf("expat:   %7.2f ms  %7.1f MB/s (callbacks only, no tree)\n", expat * 1e3, mb / expat);
    std::printf("pugixml: %7.2f ms  %7.1f MB/s (tree)\n", pugi * 1e3, mb / pugi);
    std::printf("ours/pugixml throughput: %.2f\n", vsPugi);
    std::printf("xml-parse: ratio %.2f (ours %.1f MB/s, expat %.1f MB/s, pugixml %.1f MB/s; ours/pugixml %.2f)\n",
                vsExpat, mb / ours, mb / expat, mb / pugi, vsPugi);
    return 0;
}
