#pragma once
// Answers shaped like the workstation's, for the XML benchmarks.

#include <cstddef>
#include <string>

namespace xmlbench {

// A configuration answer of about `bytes` bytes: devices with their loops,
// parameters and texts, Cyrillic names throughout, thousands of repeated
// elements, indented as the workstation writes it.
inline std::string configurationAnswer(std::size_t bytes)
{
    std::string doc = "<?xml version=\"1.0\"?>\n<Ответ>\n"
                      " <Название>Чтение параметра конфигурации прибора</Название>\n"
                      " <Результат описание=\"Команда выполнена\" код=\"0\">\n";
    static const char *const kTypes[] = {"Пожарный дымовой", "Охранный", "Технологический", "Тревожная кнопка"};
    static const char *const kStates[] = {"Норма", "Взят", "Снят", "Неисправность"};
    for (int device = 1; doc.size() < bytes; ++device) {
        const std::string address = std::to_string(device % 127 + 1);
        doc += "  <Прибор адрес=\"" + address + "\" тип=\"Сигнал-20П\" версия=\"3.0" + std::to_string(device % 10)
             + "\">\n   <Имя>Прибор номер " + std::to_string(device) + " на этаже " + std::to_string(device % 9)
             + "</Имя>\n";
        for (int loop = 1; loop <= 20; ++loop) {
            doc += "   <Шлейф номер=\"" + std::to_string(loop) + "\" тип=\"" + kTypes[loop % 4] + "\" состояние=\""
                 + kStates[(loop + device) % 4] + "\" задержка=\"" + std::to_string(loop * 3)
                 + "\">Помещение " + std::to_string(loop) + ", коридор второго этажа</Шлейф>\n";
        }
        for (int p = 1; p <= 6; ++p)
            doc += "   <Параметр имя=\"Время_входа_" + std::to_string(p) + "\" значение=\"" + std::to_string(p * 15)
                 + "\" единица=\"с\"/>\n";
        doc += "  </Прибор>\n";
    }
    doc += " </Результат>\n</Ответ>\n";
    return doc;
}

// "/Результат" with n attribute-carrying children, as in a zone list.
inline std::string listAnswer(int n)
{
    std::string doc = "<Ответ><Результат описание=\"Команда выполнена\">\n";
    for (int i = 0; i < n; ++i)
        doc += " <Зона номер=\"" + std::to_string(i) + "\" имя=\"Зона " + std::to_string(i)
             + "\" состояние=\"Норма\"/>\n";
    doc += "</Результат></Ответ>";
    return doc;
}

} // namespace xmlbench
