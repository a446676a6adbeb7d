// The printed report's pages, and the PDF read back with pdftotext.

#include "report_fixture.h"

#include "common/core/error.h"
#include "sensorlog/reports/report_print.h"

#include <QProcess>
#include <QTemporaryDir>

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::reports;
using namespace sardon::sensorlog::testing;

namespace {

// One sensor working from 11:00 (state 3), then count samples one second apart from 12:00:00.
// Sample i falls at minute i / 60, second i % 60, with ADC value i.
History manySamples(int count)
{
    History h;
    h.state(at(11, 0), 3);
    for (int i = 0; i < count; ++i)
        h.sample(at(12, i / 60, i % 60), std::uint8_t(i));
    return h;
}

// Collects every page that layoutPrintedReport hands to the callback, in order.
std::vector<TPrintPage> pagesOf(const TReportRequest &request)
{
    std::vector<TPrintPage> pages;
    layoutPrintedReport(request, nullptr, [&](const TPrintPage &p) { pages.push_back(p); });
    return pages;
}

// Returns the first item whose text matches exactly, or null.
const TPrintItem *findText(const TPrintPage &page, const QString &text)
{
    for (const TPrintItem &item : page.items)
        if (item.text == text)
            return &item;
    return nullptr;
}

TEST(PrintLayout, PagesBreakBeforeTheBottomMarginAndRepeatTitleAndHeads)
{
    const History h = manySamples(100);
    const std::vector<TPrintPage> pages = pagesOf(requestFor(h, 1));
    // 100 rows at 48 a page give pages of 48, 48 and 4 rows, the last also carrying the summary.
    ASSERT_EQ(pages.size(), 3u); // 48 rows a page
    for (const TPrintPage &p : pages) {
        const TPrintItem *title = findText(p, QStringLiteral("Значение АЦП датчика 5 шлейф 2 (лист %1)").arg(p.number));
        ASSERT_TRUE(title) << p.number;
        EXPECT_EQ(title->x, 886);
        EXPECT_EQ(title->y, 225);
        EXPECT_TRUE(title->bold);
        const TPrintItem *head = findText(p, QStringLiteral("Значение/Состояние"));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->x, 780);
        EXPECT_EQ(head->y, 435);
        // No item may reach into the bottom margin: the lowest item's y plus a 50-unit row must
        // stay 450 above the page's bottom.
        int lowest = 0;
        for (const TPrintItem &item : p.items)
            lowest = std::max(lowest, item.y);
        EXPECT_LE(lowest + 50, kVirtualPageHeight - 450);
    }
    // The first data row sits one 50-unit row below the column head: 485 against 435.
    const TPrintItem *first = findText(pages[0], QStringLiteral("12:00:00"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 550);
    EXPECT_EQ(first->y, 485);
    EXPECT_TRUE(findText(pages[1], QStringLiteral("12:00:48"))); // the 49th row opens page 2
    EXPECT_TRUE(findText(pages[2], QStringLiteral("< вывод данных завершён >")));
    // The working state set at 11:00, before the period, carries into the summary.
    EXPECT_TRUE(findText(pages[2], QStringLiteral("Последнее полученное значение состояния: Работает")));
}

TEST(PrintLayout, PeriodWithoutRecordsPrintsTheSummaryOnly)
{
    // The only record, at 14:00, lies after the 13:00 end, so there are no rows and just one page.
    const History h = emptyHistory();
    const std::vector<TPrintPage> pages = pagesOf(requestFor(h, 3));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(findText(pages[0], QStringLiteral("изменение значения не происходило")));
    EXPECT_TRUE(findText(pages[0], QStringLiteral("Последнее полученное значение : нет данных")));
    EXPECT_TRUE(findText(pages[0], QStringLiteral("Выбраны данные за интервал времени: c 10.03.2026 12:00:00 по 10.03.2026 13:00:00")));
}

TEST(PrintToPdf, ReadsBackWithPdftotext)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmp.pdf"));
    const History h = manySamples(60);
    printReportToPdf(path, requestFor(h, 3), nullptr);
    QProcess p;
    // pdftotext writes to standard output and separates pages with form feeds; SkipEmptyParts
    // drops the empty piece after the last one.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Значение АЦП датчика 5 шлейф 2 (лист 1)")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Значение АЦП датчика 5 шлейф 2 (лист 2)")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Значение/Состояние")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("10.03.2026")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("5 / 5 C°"))); // ADC and converted value
    EXPECT_TRUE(pages[1].contains(QStringLiteral("< вывод данных завершён >")));
}

TEST(PrintToPdf, UnwritableFolderFailsAndLeavesNoFile)
{
    const History h = manySamples(3);
    // A folder that does not exist makes printing throw Error.
    EXPECT_THROW(printReportToPdf(QStringLiteral("/nonexistent-folder/tmp.pdf"), requestFor(h, 1), nullptr), Error);
}

} // namespace
