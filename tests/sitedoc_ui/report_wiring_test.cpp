// What the window does around a report run: which pages it opens, and how
// the stored report sections ("rfiltr") turn into the report menu's marks.

#include "common/core/registry.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/report_wiring.h"
#include "sitedoc/ui/unReportPlan.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

// Builds the outcome of a report that wrote a file: an AllPlans target, a result whose path is the
// given file and whose status text is "Отчет:" followed by that path, and no error. For example,
// written("/r/plans.htm") carries the status "Отчет:/r/plans.htm", which is what afterReports must
// show when this outcome comes last.
reports::ReportOutcome written(const char *file)
{
    const QString name = QString::fromLatin1(file);
    return {reports::ReportTargetKind::AllPlans, reports::ReportResult{name, QStringLiteral("Отчет:") + name}, {}};
}

// Builds the outcome of a report that wrote nothing: an empty optional result and the given error
// text, the shape afterReports has to treat as a failure.
reports::ReportOutcome failed(const char *error)
{
    return {reports::ReportTargetKind::ConsoleZones, std::nullopt, QString::fromLatin1(error)};
}

// For HTML, every written file goes into toOpen in the given order, and the status is the last
// outcome's text. For Sheet and Text nothing is opened, yet the status still names the written
// file.
TEST(AfterReports, OnlyHtmlPagesAreOpenedAndEveryOneOfThem)
{
    const std::vector<reports::ReportOutcome> all = {written("/r/fpult.htm"), written("/r/frazd.htm"),
                                                     written("/r/plans.htm")};
    const ReportsDone html = afterReports(reports::OutputKind::Html, all);
    EXPECT_EQ(html.toOpen, (QStringList{"/r/fpult.htm", "/r/frazd.htm", "/r/plans.htm"}));
    EXPECT_EQ(html.status, QStringLiteral("Отчет:/r/plans.htm"));
    for (const reports::OutputKind saved : {reports::OutputKind::Sheet, reports::OutputKind::Text}) {
        const ReportsDone done = afterReports(saved, {written("/r/plan.xls")});
        EXPECT_TRUE(done.toOpen.isEmpty());
        EXPECT_EQ(done.status, QStringLiteral("Отчет:/r/plan.xls"));
    }
}

// The failed outcome in the middle is dropped from toOpen while both neighbours stay. Its error
// becomes the status even though a later report succeeded, so an error outranks the last success's
// text.
TEST(AfterReports, AFailedReportIsShownAndTheOthersStillOpen)
{
    const ReportsDone done =
        afterReports(reports::OutputKind::Html, {written("/r/fpult.htm"), failed("boom"), written("/r/plans.htm")});
    EXPECT_EQ(done.toOpen, (QStringList{"/r/fpult.htm", "/r/plans.htm"}));
    EXPECT_EQ(done.status, QStringLiteral("boom"));
}

// Stored "rfiltr" values as the installations' program writes them: links
// 0x01, devices 0x02, zones 0x04, loops 0x10, plan images 0x20, keys 0x40.
struct SectionsCase
{
    // Used as the instance's test name by the naming lambda below, so each value must be unique
    // and a valid test identifier.
    const char *name;
    // The raw "rfiltr" integer written to the registry before the window is built.
    qint32 stored;
    // Captions of the report menu items that must be checked; order does not matter because both
    // lists are sorted.
    std::vector<const char *> checked;
};

class StoredSections : public ::testing::TestWithParam<SectionsCase> {};

TEST_P(StoredSections, CheckTheMenuItemsOfTheirBits)
{
    qputenv("SARDON_NO_KEYRING", "1");
    QTemporaryDir dir;
    Registry registry(dir.filePath(QStringLiteral("registry.ini")));
    // The value is written and synced to the file before the session is pointed at it, because
    // loadSettings reads the file and not this Registry object.
    registry.openKey(kSettingsKeyPath, true).writeInteger(QStringLiteral("rfiltr"), GetParam().stored);
    ASSERT_TRUE(registry.sync());
    TSitedocSession session(SitedocFolders::under(dir.filePath(QStringLiteral("home"))));
    session.setSettingsFile(dir.filePath(QStringLiteral("registry.ini")));
    session.loadSettings();
    TfrmReportPlans window(session);
    // Only these six captions are compared, so any other checkable action in the window does not
    // disturb the result.
    const QStringList items = {QStringLiteral("Включать ссылки"), QStringLiteral("Включать приборы"),
                               QStringLiteral("Включать разделы"), QStringLiteral("Включать шлейфы"),
                               QStringLiteral("Включать изображения планов"), QStringLiteral("Показывать ключи прибора")};
    QStringList expected, shown;
    for (const char *item : GetParam().checked)
        expected << QString::fromUtf8(item);
    for (QAction *action : window.findChildren<QAction *>())
        if (items.contains(action->text()) && action->isChecked())
            shown << action->text();
    // Sorting both lists makes the comparison independent of the order findChildren returns
    // actions in and of the order in each case.
    expected.sort();
    shown.sort();
    EXPECT_EQ(shown, expected);
    // The builder gets the same bits, and the value goes back as it came.
    EXPECT_EQ(reportSectionsFromMenu(window.ReportSections()), GetParam().stored & 0x77);
    // ReportSections hands back the stored value unmasked, so bits with no menu item, such as
    // 0x08, survive a round trip to the registry.
    EXPECT_EQ(window.ReportSections(), std::uint32_t(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(
    Bits, StoredSections,
    ::testing::Values(SectionsCase{"links", 0x01, {"Включать ссылки"}},
                      SectionsCase{"devices", 0x02, {"Включать приборы"}},
                      SectionsCase{"zones", 0x04, {"Включать разделы"}},
                      SectionsCase{"unusedBit", 0x08, {}},
                      SectionsCase{"loops", 0x10, {"Включать шлейфы"}},
                      SectionsCase{"images", 0x20, {"Включать изображения планов"}},
                      SectionsCase{"keysAndZones", 0x44, {"Включать разделы", "Показывать ключи прибора"}},
                      SectionsCase{"all", 0xFFFFFF,
                                   {"Включать ссылки", "Включать приборы", "Включать разделы", "Включать шлейфы",
                                    "Включать изображения планов", "Показывать ключи прибора"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
