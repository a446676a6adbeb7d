// Hostile texts for the stand-in server: as requests of an unregistered and
// of a registered client, as a fixture and as a filter.

#include "USimpleXMLParser.h"
#include "installation_fixture.h"
#include "message_filter.h"
#include "r7700_server.h"
#include "registration_number.h"

#include <cstdint>
#include <string>

using namespace sardon::sim;

namespace {

const QString kStranger = QStringLiteral(":1.1");
const QString kMember = QStringLiteral(":1.2");

R7700Server &server()
{
    static R7700Server *instance = [] {
        ServerOptions options;
        options.verbosity = -1;
        auto *s = new R7700Server(InstallationFixture{}, options);
        std::string name;
        TSimpleXMLParser answer;
        answer.Parse(s->request(kMember, QStringLiteral("<Команда><Название>Получить магическое число</Название><Данные/></Команда>"), &name));
        const std::string number = sardon::link::registrationNumber(answer.InnerXML(false));
        s->request(kMember, QString::fromStdString("<Команда><Название>Регистрация клиента</Название><Данные><Клиент имя=\"F\"><Пароль код=\"640917\"><Регистрация номер=\"" + number + "\"/></Пароль></Клиент></Данные></Команда>"), &name);
        return s;
    }();
    return *instance;
}

const char *const kSeeds[] = {
    "<Команда><Название>Регистрация клиента</Название><Данные><Клиент имя=\"PLUGIN\"><Пароль код=\"640917\"><Регистрация номер=\"00\"/></Пароль></Клиент></Данные></Команда>",
    "<Команда><Название>Установить фильтр сообщений для клиента</Название><Данные><События передача=\"да\"><Состояния передача=\"нет\"/></События></Данные></Команда>",
    "<Фильтр><События><Событие>Программирование</Событие><Состояния передача=\"нет\"/></События></Фильтр>",
    "<Установка название=\"x\"><Сервер база=\"не загружена\"/><Операторы><Оператор имя=\"a\" пароль=\"b\" права=\"c,d\"/></Операторы><События><Событие><Название>x</Название></Событие></События></Установка>",
    "<Команда><Название>Запрос статуса</Название><Данные><Право действие=\"программирование\"/></Данные></Команда>",
};

} // namespace

extern "C" size_t SardonFuzzSeedCount()
{
    return sizeof kSeeds / sizeof kSeeds[0];
}

extern "C" std::string SardonFuzzSeed(size_t index)
{
    return kSeeds[index];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const QString qtext = QString::fromStdString(text);
    std::string name;
    server().request(kStranger, qtext, &name);
    server().request(kMember, qtext, &name);
    QString error;
    server().setFilter(kMember, qtext, &error);
    server().firstEvent(kMember);
    server().raiseEvent(text);
    InstallationFixture::fromText(text, &error);
    TSimpleXMLParser parser;
    if (parser.Parse(text))
        (void)MessageFilter::fromElement(parser).passes(MessageInfo::of(text));
    return 0;
}
