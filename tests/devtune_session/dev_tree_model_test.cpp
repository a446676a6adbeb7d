// The item model over a device tree, without widgets: sequences of what the
// session does to its trees (devices listed, a description or keys loaded,
// live key changes, a group opened, the list emptied) against the rows the
// model then shows, with Qt's model checker watching every step.

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/device_description.h"
#include "devtune/core/device_keys.h"
#include "devtune/session/dev_tree_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sardon;
using namespace sardon::devtune;

namespace {

// Wraps a result body in the answer document the loaders expect. For example, answer(name, 7,
// body) puts адрес="7" on Прибор and body inside Результат.
std::string answer(const std::string &name, int address, const std::string &result)
{
    return "<Ответ><Название>" + name + "</Название><Данные><Прибор адрес=\"" + std::to_string(address)
           + "\"/></Данные><Результат описание=\"Команда выполнена\">" + result + "</Результат></Ответ>";
}

// Case 4 shows this body as a bit parameter Звук plus Шлейф 1 and Шлейф 2, each holding the byte
// parameter Задержка.
const std::string kDescription =
    "<Параметр название=\"Звук\" тип=\"бит\"/>"
    "<Шлейф количество=\"2\"><Параметр название=\"Задержка\" тип=\"байт\"/></Шлейф>";

// A key format for numbers 1 to 9 with the single parameter Код_ключа.
const std::string kFormats =
    "<Формат номера=\"1-9\"><Параметр название=\"Код_ключа\" тип=\"Код_ключа\" значение=\"0000\"/></Формат>";

// Emits the keys in the order given, each with the same code. keyList({3, 1}) puts 3 first, which
// the number-order case relies on.
std::string keyList(std::initializer_list<int> numbers)
{
    std::string out;
    for (int n : numbers)
        out += "<Ключ номер=\"" + std::to_string(n) + "\"><Параметр название=\"Код_ключа\" значение=\"00AB\"/></Ключ>";
    return out;
}

// One thing the session does to a tree.
struct Step
{
    // Each kind has one branch in apply(). Listed and Clear ignore address and text, and Open and
    // Close ignore the address.
    enum Kind { Add, Listed, Clear, Describe, Format, Keys, Change, Open, Close } kind;
    int address = 0;
    std::string text;   // type name, answer body, change text or path
};

// Rows as a view shows them: text and image index, two spaces a level; a
// placeholder shows as "()".
void dump(const QAbstractItemModel &model, const QModelIndex &parent, int depth, std::string &out)
{
    // An invalid parent lists the top level. Each row is followed at once by its children one
    // level deeper, so the dump is the tree in depth-first order.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const std::string text = index.data().toString().toStdString();
        out += std::string(2 * depth, ' ') + (text.empty() ? "()" : text) + " #"
               + std::to_string(index.data(TDevTreeModel::ImageIndexRole).toInt()) + "\n";
        dump(model, index, depth + 1, out);
    }
}

// The row reached by texts separated by "/" from the root row.
QModelIndex rowAt(const TDevTreeModel &model, const std::string &path)
{
    // Starts at top-level row 0, the root, so every path begins with a device's text. Each part
    // picks the first child whose text is equal. An unmatched part leaves at invalid, which ends
    // the loop, and an invalid index is returned.
    QModelIndex at = model.index(0, 0);
    size_t from = 0;
    while (at.isValid() && from < path.size()) {
        // With no further "/", find returns npos, so min yields path.size() and the last part runs
        // to the end. For "A/B", the parts are "A" then "B".
        const size_t end = std::min(path.find('/', from), path.size());
        const QString part = QString::fromStdString(path.substr(from, end - from));
        QModelIndex next;
        for (int row = 0; row < model.rowCount(at) && !next.isValid(); ++row)
            if (model.index(row, 0, at).data().toString() == part)
                next = model.index(row, 0, at);
        at = next;
        from = end + 1;
    }
    return at;
}

void apply(TDevTree &tree, TDevTreeModel &model, const Step &step)
{
    // A fresh parser for each step, so nothing parsed in an earlier step carries over.
    TSimpleXMLParser xml;
    switch (step.kind) {
    case Step::Add:
        tree.AddDevice(std::make_unique<TDevice>(step.address, 100, step.text), icons::kOtherDevice);
        break;
    case Step::Listed:
        model.showRoot();
        break;
    case Step::Clear:
        // As the session does it: the rows go, then the nodes.
        model.hideRoot();
        tree.Clear();
        break;
    case Step::Describe:
        ASSERT_TRUE(xml.Parse(answer("Запрос параметров конфигурации прибора", step.address, step.text)));
        // The loader must return a node. ASSERT_NE only returns from apply(), and the test loop
        // checks for that fatal failure.
        ASSERT_NE(LoadDescriptionAnswer(tree, xml), nullptr);
        break;
    case Step::Format:
        ASSERT_TRUE(xml.Parse(answer("Получить формат ключа для прибора", step.address, step.text)));
        ASSERT_NE(LoadKeyFormatAnswer(tree, xml), nullptr);
        break;
    case Step::Keys:
        ASSERT_TRUE(xml.Parse(answer("Считать ключи из прибора", step.address, step.text)));
        ASSERT_NE(LoadKeysAnswer(tree, xml), nullptr);
        break;
    case Step::Change:
        ApplyKeyChange(tree, step.address, step.text);
        break;
    case Step::Open:
    case Step::Close:
        // Open and Close differ only in the value set under ExpandedRole, and setData must report
        // success.
        ASSERT_TRUE(model.setData(rowAt(model, step.text), step.kind == Step::Open, TDevTreeModel::ExpandedRole));
        break;
    }
}

// A named sequence of steps and the dump expected after all of them; an empty rows string means no
// row at all, not even the root.
struct Case
{
    const char *name;
    std::vector<Step> steps;
    const char *rows;
};

// Adding a device brings up the root row even without a Listed step. The "a description replaces
// the placeholder" case shows the undescribed device keeping its placeholder next to the described
// one.
const Case kCases[] = {
    {"nothing listed yet: no root", {}, ""},
    {"an empty list shows the root alone", {{Step::Listed}}, "АРМR7700 #20\n"},
    {"a device brings the root and shows a placeholder",
     {{Step::Add, 5, "КДА-2"}},
     "АРМR7700 #20\n  Адрес : 5 Тип: КДА-2 #19\n    () #-1\n"},
    {"a description replaces the placeholder",
     {{Step::Add, 5, "КДА-2"}, {Step::Add, 7, "СК-20"}, {Step::Listed}, {Step::Describe, 7, kDescription}},
     "АРМR7700 #20\n"
     "  Адрес : 5 Тип: КДА-2 #19\n    () #-1\n"
     "  Адрес : 7 Тип: СК-20 #19\n"
     "    Звук #31\n"
     "    Шлейф 1 #37\n      Задержка #28\n"
     "    Шлейф 2 #37\n      Задержка #28\n"},
    {"a description loaded again replaces the old rows",
     {{Step::Add, 7, "СК-20"}, {Step::Describe, 7, kDescription},
      {Step::Describe, 7, "<Параметр название=\"Громкость\" тип=\"байт\"/>"}},
     "АРМR7700 #20\n  Адрес : 7 Тип: СК-20 #19\n    Громкость #28\n"},
    {"opening and closing a group changes its icon",
     {{Step::Add, 7, "СК-20"}, {Step::Describe, 7, kDescription},
      {Step::Open, 0, "Адрес : 7 Тип: СК-20/Шлейф 1"}, {Step::Open, 0, "Адрес : 7 Тип: СК-20/Шлейф 2"},
      {Step::Close, 0, "Адрес : 7 Тип: СК-20/Шлейф 1"}},
     "АРМR7700 #20\n  Адрес : 7 Тип: СК-20 #19\n    Звук #31\n"
     "    Шлейф 1 #37\n      Задержка #28\n    Шлейф 2 #38\n      Задержка #28\n"},
    {"keys loaded in number order",
     {{Step::Add, 5, "КДА-2"}, {Step::Format, 5, kFormats}, {Step::Keys, 5, keyList({3, 1})}},
     "АРМR7700 #20\n  Адрес : 5 Тип: КДА-2 #19\n"
     "    Ключ 1 #35\n      Код ключа #35\n    Ключ 3 #35\n      Код ключа #35\n"},
    {"a key added lands in its place with its parameters",
     {{Step::Add, 5, "КДА-2"}, {Step::Format, 5, kFormats}, {Step::Keys, 5, keyList({1, 3})},
      {Step::Change, 5, "Добавлен ключ 2"}, {Step::Change, 5, "Добавлен ключ 9"}, {Step::Change, 5, "Добавлен ключ 3"}},
     "АРМR7700 #20\n  Адрес : 5 Тип: КДА-2 #19\n"
     "    Ключ 1 #35\n      Код ключа #35\n    Ключ 2 #35\n      Код ключа #35\n"
     "    Ключ 3 #35\n      Код ключа #35\n    Ключ 9 #35\n      Код ключа #35\n"},
    {"all keys deleted leave the device without rows",
     {{Step::Add, 5, "КДА-2"}, {Step::Format, 5, kFormats}, {Step::Keys, 5, keyList({1, 2})},
      {Step::Change, 5, "Удаление всех ключей из прибора"}},
     "АРМR7700 #20\n  Адрес : 5 Тип: КДА-2 #19\n"},
    {"a new format drops the keys made from the old one",
     {{Step::Add, 5, "КДА-2"}, {Step::Format, 5, kFormats}, {Step::Keys, 5, keyList({1})}, {Step::Format, 5, kFormats}},
     "АРМR7700 #20\n  Адрес : 5 Тип: КДА-2 #19\n"},
    {"emptying the list takes the root too",
     {{Step::Add, 5, "КДА-2"}, {Step::Describe, 5, kDescription}, {Step::Listed}, {Step::Clear}},
     ""},
    {"a list after an emptied one",
     {{Step::Add, 5, "КДА-2"}, {Step::Clear}, {Step::Add, 6, "БРИ-8"}, {Step::Listed}},
     "АРМR7700 #20\n  Адрес : 6 Тип: БРИ-8 #19\n    () #-1\n"},
};

class TreeModelCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(TreeModelCases, ShowsTheTreeAfterEachSequence)
{
    const Case &c = GetParam();
    TDevTree tree;
    TDevTreeModel model(tree);
    // With Fatal reporting, the tester aborts the test at the first inconsistency in the model's
    // signals or data, at any step.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Every change must arrive as inserted, removed or changed rows. No sequence may reset the
    // whole model.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const Step &step : c.steps) {
        apply(tree, model, step);
        // Stops the sequence once an assertion inside apply() has failed, since that assertion
        // only returned from apply().
        if (::testing::Test::HasFatalFailure())
            return;
    }
    std::string rows;
    dump(model, {}, 0, rows);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(resets.count(), 0);
}

// Tests are named case0, case1 and so on, by position in kCases; the name field does not appear in
// them.
INSTANTIATE_TEST_SUITE_P(Sequences, TreeModelCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return "case" + std::to_string(info.index); });

// A live key change touches only the rows it concerns: the rows a view
// holds (its current row, the keys it has open) stay theirs.
TEST(TreeModel, KeyChangesKeepTheOtherRows)
{
    TDevTree tree;
    TDevTreeModel model(tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    TDevice *device = tree.AddDevice(std::make_unique<TDevice>(5, 100, "КДА-2"), icons::kOtherDevice)->Device();
    TSimpleXMLParser xml;
    ASSERT_TRUE(xml.Parse(answer("Получить формат ключа для прибора", 5, kFormats)));
    LoadKeyFormatAnswer(tree, xml);
    ASSERT_TRUE(xml.Parse(answer("Считать ключи из прибора", 5, keyList({1, 3}))));
    LoadKeysAnswer(tree, xml);
    ASSERT_TRUE(device->KeysLoaded);

    // Taken before any change, so it should follow its row as rows are added and vanish once that
    // row is removed.
    const QPersistentModelIndex three = rowAt(model, "Адрес : 5 Тип: КДА-2/Ключ 3/Код ключа");
    ASSERT_TRUE(three.isValid());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    ApplyKeyChange(tree, 5, "Добавлен ключ 2");
    // Key 2 arrives as one insertion of row 1 alone under device 5, between keys 1 and 3. Key 3
    // moves from row 1 to row 2, and the persistent index follows it.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), model.deviceIndex(5));
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_TRUE(three.isValid());
    EXPECT_EQ(three.parent().data().toString(), QStringLiteral("Ключ 3"));
    EXPECT_EQ(three.parent().row(), 2);

    ApplyKeyChange(tree, 5, "Ключ 3.Код ключа=0C0D");   // a value: no rows come or go
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 0);

    // Deleting every key removes rows 0 to 2 in one signal, and the persistent index under key 3
    // becomes invalid.
    ApplyKeyChange(tree, 5, "Удаление всех ключей из прибора");
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 2);
    EXPECT_FALSE(three.isValid());
}

// What a row names for the window: its node, its device and the device's
// row by address.
TEST(TreeModel, RowsLeadToTheirNodes)
{
    TDevTree tree;
    TDevTreeModel model(tree);
    TDevNode *node = tree.AddDevice(std::make_unique<TDevice>(7, 100, "СК-20"), icons::kOtherDevice);
    TSimpleXMLParser xml;
    ASSERT_TRUE(xml.Parse(answer("Запрос параметров конфигурации прибора", 7, kDescription)));
    LoadDescriptionAnswer(tree, xml);

    // The path runs through the second loop to its Задержка parameter.
    const QModelIndex loop = rowAt(model, "Адрес : 7 Тип: СК-20/Шлейф 2/Задержка");
    ASSERT_TRUE(loop.isValid());
    EXPECT_EQ(model.node(loop), node->FindNumbered("Шлейф", 2)->FindParamNode("Задержка"));
    EXPECT_EQ(model.device(loop), node->Device());
    // indexOf leads back from the node to the very row it came from.
    EXPECT_EQ(model.indexOf(model.node(loop)), loop);
    // The device row is the parameter row's grandparent: device, then loop, then parameter.
    EXPECT_EQ(model.deviceIndex(7), loop.parent().parent());
    EXPECT_EQ(model.deviceIndex(7).data(TDevTreeModel::DeviceAddressRole).toInt(), 7);
    EXPECT_FALSE(model.deviceIndex(8).isValid());
    EXPECT_FALSE(model.index(0, 0).data(TDevTreeModel::DeviceAddressRole).isValid());   // the root

    // A device's text changed by the session shows at once.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // After SetText, deviceIndex(7) still finds the row, because it looks the device up by address
    // and not by text, even though the text now says 9.
    node->SetText("Адрес : 9 Тип: СК-20");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model.deviceIndex(7));
    EXPECT_EQ(model.deviceIndex(7).data().toString(), QStringLiteral("Адрес : 9 Тип: СК-20"));
}

} // namespace
