/*
 * Tests ReportRunner and its helpers beyond the text of the reports: the dated report folder and
 * what happens when it or an output file cannot be made, and plan images in both formats with
 * their size limit. It also covers JPEG quality, how runAll carries on when one report fails, the
 * mapping from tree nodes to report targets, and workbook output read back through openpyxl.
 */
#include "openpyxl_reader.h"
#include "sitedoc/reports/report_run.h"

#include "sitedoc/reports/image_encoding.h"
#include "sitedoc/reports/plan_image.h"
#include "sitedoc/reports/report_files.h"

#include "common/core/error.h"

#include "report_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::reports;
using K = ReportTargetKind;

namespace {

// Only the kind, folder and fixed clock are set; sections and image format keep the defaults of
// ReportSettings.
ReportSettings settingsFor(OutputKind mode, const QString &folder)
{
    ReportSettings s;
    s.mode = mode;
    s.outputFolder = folder;
    s.clock = testdata::fixedNow;
    return s;
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

TEST(ReportFolder, IsMadeUnderTheReportFolderWithTheDate)
{
    QTemporaryDir root;
    // The subfolder name is 'A' followed by the day, month and year digits; makeReportFolder adds
    // it and a trailing slash under the root and creates it.
    EXPECT_EQ(reportSubfolderName(QDate(2007, 3, 5)), QStringLiteral("A05032007"));
    const QString folder = makeReportFolder(root.path() + QStringLiteral("/REPORT/"), QDate(2007, 3, 5));
    EXPECT_EQ(folder, root.path() + QStringLiteral("/REPORT/A05032007/"));
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(ReportFolder, ThatCannotBeMadeGivesError745AndNoReport)
{
    QTemporaryDir root;
    QFile blocker(root.path() + QStringLiteral("/REPORT"));
    // A file in the folder's place makes the folder impossible to create.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));   // a file where the folder should be
    blocker.close();
    PlanModel model = testdata::smallFacility();
    ReportSettings s = settingsFor(OutputKind::Html, QString());
    s.reportRoot = root.path() + QStringLiteral("/REPORT/");
    ReportRunner runner(model, s);
    try {
        runner.run({K::Plan, 0, -1});
        FAIL() << "no error";
    } catch (const sardon::Error &e) {
        // The message names the folder without its trailing slash.
        EXPECT_EQ(e.message(), QStringLiteral("Error 745. Каталог не создан:") + root.path()
                                   + QStringLiteral("/REPORT/A05032007"));
    }
    // runAll throws here instead of collecting per-report outcomes, unlike the zero-plans case
    // below, because the shared folder itself is missing.
    EXPECT_THROW(runner.runAll(), sardon::Error);
}

TEST(ReportFiles, AFileThatCannotBeWrittenEndsTheReportWithoutAHalfFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plan.htm")));    // a folder in the way
    PlanModel model = testdata::smallFacility();
    ReportRunner runner(model, settingsFor(OutputKind::Html, dir.path()));
    try {
        runner.run({K::Plan, 0, -1});
        FAIL() << "no error";
    } catch (const sardon::Error &e) {
        // The error names the file that could not be written.
        EXPECT_TRUE(e.message().contains(QStringLiteral("plan.htm"))) << e.message().toStdString();
    }
    // Only the image and the folder in the way: no partial file beside them.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("0.bmp")});
}

// The check goes by the stored picture size, not the bitmap, so widening the size alone is enough
// to pass kMaxPlanImageSide.
TEST(ReportImages, APlanPictureTooLargeToDrawEndsThatReport)
{
    QTemporaryDir dir;
    PlanModel model = testdata::smallFacility();
    model.plans[0].picture.size = QSize(kMaxPlanImageSide + 1, 10);
    ReportRunner runner(model, settingsFor(OutputKind::Html, dir.path()));
    EXPECT_THROW(runner.run({K::Plan, 0, -1}), sardon::Error);
    // Nothing is written, not even a partial image.
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    // Without plan images the same report is made.
    ReportSettings s = settingsFor(OutputKind::Html, dir.path());
    // Without the Images section the picture is never drawn, so the same oversized size no longer
    // fails.
    s.sections = ReportSection::All & ~ReportSection::Images;
    runner.setSettings(s);
    EXPECT_NO_THROW(runner.run({K::Plan, 0, -1}));
}

TEST(ReportImages, JpegAndBitmapDecodeAgainAtThePlanSize)
{
    QTemporaryDir dir;
    PlanModel model = testdata::smallFacility();
    for (const bool jpeg : {true, false}) {
        ReportSettings s = settingsFor(OutputKind::Html, dir.path());
        s.jpeg = jpeg;
        s.jpegQuality = 90;
        ReportRunner(model, s).run({K::Plan, 0, -1});
        QImage image(dir.path() + (jpeg ? QStringLiteral("/0.jpg") : QStringLiteral("/0.bmp")));
        ASSERT_FALSE(image.isNull()) << jpeg;
        // Both formats must decode back at the first floor's size of 200 by 100.
        EXPECT_EQ(image.size(), QSize(200, 100));
        // The picture's wall line (y 50) is dark; the zone (10..60) is filled in its palette colour under it.
        EXPECT_LT(qGray(image.pixel(190, 50)), 60);
        // Point (20, 40) lies inside zone 1's outline and must carry palette colour 0. The
        // tolerance of 12 allows for JPEG loss, and only red and blue are compared.
        const QColor zone = image.pixelColor(20, 40);
        const QColor palette = toQColor(model.planColors.color(0));
        EXPECT_NEAR(zone.red(), palette.red(), 12);
        EXPECT_NEAR(zone.blue(), palette.blue(), 12);
    }
}

TEST(ReportImages, QualityChangesTheJpegAndImagesOffGiveAWhiteSquare)
{
    QImage noisy(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.setPixel(x, y, qRgb((x * 37) & 255, (y * 91) & 255, ((x ^ y) * 13) & 255));
    // Noise compresses badly, so a lower quality must give fewer bytes, and a null image encodes
    // to nothing.
    EXPECT_LT(encodeJpeg(noisy, 10).size(), encodeJpeg(noisy, 95).size());
    EXPECT_TRUE(encodeJpeg(QImage(), 50).isEmpty());

    QTemporaryDir dir;
    PlanModel model = testdata::smallFacility();
    ReportSettings s = settingsFor(OutputKind::Html, dir.path());
    s.jpeg = true;
    ReportRunner runner(model, s);
    runner.run({K::PlanLinks, 0, -1});
    // The links report's image comes out as a near-white 10 by 10 square.
    QImage blank(dir.path() + QStringLiteral("/lb0.jpg"));
    EXPECT_EQ(blank.size(), QSize(10, 10));
    EXPECT_GT(qGray(blank.pixel(5, 5)), 250);
}

TEST(ReportErrors, ZeroPlansGiveAClearMessageAndTheOtherReportsGoOn)
{
    QTemporaryDir dir;
    PlanModel model = testdata::smallFacility();
    model.plans.clear();
    ReportRunner runner(model, settingsFor(OutputKind::Html, dir.path()));
    // runAll runs the console devices, console zones and all-plans reports in that order, and each
    // failure is kept in its outcome instead of stopping the rest.
    const std::vector<ReportOutcome> outcomes = runner.runAll();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].kind, K::ConsoleDevices);
    EXPECT_TRUE(outcomes[0].result.has_value());
    EXPECT_EQ(outcomes[1].kind, K::ConsoleZones);
    EXPECT_TRUE(outcomes[1].result.has_value());
    EXPECT_EQ(outcomes[2].kind, K::AllPlans);
    EXPECT_FALSE(outcomes[2].result.has_value());
    // The failed report has no result, and its message is prefixed with "Report: ".
    EXPECT_EQ(outcomes[2].error, QStringLiteral("Report: В графической базе данных нет планов"));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("fpult.htm"), QStringLiteral("frazd.htm")}));
    // A single run of a plan report still throws.
    EXPECT_THROW(runner.run({K::Plan, 0, -1}), sardon::Error);
}

TEST(ReportTargets, TreeNodesMapOntoReportKinds)
{
    // The plan argument becomes the target's plan index, and the object argument its object index
    // when the node takes one.
    EXPECT_EQ(reportTargetForNode(200, 2, -1)->kind, K::Plan);
    EXPECT_EQ(reportTargetForNode(0, 2, 1)->index, 1);
    EXPECT_EQ(reportTargetForNode(7, 2, -1)->kind, K::PlanLinks);
    EXPECT_EQ(reportTargetForNode(101, -1, -1)->kind, K::AllPlans);
    EXPECT_EQ(reportTargetForNode(103, -1, -1)->kind, K::ConsoleDevices);
    // Nodes with no report give an empty optional, not an error.
    EXPECT_FALSE(reportTargetForNode(1, 0, 0).has_value());    // a loop has no report
    EXPECT_FALSE(reportTargetForNode(100, -1, -1).has_value());
}

// Matches the readback's cell layout: row, column, text, fill (null when unfilled) and the font
// name.
QJsonArray cell(int row, int column, const QString &text, const QJsonValue &fill = QJsonValue::Null)
{
    return QJsonArray{row, column, text, fill, QStringLiteral("Arial")};
}

TEST(ReportWorkbook, CellsFillsSizesAndPictureReadBack)
{
    QTemporaryDir dir;
    PlanModel model = testdata::smallFacility();
    model.reportRowColors.setColor(static_cast<int>(RowKind::Plan), rgbColor(0x11, 0x22, 0x33), true);
    ReportSettings s = settingsFor(OutputKind::Sheet, dir.path());
    // Only images and links are on, so the sheet holds the caption, the time, the header, the plan
    // row and the one link row.
    s.sections = ReportSection::Images | ReportSection::Links;
    s.jpeg = true;
    ReportRunner runner(model, s);
    const ReportResult result = runner.run({K::Plan, 0, -1});
    EXPECT_EQ(result.file, dir.path() + QStringLiteral("/plan.xlsx"));
    const QJsonObject book = sardon::testing::readWorkbookWithOpenpyxl(result.file);
    const QJsonArray expected{
        cell(1, 2, QStringLiteral("Отчет по плану помещения")),
        cell(2, 2, QStringLiteral("05.03.2007 14:07:09")),
        // The header row carries the colour last set (none yet).
        cell(3, 1, QStringLiteral("Название элемента")), cell(3, 2, QStringLiteral("Индекс")),
        cell(3, 3, QStringLiteral("Наименование")), cell(3, 4, QStringLiteral("Пояснение")),
        cell(4, 1, QStringLiteral("План помещения"), QStringLiteral("112233")),
        cell(4, 2, QStringLiteral("1"), QStringLiteral("112233")),
        cell(4, 3, QStringLiteral("Этаж 1"), QStringLiteral("112233")),
        cell(4, 4, QStringLiteral("Первый этаж"), QStringLiteral("112233")),
        cell(5, 1, QStringLiteral("Ссылка")), cell(5, 2, QStringLiteral("1")), cell(5, 3, QStringLiteral(" ")),
        cell(5, 4, QStringLiteral("На план:Этаж 2")),
    };
    EXPECT_EQ(book.value(QStringLiteral("cells")).toArray(), expected)
        << QJsonDocument(book).toJson().toStdString();
    EXPECT_EQ(book.value(QStringLiteral("sheets")).toInt(), 1);
    // Row 2 holds the picture, which sits at row 2, column 1 and gets a height of 400.
    EXPECT_EQ(book.value(QStringLiteral("heights")).toObject().value(QStringLiteral("2")).toDouble(), 400.0);
    EXPECT_NEAR(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("A")).toDouble(), 100.0, 1.0);
    EXPECT_EQ(book.value(QStringLiteral("images")).toArray(), (QJsonArray{QJsonArray{2, 1}}));
    EXPECT_EQ(book.value(QStringLiteral("media")).toInt(), 1);
    // No partial workbook is left beside it.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("0.jpg"), QStringLiteral("plan.xlsx")}));
}

// The runner is reused, so the second workbook must start over at row 1 with its own caption
// rather than carry on from the first.
TEST(ReportWorkbook, EachReportStartsANewWorkbookAtRowOne)
{
    QTemporaryDir dir;
    PlanModel model = testdata::smallFacility();
    ReportRunner runner(model, settingsFor(OutputKind::Sheet, dir.path()));
    runner.run({K::ConsoleZones, -1, -1});
    const ReportResult second = runner.run({K::ConsoleDevices, -1, -1});
    const QJsonArray cells = sardon::testing::readWorkbookWithOpenpyxl(second.file).value(QStringLiteral("cells")).toArray();
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_EQ(cells.first().toArray(), cell(1, 2, QStringLiteral("Отчет о приборах объекта (физическая структура)")));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/frazd.xlsx")));
}

TEST(ReportWorkbook, MalformedTextStillGivesAReadableWorkbook)
{
    QTemporaryDir dir;
    PlanModel model = testdata::smallFacility();
    // Bytes that are not valid UTF-8 follow readable text.
    model.plans[0].name = "Этаж \xFF\xFE";
    ReportRunner runner(model, settingsFor(OutputKind::Sheet, dir.path()));
    const QJsonArray cells =
        sardon::testing::readWorkbookWithOpenpyxl(runner.run({K::Plan, 0, -1}).file).value(QStringLiteral("cells")).toArray();
    bool found = false;
    for (const QJsonValue &c : cells)
        found = found || c.toArray().at(2).toString().startsWith(QStringLiteral("Этаж "));
    EXPECT_TRUE(found);
}

} // namespace
