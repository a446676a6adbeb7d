/*
 * Tests the report builder through ReportRunner. Each golden case builds the small fixture
 * facility, colours two row kinds, optionally edits the model, and runs one report target into a
 * temporary folder with the fixed clock. It then compares the UTF-8 form of the written file with
 * a stored golden file. Other tests check the file and image names of every target kind, the
 * captions of console objects and the plan lists the builder gives for a device loop or a zone.
 * They also check how names holding markup, tabs, line breaks or characters outside the code page
 * come out in HTML and text.
 */
#include "sitedoc/reports/report_builder.h"
#include "sitedoc/reports/report_run.h"

#include "common/core/text_codec.h"

#include "golden.h"
#include "report_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::reports;

namespace {

// Reports are written in code page 1251, so the file is converted to UTF-8 before it is compared
// with the UTF-8 literals in these tests.
QByteArray readUtf8(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so the content checks fail instead of the
    // helper throwing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QByteArray::fromStdString(sardon::text::fromCp1251(file.readAll().toStdString()));
}

// The clock is pinned to testdata::fixedNow so date lines and time-based file names are the same
// on every run; the other settings keep their defaults.
ReportSettings settingsFor(OutputKind mode, std::uint8_t sections, const QString &folder)
{
    ReportSettings s;
    s.mode = mode;
    s.sections = sections;
    s.outputFolder = folder;
    s.clock = testdata::fixedNow;
    return s;
}

// One golden run: the golden file name, the output kind, the section mask, the target, and an
// optional edit made to the model before the run.
struct GoldenCase
{
    const char *name;           // the golden file
    OutputKind mode;
    std::uint8_t sections;
    ReportTarget target;
    // Left null by most cases; the test calls it only when it is set.
    std::function<void(PlanModel &)> change = nullptr;
};

class ReportGolden : public ::testing::TestWithParam<GoldenCase>
{
};

// The mask with every section, shared by most cases.
constexpr std::uint8_t kAll = ReportSection::All;

TEST_P(ReportGolden, WritesTheExpectedReport)
{
    const GoldenCase &c = GetParam();
    PlanModel model = testdata::smallFacility();
    // Zone rows and outside-loop rows get fixed colours before every case, so the HTML goldens
    // also record how row colours are written.
    model.reportRowColors.setColor(static_cast<int>(RowKind::Zone), rgbColor(0xCC, 0xDD, 0xFF), true);
    model.reportRowColors.setColor(static_cast<int>(RowKind::OutsideLoop), rgbColor(0xFF, 0xEE, 0x00), true);
    if (c.change)
        c.change(model);
    QTemporaryDir dir;
    // Each case gets its own temporary folder, so files left by one case cannot satisfy another.
    ReportRunner runner(model, settingsFor(c.mode, c.sections, dir.path()));
    const ReportResult result = runner.run(c.target);
    // The status is the report prefix followed by the written path, so a result that names the
    // wrong file fails here as well.
    EXPECT_EQ(result.status, QStringLiteral("Отчет:") + result.file);
    testdata::expectGolden(QString::fromUtf8(c.name), readUtf8(result.file));
}

using K = ReportTargetKind;
// Targets are {kind, plan index, object index}; whole-plan and console-wide kinds pass -1 where
// they take no index. {K::PlanDevice, 0, 1} picks the second device of the first plan, which in
// the fixture is the additional device.
const GoldenCase kGoldenCases[] = {
    {"plan_all.htm", OutputKind::Html, kAll, {K::Plan, 0, -1}},
    {"plan_none.htm", OutputKind::Html, 0, {K::Plan, 0, -1}},
    {"plan_zones_only.htm", OutputKind::Html, ReportSection::Zones, {K::Plan, 0, -1}},
    {"plan_all.txt", OutputKind::Text, kAll, {K::Plan, 0, -1}},
    {"plan_none.txt", OutputKind::Text, 0, {K::Plan, 0, -1}},
    {"links.htm", OutputKind::Html, kAll, {K::PlanLinks, 0, -1}},
    {"devices.htm", OutputKind::Html, kAll, {K::PlanDevices, 0, -1}},
    {"zone.htm", OutputKind::Html, kAll, {K::PlanZone, 0, 0}},
    {"zone_without_zones.htm", OutputKind::Html, ReportSection::Loops, {K::PlanZone, 0, 0}},
    {"device.htm", OutputKind::Html, kAll, {K::PlanDevice, 0, 0}},
    {"device_additional.txt", OutputKind::Text, 0, {K::PlanDevice, 0, 1}},
    {"plans.htm", OutputKind::Html, kAll, {K::AllPlans, -1, -1}},
    {"plans.txt", OutputKind::Text, kAll, {K::AllPlans, -1, -1}},
    {"plans_one.htm", OutputKind::Html, kAll, {K::AllPlans, -1, -1}, [](PlanModel &m) { m.plans.resize(1); }},
    {"logical.htm", OutputKind::Html, kAll, {K::ConsoleZones, -1, -1}},
    {"logical_no_console.htm", OutputKind::Html, kAll, {K::ConsoleZones, -1, -1},
     [](PlanModel &m) { m.pultDevices.pop_back(); }},
    {"logical_zone.txt", OutputKind::Text, kAll, {K::ConsoleZone, -1, 0}},
    {"physical.htm", OutputKind::Html, kAll, {K::ConsoleDevices, -1, -1}},
    {"physical_no_keys.htm", OutputKind::Html, kAll & ~ReportSection::Keys, {K::ConsoleDevices, -1, -1}},
    {"physical_device.txt", OutputKind::Text, kAll, {K::ConsoleDevice, -1, 0}},
};

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'; for example, plan_all.htm becomes plan_all_htm.
std::string caseName(const char *file)
{
    std::string name;
    for (const char *p = file; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportGolden, ::testing::ValuesIn(kGoldenCases),
                         [](const auto &info) { return caseName(info.param.name); });

// The file names of the report kinds with a fixed clock.
TEST(ReportNames, FilesAndImagesFollowTheReportKind)
{
    // One runner writes all ten targets into the same folder, so each expected name also proves
    // that the reports do not overwrite each other.
    PlanModel model = testdata::smallFacility();
    QTemporaryDir dir;
    ReportSettings s = settingsFor(OutputKind::Html, kAll, dir.path());
    // With jpeg set, every plan-based report also leaves a .jpg beside it; console reports get no
    // image, which is why their image entry is null.
    s.jpeg = true;
    ReportRunner runner(model, s);
    // Object reports embed 140709, the fixed clock's time of 14:07:09, while plan-wide reports
    // embed the plan index, as lb1 and dvs1 do for plan 1.
    const struct { ReportTarget target; const char *file; const char *image; } cases[] = {
        {{K::Plan, 1, -1}, "plan.htm", "1.jpg"},
        {{K::PlanZone, 0, 1}, "rg140709.htm", "rg140709.jpg"},
        {{K::PlanDevice, 0, 0}, "dg140709.htm", "dg140709.jpg"},
        {{K::PlanLinks, 1, -1}, "lb1.htm", "lb1.jpg"},
        {{K::PlanDevices, 1, -1}, "dvs1.htm", "dvs1.jpg"},
        {{K::AllPlans, -1, -1}, "plans.htm", "mp1.jpg"},
        {{K::ConsoleZones, -1, -1}, "frazd.htm", nullptr},
        {{K::ConsoleDevices, -1, -1}, "fpult.htm", nullptr},
        {{K::ConsoleZone, -1, 1}, "rf140709.htm", nullptr},
        {{K::ConsoleDevice, -1, 1}, "df140709.htm", nullptr},
    };
    for (const auto &c : cases) {
        const ReportResult r = runner.run(c.target);
        EXPECT_EQ(r.file, dir.path() + QStringLiteral("/") + QString::fromUtf8(c.file));
        if (c.image) {
            // Only the existence of the image is checked; its contents are covered by the image
            // tests.
            EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/") + QString::fromUtf8(c.image))) << c.image;
        }
    }
}

// Console zone 1 is the fixture's zone "9", and console device 1 is the bare device, captioned as
// its type followed by its address in brackets.
TEST(ReportCaptions, ConsoleObjectsNameThemselves)
{
    PlanModel model = testdata::smallFacility();
    QTemporaryDir dir;
    ReportRunner runner(model, settingsFor(OutputKind::Html, kAll, dir.path()));
    EXPECT_TRUE(readUtf8(runner.run({K::ConsoleZone, -1, 1}).file).contains("<H3 align=CENTER>Отчет о разделе 9</H3>"));
    EXPECT_TRUE(readUtf8(runner.run({K::ConsoleDevice, -1, 1}).file)
                    .contains("<H3 align=CENTER>Отчет о приборе Сигнал[5]</H3>"));
}

// Builds a report into text mode and returns its lines.
QByteArray textReport(const PlanModel &model, const ReportTarget &target, std::uint8_t sections = kAll)
{
    QTemporaryDir dir;
    ReportRunner runner(model, settingsFor(OutputKind::Text, sections, dir.path()));
    // The temporary folder is deleted when this function returns, so the file is read before that
    // happens.
    return readUtf8(runner.run(target).file);
}

// Both added plans are copies of the second floor.
TEST(ReportPlans, DeviceLoopListsEveryPlanWhateverTheDevicePosition)
{
    PlanModel model = testdata::smallFacility();
    TMapRec third = testdata::secondFloor();
    third.name = "Этаж 3";
    TMonRSDevices other;
    other.address = 8;
    // Plan three puts another device ahead of device 3, so device 3 sits second there and must
    // still be found.
    third.devices.insert(third.devices.begin(), other);     // the device in second position
    TMapRec fourth = testdata::secondFloor();
    fourth.name = "Этаж 4";
    // Plan four gives device 3 only loop 2, so only that plan answers for loop 2 and it drops out
    // of the loop 1 list.
    fourth.devices[0].loops = {{3, 2, "", 0}};             // another loop of the same device
    model.plans.push_back(third);
    model.plans.push_back(fourth);
    ReportState state;
    // No sheet target is given; the builder is used here only for its plan-list queries.
    ReportElements elements(state, nullptr, testdata::fixedNow);
    ReportBuilder builder(model, elements);
    EXPECT_EQ(builder.plansOfDeviceLoop("3", "1"), "[Этаж 1][Этаж 2][Этаж 3]");
    EXPECT_EQ(builder.plansOfDeviceLoop("3", "2"), "[Этаж 4]");
    // An unknown device or zone gives an empty string, not an error.
    EXPECT_EQ(builder.plansOfDeviceLoop("x", "1"), "");
    EXPECT_EQ(builder.plansOfZone("1"), "[Этаж 1]");
    EXPECT_EQ(builder.plansOfZone("-"), "");
}

TEST(ReportPlans, OutsideLoopsDoNotShiftTheZoneLoopExplanations)
{
    // The first floor has one outside loop and three zone loops spread over two zones; its loop
    // places hold the zone loops first.
    PlanModel model = testdata::smallFacility();
    // More loops outside zones than zone loops; the zone loop of zone 1 keeps its placement.
    model.plans[0].outsideLoops.push_back({3, 6, "Ещё", 0});
    // The new place goes at the end, after the zone-loop places, as the fixture's order requires.
    model.plans[0].loopPlaces.push_back(testdata::loopPlace("Ещё снаружи", false));
    const QByteArray text = textReport(model, {K::Plan, 0, -1});
    // Loop 4/1 must still take the third place's text, Офисный, even though the outside loops now
    // outnumber zone 2's loops.
    EXPECT_TRUE(text.contains("ШС\t[4/1]\tОкно\tОфисный\t\r\n"));
    EXPECT_TRUE(text.contains("ШС c.\t[3/6]\tЕщё\tне входит в раздел\t\r\n"));
}

// Markup in plan, zone, console-zone and console-device-type names must come out entity-escaped in
// every HTML report tried. The links report needs the second plan's name set too, because it names
// the linked plan.
TEST(ReportSafety, HostileModelTextsStayTextInHtml)
{
    PlanModel model = testdata::smallFacility();
    const std::string hostile = "<script>alert(\"x\")</script> & <img src=x onerror=y>";
    model.plans[0].name = hostile;
    model.plans[1].name = hostile;
    model.plans[0].zones[0].name = hostile;
    model.pultZones[0].name = hostile;
    model.pultDevices[0].type = hostile;
    QTemporaryDir dir;
    ReportRunner runner(model, settingsFor(OutputKind::Html, kAll, dir.path()));
    for (const ReportTarget &t : {ReportTarget{K::Plan, 0, -1}, ReportTarget{K::ConsoleZones, -1, -1},
                                  ReportTarget{K::ConsoleDevice, -1, 0}, ReportTarget{K::PlanLinks, 0, -1}}) {
        const QByteArray html = readUtf8(runner.run(t).file);
        EXPECT_FALSE(html.contains("<script")) << html.toStdString();
        EXPECT_FALSE(html.contains("<img")) << html.toStdString();
        // The exact escaped form is checked as well, so text that was removed rather than escaped
        // would also fail.
        EXPECT_TRUE(html.contains("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &lt;img")) << html.toStdString();
    }
    // The text rendering keeps the name as it is.
    EXPECT_TRUE(textReport(model, {K::Plan, 0, -1}).contains(QByteArray::fromStdString(hostile)));
}

// A tab or a line break inside a name would shift the columns and rows of
// a text report: there it becomes a space, so every line keeps the header's
// columns. HTML keeps the text as it is, each cell still one cell.
TEST(ReportSafety, TabsAndLineBreaksInNamesDoNotShiftTextColumns)
{
    PlanModel model = testdata::smallFacility();
    model.plans[0].name = "План\tпервый\r\nэтаж";
    model.plans[0].zones[0].name = "Зона\tс\nпереносом";
    const QByteArray text = textReport(model, {K::Plan, 0, -1});
    // The tab becomes one space and each of \r and \n becomes a space, so "План\tпервый\r\nэтаж"
    // reads "План первый  этаж" with two spaces.
    EXPECT_TRUE(text.contains("План первый  этаж")) << text.toStdString();
    EXPECT_TRUE(text.contains("\tЗона с переносом\t")) << text.toStdString();
    // Splitting on '\n' leaves a last empty piece after the final "\r\n", which the loop skips.
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GT(lines.size(), 3);
    for (const QByteArray &line : lines) {
        if (line.isEmpty() || line == "\r") // the end of the text
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        // Every line must have exactly the header's four tabs, whatever the names held.
        EXPECT_EQ(line.count('\t'), 4) << line.toStdString();
    }

    QTemporaryDir dir;
    ReportRunner runner(model, settingsFor(OutputKind::Html, kAll, dir.path()));
    const QByteArray html = readUtf8(runner.run({K::Plan, 0, -1}).file);
    // In HTML the tab is written as the entity &#9; while the line break stays raw inside one
    // cell.
    EXPECT_TRUE(html.contains("<TD>Зона&#9;с\nпереносом</TD>")) << html.toStdString();
}

TEST(ReportSafety, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    PlanModel model = testdata::smallFacility();
    model.plans[0].name = "Этаж \xE2\x82\xAC\xFF";      // a euro sign is in the code page; 0xFF is malformed
    const QByteArray text = textReport(model, {K::Plan, 0, -1});
    // After the round trip through the code page and back, the euro sign survives and the
    // malformed byte comes back as a single question mark.
    EXPECT_TRUE(text.contains("Этаж €?")) << text.toStdString();
}

} // namespace
