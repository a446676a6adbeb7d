// The grid's rows and cells, and the trees of the sensor dialog.

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/config_lists.h"
#include "sensorlog/core/sensor_lists.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace sardon::sensorlog;

namespace {

// Holds two zones, devices 2 and 3 with four configured loops, and three sensors stored in order
// 2/1, 2/2, 3/1, so the row indexes in the tests are 0, 1 and 2 in that order.
class SensorListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lists.addZone(1, QStringLiteral("Первый этаж"));
        lists.addZone(2, QStringLiteral("Склад"));
        lists.addDevice(2, QStringLiteral("СК-20"));
        lists.addDevice(3, QString());
        lists.addLoop(2, 1, 2, QStringLiteral("Коридор"));
        lists.addLoop(2, 2, 0, QStringLiteral("Кухня"));
        lists.addLoop(3, 1, 1, QString());
        lists.addLoop(3, 2, 1, QStringLiteral("Вход"));
        // Sensors: 2/1 zone 2 smoke, 2/2 no zone deleted, 3/1 zone 1 unknown type.
        store.UpsertSensor(2, 1, 2, 1.0, 3, 60, 1);
        store.SetLoopType(2, 1, 0x0103, 1.0);
        store.UpsertSensor(2, 2, 0, 1.0, 5, 120, 2);
        store.SetLoopType(2, 2, 0x0128, 1.0);
        store.UpsertSensor(3, 1, 1, 1.0, 3, 60, 1);
    }

    // Collects one set of view options and returns the store indexes of the sensors that are
    // visible under them, in display order.
    std::vector<int> rows(bool remote, int sort, bool hideDeleted = false, bool typeFilter = false)
    {
        TVisibleOptions o;
        o.remoteSource = remote;
        o.sortType = sort;
        o.hideDeleted = hideDeleted;
        o.typeFilter = typeFilter;
        return buildVisibleSensors(store, lists, o);
    }

    // Flattens a tree into one line per node, depth first, with two spaces of indent for each
    // level below the root.
    static QStringList texts(const TTreeNode &node)
    {
        QStringList out{node.text};
        for (const TTreeNode &child : node.children)
            for (const QString &t : texts(child))
                out << QStringLiteral("  ") + t;
        return out;
    }

    TSensorRecords store;
    TConfigLists lists;
};

} // namespace

// Source false ignores the sort and both filters. hideDeleted drops index 1 (state 5), typeFilter
// drops index 2 (no loop type). Sorting by zone gives zone 2 (row 0), then zone 1 (row 2), then no
// zone (row 1).
TEST_F(SensorListsTest, VisibleRowsFollowSourceSortAndFilters)
{
    EXPECT_EQ(rows(false, 1, true, true), (std::vector<int>{0, 1, 2})); // the file lists everything
    EXPECT_EQ(rows(true, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rows(true, 0, true), (std::vector<int>{0, 2}));
    EXPECT_EQ(rows(true, 0, false, true), (std::vector<int>{0, 1})); // unknown type left out
    // By zone: the zone list's order (newest first: 2, then 1), then no zone.
    EXPECT_EQ(rows(true, 1), (std::vector<int>{0, 2, 1}));
    // A sensor of a zone that is not listed is not shown.
    store[2].zone = 9;
    // Zone 9 is not in the list, so row 2 drops out of the zone sort.
    EXPECT_EQ(rows(true, 1), (std::vector<int>{0, 1}));
}

TEST_F(SensorListsTest, TypeFilterBitsChooseDeviceTypes)
{
    TVisibleOptions o;
    o.remoteSource = true;
    o.typeFilter = true;
    o.shownTypes.fill(0);
    // The mask has one bit per type code: code 40 is bit 40 % 8 = 0 of byte 40 / 8 = 5. Only
    // sensor 2/2 has loop type 0x0128, whose low byte is 40.
    o.shownTypes[40 / 8] = std::uint8_t(1u << (40 % 8));
    EXPECT_EQ(buildVisibleSensors(store, lists, o), std::vector<int>{1});
}

// Two samples for 2/1: 90 at 45000.5 and 97 at 45000.75, which the cells show as 12:00 and 18:00.
// Column 7 holds the least value 90 with its time, column 8 the current value with two decimals,
// and column 9 the greatest value 97 with its time.
TEST_F(SensorListsTest, GridCells)
{
    store.AddSample(2, 1, 90, kAcpSample, 45000.5);
    store.AddSample(2, 1, 97, kAcpSample, 45000.75);
    const TSensorRecord &s = store[0];
    EXPECT_EQ(sensorGridCell(s, lists, 0), QStringLiteral("2"));
    EXPECT_EQ(sensorGridCell(s, lists, 2), QStringLiteral("2"));
    EXPECT_EQ(sensorGridCell(s, lists, 3), QStringLiteral("СК-20, Коридор, ИДА-1 в.1.20"));
    EXPECT_EQ(sensorGridCell(s, lists, 4), QStringLiteral("Работает"));
    EXPECT_EQ(sensorGridCell(s, lists, 7), QStringLiteral("90 (15.03.2023 12:00:00)"));
    EXPECT_EQ(sensorGridCell(s, lists, 8), QStringLiteral("97.00"));
    EXPECT_EQ(sensorGridCell(s, lists, 9), QStringLiteral("97 (15.03.2023 18:00:00)"));
    // A deleted sensor shows no current value; an unknown type no description.
    store.AddSample(2, 2, 50, kAcpSample, 45000.5);
    // The deleted sensor 2/2 has a sample but still shows no current value; sensor 3/1 has no
    // device name, loop name or type, so only the two separators of column 3 remain.
    EXPECT_EQ(sensorGridCell(store[1], lists, 8), QString());
    EXPECT_EQ(sensorGridCell(store[2], lists, 3), QStringLiteral(", , "));
    EXPECT_EQ(sensorGridCell(store[2], lists, 2), QStringLiteral("1"));
    EXPECT_EQ(sensorGridHeading(9), QStringLiteral("Максимальное значение"));
}

TEST_F(SensorListsTest, ColumnsShareTheWidthInProportion)
{
    // Shares of 40:40:20 of 200 give 80, 80 and 39, and 1:1:1 of 100 gives 33 each; the widths
    // together stay below the total.
    EXPECT_EQ(proportionalWidths({40, 40, 20}, 200), (std::vector<int>{80, 80, 39}));
    EXPECT_EQ(proportionalWidths({1, 1, 1}, 100), (std::vector<int>{33, 33, 33}));
}

// Second case: column 1 is held at 120, and the remaining 80 is shared 40:20, giving 53.3 and
// 26.7, cut to 53 and 26. Third case: shares of 120 would be 12, 96, 12; columns 1 and 3 are held
// at 50 and 45, leaving 25 for the middle.
TEST_F(SensorListsTest, ColumnsKeepTheirLeastWidthAndTheOthersShareTheRest)
{
    const struct {
        std::vector<int> widths, least;
        int total;
        std::vector<int> expected;
    } cases[] = {
        // Least widths that the shares already pass change nothing.
        {{40, 40, 20}, {10, 10, 10}, 200, {80, 80, 39}},
        // The first column needs 120: the others share the 80 left in proportion 2:1.
        {{40, 40, 20}, {120, 10, 10}, 200, {120, 53, 26}},
        // Holding one column pushes another below its least: both are held.
        {{10, 80, 10}, {50, 10, 45}, 120, {50, 25, 45}},
        // More than the total: every column at its least, the grid scrolls.
        {{1, 1, 1}, {60, 60, 60}, 100, {60, 60, 60}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "total " << c.total);
        EXPECT_EQ(proportionalWidths(c.widths, c.total, c.least), c.expected);
    }
}

// In Add mode only configured loops that have no sensor are offered: of 2/1, 2/2, 3/1 and 3/2 only
// 3/2 ("Вход", zone 1) has no sensor. Device 3 has no name, so no name in brackets follows its
// number.
TEST_F(SensorListsTest, AddOffersConfiguredLoopsThatAreNotSensors)
{
    const auto loops = listedLoops(TSensorDialogMode::Add, store, lists);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(texts(buildDeviceTree(loops)),
              (QStringList{QStringLiteral("Датчики"), QStringLiteral("  Прибор: 3"),
                           QStringLiteral("    Шлейф: 2 (Вход), раздел: 1")}));
    EXPECT_EQ(texts(buildZoneTree(loops, lists)),
              (QStringList{QStringLiteral("Разделы"), QStringLiteral("  1 (Первый этаж)"),
                           QStringLiteral("    Шлейф:2 (Вход), прибор: 3")}));
}

// Delete mode lists the sensors that are not deleted (2/1 and 3/1); the type tree puts 3/1, which
// has no loop type, under its own group. RestoreList lists the deleted 2/2, and since its zone is
// 0 it falls under the group for loops with no zone.
TEST_F(SensorListsTest, DeleteAndRestoreListTheirSensors)
{
    const auto live = listedLoops(TSensorDialogMode::Delete, store, lists);
    EXPECT_EQ(texts(buildDeviceTree(live)),
              (QStringList{QStringLiteral("Датчики"), QStringLiteral("  Прибор: 2 (СК-20)"),
                           QStringLiteral("    Шлейф: 1 (Коридор), раздел: 2"), QStringLiteral("  Прибор: 3"),
                           QStringLiteral("    Шлейф: 1, раздел: 1")}));
    EXPECT_EQ(texts(buildTypeTree(live, lists)),
              (QStringList{QStringLiteral("Все типы"), QStringLiteral("  ИДА-1 в.1.20"),
                           QStringLiteral("    Шлейф:1 (Коридор), Прибор: 2"),
                           QStringLiteral("  Типы не определены"), QStringLiteral("    Шлейф:1, прибор: 3")}));
    const auto deleted = listedLoops(TSensorDialogMode::RestoreList, store, lists);
    EXPECT_EQ(texts(buildZoneTree(deleted, lists)),
              (QStringList{QStringLiteral("Разделы"), QStringLiteral("  Шлейфы не вошедшие в разделы"),
                           QStringLiteral("    Шлейф:2 (Кухня), прибор: 2")}));
    // Nothing to list: the root stays without children.
    EXPECT_TRUE(buildDeviceTree({}).children.empty());
}
