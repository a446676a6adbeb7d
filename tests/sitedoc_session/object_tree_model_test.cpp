// The object tree's item model without widgets: sequences of tree changes, as
// the session makes them while it loads, against the rows a view would see.
// QAbstractItemModelTester checks every answer the model gives on the way.

#include "sitedoc/model/object_tree.h"
#include "sitedoc/session/object_tree_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace sardon::sitedoc;

namespace {

// A console with a zone and a device (one loop, two key holders) and one plan
// with a zone, an outside loop, a device and a link to itself.
PlanModel fixture()
{
    // All captions in kConsole and kPlans come from this data, so the two must change together.
    PlanModel model;
    TPultObject zone{"1", "Вестибюль", 0, 0, {}};
    zone.loops.push_back(TPultShleifs{"2", "1", "Дверь", "1", 0, 0});
    model.pultZones.push_back(zone);
    TPultRSDevices device;
    device.address = "2";
    device.type = "R-020";
    device.loops.push_back(TPultShleifs{"2", "1", "Дверь", "1", 0, 0});
    model.pultDevices.push_back(device);
    TDeviceHoz keys;
    // The key range 0..1 for device index 0 selects both hozOrgans entries. These become the two
    // key-holder rows, whose N12 and N13 come from each organ's second field.
    keys.firstKey = 0;
    keys.lastKey = 1;
    keys.deviceIndex = 0;
    model.deviceHoz.push_back(keys);
    model.hozOrgans.push_back(THozOrgan{0, "12", "Иванов", {}});
    model.hozOrgans.push_back(THozOrgan{0, "13", "Петров", {}});
    // Two default key entries, one for each index in the range above.
    model.hozKeys.resize(2);

    TMapRec plan;
    plan.name = "Этаж 1";
    plan.zones.push_back(TMonObject{5, "Склад", 0, {TMonShleifs{2, 1, "Окно", 0}}});
    plan.outsideLoops.push_back(TMonShleifs{3, 2, "Периметр", 0});
    TMonRSDevices planDevice;
    planDevice.address = 2;
    planDevice.typeName = "R-020";
    plan.devices.push_back(planDevice);
    // Target 0 is this same plan, which gives the row "Ссылка:[План:Этаж 1]".
    plan.linkTargets.push_back(0);
    model.plans.push_back(plan);
    return model;
}

// The rows a view walks: one line per row, indented by depth, with the kind.
QString dump(const QAbstractItemModel &model, const QModelIndex &parent = {}, int depth = 0)
{
    QString out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        // The text after '#' is NodeKindRole, so a row that changes kind fails even when its
        // caption stays the same.
        out += QString(depth * 2, QLatin1Char(' ')) + row.data().toString() + QStringLiteral(" #")
               + row.data(TObjectTreeModel::NodeKindRole).toString() + QLatin1Char('\n');
        // The recursion walks every row depth-first, indenting two spaces per level.
        out += dump(model, row, depth + 1);
    }
    return out;
}

// What the session does to its tree, each step bracketed the way it does it.
enum class Event { ConsoleLinked, ConsoleUnlinked, Plans, Cleared, Dropped };

// The Harness owns the tree through the unique_ptr. The model receives only a raw pointer in
// endTreeChange, so every replacement of the tree is bracketed by begin/end.
struct Harness
{
    PlanModel data = fixture();
    std::unique_ptr<TObjectNode> tree;
    TObjectTreeModel model;
    QString shownDuringChange = QStringLiteral("(not asked)");

    void apply(Event event)
    {
        // beginTreeChange comes before the tree is touched. The dump taken between begin and end
        // records what a view could still reach at that moment.
        model.beginTreeChange();
        shownDuringChange = dump(model);
        switch (event) {
        case Event::ConsoleLinked:
        case Event::ConsoleUnlinked:
            tree = MakeTreeRoot();
            // The linked and unlinked events both start from a fresh root. With the flag false,
            // only the bare branches are built, even though the data has zones (see kEmptyRoot).
            BuildConsoleTree(*tree, data, event == Event::ConsoleLinked);
            break;
        case Event::Plans:
            // Plans are built into the existing tree, so this event must come after a console or
            // Cleared event has created a root.
            BuildPlanTree(*tree, data);
            break;
        case Event::Cleared: tree = MakeTreeRoot(); break;
        // Dropping the tree hands nullptr to endTreeChange, after which the model shows no rows at
        // all.
        case Event::Dropped: tree.reset(); break;
        }
        model.endTreeChange(tree.get());
    }
};

// The root is kind 100 and the three branches are kinds 101 to 103.
const QString kEmptyRoot = QStringLiteral(
    "Пульт R7700: #100\n"
    "  A) Логическая структура (компьютер): #101\n"
    "  B) Логическая структура (пульт): #102\n"
    "  C) Физическая структура (пульт): #103\n");

const QString kConsole = QStringLiteral(
    "Пульт R7700: #100\n"
    "  A) Логическая структура (компьютер): #101\n"
    "  B) Логическая структура (пульт): #102\n"
    "    Раздел:1:[Вестибюль] #3\n"
    "      ШС:2/1:[Дверь] #4\n"
    "  C) Физическая структура (пульт): #103\n"
    "    Адрес:[2]:Тип прибора:R-020 #5\n"
    "      ШС:2/1:[Дверь] #6\n"
    "      Ключи прибора: #600\n"
    "        Хозорган[Иванов]:N12 #601\n"
    "        Хозорган[Петров]:N13 #601\n");

// The plans block is indented one level deeper than a branch line, because withPlans places it
// under branch A.
const QString kPlans = QStringLiteral(
    "    План:[Этаж 1] #200\n"
    "      Перечень ссылок: #7\n"
    "        Ссылка:[План:Этаж 1] #10\n"
    "      Список приборов: #8\n"
    "        Адрес:[2]:Тип прибора:R-020 #2\n"
    "      ШС:[3/2]Периметр #404\n"
    "      Раздел:5:[Склад] #0\n"
    "        ШС:[2/1]Окно #1\n");

QString withPlans(const QString &tree)
{
    QString out = tree;
    const QString branch = QStringLiteral("  A) Логическая структура (компьютер): #101\n");
    // The branch line appears once in each tree text, so replace() inserts the plans block in
    // exactly one place.
    return out.replace(branch, branch + kPlans);
}

} // namespace

TEST(ObjectTreeModel, FollowsTheTreeThroughEachLoadingStep)
{
    struct Case
    {
        const char *name;
        std::vector<Event> events;
        QString expected;
    };
    // Building the console unlinked gives the same rows as an empty root.
    const QString unlinked = kEmptyRoot;
    // In the first case, with no event applied, the model has no tree, shows no rows and emits no
    // reset.
    const Case cases[] = {
        {"nothing loaded yet", {}, QString()},
        {"console linked", {Event::ConsoleLinked}, kConsole},
        {"console, then the plans", {Event::ConsoleLinked, Event::Plans}, withPlans(kConsole)},
        {"no workstation: plans alone", {Event::ConsoleUnlinked, Event::Plans}, withPlans(unlinked)},
        {"a base read again empties the tree", {Event::ConsoleLinked, Event::Plans, Event::Cleared}, kEmptyRoot},
        {"and fills it again", {Event::ConsoleLinked, Event::Plans, Event::Cleared, Event::ConsoleLinked, Event::Plans},
         withPlans(kConsole)},
        {"the window closes", {Event::ConsoleLinked, Event::Plans, Event::Dropped}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // In Fatal mode the tester aborts at the first inconsistent answer the model gives while
        // it changes.
        QAbstractItemModelTester tester(&h.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy resets(&h.model, &QAbstractItemModel::modelReset);
        for (const Event event : c.events) {
            h.apply(event);
            // While the tree is rebuilt a view sees no rows, so none of the
            // nodes about to go can be reached.
            EXPECT_EQ(h.shownDuringChange, QString());
        }
        EXPECT_EQ(dump(h.model), c.expected);
        // Each applied event is exactly one model reset, never a finer insert or remove.
        EXPECT_EQ(resets.count(), qsizetype(c.events.size()));
    }
}

TEST(ObjectTreeModel, FindsTheIndexOfEveryNodeOfItsTreeAndNoneOfAnother)
{
    Harness h;
    QAbstractItemModelTester tester(&h.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.apply(Event::ConsoleLinked);
    h.apply(Event::Plans);
    int checked = 0;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < h.model.rowCount(parent); ++r) {
            const QModelIndex row = h.model.index(r, 0, parent);
            const TObjectNode *node = h.model.nodeAt(row);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(h.model.indexOf(node), row) << node->caption().toStdString();
            EXPECT_EQ(row.data().toString(), node->caption());
            ++checked;
            walk(row);
        }
    };
    walk({});
    // The count is 19: the root and 3 branches, 2 zone rows, 5 device rows and 8 plan rows.
    EXPECT_EQ(checked, 19);

    const std::unique_ptr<TObjectNode> other = MakeTreeRoot();
    // indexOf accepts only nodes of the model's own tree. Another root or its branch gives an
    // invalid index even though its captions match.
    EXPECT_FALSE(h.model.indexOf(other.get()).isValid());
    EXPECT_FALSE(h.model.indexOf(other->node(0)).isValid());
    EXPECT_FALSE(h.model.indexOf(nullptr).isValid());
    // An invalid index maps back to no node.
    EXPECT_EQ(h.model.nodeAt(QModelIndex()), nullptr);
}

TEST(ObjectTreeModel, ADeviceRowCarriesItsTypeForTheIcon)
{
    Harness h;
    h.apply(Event::ConsoleLinked);
    const QModelIndex root = h.model.index(0, 0);
    // Branch 2 (C) holds the devices, so this index is the first console device.
    const QModelIndex device = h.model.index(0, 0, h.model.index(2, 0, root));
    EXPECT_EQ(device.data(TObjectTreeModel::DeviceTypeRole).toString(), QStringLiteral("R-020"));
    // Branch A is not a device, so its type is an empty string.
    EXPECT_EQ(h.model.index(0, 0, root).data(TObjectTreeModel::DeviceTypeRole).toString(), QString());
    // Device rows are enabled and selectable only, with no edit or drag flags.
    EXPECT_EQ(h.model.flags(device), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}
