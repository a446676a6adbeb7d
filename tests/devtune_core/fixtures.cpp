/*
 * Builds the sample description answer and implements DeviceFixture. SetUp adds device 5 to the
 * fixture's tree and loads SampleDescription into it. Node walks down from the device by node
 * texts, and Param narrows that to a parameter. Parsed reuses the single parser member, so each
 * call replaces the document returned by the previous one.
 */
#include "fixtures.h"

#include "devtune/core/device_description.h"

namespace sardon::devtune::testing {

std::string DescriptionAnswer(std::string_view result)
{
    // The address is fixed at 5, the same as the fixture's device, so LoadDescriptionAnswer routes
    // the answer to it.
    return "<Ответ><Название>Запрос параметров конфигурации прибора</Название>"
           "<Данные><Прибор адрес=\"5\"/></Данные><Результат>"
           + std::string(result) + "</Результат></Ответ>";
}

std::string SampleDescription()
{
    // Declares types of every kind, including one of unknown kind ("Загадочный") and a set value
    // without номер. "Код_ключа" is not declared among the types, yet the tests expect "Код" to be
    // a key parameter.
    return DescriptionAnswer(
        "<Тип тип=\"текст\" название=\"Имя\" максимум=\"16\"/>"
        "<Тип тип=\"диапазон\" название=\"Задержка\" делитель=\"10\" начало=\"0\" конец=\"100\"/>"
        "<Тип тип=\"допкод\" название=\"Смещение\" начало=\"-50\" конец=\"50\"/>"
        "<Тип тип=\"набор\" название=\"Режим\"><Значение номер=\"0\">Выкл</Значение>"
        "<Значение номер=\"1\">Вкл</Значение><Значение>Авто</Значение></Тип>"
        "<Тип тип=\"неведомый\" название=\"Загадочный\"/>"
        "<Параметр название=\"Имя_прибора\" тип=\"Имя\" значение=\"Пульт\"/>"
        "<Общие_настройки>"
        "<Параметр название=\"Звук\" тип=\"бит\"/>"
        "<Параметр название=\"Яркость\" тип=\"байт\" значение=\"7\"/>"
        "<Параметр название=\"Период\" тип=\"слово\"/>"
        "<Параметр название=\"Таймаут\" тип=\"Задержка\"/>"
        "<Параметр название=\"Поправка\" тип=\"Смещение\"/>"
        "<Параметр название=\"Загадка\" тип=\"Загадочный\"/>"
        "</Общие_настройки>"
        "<Шлейф количество=\"4\">"
        "<Параметр название=\"Режим_шлейфа\" тип=\"Режим\"/>"
        "<Параметр название=\"Задержка_входа\" тип=\"Задержка\" значение=\"2.5\"/>"
        "<Реле><Параметр название=\"Включено\" тип=\"бит\" значение=\"Да\"/></Реле>"
        "</Шлейф>"
        "<Ключ количество=\"2\"><Параметр название=\"Код\" тип=\"Код_ключа\"/></Ключ>"
        "<Выходы>"
        "<Выход_1><Параметр название=\"A\" тип=\"бит\" значение=\"1\"/><Параметр название=\"B\" тип=\"слово\"/></Выход_1>"
        "<Выход_2><Параметр название=\"A\" тип=\"бит\"/><Параметр название=\"B\" тип=\"слово\"/></Выход_2>"
        "<Выход_3><Параметр название=\"A\" тип=\"бит\"/></Выход_3>"
        "</Выходы>"
        "<Зоны><Зона количество=\"3\"><Параметр название=\"Тип_зоны\" тип=\"Режим\"/></Зона></Зоны>"
        "<Пусто/>");
}

void DeviceFixture::SetUp()
{
    // Version 105 is shown as "1.05" in the device's document.
    device = tree.AddDevice(std::make_unique<TDevice>(5, 105, "R7700-Ш"), icons::kOtherDevice);
    LoadDescription(*device, Parsed(SampleDescription()));
}

TDevNode &DeviceFixture::Node(std::string_view path)
{
    TDevNode *node = device;
    // Each pass takes one segment up to the next "/", so "Шлейф 3/Реле/Включено" takes three
    // steps, and an empty path returns the device itself.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        TDevNode *next = nullptr;
        // Matches whole node texts, with spaces rather than underscores, and the first child with
        // that text wins.
        for (const auto &child : node->Children()) {
            if (child->Text() == step) {
                next = child.get();
                break;
            }
        }
        // A missing step records a non-fatal failure and returns the device, so callers never
        // receive a null reference.
        if (!next) {
            ADD_FAILURE() << "no node \"" << step << "\"";
            return *device;
        }
        node = next;
    }
    return *node;
}

TParam &DeviceFixture::Param(std::string_view path)
{
    TParam *param = Node(path).Param();
    // Group and numbered nodes have no parameter. The logic_error fails the test that asked for
    // one.
    if (!param)
        throw std::logic_error("not a parameter: " + std::string(path));
    return *param;
}

TSimpleXMLParser &DeviceFixture::Parsed(std::string_view text)
{
    // The parser is returned even when parsing failed, and it stays valid only until the next
    // Parsed call.
    EXPECT_TRUE(parser.Parse(text)) << text;
    return parser;
}

} // namespace sardon::devtune::testing
