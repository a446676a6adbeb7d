// The HTML export of a period listing 1 000 000 records, against the history
// walk alone over the same records (rows with their date, time and value
// texts handed to a sink that keeps nothing). Also the .xlsx export's time
// and the process's peak resident memory around it.

#include "bench/bench_smoke.h"
#include "common/core/date_time_value.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/reports/report_files.h"
#include "sensorlog/reports/report_xlsx.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::reports;

namespace {

// With one record a second, 1 000 000 records span 1 000 000 / 86 400, about 11.6 days.
const int kRecords = sardon::BenchSize(1'000'000, 20'000);
const int kRuns = sardon::BenchSize(3, 1);

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Receives each row of the history walk and keeps only the sum of its text sizes, so the row texts
// are used but nothing is stored.
class NullSink : public TReportRowSink
{
public:
    void row(const TReportRow &r) override { bytes += r.date.size() + r.clock.size() + r.adcText.size() + r.text.size(); }
    std::size_t bytes = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // Created before any report code runs, for the Qt file and text classes the exports use.
    QCoreApplication app(argc, argv);
    // One sample a second with a state change every 10 000 samples: a period
    // of about 11.5 days of a temperature sensor.
    const double begin = datetime::fromQDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    TAcpHistory history;
    // Reserves room for kRecords sample-sized records plus 1024 bytes before the loop appends.
    history.reserve(std::size_t(kRecords) * kAcpSampleSize + 1024);
    for (int i = 0; i < kRecords; ++i) {
        // One second per record in days: record 86 400 falls exactly one day after begin.
        const double t = begin + double(i) / 86400.0;
        // A settings record replaces the sample at i = 5 000, 15 000, 25 000 and so on, one in 10
        // 000.
        if (i % 10000 == 5000) {
            const auto r = encodeAcpRecord(AcpSettings{5, 2, 10, 60, std::uint8_t(i % 20000 ? 3 : 1), t});
            history.append(r.data(), r.size());
        } else {
            // ADC values cycle through 20 to 59.
            const auto r = encodeAcpRecord(AcpSample{5, 2, std::uint8_t(20 + i % 40), t});
            history.append(r.data(), r.size());
        }
    }
    TReportRequest request;
    request.subject.address = 5;
    request.subject.loop = 2;
    request.subject.zone = 1;
    request.subject.currentTypeCode = 0x01A5;
    request.subject.conversion = ConversionSetFor(0x01A5);
    request.subject.history = history.bytes();
    request.begin = begin;
    // The period runs 30 days from begin, past the last record at about 11.6 days, so every record
    // falls inside it.
    request.end = begin + 30;
    request.now = begin + 31;
    request.valueType = kValuesBoth;

    const QString xlsx = QStringLiteral("sensor-export-bench.xlsx");
    // Peak RSS only grows, so the figure after the export exceeds this one only if the xlsx export
    // raised the process's peak.
    const double rssBefore = peakRssMb();
    const double x0 = seconds();
    try {
        writeSensorWorkbook(request, nullptr, xlsx);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "xlsx export failed: %s\n", e.what());
        return 1;
    }
    const double xlsxTime = seconds() - x0;
    const double rssXlsx = peakRssMb();
    const double xlsxMb = double(QFileInfo(xlsx).size()) / 1e6;
    // Both export files are removed once measured, leaving nothing in the working folder.
    QFile::remove(xlsx);
    std::printf("xlsx: %.0f ms, %.1f MB file, peak RSS %.1f MB (%.1f MB before it)\n", xlsxTime * 1000, xlsxMb,
                rssXlsx, rssBefore);

    double bestWalk = 1e9;
    double bestHtml = 1e9;
    std::int64_t rows = 0;
    const QString html = QStringLiteral("sensor-export-bench.html");
    double htmlMb = 0;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh sink per run, so its byte count starts at zero.
        NullSink sink;
        const double w0 = seconds();
        // The walk alone, with no output file: rows() gives the count printed at the end.
        rows = walkHistory(request, nullptr, sink).rows();
        const double w = seconds() - w0;
        bestWalk = std::min(bestWalk, w);

        const double h0 = seconds();
        // Each run overwrites the same HTML file; its size is read after the run.
        writeTextReportFile(TTextFormat::Html, request, nullptr, html);
        const double h = seconds() - h0;
        bestHtml = std::min(bestHtml, h);
        htmlMb = double(QFileInfo(html).size()) / 1e6;
        std::printf("run %d: walk %.1f ms, html %.1f ms\n", run + 1, w * 1000, h * 1000);
    }
    QFile::remove(html);
    std::printf("sensor-export: ratio %.2f (html %.1f ms, walk %.1f ms, %lld rows, html %.1f MB; xlsx %.0f ms, "
                "peak RSS %.1f MB after xlsx, %.1f MB before)\n",
                bestHtml / bestWalk, bestHtml * 1000, bestWalk * 1000, static_cast<long long>(rows), htmlMb,
                xlsxTime * 1000, rssXlsx, rssBefore);
    return 0;
}
