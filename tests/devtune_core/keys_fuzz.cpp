// A key format answer, a keys answer and journal change texts from outside,
// separated by NUL bytes: loading, inserting, changing and showing keys must
// never crash, hang or allocate per key number.

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/device_keys.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace sardon;
using namespace sardon::devtune;

namespace {

// Returns the text up to the next NUL and moves rest past that NUL. With no NUL left, it returns
// the whole remainder and rest becomes empty.
std::string_view part(std::string_view &rest)
{
    const std::size_t nul = rest.find('\0');
    const std::string_view head = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return head;
}

// Recurses through every node, building the key page, the first code row and edit commands for
// rows 0 to 2. The results are discarded, since only the absence of a crash or hang matters.
void visit(const TDevNode &node)
{
    const TKeyView view = KeyNodeDocument(&node);
    (void)view;
    (void)FirstKeyCodeRow(node);
    for (int row = 0; row < 3; ++row)
        if (const TDevNode *param = KeyParamAtRow(node, row))
            (void)commands::EditKeyCommand(*param, "Да");
    for (const auto &child : node.Children())
        visit(*child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    // The first piece is a key format answer, the second a keys answer, and every later piece a
    // journal change text for device 5.
    const std::string_view format = part(rest);
    const std::string_view keysAnswer = part(rest);

    TDevTree keys;
    keys.AddDevice(std::make_unique<TDevice>(5, 105, "КДА-2"), icons::kOtherDevice);
    TSimpleXMLParser xml;
    // Loading can throw for a description the parameter model refuses. Catching here still lets
    // the changes and the visit run.
    try {
        if (xml.Parse(format))
            (void)LoadKeyFormatAnswer(keys, xml);
        std::vector<TApplyError> refused;
        if (xml.Parse(keysAnswer))
            (void)LoadKeysAnswer(keys, xml, &refused);
    } catch (const std::exception &) {
        // a description the model refuses is a normal outcome
    }
    // At most 64 change texts are applied, which bounds the work per input.
    for (int i = 0; i < 64 && !rest.empty(); ++i)
        (void)ApplyKeyChange(keys, 5, part(rest));
    visit(keys.Root());
    return 0;
}

extern "C" std::size_t SardonFuzzSeedCount() { return 1; }

extern "C" std::string SardonFuzzSeed(std::size_t)
{
    using namespace std::string_literals;
    // The format covers numbers 1-5 and 7, and the keys answer lists key 3. The changes add key 4,
    // set key 3's code and delete all keys. A journal path names "Код ключа" with a space where
    // the description writes Код_ключа.
    return "<Ответ><Данные><Прибор адрес=\"5\"/></Данные><Результат>"
           "<Тип тип=\"набор\" название=\"Доступ\"><Значение номер=\"0\">Нет</Значение></Тип>"
           "<Формат номера=\"1-5,7\"><Параметр название=\"Код_ключа\" тип=\"Код_ключа\" значение=\"00\"/>"
           "<Параметр название=\"Доступ\" тип=\"Доступ\"/></Формат></Результат></Ответ>"s
           + '\0'
           + "<Ответ><Данные><Прибор адрес=\"5\"/></Данные><Результат><Ключ номер=\"3\">"
             "<Параметр название=\"Код_ключа\" значение=\"AB\"/></Ключ></Результат></Ответ>"
           + '\0' + "Добавлен ключ 4" + '\0' + "Ключ 3.Код ключа=FF" + '\0' + "Удаление всех ключей из прибора";
}
