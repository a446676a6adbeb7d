/*
 * Tests the graphic base loader. Each test writes a base, either sampleBase or records bent for
 * one case, into a temporary directory, then loads it with LoadGraphicBaseIndex followed by
 * LoadPlanData and compares the result with buildPlan of the same spec. The fixture's load()
 * always makes those two calls in that order and turns an EGraphicBaseError into a Loaded outcome
 * carrying the failed plan index. Other tests feed byte arrays straight to readPlanFile,
 * readReaderFile, readOutsideLoopFile and readExtensionFile to cut or bend one file. Further tests
 * check raw byte offsets, the choice between metafile and bitmap pictures, and the JSON base
 * description parser.
 */
#include "gbase_test_support.h"
#include "gbase_writer.h"
#include "sitedoc/model/graphic_base_loader.h"
#include "sitedoc/model/plan_picture_loader.h"
#include "plan_drawing.h"
#include "common/core/byte_io.h"

#include "error_of.h"
#include "qt_printers.h"

#include <QDir>
#include <algorithm>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::gen;
using namespace sardon::sitedoc::testdata;

namespace {

// Compares field by field, so a failure names the field that differs. The picture is not compared,
// so a base loaded without pictures still matches.
void expectSamePlan(const TMapRec &expected, const TMapRec &actual)
{
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.description, expected.description);
    EXPECT_EQ(actual.secondText, expected.secondText);
    EXPECT_EQ(actual.planNumber, expected.planNumber);
    EXPECT_EQ(actual.points, expected.points);
    EXPECT_EQ(actual.zoneOutlines, expected.zoneOutlines);
    EXPECT_EQ(actual.marks, expected.marks);
    EXPECT_EQ(actual.loopPlaces, expected.loopPlaces);
    EXPECT_EQ(actual.devicePlaces, expected.devicePlaces);
    EXPECT_EQ(actual.links, expected.links);
    EXPECT_EQ(actual.zones, expected.zones);
    EXPECT_EQ(actual.devices, expected.devices);
    EXPECT_EQ(actual.linkTargets, expected.linkTargets);
    EXPECT_EQ(actual.outsideLoops, expected.outsideLoops);
}

// Each test gets its own QTemporaryDir, which is removed when the fixture is destroyed, so files
// left by one test never reach the next.
class GraphicBase : public ::testing::Test
{
protected:
    // The path ends in a slash because file() and the loader join names to it by plain
    // concatenation.
    QString dir() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const char *name) const { return dir() + QLatin1String(name); }

    void writeBase(const BaseSpec &base, const WriteOptions &options = {})
    {
        // errorOf turns a thrown error into its message, so a writer failure shows as text. An
        // ASSERT inside this void helper returns only from the helper, not from the test.
        const QString error = errorOf([&] { GraphicBaseWriter::write(dir(), base, options); });
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // The outcome of loading the base, the error included.
    struct Loaded
    {
        // ok is false and failedPlan holds the index when LoadPlanData threw. routeEntriesSkipped
        // is filled only on success.
        bool ok = true;
        int failedPlan = -1;
        QString error;
        std::int64_t routeEntriesSkipped = 0;
    };

    // The index call sets the plan list and LoadPlanData fills it, so the order matters. Pictures
    // default to off, so most tests need no picture files.
    Loaded load(PlanModel &model, bool pictures = false)
    {
        GraphicBaseLoader::LoadGraphicBaseIndex(model, dir(), pictures);
        try {
            return {true, -1, {}, GraphicBaseLoader::LoadPlanData(model, dir()).routeEntriesSkipped};
        } catch (const EGraphicBaseError &e) {
            return {false, e.failedPlan(), e.message()};
        }
    }

    // One plan written from records, for fixtures that bend a single field.
    void writeSinglePlan(const TMapRec &plan, const std::vector<ReaderGroup> &groups = {})
    {
        // The index claims one plan. e1 is written only when groups are given, and y1 and k1 are
        // never written, so these fixtures also load with their optional files missing.
        ASSERT_TRUE(writeBytes(file("ghbase.dat"), indexFile(1)));
        ASSERT_TRUE(writeBytes(file("m1.dat"), planFile(plan)));
        if (!groups.empty()) {
            ASSERT_TRUE(writeBytes(file("e1.dat"), readerFile(groups)));
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(GraphicBase, RoundTripKeepsEveryRecord)
{
    // Point and mark numbers stored in the file are renumbered to where they
    // land, so any shift of the stored numbers loads the same.
    for (std::int32_t shift : {0, 4, 1000}) {
        // The shift goes into the stored point and mark numbers through WriteOptions. Because
        // loading renumbers them, shifts of 0, 4 and 1000 must all give the same plan.
        SCOPED_TRACE(shift);
        const BaseSpec base = sampleBase();
        writeBase(base, WriteOptions{shift});
        PlanModel model;
        const Loaded result = load(model);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        ASSERT_EQ(model.plans.size(), base.plans.size());
        for (std::size_t i = 0; i < base.plans.size(); ++i)
            expectSamePlan(buildPlan(base.plans[i]), model.plans[i]);
    }
}

TEST_F(GraphicBase, LoadedReferencesPointAtTheRightRecords)
{
    writeBase(sampleBase());
    PlanModel model;
    ASSERT_TRUE(load(model).ok);
    const TMapRec &plan = model.plans[0];
    // Zone 1 ("Склад") is drawn as three rectangles, records 6..8 of the points.
    EXPECT_EQ(plan.zoneOutlines[1].firstPoint, 6);
    EXPECT_EQ(plan.zoneOutlines[1].lastPoint, 8);
    EXPECT_TRUE(plan.zoneOutlines[1].polygon.empty());
    // The hall's polygon closes on its first point and keeps the separator record.
    ASSERT_EQ(plan.zoneOutlines[0].polygon.size(), 6u);
    EXPECT_EQ(plan.zoneOutlines[0].polygon.front(), plan.zoneOutlines[0].polygon.back());
    EXPECT_EQ(plan.zoneOutlines[0].polygon[3], (TPoint{-1, 0}));
    EXPECT_FALSE(plan.zoneOutlines[2].hasOutline());
    // Outside loop 0 follows the 3 zone loops.
    EXPECT_EQ(OutsideLoopIndex(plan, 0), 3);
    const ShlRec &outside = plan.loopPlaces[3];
    // The zone loops hold 2 + 1 = 3 marks, so the outside loop's marks start at 4. lastMark is
    // 1-based, so lastMark - 1 indexes its last mark, the one of kind 130.
    EXPECT_EQ(outside.firstMark, 4);
    EXPECT_EQ(plan.marks[static_cast<std::size_t>(outside.lastMark - 1)].kind, 130);
    // Device not drawn, its placed reader drawn after every device placement.
    const TMonRSDevices &hidden = plan.devices[1];
    // The controller and the extra device take places 0 and 1. Reader places follow all device
    // places: the controller's reader takes 2 and the hidden device's reader takes 3, whose kind
    // is 9.
    EXPECT_EQ(hidden.placementIndex, -1);
    EXPECT_EQ(hidden.readers[0].placementIndex, 3);
    EXPECT_EQ(hidden.readers[1].placementIndex, -1);
    EXPECT_EQ(plan.devicePlaces[3].kind, 9);
    EXPECT_EQ(plan.devices[0].readers[1].pointX, 310);
    EXPECT_TRUE(plan.devices[2].isAdditional());
    // The first link has 3 items plus the closing point, so its length is 4. The second is not a
    // polygon, so its length is 0.
    EXPECT_EQ(plan.links[0].polygonLength, 4);
    EXPECT_EQ(plan.links[1].polygonLength, 0);
}

TEST_F(GraphicBase, DevicesGatherThePlansLoopsWithTheirAddress)
{
    BaseSpec base = sampleBase();
    PlanSpec &plan = base.plans[0];
    // With address 5, the controller gathers the hall's loops 5/1 and 5/2, then 5/9 from the
    // outside loops. The second 5/2 is dropped, which gives 1, 2, 9.
    plan.devices[0].address = 5;                 // the hall holds loops 5/1 and 5/2
    plan.outsideLoops.push_back(loop(5, 2));     // shown twice, gathered once
    plan.outsideLoops.push_back(loop(5, 9));
    writeBase(base);
    PlanModel model;
    ASSERT_TRUE(load(model).ok);
    auto loopNumbers = [](const TMonRSDevices &device) {
        std::vector<std::int32_t> numbers;
        for (const TMonShleifs &l : device.loops)
            numbers.push_back(l.loop);
        return numbers;
    };
    const std::vector<TMonRSDevices> &devices = model.plans[0].devices;
    EXPECT_EQ(loopNumbers(devices[0]), (std::vector<std::int32_t>{1, 2, 9}));
    EXPECT_TRUE(devices[1].loops.empty());       // address 13 has no loop on the plan
    EXPECT_TRUE(devices[2].loops.empty());       // an additional device has no line
}

TEST_F(GraphicBase, RecordsSitAtTheirOffsets)
{
    const TMapRec plan = buildPlan(sampleBase().plans[0]);
    const QByteArray m = planFile(plan);
    sardon::io::ByteReader r(m);
    const auto int32At = [&](std::size_t at) { r.seek(at); return r.int32(); };
    const auto textAt = [&](std::size_t at, std::size_t width) { r.seek(at); return r.text(width); };
    // These offsets lay out the plan file. A 901-byte header comes first. Each zone record puts
    // its name at 0, its loop count at 357 and its number at 361, with its outline record at 365.
    EXPECT_EQ(textAt(32, 101), "План 1-го этажа");
    EXPECT_EQ(textAt(133, 256), "Корпус А");
    EXPECT_EQ(int32At(389), 7);
    EXPECT_EQ(textAt(393, 256), "второй текст");
    EXPECT_EQ(int32At(649), 3);     // zones
    EXPECT_EQ(int32At(653), 3);     // devices
    EXPECT_EQ(int32At(657), 2);     // links
    EXPECT_EQ(int32At(669), 2);     // loops outside zones
    // First zone right after the 901-byte header: name, loop count at 357, number at 361.
    EXPECT_EQ(textAt(901, 101), "Холл");
    EXPECT_EQ(int32At(901 + 357), 2);
    EXPECT_EQ(int32At(901 + 361), 3);
    // Its outline record: attribute word at 2, first/last at 4/8, flag byte at 24.
    const std::size_t outline = 901 + 365;
    r.seek(outline + 2);
    EXPECT_EQ(r.word(), 0xBEEF);
    EXPECT_EQ(int32At(outline + 4), 1);
    EXPECT_EQ(int32At(outline + 8), 5);
    r.seek(outline + 24);
    EXPECT_EQ(r.byte(), 1);
    // Five points, then the first loop: address, loop number, text at 109.
    const std::size_t loop = outline + 32 + 5 * 16;
    EXPECT_EQ(int32At(loop), 5);
    EXPECT_EQ(int32At(loop + 4), 1);
    EXPECT_EQ(textAt(loop + 109, 256), "ШС 5/1");
    // Its place record and two packed 9-byte marks.
    const std::size_t place = loop + 365;
    EXPECT_EQ(int32At(place + 8), 1);
    EXPECT_EQ(int32At(place + 12), 2);
    // Marks start 24 bytes into the place record and take 9 bytes each, so the second mark starts
    // at 24 + 9. Its kind byte comes first, then two int32 coordinates.
    r.seek(place + 24 + 9);
    EXPECT_EQ(r.byte(), 105);
    EXPECT_EQ(r.int32(), 40);
    EXPECT_EQ(r.int32(), 50);
    // The index: 220 bytes, count at 28.
    const QByteArray index = indexFile(12);
    ASSERT_EQ(index.size(), 220);
    sardon::io::ByteReader ir(index);
    ir.seek(28);
    EXPECT_EQ(ir.int32(), 12);
}

TEST_F(GraphicBase, PlanCountZeroOrLessGivesNoPlans)
{
    for (std::int32_t count : {0, -5}) {
        SCOPED_TRACE(count);
        writeBase(sampleBase());
        ASSERT_TRUE(writeBytes(file("ghbase.dat"), indexFile(count)));
        PlanModel model;
        // The model is filled beforehand to show that the index call replaces the plan list rather
        // than appending to it.
        model.plans.resize(3);
        GraphicBaseLoader::LoadGraphicBaseIndex(model, dir(), false);
        EXPECT_TRUE(model.plans.empty());
        EXPECT_NO_THROW(GraphicBaseLoader::LoadPlanData(model, dir()));
        EXPECT_TRUE(model.plans.empty());
    }
}

TEST_F(GraphicBase, IndexFileShortOrMissing)
{
    writeBase(sampleBase());
    struct Case { const char *name; int bytes; std::size_t plans; };
    // The count lies at bytes 28..31. A 32-byte index holds it and gives 2 plans; a 28-byte index
    // stops just before it and gives none. Neither case is an error.
    const Case cases[] = {
        {"missing", -1, 0},
        {"holds the count", 32, 2},
        {"ends before the count", 28, 0},
        {"whole", 220, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file("ghbase.dat"));
        if (c.bytes >= 0) {
            ASSERT_TRUE(writeBytes(file("ghbase.dat"), indexFile(2).left(c.bytes)));
        }
        PlanModel model;
        EXPECT_TRUE(load(model).ok);
        EXPECT_EQ(model.plans.size(), c.plans);
    }
}

TEST_F(GraphicBase, HugePlanCountEndsAfterTheLastPlanFile)
{
    writeBase(sampleBase());
    // The listing stops one past the last plan file, at index 2. That plan has no m3.dat, so
    // loading fails there with 3 plans listed.
    ASSERT_TRUE(writeBytes(file("ghbase.dat"), indexFile(0x7FFFFFFF)));
    PlanModel model;
    const Loaded result = load(model);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedPlan, 2);
    EXPECT_EQ(model.plans.size(), 3u);
}

TEST_F(GraphicBase, PlanCountEndsOnePastTheHighestPlanFile)
{
    // The sample base has m1 and m2; "m3.dat" is a directory, which is no plan
    // file, and m5 stands after a gap.
    writeBase(sampleBase());
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("m3.dat")));
    struct Case { std::int32_t count; bool withM5; std::size_t plans; };
    // With only m1 and m2, one past the highest is plan 3, so any count of 3 or more gives 3. With
    // m5 (index 4), the limit becomes 6, so a count of 6 gives 6 and a count of 7 still gives 6.
    const Case cases[] = {
        {1, false, 1}, {2, false, 2}, {3, false, 3}, {4, false, 3}, {0x7FFFFFFF, false, 3},
        {4, true, 4}, {6, true, 6}, {7, true, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.withM5 ? " with m5" : ""));
        QFile::remove(file("m5.dat"));
        if (c.withM5) {
            ASSERT_TRUE(QFile::copy(file("m2.dat"), file("m5.dat")));
        }
        ASSERT_TRUE(writeBytes(file("ghbase.dat"), indexFile(c.count)));
        PlanModel model;
        GraphicBaseLoader::LoadGraphicBaseIndex(model, dir(), false);
        EXPECT_EQ(model.plans.size(), c.plans);
    }
}

TEST_F(GraphicBase, StrayHighPlanFileMakesNoCrowdOfPlans)
{
    // An index claiming 200 000 plans beside one plan file numbered 199 999
    // lists only the plans the files present can justify.
    writeBase(sampleBase());
    // With m1, the list ends one past it at 2 plans, and m2.dat is missing, so plan 1 fails.
    // Without m1, only plan 0 is listed and it fails.
    ASSERT_TRUE(QFile::rename(file("m2.dat"), file("m199999.dat")));
    ASSERT_TRUE(writeBytes(file("ghbase.dat"), indexFile(200000)));
    for (const bool withFirst : {true, false}) {
        SCOPED_TRACE(withFirst ? "m1 present" : "m1 missing");
        if (!withFirst) {
            ASSERT_TRUE(QFile::remove(file("m1.dat")));
        }
        PlanModel model;
        const Loaded result = load(model);
        EXPECT_EQ(model.plans.size(), withFirst ? 2u : 1u);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failedPlan, withFirst ? 1 : 0);
    }
}

TEST_F(GraphicBase, PicturePrecedence)
{
    PictureSpec picture;
    picture.width = 64;
    picture.height = 48;
    picture.rooms = {{4, 4, 40, 30}};
    const QByteArray notMetafile = QByteArray(200, 'x');
    struct Case { const char *name; bool emf; bool brokenEmf; bool bmp; bool metafile; QSize size; };
    // A damaged metafile counts as absent. If there is a bitmap it is used, otherwise the blank
    // 20x20 bitmap.
    const Case cases[] = {
        {"neither", false, false, false, false, QSize(20, 20)},
        {"bitmap only", false, false, true, false, QSize(64, 48)},
        {"metafile only", true, false, false, true, QSize(64, 48)},
        {"both: metafile wins", true, false, true, true, QSize(64, 48)},
        {"damaged metafile, bitmap", false, true, true, false, QSize(64, 48)},
        {"damaged metafile alone", false, true, false, false, QSize(20, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file("g1.emf"));
        QFile::remove(file("g1.bmp"));
        if (c.emf) {
            ASSERT_TRUE(writeMetafilePicture(file("g1.emf"), picture));
        }
        if (c.brokenEmf) {
            ASSERT_TRUE(writeBytes(file("g1.emf"), notMetafile));
        }
        if (c.bmp) {
            ASSERT_TRUE(writeBitmapPicture(file("g1.bmp"), picture));
        }
        // Plan index 0 reads the g1 files, so picture files are numbered from 1.
        const PlanPicture loaded = loadPlanPicture(dir(), 0);
        EXPECT_EQ(loaded.isMetafile, c.metafile);
        EXPECT_EQ(loaded.size, c.size);
        EXPECT_EQ(loaded.bitmap.isNull(), c.metafile);
        EXPECT_EQ(loaded.metafile != nullptr, c.metafile);
        if (c.metafile) {
            EXPECT_TRUE(loaded.metafile->isValid());
        }
    }
    // Pictures not wanted: every plan gets the blank bitmap.
    writeBase(sampleBase());
    ASSERT_TRUE(writeMetafilePicture(file("g1.emf"), picture));
    PlanModel model;
    // With pictures off, g1.emf is ignored and plan 0 gets the blank bitmap.
    GraphicBaseLoader::LoadGraphicBaseIndex(model, dir(), false);
    ASSERT_EQ(model.plans.size(), 2u);
    EXPECT_FALSE(model.plans[0].picture.isMetafile);
    EXPECT_EQ(model.plans[0].picture.bitmap.size(), QSize(20, 20));
}

TEST_F(GraphicBase, MetafileCheckRejectsDamage)
{
    PictureSpec picture;
    picture.width = 30;
    picture.height = 20;
    picture.lines = {{0, 0, 29, 19}};
    ASSERT_TRUE(writeMetafilePicture(file("g.emf"), picture));
    const QByteArray good = readBytes(file("g.emf"));
    EXPECT_TRUE(isWellFormedMetafile(good));
    EXPECT_FALSE(isWellFormedMetafile(good.left(good.size() - 4)));   // no end record
    QByteArray badSize = good;
    badSize[4] = '\x7F';                                               // header record overruns
    EXPECT_FALSE(isWellFormedMetafile(badSize));
    QByteArray badSignature = good;
    badSignature[40] = 'X';
    EXPECT_FALSE(isWellFormedMetafile(badSignature));
    // The size comes from the metafile itself and must equal the 30x20 picture that was written.
    EXPECT_EQ(metafileSize(good), QSize(30, 20));
}

TEST_F(GraphicBase, ZoneWithFirstPointZeroReadsNoPoints)
{
    TMapRec plan = buildPlan(sampleBase().plans[0]);
    // The hall says "outline present" but its first point is 0: the writer then
    // stores no points, and the loader must not consume any.
    plan.zoneOutlines[0].firstPoint = 0;
    plan.zoneOutlines[0].lastPoint = 5;
    writeSinglePlan(plan);
    PlanModel model;
    ASSERT_TRUE(load(model).ok);
    const TMapRec &loaded = model.plans[0];
    // The loaded outline keeps first point 0, so nothing is read for the hall.
    EXPECT_EQ(loaded.zoneOutlines[0].firstPoint, 0);
    EXPECT_TRUE(loaded.zoneOutlines[0].polygon.empty());
    // The hall's five points are not stored, so the second zone's points start at 1 and the plan
    // holds only its 3 rectangle points.
    EXPECT_EQ(loaded.zoneOutlines[1].firstPoint, 1);   // the next zone's points move up
    EXPECT_EQ(loaded.points.size(), 3u);
    EXPECT_EQ(loaded.zones[1].name, "Склад");
}

TEST_F(GraphicBase, ReaderCountOutsideRangeGivesNoSlots)
{
    struct Case { std::int32_t stored; std::size_t slotCount; bool placed; };
    // Only counts from 1 to 127 give slots. Any other value gives zero slots and resets
    // readerCount to 0, so the aimed reader finds no slot and only the 2 device places remain.
    const Case cases[] = {{0, 0, false}, {128, 0, false}, {-1, 0, false}, {1, 1, true}, {127, 127, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        TMapRec plan = buildPlan(sampleBase().plans[0]);
        plan.devices[0].readerCount = c.stored;
        ReaderFileEntry aimed;
        aimed.address = 12;
        aimed.number = 1;
        aimed.typeName = "R7711";
        aimed.place = DevicePlace{77, 0, 1, 1, 0, 0, 1, 1, 0};
        writeSinglePlan(plan, {{aimed}});
        PlanModel model;
        ASSERT_TRUE(load(model).ok);
        const TMapRec &loaded = model.plans[0];
        EXPECT_EQ(loaded.devices[0].readers.size(), c.slotCount);
        EXPECT_EQ(static_cast<std::size_t>(loaded.devices[0].readerCount), c.slotCount);
        EXPECT_EQ(loaded.devicePlaces.size(), c.placed ? 3u : 2u);
        if (c.placed) {
            // With at least one slot, reader 1 is placed after the two device places, at index 2.
            EXPECT_EQ(loaded.devices[0].readers[0].placementIndex, 2);
        }
    }
}

TEST_F(GraphicBase, ReaderPlacementMatchesTypeAddressAndNumber)
{
    struct Case { const char *name; std::int32_t address; std::int32_t number; std::string type; int device; };
    // A reader matches when the type name is equal byte for byte, the address is equal and the
    // number is between 1 and the device's slot count. The empty type of the third device matches
    // an empty name.
    const Case cases[] = {
        {"exact", 12, 2, "R7711", 0},
        {"letter case differs", 12, 2, "r7711", -1},
        {"longer type name", 12, 2, "R7711 ", -1},
        {"other address", 14, 1, "R7711", -1},
        {"number beyond the slots", 12, 3, "R7711", -1},
        {"number zero", 12, 0, "R7711", -1},
        {"second device with the same address", 12, 1, "R7710", 1},
        {"empty type names are equal", 40, 1, "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlanSpec planDesc;
        DeviceSpec a;
        a.address = 12;
        a.typeName = "R7711";
        a.readerCount = 2;
        DeviceSpec b = a;
        b.typeName = "R7710";
        DeviceSpec e;
        e.address = 40;
        e.readerCount = 1;
        planDesc.devices = {a, b, e};
        const TMapRec plan = buildPlan(planDesc);
        // The unplaced entry has the same key and comes first, so it must neither take the slot
        // nor add a place.
        ReaderFileEntry skipped;   // not placed: no DevicePlace follows it
        skipped.placed = -1;
        skipped.address = c.address;
        skipped.number = c.number;
        skipped.typeName = c.type;
        ReaderFileEntry entry = skipped;
        entry.placed = 0;
        entry.value = 2;
        entry.left = 1;
        entry.right = 2;
        entry.top = 3;
        entry.bottom = 4;
        entry.place = DevicePlace{55, 0, 0, 0, 0, 0, 0, 0, 0};
        // Both entries form one reader group.
        writeSinglePlan(plan, {{skipped, entry}});
        PlanModel model;
        ASSERT_TRUE(load(model).ok);
        const TMapRec &loaded = model.plans[0];
        EXPECT_EQ(loaded.devicePlaces.size(), c.device >= 0 ? 1u : 0u);
        for (int d = 0; d < 3; ++d) {
            for (const ReaderSlot &slot : loaded.devices[static_cast<std::size_t>(d)].readers) {
                // The target slot is the one at number - 1 of the matched device, found by
                // comparing addresses. Every other slot must stay unplaced.
                if (d == c.device && &slot == &loaded.devices[static_cast<std::size_t>(d)].readers[static_cast<std::size_t>(c.number - 1)]) {
                    EXPECT_EQ(slot.placementIndex, 0);
                    EXPECT_EQ(slot.value, 2);
                    EXPECT_EQ(slot.left, 1);
                    EXPECT_EQ(slot.top, 3);
                    EXPECT_EQ(slot.right, 2);
                    EXPECT_EQ(slot.bottom, 4);
                    // The loaded pointY must equal the entry's top, which is 3.
                    EXPECT_EQ(slot.pointY, 3);
                } else {
                    EXPECT_EQ(slot.placementIndex, -1);
                }
            }
        }
    }
}

TEST_F(GraphicBase, ReaderGoesToTheFirstDeviceInPlanOrderWithItsSlot)
{
    // Same address and type twice, the first with fewer slots, and a device of a
    // lower address between them: plan order decides, not address order.
    PlanSpec planDesc;
    for (const auto &[address, slotCount] : {std::pair{12, 1}, std::pair{5, 2}, std::pair{12, 3}}) {
        DeviceSpec d;
        d.address = address;
        d.typeName = "R7711";
        d.readerCount = slotCount;
        planDesc.devices.push_back(d);
    }
    const TMapRec plan = buildPlan(planDesc);
    std::vector<ReaderFileEntry> entries;
    // The trace runs as follows. (12,1) goes to device 0, slot 0. (12,2) skips device 0, which has
    // one slot, and goes to device 2, slot 1. (5,2) goes to device 1, slot 1. (12,3) goes to
    // device 2, slot 2. Places follow file order, so each placementIndex is value - 1.
    for (const auto &[address, number] : {std::pair{12, 1}, std::pair{12, 2}, std::pair{5, 2}, std::pair{12, 3}}) {
        ReaderFileEntry entry;
        entry.address = address;
        entry.number = number;
        entry.typeName = "R7711";
        entry.value = static_cast<std::int32_t>(entries.size()) + 1;
        entries.push_back(entry);
    }
    writeSinglePlan(plan, {entries});
    PlanModel model;
    ASSERT_TRUE(load(model).ok);
    const TMapRec &loaded = model.plans[0];
    ASSERT_EQ(loaded.devicePlaces.size(), 4u);
    struct Expected { std::size_t device; std::size_t slot; std::int32_t value; };
    for (const Expected &e : {Expected{0, 0, 1}, Expected{2, 1, 2}, Expected{1, 1, 3}, Expected{2, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << "device " << e.device << " slot " << e.slot);
        EXPECT_EQ(loaded.devices[e.device].readers[e.slot].value, e.value);
        EXPECT_EQ(loaded.devices[e.device].readers[e.slot].placementIndex, e.value - 1);
    }
    EXPECT_EQ(loaded.devices[2].readers[0].placementIndex, -1);
    EXPECT_EQ(loaded.devices[1].readers[0].placementIndex, -1);
}

TEST_F(GraphicBase, ExtensionDirectoryLongerThanTheLoops)
{
    const BaseSpec base = sampleBase();
    writeBase(base);
    TMapRec plan = buildPlan(base.plans[0]);
    // Five loops on the plan; the directory lists eight, the extra ones of kind 18
    // pointing at a valid entry. Entry 1 has kind 7 and points at the same data.
    QByteArray k = extensionFile(plan);
    sardon::io::ByteReader r(k);
    r.seek(4);
    const std::uint32_t routeOffset = r.uint32();
    const std::uint32_t shift = 3 * 8;   // the directory grows by three entries
    QByteArray body = k.mid(4 + 5 * 8);
    sardon::io::ByteWriter fixed;
    fixed.int32(8);
    for (int j = 0; j < 8; ++j) {
        // Entry 2 has offset 0 and kind 0, and entry 1 has kind 7, so only entries of kind 18 with
        // a valid offset give loops 0, 3 and 4 the route. Entries 5..7 have no loop and are
        // ignored.
        fixed.uint32(j == 2 ? 0 : routeOffset + shift);
        fixed.int32(j == 1 ? 7 : j == 2 ? 0 : 18);
    }
    fixed.data().append(body);
    ASSERT_TRUE(writeBytes(file("k1.dat"), fixed.data()));
    PlanModel model;
    ASSERT_TRUE(load(model).ok);
    const TGShleifs &loops = model.plans[0].loopPlaces;
    ASSERT_EQ(loops.size(), 5u);
    for (std::size_t j : {0u, 3u, 4u}) {
        EXPECT_EQ(loops[j].items, plan.loopPlaces[0].items) << j;
        EXPECT_EQ(loops[j].caption, "Трасса ШС") << j;
    }
    EXPECT_TRUE(loops[1].items.empty());
    EXPECT_EQ(loops[1].extValue1, 0);
    EXPECT_TRUE(loops[2].caption.empty());
}

TEST_F(GraphicBase, ManyLoopsNamingOneLargeRouteEntryStayWithinTheFileSize)
{
    // 1000 loops whose directory entries all name one entry of 5000 strokes:
    // a file under 1 MB that, copied to every loop, would take over 900 MB.
    constexpr int kLoops = 1000;
    constexpr int kStrokes = 5000;
    TMapRec plan;
    plan.loopPlaces.resize(kLoops);
    sardon::io::ByteWriter k;
    k.int32(kLoops);
    // The shared entry starts right after the count and the 1000 directory entries.
    const std::uint32_t entryAt = 4 + 8 * kLoops;
    for (int j = 0; j < kLoops; ++j) {
        k.uint32(entryAt);
        k.int32(18);
    }
    k.zeros(8 + 365);
    k.int32(1);                 // value 1
    k.int32(0);                 // value 2
    k.text("Общая трасса", 128);
    k.int32(0);                 // no text
    k.int32(kStrokes - 1);      // last item
    k.zeros(12);                // values 3..5
    // Each stroke takes 4 + 180 = 184 bytes and carries its index in head[0], so the last one can
    // be checked.
    for (int i = 0; i < kStrokes; ++i) {
        k.int32(i);
        k.zeros(180);
    }
    const auto fileBytes = static_cast<std::size_t>(k.size());

    const std::int64_t skipped = GraphicBaseLoader::readExtensionFile(plan, k.data());
    std::size_t strokes = 0, loopsWithRoute = 0;
    for (const ShlRec &loop : plan.loopPlaces) {
        strokes += loop.items.size();
        loopsWithRoute += !loop.items.empty();
        if (!loop.items.empty()) {
            ASSERT_EQ(loop.items.size(), static_cast<std::size_t>(kStrokes));
            EXPECT_EQ(loop.items[kStrokes - 1].head[0], kStrokes - 1);
            EXPECT_EQ(loop.caption, "Общая трасса");
        }
    }
    EXPECT_GE(loopsWithRoute, 1u) << "the first loops keep the route";
    // The rule keeps copied strokes under four times the file size. Every loop refused a copy is
    // counted in skipped, so skipped must equal 1000 minus the loops that got the route.
    EXPECT_LE(strokes * sizeof(LoopExtraItem), 4 * fileBytes);
    EXPECT_EQ(skipped, static_cast<std::int64_t>(kLoops - loopsWithRoute));

    // Through the loader the skipped entries come back in the report.
    writeBase(sampleBase());
    // This replaces k1 of the sample base, whose plan has only 5 loops. The 1000-entry directory
    // still overflows, so LoadPlanData reports skipped entries.
    ASSERT_TRUE(writeBytes(file("k1.dat"), k.data()));
    PlanModel model;
    const Loaded loaded = load(model);
    ASSERT_TRUE(loaded.ok);
    EXPECT_GT(loaded.routeEntriesSkipped, 0);
}

TEST_F(GraphicBase, LinkPolygonRules)
{
    struct Case { const char *name; std::int32_t storedPoints; std::size_t items; std::int32_t length; };
    // The stored length is kept only when it is zero or less, giving no points. A positive length
    // with no items becomes 0. A positive length with items becomes items + 1, because the polygon
    // closes on the first item, {0, 2}.
    const Case cases[] = {
        {"stored points, no items", 3, 0, 0},
        {"no stored points, items", 0, 3, 0},
        {"negative stored count", -2, 3, -2},
        {"stored points and items", 9, 3, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMapRec plan;
        LabelObjRec link;
        for (std::size_t i = 0; i < c.items; ++i)
            link.items.push_back({static_cast<std::int32_t>(i), 2, 3, 4});
        link.polygonFlag = 1;
        link.polygonLength = c.storedPoints;
        plan.links = {link};
        plan.linkTargets = {0};
        writeSinglePlan(plan);
        PlanModel model;
        ASSERT_TRUE(load(model).ok);
        const LabelObjRec &loaded = model.plans[0].links[0];
        EXPECT_EQ(loaded.polygonLength, c.length);
        EXPECT_EQ(loaded.polygon.size(), c.length > 0 ? static_cast<std::size_t>(c.length) : 0u);
        if (c.length > 0) {
            EXPECT_EQ(loaded.polygon.back(), (TPoint{0, 2}));
        }
        EXPECT_EQ(loaded.items.size(), c.items);
    }
}

TEST_F(GraphicBase, ShortOptionalFilesKeepWhatWasRead)
{
    const BaseSpec base = sampleBase();
    const TMapRec full = buildPlan(base.plans[0]);
    // Each keep length ends inside the second record of its file. For example, the k1 cut is 4 +
    // 40 + 8 + 365 + 156 + 20 = 593 bytes.
    struct Case { const char *file; int keep; };
    // Each optional file cut inside its second record: the first record stays.
    const Case cases[] = {
        {"e1.dat", 220 + 4 + 4 + 347 + 36 + 4 + 100},
        {"y1.dat", 365 + 24 + 3 * 9 + 200},
        {"k1.dat", 4 + 5 * 8 + 8 + 365 + 156 + 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        writeBase(base);
        const QByteArray bytes = readBytes(file(c.file));
        ASSERT_GT(bytes.size(), c.keep);
        ASSERT_TRUE(writeBytes(file(c.file), bytes.left(c.keep)));
        PlanModel model;
        ASSERT_TRUE(load(model).ok);
        const TMapRec &plan = model.plans[0];
        EXPECT_EQ(plan.zones, full.zones);
        EXPECT_EQ(plan.devices[0].placementIndex, 0);
        EXPECT_EQ(model.plans[1].zones.size(), 1u);   // the next plan loads normally
        if (QLatin1String(c.file) == QLatin1String("e1.dat")) {
            EXPECT_EQ(plan.devices[0].readers[1].placementIndex, 2);
            EXPECT_EQ(plan.devices[1].readers[0].placementIndex, -1);
        } else if (QLatin1String(c.file) == QLatin1String("y1.dat")) {
            EXPECT_EQ(plan.outsideLoops.size(), 1u);
            // Only the first outside loop survives the cut, so 3 zone loops plus 1 outside loop
            // give 4 loop places.
            EXPECT_EQ(plan.loopPlaces.size(), 4u);
        } else {
            // The cut falls inside the first route entry, and a route is taken whole or not at
            // all.
            EXPECT_TRUE(plan.loopPlaces[0].items.empty());   // the entry is not half taken
        }
    }
    // Missing optional files are skipped silently.
    writeBase(base);
    for (const char *name : {"e1.dat", "y1.dat", "k1.dat"})
        QFile::remove(file(name));
    PlanModel model;
    ASSERT_TRUE(load(model).ok);
    EXPECT_TRUE(model.plans[0].outsideLoops.empty());
    EXPECT_EQ(model.plans[0].loopPlaces.size(), 3u);
    EXPECT_EQ(model.plans[0].devices[0].readers[1].placementIndex, -1);
}

TEST_F(GraphicBase, MissingOrShortPlanFileEndsTheLoading)
{
    BaseSpec base = sampleBase();
    // A third plan is added so that a failure at plan 1 leaves plan 2 listed but never read.
    base.plans.push_back(base.plans[1]);
    // A cut of -1 means the file is missing. 0 leaves it empty. 900 stops one byte short of the
    // 901-byte header. 1500 stops inside the first zone.
    for (int cut : {-1, 0, 900, 1500}) {
        SCOPED_TRACE(cut);
        writeBase(base);
        if (cut < 0)
            QFile::remove(file("m2.dat"));
        else {
            ASSERT_TRUE(writeBytes(file("m2.dat"), readBytes(file("m2.dat")).left(cut)));
        }
        PlanModel model;
        const Loaded result = load(model);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failedPlan, 1);
        // The error message must begin with the name of the failing call.
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("LoadPlanData: ")));
        ASSERT_GE(model.plans.size(), 1u);
        expectSamePlan(buildPlan(base.plans[0]), model.plans[0]);
        ASSERT_EQ(model.plans.size(), 3u);
        EXPECT_TRUE(model.plans[2].zones.empty());   // never read
    }
}

TEST_F(GraphicBase, CountsBeyondTheFileAreShortFiles)
{
    writeBase(sampleBase());
    const QByteArray m = readBytes(file("m1.dat"));
    struct Case { const char *name; const char *file; std::size_t at; std::int32_t value; bool planFails; };
    // Counts in the plan file that run past the file's end fail plan 0. Counts in the optional
    // files, and the outside loop count at 669, only shorten what is read. Negative counts read no
    // records.
    const Case cases[] = {
        {"zone count", "m1.dat", 649, 0x7FFFFFFF, true},
        {"device count", "m1.dat", 653, 0x10000000, true},
        {"link count", "m1.dat", 657, 0x7FFFFFF0, true},
        {"loops of a zone", "m1.dat", 901 + 357, 0x7FFFFFFF, true},
        {"last outline point", "m1.dat", 901 + 365 + 8, 0x7FFFFFFF, true},
        {"negative zone count reads none", "m1.dat", 649, -7, false},
        {"negative device count reads none", "m1.dat", 653, -1, false},
        {"loops outside zones", "m1.dat", 669, 0x7FFFFFFF, false},
        {"reader groups", "e1.dat", 220, 0x7FFFFFFF, false},
        {"extension entries", "k1.dat", 0, 0x7FFFFFFF, false},
        {"negative extension entries", "k1.dat", 0, -3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBase(sampleBase());
        QByteArray bytes = readBytes(file(c.file));
        // The value is written little-endian, one byte at a time, over the 4 bytes at the offset.
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<qsizetype>(c.at) + i] = static_cast<char>(static_cast<std::uint32_t>(c.value) >> (8 * i));
        ASSERT_TRUE(writeBytes(file(c.file), bytes));
        PlanModel model;
        const Loaded result = load(model);
        EXPECT_EQ(result.ok, !c.planFails);
        EXPECT_EQ(result.failedPlan, c.planFails ? 0 : -1);
    }
}

TEST_F(GraphicBase, EveryTruncationEndsCleanly)
{
    // Each file cut at every length, read in memory: a cut "m" file fails, a cut
    // optional file keeps a prefix of its records and never fails the plan.
    const TMapRec full = buildPlan(sampleBase().plans[0]);
    const QByteArray m = planFile(full);
    for (qsizetype cut = 0; cut < m.size(); ++cut) {
        TMapRec plan;
        std::int32_t outside = 0;
        // Every proper prefix of the plan file must fail without reading more zones than the whole
        // file holds.
        ASSERT_FALSE(GraphicBaseLoader::readPlanFile(plan, m.left(cut), outside)) << cut;
        ASSERT_LE(plan.zones.size(), full.zones.size());
    }
    TMapRec base;
    std::int32_t outside = 0;
    // outside receives the outside loop count from the plan file, which readOutsideLoopFile then
    // needs.
    ASSERT_TRUE(GraphicBaseLoader::readPlanFile(base, m, outside));
    const QByteArray e = readerFile(readerGroups(full));
    const QByteArray y = outsideLoopFile(full);
    const QByteArray k = extensionFile(full);
    // The cut runs up to the longest file, so each file is also read whole, and cuts past a
    // shorter file's end leave that file intact.
    for (qsizetype cut = 0; cut <= std::max({e.size(), y.size(), k.size()}); ++cut) {
        TMapRec plan = base;
        GraphicBaseLoader::readReaderFile(plan, e.left(cut));
        GraphicBaseLoader::readOutsideLoopFile(plan, y.left(cut), outside);
        GraphicBaseLoader::readExtensionFile(plan, k.left(cut));
        ASSERT_LE(plan.devicePlaces.size(), full.devicePlaces.size()) << cut;
        ASSERT_LE(plan.outsideLoops.size(), full.outsideLoops.size()) << cut;
        for (std::size_t j = 0; j < plan.loopPlaces.size(); ++j) {
            const ShlRec &loop = plan.loopPlaces[j];
            // A route is taken whole or not at all.
            ASSERT_TRUE(loop.items.empty() || loop.items == full.loopPlaces[j].items) << cut;
        }
    }
}

TEST_F(GraphicBase, DescriptionParsesAndReportsErrors)
{
    const QByteArray good = R"({"plans":[{"name":"П","number":2,
        "zones":[{"number":1,"name":"З","polygon":false,"outline":[[1,2,3,4]],
                  "loops":[{"address":3,"loop":1,"marks":[[101,5,6]]}]}],
        "devices":[{"address":4,"type":"R7711","readers":2,
                    "readerPlaces":[{"number":2,"rect":[1,2,3,4],"place":{"kind":5}}]}],
        "links":[{"target":0,"items":[[1,1,0,0]],"polygon":true}]}]})";
    // The description names plan number, zones, loops with marks, a device with a placed reader
    // and a polygon link. buildPlan turns it into the records checked below.
    const BaseSpec base = parseBaseDescription(good);
    const TMapRec plan = buildPlan(base.plans[0]);
    EXPECT_EQ(plan.name, "П");
    EXPECT_EQ(plan.zoneOutlines[0].outlinePresent, 0);
    EXPECT_EQ(plan.marks[0].kind, 101);
    // Reader number 2 takes slot 1 and the first place, index 0.
    EXPECT_EQ(plan.devices[0].readers[1].placementIndex, 0);
    // One item plus the closing point gives a length of 2.
    EXPECT_EQ(plan.links[0].polygonLength, 2);

    struct Case { const char *json; const char *error; };
    // Errors inside a plan name it counting from 1, so the second plan's bad number is reported as
    // plan 2.
    const Case bad[] = {
        {"{", "invalid JSON"},
        {R"({"plan":[]})", "\"plans\" array"},
        {R"({"plans":[{"zones":[{"outline":[[1,2,3]]}]}]})", "plan 1: \"outline\" must be an array of 4 numbers"},
        {R"({"plans":[{},{"number":"x"}]})", "plan 2: \"number\" must be a number"},
        {R"({"plans":[{"picture":{"kind":"gif"}}]})", "picture kind"},
        {R"({"plans":[{"outsideLoops":[{"marks":[[300,1,1]]}]}]})", "mark kind"},
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.json);
        const QString error = errorOf([&] { parseBaseDescription(c.json); });
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}

} // namespace
