// The text reports against golden files, the walk's summary, the date texts
// and what happens when a report cannot be written.

#include "report_fixture.h"

#include "common/core/error.h"
#include "common/core/text_codec.h"
#include "sensorlog/core/config_lists.h"
#include "sensorlog/reports/encoded_output.h"
#include "sensorlog/reports/export_values.h"
#include "sensorlog/reports/report_files.h"
#include "sensorlog/reports/report_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::reports;
using namespace sardon::sensorlog::testing;

namespace {

// Collects the encoded bytes into a string; flush is needed so buffered output reaches the string,
// and nullptr means no type name lists.
std::string render(TTextFormat format, const TReportRequest &request)
{
    std::string bytes;
    TEncodedOutput out([&](const char *d, std::size_t n) { bytes.append(d, n); return true; });
    writeTextReport(format, request, nullptr, out);
    out.flush();
    return bytes;
}

// One golden case: name is the file stem, history builds the records, and valueType and conversion
// go into the request.
struct GoldenCase
{
    const char *name;
    History (*history)();
    int valueType;
    bool conversion;
};

// By name, 1 is ADC only, 2 converted only and 3 both; the raw case is 3 without a conversion.
const GoldenCase kGoldenCases[] = {
    {"period_raw", periodHistory, 3, false},
    {"period_adc", periodHistory, 1, true},
    {"period_converted", periodHistory, 2, true},
    {"period_both", periodHistory, 3, true},
    {"before_both", beforeHistory, 3, true},
    {"empty_both", emptyHistory, 3, true},
};

struct FormatCase
{
    TTextFormat format;
    const char *extension;
};

// The extension picks the golden file for each format.
const FormatCase kFormats[] = {{TTextFormat::Html, "html"}, {TTextFormat::Delimited, "txt"}, {TTextFormat::Xml, "xml"}};

class GoldenReport : public ::testing::TestWithParam<std::tuple<GoldenCase, FormatCase>>
{
};

// The golden files are windows-1251 as written; SARDON_UPDATE_GOLDEN=1 writes them afresh.
TEST_P(GoldenReport, MatchesGoldenFile)
{
    const auto &[c, f] = GetParam();
    const History h = c.history();
    const std::string bytes = render(f.format, requestFor(h, c.valueType, c.conversion));
    // The source folder is a compile-time string, so for period_adc and HTML the path ends in
    // golden/period_adc.html.
    const QString path = QStringLiteral(SARDON_SOURCE_DIR "/tests/sensorlog_reports/golden/%1.%2")
                             .arg(QString::fromLatin1(c.name), QString::fromLatin1(f.extension));
    QFile file(path);
    // In update mode the file is rewritten and nothing is compared.
    if (qEnvironmentVariable("SARDON_UPDATE_GOLDEN") == QLatin1String("1")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray golden = file.readAll();
    // Both sides go through the same decoding, so any difference shows up as text.
    EXPECT_EQ(text::fromCp1251(std::string_view(golden.constData(), std::size_t(golden.size()))),
              text::fromCp1251(bytes))
        << path.toStdString();
}

// Six cases times three formats give eighteen tests, named like period_adc_html.
INSTANTIATE_TEST_SUITE_P(Reports, GoldenReport,
                         ::testing::Combine(::testing::ValuesIn(kGoldenCases), ::testing::ValuesIn(kFormats)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                 + std::get<1>(info.param).extension;
                         });

// Flattens each row to "date clock adc|converted|text", so state rows show empty value fields.
class RowCollector : public TReportRowSink
{
public:
    void row(const TReportRow &r) override
    {
        lines.push_back(std::string(r.date) + " " + std::string(r.clock) + " " + std::string(r.adcText) + "|"
                        + std::string(r.convertedText) + "|" + std::string(r.text));
    }
    std::vector<std::string> lines;
};

TEST(HistoryWalk, ListsThePeriodAndRemembersWhatCameBefore)
{
    const History h = periodHistory();
    RowCollector rows;
    // A valueType of 3 lists ADC and converted values.
    const TReportSummary s = walkHistory(requestFor(h, 3), nullptr, rows);
    EXPECT_EQ(s.stateBefore, std::optional<std::uint8_t>(3));
    EXPECT_EQ(s.adcBefore, std::optional<std::uint8_t>(20));
    EXPECT_EQ(s.typeBefore, std::optional<std::uint16_t>(kTemperatureType));
    EXPECT_EQ(s.stateRows, 2);
    EXPECT_EQ(s.sampleRows, 3); // the other sensor's sample and the one at the end are not listed
    EXPECT_EQ(s.typeRows, 1);
    // Six rows are 2 state rows plus 3 sample rows plus 1 type row, matching the summary counts.
    ASSERT_EQ(rows.lines.size(), 6u);
    EXPECT_EQ(rows.lines[1], "10.03.2026 12:05:00 25|25 C°|");
    EXPECT_EQ(rows.lines[2], "10.03.2026 12:10:00 26|21.50 C°|");
    EXPECT_EQ(rows.lines[4], "10.03.2026 12:30:00 246|-10 C°|");
    EXPECT_EQ(rows.lines[5], "10.03.2026 12:59:59 ||Остановлен");
}

TEST(HistoryWalk, StopsAtARecordCutShort)
{
    History h = periodHistory();
    // Dropping the last 3 bytes leaves the final record incomplete.
    h.bytes.resize(h.bytes.size() - 3);
    RowCollector rows;
    const TReportSummary s = walkHistory(requestFor(h, 1), nullptr, rows);
    // The cut sets truncated; the complete records before it still arrive as rows.
    EXPECT_TRUE(s.truncated);
    EXPECT_EQ(rows.lines.size(), 6u);
}

TEST(HistoryWalk, SummaryOfAPeriodWithoutRecords)
{
    const History h = emptyHistory();
    RowCollector rows;
    const TReportSummary s = walkHistory(requestFor(h, 1), nullptr, rows);
    EXPECT_TRUE(rows.lines.empty());
    // Even with no records the summary has six lines, each saying there is no data; the trailing
    // spaces are part of the expected texts.
    const std::vector<QString> lines = summaryLines(s, nullptr);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], QStringLiteral("Тип датчика до начала указанного интервала неопределён "));
    EXPECT_EQ(lines[3], QStringLiteral("Последнее полученное значение состояния: нет данных"));
    EXPECT_EQ(lines[5], QStringLiteral("Последнее полученное значение :  нет данных "));
}

// The texts the reports print must be the ones shown everywhere else.
TEST(ReportTexts, DateAndTimeAgreeWithTheCommonFormat)
{
    // Values around day ends, where rounding can carry into the next second or day, plus zero, a
    // negative and a large value; each must print exactly as datetime::format does.
    const double values[] = {0.0, 1.5, -1.25, 46091.999999999, 46091.4999999, 46091.000005787, 2958465.99, 36526.25};
    for (const double v : values) {
        // Ten characters fit a date like 10.03.2026 and eight a time like 12:05:00.
        std::array<char, 10> d{};
        std::array<char, 8> c{};
        const QString mine = QString::fromStdString(std::string(formatDate(v, d)) + " " + std::string(formatClock(v, c)));
        EXPECT_EQ(mine, datetime::format(v)) << v;
    }
    std::array<char, 10> d{};
    // NaN and a value far out of range give an empty date instead of text.
    EXPECT_TRUE(formatDate(std::nan(""), d).empty());
    EXPECT_TRUE(formatDate(1e300, d).empty());
}

// Inputs are conversion and the stored choice; the rest is what decideExportValues must return.
struct ValuesCase
{
    const char *name;
    bool conversion;
    int stored;
    int valueType;
    bool ask;
    bool rangeError;
};

class ExportValuesDecision : public ::testing::TestWithParam<ValuesCase>
{
};

TEST_P(ExportValuesDecision, Decides)
{
    const ValuesCase &c = GetParam();
    const TExportValuesDecision d = decideExportValues(c.conversion, c.stored);
    EXPECT_EQ(d.valueType, c.valueType);
    EXPECT_EQ(d.ask, c.ask);
    EXPECT_EQ(d.rangeError, c.rangeError);
}

// Without a conversion the answer is always -1 and never a question, even for a bad stored value;
// with one, 0 asks, 1 to 3 are used as stored, and 4 or a negative value gives -1 with rangeError.
INSTANTIATE_TEST_SUITE_P(Reports, ExportValuesDecision,
                         ::testing::Values(ValuesCase{"no_conversion_never_asks", false, 0, -1, false, false},
                                           ValuesCase{"no_conversion_ignores_bad", false, 4, -1, false, false},
                                           ValuesCase{"ask", true, 0, -1, true, false},
                                           ValuesCase{"stored_both", true, 3, 3, false, false},
                                           ValuesCase{"stored_adc", true, 1, 1, false, false},
                                           ValuesCase{"stored_4_range_error", true, 4, -1, false, true},
                                           ValuesCase{"stored_negative", true, -1, -1, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The message names only the file, not the folder.
TEST(ReportFiles, UnwritableFolderGivesTheWriteErrorAndNoFile)
{
    const History h = periodHistory();
    const QString path = QStringLiteral("/nonexistent-folder/tmp.html");
    try {
        writeTextReportFile(TTextFormat::Html, requestFor(h, 1), nullptr, path);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Ошибка записи в файл \"tmp.html\""));
    }
    // A failed report leaves no file behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportFiles, AFailedWriteKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmp.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    // The writer produces some output and then throws, as a walk stopping halfway would.
    EXPECT_THROW(writeEncodedFile(path, [](TEncodedOutput &out) {
                     out.text("partial");
                     throw Error(QStringLiteral("Walk"), QStringLiteral("stopped"));
                 }),
                 Error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier"));
    // Exactly one file is left in the folder, so nothing from the failed write stays beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(ReportFiles, WritesTheReportInWindows1251)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmp.txt"));
    const History h = periodHistory();
    writeTextReportFile(TTextFormat::Delimited, requestFor(h, 1), nullptr, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Delimited reports end lines with CR LF.
    EXPECT_TRUE(bytes.startsWith("ACP DATA\r\n\xc4\xe0\xf2\xf7\xe8\xea: 5\r\n")); // "Датчик: 5"
}

TEST(ReportEscaping, MarkupInTypeNamesIsText)
{
    std::string bytes;
    TEncodedOutput out([&](const char *d, std::size_t n) { bytes.append(d, n); return true; });
    // Each of the characters <, >, & and " becomes its entity; other characters pass through.
    out.escaped(std::string_view("a<b>&\"c\""));
    out.flush();
    EXPECT_EQ(bytes, "a&lt;b&gt;&amp;&quot;c&quot;");
}

} // namespace

// Row texts of the states the collecting side may report beyond 6: the row
// table's words, judged on the low seven bits, with their colour.
TEST(ReportTexts, StatesFromSevenUpUseTheRowTable)
{
    History h;
    // With the low seven bits, 130 counts as 2 and 135 as 7, so 135 must read the same as 7.
    h.state(at(12, 1), 7).state(at(12, 2), 9).state(at(12, 3), 130).state(at(12, 4), 128 + 7);
    const TReportRequest request = requestFor(h, 1, false);
    const std::string text = render(TTextFormat::Delimited, request);
    const auto has = [&](const std::string &bytes, const QString &line) {
        return bytes.find(text::toCp1251Bytes(line).toStdString()) != std::string::npos;
    };
    EXPECT_TRUE(has(text, QStringLiteral("12:01:00, \tНе известно")));
    EXPECT_TRUE(has(text, QStringLiteral("12:02:00, \tОбновите версию программы")));
    EXPECT_TRUE(has(text, QStringLiteral("12:03:00, \tОстановлен")));
    EXPECT_TRUE(has(text, QStringLiteral("12:04:00, \tНе известно")));
    // None of these states may fall back to the no-data text.
    EXPECT_FALSE(has(text, QStringLiteral("\tнет данных")));
    const std::string html = render(TTextFormat::Html, request);
    // Either quoting of the colour attribute is accepted.
    EXPECT_TRUE(has(html, QStringLiteral("BGCOLOR=RED")) || has(html, QStringLiteral("BGCOLOR=\"RED\"")));
}

// A loop type name from the ADC service with a tab or a line break in it
// would shift the delimited text's columns and rows: there it becomes a
// space. The HTML page keeps the name as it came.
TEST(TextReports, TabsAndLineBreaksInNamesStayInTheirField)
{
    TConfigLists lists;
    lists.setTypeName(1, 0xA5, QStringLiteral("Термо\tдатчик\r\nQL4"));
    const History h = periodHistory();
    const TReportRequest request = requestFor(h, 1);
    const auto renderWith = [&](TTextFormat format) {
        std::string bytes;
        TEncodedOutput out([&](const char *d, std::size_t n) { bytes.append(d, n); return true; });
        writeTextReport(format, request, &lists, out);
        out.flush();
        return QString::fromStdString(text::fromCp1251(bytes));
    };
    const QString text = renderWith(TTextFormat::Delimited);
    // Each tab, CR and LF becomes one space, so "Термо\tдатчик\r\nQL4" reads "Термо датчик  QL4",
    // with two spaces where CR LF stood.
    EXPECT_TRUE(text.contains(QStringLiteral(", \tТип: Термо датчик  QL4\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("): Термо датчик  QL4\r\n"))) << text.toStdString();
    // After splitting on CR LF, no line may keep a stray CR or LF, and at most one tab, the column
    // separator, is allowed.
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r') || line.count(u'\t') > 1) << line.toStdString();
    EXPECT_TRUE(renderWith(TTextFormat::Html).contains(QStringLiteral("Термо\tдатчик\r\nQL4")));
}
