// The printed configuration read back from a PDF with pdftotext, a reader we
// did not write: titles, headers, values, "?" for unread values, and a table
// too long for one page continued under its repeated title and header.

#include "export_fixture.h"

#include "devtune/export/config_compare.h"
#include "devtune/export/config_print.h"
#include "devtune/export/config_tables.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon::devtune;
using namespace sardon::devtune::exporting;

namespace {

// The text of every page, in order.
QStringList printedPages(const std::vector<TConfigSection> &sections, int *pages = nullptr)
{
    // The temporary directory, and the PDF in it, is removed when the function returns, after
    // pdftotext has read the file.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    {
        // The writer is destroyed at the end of this block, before pdftotext is run on the file.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        // Print returns how many pages it used. That count is passed out through pages when the
        // caller asks for it.
        const int used = TConfigPrinter(writer, TPrintSettings{}).Print(sections);
        if (pages)
            *pages = used;
    }
    QProcess reader;
    // -layout keeps each table row on one line, so the tests can match a header or a name and its
    // values with \s+. "-" sends the text to standard output.
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // After a 30-second timeout or a nonzero exit, a failure is recorded and an empty list
    // returned, so the caller's page-count assertion fails as well.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << reader.readAllStandardError().toStdString();
        return {};
    }
    // pdftotext ends each page with a form feed, so splitting leaves an empty last piece, which is
    // dropped. For example, two pages give three pieces and two are kept.
    QStringList text = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\f');
    if (!text.isEmpty() && text.last().trimmed().isEmpty())
        text.removeLast();
    return text;
}

class PrintedConfiguration : public sardon::devtune::testing::ExportFixture
{
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // Tests are skipped, not failed, when pdftotext cannot be found on the path.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
};

} // namespace

TEST_F(PrintedConfiguration, ShowsTitlesHeadersAndValues)
{
    ReadValues();
    const QStringList pages = printedPages(ConfigSections(*device));
    ASSERT_EQ(pages.size(), 1);
    const QString &page = pages[0];
    // Titles join the device's text and the group name with a dot.
    for (const char *text : {"Адрес : 1 Тип: СК-20.Общие", "Адрес : 1 Тип: СК-20.Шлейфы", "Свойство", "Значение",
                             "Задержка входа", "Склад 2", "Пожарный", "Включен"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
    // After ReadValues every value is known, so not a single "?" may appear on the page.
    EXPECT_FALSE(page.contains(u'?'));
    // The grid's header: the numbers of the loops on one line.
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Свойство\\s+1\\s+2\\s+3")))) << page.toStdString();
}

TEST_F(PrintedConfiguration, UnreadValuesPrintAsQuestionMarks)
{
    // Without ReadValues, every value prints as "?". The Тип row of the loop grid has one "?" per
    // loop, three in all.
    const QStringList pages = printedPages(ConfigSections(*device));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Звук\\s+\\?")))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Тип\\s+\\?\\s+\\?\\s+\\?")))) << pages[0].toStdString();
}

TEST_F(PrintedConfiguration, ALongTableContinuesUnderItsTitleAndHeader)
{
    TDevTree big;
    std::string params;
    // 90 rows are more than one A4 page holds at 300 dpi, so the table must break onto at least
    // two pages.
    for (int i = 1; i <= 90; ++i)
        params += "<Параметр название=\"Параметр_" + std::to_string(i) + "\" тип=\"байт\" значение=\"" + std::to_string(i) + "\"/>";
    TDevNode *node = sardon::devtune::testing::LoadDevice(big, 4, "БРИ-8", "<Выходы>" + params + "</Выходы>");
    int used = 0;
    const QStringList pages = printedPages(ConfigSections(*node), &used);
    ASSERT_GE(pages.size(), 2);
    // The count returned by Print must agree with the pages the reader found.
    EXPECT_EQ(used, pages.size());
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Адрес : 4 Тип: БРИ-8.Выходы")));
        EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("Свойство\\s+Значение"))));
    }
    // The values in the loaded description still print as "?", so every row can be counted by its
    // "?".
    EXPECT_TRUE(pages.first().contains(QRegularExpression(QStringLiteral("Параметр 1\\s+\\?"))));
    EXPECT_FALSE(pages.first().contains(QStringLiteral("Параметр 90")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Параметр 90")));
    // Every row is printed exactly once.
    int rows = 0;
    for (const QString &page : pages)
        rows += page.count(QRegularExpression(QStringLiteral("Параметр \\d+\\s+\\?")));
    EXPECT_EQ(rows, 90);
}

TEST_F(PrintedConfiguration, ALongTitleIsCutWithDots)
{
    ReadValues();
    TConfigSection section = ConfigSections(Node("Общие/Звук")).front();
    // A 300-character title must come out shortened, ending in dots, with no full run of 300 W's.
    section.Title = std::string(300, 'W');
    const QStringList pages = printedPages({section});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("W...")));
    EXPECT_FALSE(pages[0].contains(QString(300, u'W')));
}
