// A device description and a read answer from outside, separated by the
// first NUL byte: building the tree, applying values and rendering every
// node must never crash, hang or grow without bound.

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/config_commands.h"
#include "devtune/core/device_description.h"
#include "fixtures.h"
#include "devtune/core/node_document.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace sardon;

using namespace sardon::devtune;

namespace {

void visit(const TDevNode &node)
{
    for (std::uint32_t flags : {0u, ReadOnAllLevels | ChooseGridOrientation | YesAsPlus}) {
        const TNodeView view = NodeDocument(&node, flags);
        for (int r = -1; r <= view.Grid.RowCount(); ++r) {
            for (int c = -1; c <= view.Grid.ColCount(); ++c)
                (void)view.Grid.CellData(r, c, flags & YesAsPlus);
        }
        for (int c = -1; c <= view.Grid.ColCount(); ++c)
            (void)view.Grid.ColumnName(c);
        (void)view.Grid.ColumnWidths(640);
        (void)ReadCommand(node, flags);
    }
    // Locating a row scans the node's children once per operator edit; a
    // few rows per node cover it without making the run quadratic.
    int rows = 0;
    for (const auto &child : node.Children()) {
        if (rows++ < 8) {
            (void)WriteValueCommand(node, child->Text(), "Да");
            (void)WriteDefaultCommand(node, child->Text());
        }
        visit(*child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view description = input.substr(0, split);
    const std::string_view answer = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    TDevTree tree;
    TDevNode *device = tree.AddDevice(std::make_unique<TDevice>(5, 105, "R7700-Ш"), icons::kOtherDevice);
    TSimpleXMLParser xml;
    if (xml.Parse(description)) {
        try {
            LoadDescription(*device, xml);
        } catch (const std::exception &) {
            // refused descriptions are a normal outcome
        }
    }
    if (xml.Parse(answer)) {
        (void)ApplyReadAnswer(tree, xml);
        (void)ApplyReadProgress(tree, xml);
        (void)ApplyValues(*device, xml, "/Результат");
    }
    visit(tree.Root());
    return 0;
}

extern "C" std::size_t SardonFuzzSeedCount()
{
    return 2;
}

extern "C" std::string SardonFuzzSeed(std::size_t index)
{
    const std::string values =
        "<Ответ><Данные><Прибор адрес=\"5\"/></Данные><Результат>"
        "<Общие_настройки><Параметр название=\"Звук\" значение=\"Да\"/><Параметр название=\"Яркость\" значение=\"x\"/>"
        "<Параметр название=\"Таймаут\" значение=\"3.75\"/></Общие_настройки>"
        "<Шлейф номер=\"2\"><Параметр название=\"Режим_шлейфа\" значение=\"Вкл\"/></Шлейф>"
        "<Зоны><Зона номер=\"3\"><Параметр название=\"Тип_зоны\" значение=\"Авто\"/></Зона></Зоны>"
        "</Результат></Ответ>";
    std::string seed = sardon::devtune::testing::SampleDescription();
    if (index == 1) {
        seed += '\0';
        seed += values;
    }
    return seed;
}
