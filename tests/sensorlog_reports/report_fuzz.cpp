// Feeds arbitrary bytes to the reports as a sensor's history (what a damaged
// or hostile file or peer can put there), with a period, a value type and a
// sensor taken from the first bytes. Every text report, the printed pages and
// the zone columns must come through; the HTML must stay one table at most,
// and the summary must count exactly the rows the walk handed out.

#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/reports/encoded_output.h"
#include "sensorlog/reports/report_print.h"
#include "sensorlog/reports/report_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace sardon::sensorlog;
using namespace sardon::sensorlog::reports;

namespace {

class Counter : public TReportRowSink
{
public:
    void row(const TReportRow &r) override
    {
        ++rows;
        if (r.date.size() != 0 && r.date.size() != 10)
            std::abort();
    }
    std::int64_t rows = 0;
};

std::size_t count(const std::string &s, const char *what)
{
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr std::size_t kHead = 20;
    if (size < kHead)
        return 0;
    TReportRequest request;
    std::memcpy(&request.begin, data, 8);
    double span;
    std::memcpy(&span, data + 8, 8);
    request.end = request.begin + span;
    request.subject.address = data[16];
    request.subject.loop = data[17];
    request.subject.zone = data[18] & 3;
    const std::uint16_t type = data[19] & 1 ? 0x01A5 : 0x5901;
    request.subject.currentTypeCode = data[19] & 2 ? type : -1;
    request.subject.conversion = data[19] & 4 ? ConversionSetFor(type) : nullptr;
    request.valueType = effectiveValueType(request.subject, (data[19] >> 3) & 3);
    request.now = request.begin;
    request.subject.history = std::span<const std::uint8_t>(data + kHead, size - kHead);

    Counter counter;
    const TReportSummary summary = walkHistory(request, nullptr, counter);
    if (summary.rows() != counter.rows)
        std::abort();

    for (const TTextFormat format : {TTextFormat::Html, TTextFormat::Delimited, TTextFormat::Xml}) {
        std::string out;
        TEncodedOutput encoded([&](const char *d, std::size_t n) { out.append(d, n); return true; }, 4096);
        writeTextReport(format, request, nullptr, encoded);
        encoded.flush();
        if (format == TTextFormat::Html && count(out, "<TABLE") != (summary.rows() ? 1u : 0u))
            std::abort();
        if (format == TTextFormat::Xml && count(out, "<ЗНАЧЕНИЕ>") != 0)
            std::abort(); // the document is windows-1251, never UTF-8
    }
    std::int64_t pages = 0;
    layoutPrintedReport(request, nullptr, [&](const TPrintPage &page) {
        if (page.number != ++pages)
            std::abort();
    });
    return 0;
}
