/*
 * Builds the device the export tests work on from a fixed description answer, with an optional
 * second step that applies a fixed reading of values. SetUp adds device 1 to the fixture's tree
 * and loads its description, so every parameter exists but is unread. ReadValues then fills those
 * parameters the way a reading would, and Node finds a node below the device by its chain of
 * texts. LoadDevice lets a test add more devices to the same tree, wrapping a given "Результат"
 * body in the same answer frame.
 */
#include "export_fixture.h"

#include "devtune/core/apply_values.h"
#include "devtune/core/device_description.h"

namespace sardon::devtune::testing {

namespace {

// Declares three types: a range with `делитель` 10 over 0 to 100, a set of three loop kinds, and a
// text of at most 16 characters. "Режим" and "Тип" have no default value. The one "Шлейф" template
// with `количество` 3 becomes three numbered groups.
const char kDescription[] =
    "<Ответ><Название>Запрос параметров конфигурации прибора</Название><Данные><Прибор адрес=\"1\"/></Данные>"
    "<Результат>"
    "<Тип тип=\"диапазон\" название=\"Задержка\" делитель=\"10\" начало=\"0\" конец=\"100\"/>"
    "<Тип тип=\"набор\" название=\"ТипШлейфа\"><Значение номер=\"0\">Охранный</Значение>"
    "<Значение номер=\"1\">Пожарный</Значение><Значение номер=\"2\">Тревожный</Значение></Тип>"
    "<Тип тип=\"текст\" название=\"Имя\" максимум=\"16\"/>"
    "<Общие><Параметр название=\"Задержка_входа\" тип=\"Задержка\" значение=\"2.5\"/>"
    "<Параметр название=\"Звук\" тип=\"бит\" значение=\"Да\"/>"
    "<Параметр название=\"Режим\" тип=\"ТипШлейфа\"/>"
    "<Параметр название=\"Название_объекта\" тип=\"Имя\" значение=\"Склад\"/></Общие>"
    "<Шлейфы><Шлейф количество=\"3\"><Параметр название=\"Тип\" тип=\"ТипШлейфа\"/>"
    "<Параметр название=\"Включен\" тип=\"бит\" значение=\"Да\"/></Шлейф></Шлейфы>"
    "</Результат></Ответ>";

// Bits arrive as 1 and 0 and are shown as "Да" and "Нет". Loop 2 alone is "Пожарный", and loop 3
// alone is switched off.
const char kValues[] =
    "<Результат><Общие><Параметр название=\"Задержка_входа\" значение=\"5\"/>"
    "<Параметр название=\"Звук\" значение=\"1\"/><Параметр название=\"Режим\" значение=\"Охранный\"/>"
    "<Параметр название=\"Название_объекта\" значение=\"Склад 2\"/></Общие>"
    "<Шлейфы><Шлейф номер=\"1\"><Параметр название=\"Тип\" значение=\"Охранный\"/>"
    "<Параметр название=\"Включен\" значение=\"1\"/></Шлейф>"
    "<Шлейф номер=\"2\"><Параметр название=\"Тип\" значение=\"Пожарный\"/>"
    "<Параметр название=\"Включен\" значение=\"1\"/></Шлейф>"
    "<Шлейф номер=\"3\"><Параметр название=\"Тип\" значение=\"Охранный\"/>"
    "<Параметр название=\"Включен\" значение=\"0\"/></Шлейф></Шлейфы></Результат>";

} // namespace

std::string ExportDescriptionAnswer() { return kDescription; }
std::string ExportValuesResult() { return kValues; }

TDevNode *LoadDevice(TDevTree &tree, int address, const std::string &type, const std::string &result)
{
    // The version is passed in hundredths; the fixture's 250 is exported as "2.50".
    TDevNode *node = tree.AddDevice(std::make_unique<TDevice>(address, 100, type), icons::kOtherDevice);
    TSimpleXMLParser parser;
    // The device's address is placed in the answer frame around `result`.
    const std::string answer = "<Ответ><Название>Запрос параметров конфигурации прибора</Название><Данные><Прибор адрес=\""
                               + std::to_string(address) + "\"/></Данные><Результат>" + result + "</Результат></Ответ>";
    // A parse failure is recorded but the description is loaded anyway, so the test reports it and
    // continues.
    EXPECT_TRUE(parser.Parse(answer));
    LoadDescription(*node, parser);
    return node;
}

void ExportFixture::SetUp()
{
    // Device 1 with version 250 gives the "версия=\"2.50\"" attribute and the title "Адрес : 1
    // Тип: СК-20" in the exports.
    device = tree.AddDevice(std::make_unique<TDevice>(1, 250, "СК-20"), icons::kOtherDevice);
    TSimpleXMLParser parser;
    ASSERT_TRUE(parser.Parse(std::string(kDescription)));
    LoadDescription(*device, parser);
}

void ExportFixture::ReadValues()
{
    TSimpleXMLParser parser;
    ASSERT_TRUE(parser.Parse(std::string(kValues)));
    // Values are applied to the whole device from the parser's root; any error in applying them
    // stops the test.
    const TApplyResult result = ApplyValues(*device, parser, parser.Root());
    ASSERT_TRUE(result.Errors.empty());
}

// Splits `path` at '/' and, at each level, takes the child whose text matches; with duplicate
// texts the last match wins. For "Общие/Звук" the second segment ends at `path.size()`, and
// `start` then passes the end, which stops the loop. A missing segment records a failure and
// returns the deepest node reached.
TDevNode &ExportFixture::Node(std::string_view path)
{
    TDevNode *node = device;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view text = path.substr(start, end - start);
        TDevNode *next = nullptr;
        for (const auto &child : node->Children())
            if (child->Text() == text)
                next = child.get();
        if (!next) {
            ADD_FAILURE() << "no node " << path;
            return *node;
        }
        node = next;
        start = end + 1;
    }
    return *node;
}

} // namespace sardon::devtune::testing
