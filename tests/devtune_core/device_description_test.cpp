/*
 * Tests that loading a device description answer builds the expected node tree under a device
 * node, with the right node classes, icons, object names, default texts, numbered repeated groups
 * and lookup keys, and that a refused description leaves the device as it was. Most tests use
 * DeviceFixture, which loads SampleDescription into device 5 before each test and finds nodes by
 * their texts. The rest build their own TDevTree and parse the answers themselves. classOf and
 * flatten turn nodes into values that EXPECT_EQ can compare.
 */
#include "devtune/core/device_description.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace sardon;

using namespace sardon::devtune;
using sardon::devtune::testing::DescriptionAnswer;
using sardon::devtune::testing::DeviceFixture;

namespace {

// Test-local kinds, used only to compare against expected values; Group is also what classOf
// returns when no other case matches.
enum class Class { Group, Numbered, Bit, Byte, Word, Range, Set, Text, Key };

// Numbered() is checked before Group(), so a node that answers both counts as Numbered.
Class classOf(const TDevNode &node)
{
    if (node.Numbered())
        return Class::Numbered;
    if (node.Group())
        return Class::Group;
    // Reaching the switch assumes every node that is neither numbered nor a group has a non-null
    // Param().
    switch (node.Param()->Kind()) {
    case TParamKind::Bit: return Class::Bit;
    case TParamKind::Byte: return Class::Byte;
    case TParamKind::Word: return Class::Word;
    case TParamKind::Range: return Class::Range;
    case TParamKind::Set: return Class::Set;
    case TParamKind::Text: return Class::Text;
    case TParamKind::Key: return Class::Key;
    }
    // Reached only for a kind value outside the listed enumerators.
    return Class::Group;
}

// Every node below the device as "depth text", in tree order.
void flatten(const TDevNode &node, int depth, std::vector<std::string> &out)
{
    // Pre-order walk with two spaces per level: a child's line comes before its descendants, and
    // the device node itself is never listed. For example, "Шлейф 1" is at depth 0, "  Реле" at
    // depth 1 and "    Включено" at depth 2.
    for (const auto &child : node.Children()) {
        out.push_back(std::string(depth * 2, ' ') + child->Text());
        flatten(*child, depth + 1, out);
    }
}

} // namespace

using DeviceDescription = DeviceFixture;

TEST_F(DeviceDescription, BuildsTheTreeInDescriptionOrder)
{
    std::vector<std::string> lines;
    flatten(*device, 0, lines);
    // Node texts show description names with spaces for underscores. The four "Шлейф" instances
    // come from количество="4". "Загадка", whose type has an unknown kind, does not appear at all.
    const std::vector<std::string> expected = {
        "Имя прибора",
        "Общие настройки", "  Звук", "  Яркость", "  Период", "  Таймаут", "  Поправка",
        "Шлейф 1", "  Режим шлейфа", "  Задержка входа", "  Реле", "    Включено",
        "Шлейф 2", "  Режим шлейфа", "  Задержка входа", "  Реле", "    Включено",
        "Шлейф 3", "  Режим шлейфа", "  Задержка входа", "  Реле", "    Включено",
        "Шлейф 4", "  Режим шлейфа", "  Задержка входа", "  Реле", "    Включено",
        "Ключ 1", "  Код", "Ключ 2", "  Код",
        "Выходы", "  Выход 1", "    A", "    B", "  Выход 2", "    A", "    B", "  Выход 3", "    A",
        "Зоны", "  Зона 1", "    Тип зоны", "  Зона 2", "    Тип зоны", "  Зона 3", "    Тип зоны",
        "Пусто",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(device->Device()->ParamsLoaded);
    EXPECT_TRUE(device->Expanded());
    // SampleDescription declares five Тип elements, and the one of kind "неведомый" is not
    // counted, which leaves 4.
    EXPECT_EQ(device->Device()->ParamTypes.Count(), 4) << "the unknown kind is skipped";
}

TEST_F(DeviceDescription, ObjectsIconsAndDefaults)
{
    struct Case { const char *path; Class cls; int icon; const char *name; const char *defaultText; };
    // The path is made of node texts, and name is the object name as written in the description. A
    // null defaultText marks a node with no parameter, so the parameter checks are skipped for it.
    const Case cases[] = {
        {"Имя прибора", Class::Text, 30, "Имя_прибора", "Пульт"},
        {"Общие настройки", Class::Group, 37, "Общие_настройки", nullptr},
        {"Общие настройки/Звук", Class::Bit, 31, "Звук", "0"},
        {"Общие настройки/Яркость", Class::Byte, 28, "Яркость", "7"},
        {"Общие настройки/Период", Class::Word, 28, "Период", "0"},
        {"Общие настройки/Таймаут", Class::Range, 28, "Таймаут", "0"},
        {"Общие настройки/Поправка", Class::Range, 28, "Поправка", "-50"},
        {"Шлейф 3", Class::Numbered, 37, "Шлейф", nullptr},
        {"Шлейф 3/Режим шлейфа", Class::Set, 29, "Режим_шлейфа", "Выкл"},
        {"Шлейф 3/Задержка входа", Class::Range, 28, "Задержка_входа", "2.5"},
        {"Шлейф 3/Реле/Включено", Class::Bit, 31, "Включено", "Да"},
        {"Ключ 2", Class::Numbered, 35, "Ключ", nullptr},
        {"Ключ 2/Код", Class::Key, 35, "Код", ""},
        {"Пусто", Class::Group, 37, "Пусто", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        TDevNode &node = Node(c.path);
        EXPECT_EQ(classOf(node), c.cls);
        EXPECT_EQ(node.ImageIndex(), c.icon);
        EXPECT_EQ(node.Object()->Name(), c.name);
        // Each parameter starts in kStateUnknown, whatever default it carries, until a value is
        // applied.
        if (c.defaultText) {
            EXPECT_EQ(node.Param()->DefaultText(), c.defaultText);
            EXPECT_EQ(node.Param()->State(), TParam::kStateUnknown);
        }
    }
}

TEST_F(DeviceDescription, RepeatedGroupInstancesAreNumberedAndAlike)
{
    // The instances built from количество="4" are numbered 1 to 4 in order.
    for (int m = 1; m <= 4; ++m) {
        TDevNode &loop = Node("Шлейф " + std::to_string(m));
        ASSERT_NE(loop.Numbered(), nullptr);
        EXPECT_EQ(loop.Numbered()->Number(), m);
        // Each instance has the template's three children: Режим шлейфа, Задержка входа and Реле.
        ASSERT_EQ(loop.Count(), 3);
        // Each instance owns its own objects.
        if (m > 1) {
            // Different parameter pointers show that instances do not share the template's
            // parameters.
            EXPECT_NE(loop.Item(0)->Param(), Node("Шлейф 1").Item(0)->Param()) << m;
        }
        EXPECT_EQ(loop.Item(1)->Param()->DefaultText(), "2.5");
    }
    // FindNumbered looks up the object name "Шлейф" and a number, not the node text "Шлейф 2".
    EXPECT_EQ(&Node("Шлейф 2"), device->FindNumbered("Шлейф", 2));
}

TEST_F(DeviceDescription, KeysIdentifyNodesUntilTheyAreDeleted)
{
    TDevNode &loop = Node("Шлейф 2/Задержка входа");
    const int key = loop.Key();
    // Keys are nonzero, they resolve back to their node, and the same parameter in another
    // instance has a different key.
    EXPECT_NE(key, 0);
    EXPECT_EQ(tree.FindByKey(key), &loop);
    EXPECT_NE(Node("Шлейф 3/Задержка входа").Key(), key);

    // Loading a second description into the same device replaces its children. The old keys stop
    // resolving, and ParamTypes is emptied because the new answer declares no Тип.
    LoadDescription(*device, Parsed(DescriptionAnswer("<Параметр название=\"Один\" тип=\"бит\"/>")));
    EXPECT_EQ(tree.FindByKey(key), nullptr);
    ASSERT_EQ(device->Count(), 1);
    EXPECT_EQ(tree.FindByKey(device->Item(0)->Key()), device->Item(0));
    EXPECT_EQ(device->Device()->ParamTypes.Count(), 0);
}

// LoadDescriptionAnswer picks the device from the адрес attribute of Данные/Прибор.
// DescriptionAnswer always says 5, so only device 5 is loaded. An address with no device, such as
// 9, returns nullptr.
TEST(DeviceDescriptionLoad, AnswerGoesToTheDeviceItNames)
{
    TDevTree tree;
    TDevNode *three = tree.AddDevice(std::make_unique<TDevice>(3, 0, "X"), icons::kOtherDevice);
    TDevNode *five = tree.AddDevice(std::make_unique<TDevice>(5, 0, "Y"), icons::kOtherDevice);
    TSimpleXMLParser xml;
    ASSERT_TRUE(xml.Parse(DescriptionAnswer("<Параметр название=\"П\" тип=\"бит\"/>")));
    EXPECT_EQ(LoadDescriptionAnswer(tree, xml), five);
    EXPECT_TRUE(five->Device()->ParamsLoaded);
    EXPECT_EQ(five->Item(0)->Text(), "П");
    EXPECT_FALSE(three->Device()->ParamsLoaded);

    ASSERT_TRUE(xml.Parse("<Ответ><Данные><Прибор адрес=\"9\"/></Данные><Результат/></Ответ>"));
    EXPECT_EQ(LoadDescriptionAnswer(tree, xml), nullptr);
}

TEST(DeviceDescriptionLoad, AnswerWithoutResultLeavesNoChildren)
{
    TDevTree tree;
    TDevNode *device = tree.AddDevice(std::make_unique<TDevice>(3, 0, "X"), icons::kOtherDevice);
    // A freshly added device carries one placeholder child until its description is loaded.
    EXPECT_EQ(device->Count(), 1) << "placeholder";
    TSimpleXMLParser xml;
    ASSERT_TRUE(xml.Parse("<Ответ><Название>Запрос параметров конфигурации прибора</Название></Ответ>"));
    // An answer with no Результат still removes the placeholder and marks the device loaded.
    LoadDescription(*device, xml);
    EXPECT_EQ(device->Count(), 0);
    EXPECT_TRUE(device->Device()->ParamsLoaded);
}

TEST(DeviceDescriptionLoad, RefusedDescriptionsChangeNothing)
{
    struct Case { const char *what; std::string result; const char *message; };
    // Each case must throw with exactly this message. The third case multiplies three counts of
    // 1000 into a billion instances.
    const Case cases[] = {
        {"empty set without default",
         "<Тип тип=\"набор\" название=\"Н\"/><Параметр название=\"П\" тип=\"Н\"/>",
         "TSetValues: Выход за границы диапазона"},
        {"count not a number", "<Г количество=\"abc\"><Параметр название=\"П\" тип=\"бит\"/></Г>",
         "LoadDescription: Неверное количество \"abc\" у элемента \"Г\""},
        {"multiplied beyond reason",
         "<А количество=\"1000\"><Б количество=\"1000\"><В количество=\"1000\">"
         "<Параметр название=\"П\" тип=\"бит\"/></В></Б></А>",
         "LoadDescription: Слишком много параметров в описании прибора"},
        {"nested beyond reason", std::string(), "LoadDescription: Слишком глубокая вложенность описания прибора"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string result = c.result;
        // An empty result stands for 200 nested "Г" groups, built here rather than written out.
        if (result.empty()) {
            for (int i = 0; i < 200; ++i)
                result = "<Г>" + result + "</Г>";
        }
        TDevTree tree;
        TDevNode *device = tree.AddDevice(std::make_unique<TDevice>(3, 0, "X"), icons::kOtherDevice);
        TSimpleXMLParser xml;
        ASSERT_TRUE(xml.Parse(DescriptionAnswer(result)));
        try {
            LoadDescription(*device, xml);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // In each refused case the placeholder survives and ParamsLoaded stays false, so the
        // device is left as it was before the load.
        EXPECT_EQ(device->Count(), 1) << "the placeholder stays";
        EXPECT_FALSE(device->Device()->ParamsLoaded);
    }
}

TEST(DeviceDescriptionLoad, ZeroCountMakesNoInstances)
{
    TDevTree tree;
    TDevNode *device = tree.AddDevice(std::make_unique<TDevice>(3, 0, "X"), icons::kOtherDevice);
    TSimpleXMLParser xml;
    // With количество="0", neither the group nor any instance is created, but the sibling after it
    // still loads.
    ASSERT_TRUE(xml.Parse(DescriptionAnswer("<Г количество=\"0\"><Параметр название=\"П\" тип=\"бит\"/></Г>"
                                            "<Параметр название=\"Q\" тип=\"бит\"/>")));
    LoadDescription(*device, xml);
    ASSERT_EQ(device->Count(), 1);
    EXPECT_EQ(device->Item(0)->Text(), "Q");
}

TEST(DeviceTree, NameLookupsFollowInsertionsAndRemovals)
{
    TDevTree tree;
    TDevNode *device = tree.AddDevice(std::make_unique<TDevice>(1, 0, "X"), icons::kOtherDevice);
    // The placeholder is removed first, so the device holds only the nodes this test appends.
    device->DeleteChildren();
    const auto bit = [](const char *name) {
        return std::make_unique<TDevNode>(name, icons::kBit, std::make_unique<TBitParam>(name, "0"));
    };
    TDevNode *first = device->Append(bit("A"));
    TDevNode *group = device->Append(
        std::make_unique<TDevNode>("A", icons::kGroupCollapsed, std::make_unique<TGrupParams>("A")));
    // A parameter and a group with the same name "A" are found separately, each by its own kind of
    // lookup.
    EXPECT_EQ(device->FindParamNode("A"), first);
    EXPECT_EQ(device->FindGroup("A"), group) << "kinds do not shadow each other";
    EXPECT_EQ(device->FindNumbered("A", 1), nullptr);

    device->Append(bit("A"));
    // When names repeat, lookup returns the first match in child order, so a node inserted at
    // index 0 takes over.
    EXPECT_EQ(device->FindParamNode("A"), first) << "the first in tree order wins";
    TDevNode *front = device->Insert(0, bit("A"));
    EXPECT_EQ(device->FindParamNode("A"), front);

    const int frontKey = front->Key();
    // Remove drops the node's key from the tree. Later keys keep growing instead of filling the
    // gap.
    device->Remove(front);
    EXPECT_EQ(device->FindParamNode("A"), first);
    EXPECT_EQ(tree.FindByKey(frontKey), nullptr);
    EXPECT_GT(device->Append(bit("B"))->Key(), frontKey) << "keys are not reused";

    const int deviceKey = device->Key();
    // Clear removes every device and its keys, but the root stays findable by its own key.
    tree.Clear();
    EXPECT_EQ(tree.FindByKey(deviceKey), nullptr);
    EXPECT_EQ(tree.FindDevice(1), nullptr);
    EXPECT_EQ(tree.FindByKey(tree.Root().Key()), &tree.Root());
}

TEST(DeviceTree, PathsBelowRootAndDevice)
{
    TDevTree tree;
    TDevNode *device = tree.AddDevice(std::make_unique<TDevice>(7, 0, "R7700"), icons::kConsole);
    // A device node's text is built from its address and type name.
    EXPECT_EQ(device->Text(), "Адрес : 7 Тип: R7700");
    TDevNode *group = device->Append(
        std::make_unique<TDevNode>("Шлейф 2", icons::kGroupCollapsed, std::make_unique<TNumberParam>("Шлейф", 2)));
    TDevNode *param = group->Append(
        std::make_unique<TDevNode>("Режим", icons::kBit, std::make_unique<TBitParam>("Режим", "0")));
    // NodePath joins node texts with "." from the device down. With true, it starts below the
    // device, so the device itself gives an empty string.
    EXPECT_EQ(NodePath(*param), "Адрес : 7 Тип: R7700.Шлейф 2.Режим");
    EXPECT_EQ(NodePath(*param, true), "Шлейф 2.Режим");
    EXPECT_EQ(NodePath(*device, true), "");
    EXPECT_EQ(param->DeviceNode(), device);
    // The root has no device above it, so DeviceNode gives null.
    EXPECT_EQ(tree.Root().DeviceNode(), nullptr);

    // The key tree shows the same device without owning it.
    {
        TDevTree keys;
        // The shared node refers to the same TDevice. Destroying the key tree afterwards leaves
        // the device owned by the first tree.
        TDevNode *shared = keys.AddSharedDevice(*device->Device(), icons::kConsole);
        EXPECT_EQ(shared->Device(), device->Device());
        EXPECT_EQ(keys.FindDevice(7), shared);
    }
    EXPECT_EQ(device->Device()->Address, 7) << "still alive after the key tree is gone";
}
