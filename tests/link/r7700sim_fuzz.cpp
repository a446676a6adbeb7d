// Hostile texts for the stand-in server: as requests of an unregistered and
// of a registered client, as a fixture and as a filter. Device work runs
// with no delays, so each input's answers are built before the next.

#include "common/core/logging.h"
#include "common/core/error.h"
#include "common/xml/USimpleXMLParser.h"
#include "installation_fixture.h"
#include "message_filter.h"
#include "r7700_server.h"
#include "sitedoc_answers.h"
#include "common/link/registration_number.h"

#include <QCoreApplication>

#include <cstdint>
#include <string>

using namespace sardon;

using namespace sardon::sim;

namespace {

// Feeds each input to one shared server in several forms: as a request from a client that never
// registers, as a request from a registered client, as that client's message filter, and as a
// raised event. It then runs the device work the input started, parses the text as an installation
// fixture, and finally builds a filter from the text and matches it against the same text as a
// message. server() builds the server on first use and registers kMember during setup, so every
// input after that meets a registered member and a kStranger that is refused. Because the server
// is shared, its state carries over from one input to the next. The two extern "C" functions hand
// out the seed texts.
const QString kStranger = QStringLiteral(":1.1");
const QString kMember = QStringLiteral(":1.2");

// Devices of every kind the commands meet: answering, silent, failing.
const char kFixture[] =
    "<Установка><Сервер база=\"не загружена\" загрузка=\"0\" поиск=\"0\" чтение=\"0\" описание=\"0\" запись=\"0\" команда=\"0\"/>"
    "<Приборы вид=\"пульт\"><Прибор адрес=\"2\" тип=\"X\" версия=\"1.05\"/><Прибор адрес=\"3\" тип=\"X\" отвечает=\"нет\"/>"
    "<Прибор адрес=\"4\" тип=\"X\" ошибка=\"сбой\"/></Приборы><Описания><Описание тип=\"X\">"
    "<Тип тип=\"набор\" название=\"Н\"><З>а</З><З>б</З></Тип><Тип тип=\"диапазон\" название=\"Д\" делитель=\"10\" конец=\"300\"/>"
    "<Тип тип=\"текст\" название=\"Т\" максимум=\"4\"/>"
    "<Общие><Параметр название=\"Б\" тип=\"бит\"/><Параметр название=\"Т\" тип=\"Т\"/><Параметр название=\"К\" тип=\"Код_ключа\"/></Общие>"
    "<Шлейф количество=\"3\"><Параметр название=\"Н\" тип=\"Н\"/><Параметр название=\"Д\" тип=\"Д\"/><Г><Параметр название=\"С\" тип=\"слово\"/></Г></Шлейф>"
    "</Описание></Описания>"
    "<Разделы><Раздел номер=\"1\" название=\"З\"/></Разделы>"
    "<Шлейфы><Шлейф прибор=\"2\" номер=\"1\" раздел=\"1\" название=\"Ш\"/><Шлейф прибор=\"2\" номер=\"2\" название=\"В\"/></Шлейфы>"
    "<Хозорганы><Хозорган прибор=\"2\" номер=\"1\" название=\"Х\" код=\"01\"/></Хозорганы></Установка>";

// The server is built once, inside a static initializer. Every later input uses the same instance,
// along with its stored events, filters and registrations.
R7700Server &server()
{
    static R7700Server *instance = [] {
        // argc, the program name and argv are static because QCoreApplication needs them to stay
        // valid for as long as the application exists.
        static int argc = 1;
        static char program[] = "fuzz";
        static char *argv[] = {program, nullptr};
        // The host may already have created the application, and Qt allows only one, so one is
        // made here only when none exists.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        ServerOptions options;
        // Verbosity is set before the server is constructed, so construction already runs at level
        // 0.
        sardon::applyVerbosity(0);
        auto *s = new R7700Server(InstallationFixture::fromText(kFixture), options);
        addSitedocRequests(*s);
        std::string name;
        TSimpleXMLParser answer;
        // Registration needs a challenge first. The inner XML of this answer is the challenge that
        // registrationNumber hashes below.
        answer.Parse(s->request(kMember, QStringLiteral("<Команда><Название>Получить магическое число</Название><Данные/></Команда>"), &name));
        const std::string number = sardon::link::registrationNumber(answer.InnerXML(false));
        // The answer to this request is not read. kMember counts as registered only if this
        // exchange succeeded.
        s->request(kMember, QString::fromStdString("<Команда><Название>Регистрация клиента</Название><Данные><Клиент имя=\"F\"><Пароль код=\"640917\"><Регистрация номер=\"" + number + "\"/></Пароль></Клиент></Данные></Команда>"), &name);
        return s;
    }();
    return *instance;
}

// Seed texts, one for each shape the target reads: registration, filter commands and filters,
// fixtures, status and device commands against the fixture's devices, and bare elements. The two
// adjacent literals in the last entry join into a single seed.
const char *const kSeeds[] = {
    "<Команда><Название>Регистрация клиента</Название><Данные><Клиент имя=\"PLUGIN\"><Пароль код=\"640917\"><Регистрация номер=\"00\"/></Пароль></Клиент></Данные></Команда>",
    "<Команда><Название>Установить фильтр сообщений для клиента</Название><Данные><События передача=\"да\"><Состояния передача=\"нет\"/></События></Данные></Команда>",
    "<Фильтр><События><Событие>Программирование</Событие><Состояния передача=\"нет\"/></События></Фильтр>",
    "<Установка название=\"x\"><Сервер база=\"не загружена\"/><Операторы><Оператор имя=\"a\" пароль=\"b\" права=\"c,d\"/></Операторы><События><Событие><Название>x</Название></Событие></События></Установка>",
    "<Команда><Название>Запрос статуса</Название><Данные><Право действие=\"программирование\"/></Данные></Команда>",
    "<Команда><Название>Чтение параметра конфигурации прибора (прогрессивное)</Название><Данные><Прибор адрес=\"2\"><Шлейф номер=\"2\"><Параметр название=\"Н\"/><Г/></Шлейф></Прибор></Данные></Команда>",
    "<Команда><Название>Запись параметра конфигурации прибора</Название><Данные><Прибор адрес=\"2\"><Шлейф номер=\"3\" ><Параметр название=\"Д\" значение=\"2.5\"/></Шлейф></Прибор></Данные></Команда>",
    "<Команда><Название>Запись параметра конфигурации прибора</Название><Данные><Прибор адрес=\"2\"><Общие><Параметр название=\"Т\" значение=\"abcd\"/></Общие></Прибор></Данные></Команда>",
    "<Команда><Название>Запрос подключенных приборов</Название><Данные><Прибор адрес=\"0\"/></Данные></Команда>",
    "<Команда><Название>Запрос параметров конфигурации прибора</Название><Данные><Прибор адрес=\"2\"/></Данные></Команда>",
    "<Команда><Название>Отмена задания</Название></Команда>",
    "<Разделы />",
    "<Приборы />",
    "<Раздел номер=\"1\" фильтр=\"1\" />",
    "<Прибор адрес=\"2\" фильтр=\"4\" />",
    "<Установка><Приборы><Прибор адрес=\"1\" тип=\"X\"><Значения><Г номер=\"2\"><Параметр название=\"A\" значение=\"1\"/></Г></Значения></Прибор></Приборы>"
    "<Описания><Описание тип=\"X\"><Тип тип=\"допкод\" название=\"D\" начало=\"-5\"/><Г количество=\"2\"><Параметр название=\"A\" тип=\"D\"/></Г></Описание></Описания></Установка>",
};

} // namespace

// The count is computed with sizeof over the array, which gives 16 here.
extern "C" size_t SardonFuzzSeedCount()
{
    return sizeof kSeeds / sizeof kSeeds[0];
}

// index must be below SardonFuzzSeedCount(), because the array is indexed directly.
extern "C" std::string SardonFuzzSeed(size_t index)
{
    return kSeeds[index];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes are taken as given, embedded zeros included. fromStdString reads them as UTF-8 for
    // the QString calls, while raiseEvent and the parsers below get the raw bytes.
    const std::string text(reinterpret_cast<const char *>(data), size);
    const QString qtext = QString::fromStdString(text);
    std::string name;
    // The same text goes first to the refusal path for unregistered clients, then to the dispatch
    // path of the registered one.
    server().request(kStranger, qtext, &name);
    server().request(kMember, qtext, &name);
    // setFilter signals a rejected filter by throwing sardon::Error, which is an expected outcome
    // here. Any other exception still reaches the fuzzer.
    try {
        server().setFilter(kMember, qtext);
    } catch (const sardon::Error &) {
    }
    // firstEvent reads back the member's event store, which earlier inputs may have filled.
    server().firstEvent(kMember);
    server().raiseEvent(text);
    // Run the device tasks this input started (their delays are zero).
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    // The text is also parsed as a fixture. Only loading it or failing with sardon::Error matters;
    // the result is dropped.
    try {
        InstallationFixture::fromText(text);
    } catch (const sardon::Error &) {
    }
    TSimpleXMLParser parser;
    // Only text that parses becomes a filter. The filter is then matched against that same text
    // taken as a message, and the result is ignored.
    if (parser.Parse(text))
        (void)MessageFilter::fromElement(parser).passes(MessageInfo::of(text));
    return 0;
}
