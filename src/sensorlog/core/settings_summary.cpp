/*
 * Builds the rows of the information window from a settings value. Each row holds the setting's
 * stored name, its value as text, and a description picked from fixed texts indexed by that value.
 * The rows always come in the same order, except that the second row depends on the data source.
 */
#include "sensorlog/core/settings_summary.h"

#include "sensorlog/core/sensorlog_settings.h"

#include <initializer_list>

namespace sardon::sensorlog {

namespace {
// The text for a value from a list indexed by it; `other` past its end.
QString pick(int value, std::initializer_list<const char *> texts, const char *other = "")
{
    // texts.begin() points into the list's array, so indexing it picks the value-th text.
    if (value >= 0 && value < int(texts.size()))
        return QString::fromUtf8(texts.begin()[value]);
    // Example: sortType 2 gets "другой"; for the other rows a value past the list gets an empty
    // description.
    return QString::fromUtf8(other);
}
} // namespace

std::vector<TSettingsSummaryRow> settingsSummary(const TSensorlogSettings &s)
{
    std::vector<TSettingsSummaryRow> rows;
    const auto add = [&rows](const char *parameter, const QString &value, const QString &description) {
        rows.push_back({QString::fromLatin1(parameter), value, description});
    };
    const auto num = [](int n) { return QString::number(n); };

    // Example: kSourceCom (2) picks the third text.
    add("ACP_SOURCE", num(s.source), pick(s.source, {"Источник: файл", "Источник: сервер", "Источник: com"}));
    if (s.source == kSourceFile)
        add("ACP_FILE", s.acpFile, QStringLiteral("Путь к файлу с данными"));
    else if (s.source == kSourceRemote)
        add("IP_ADDRESS", s.ipAddress, QStringLiteral("IP-адрес сервера"));
    else
        add("???", QString(), QString());
    // A bool goes through as 0 or 1: num(true) gives "1", and pick takes the second text.
    add("UPDATECHECK", num(s.updateCheck), pick(s.updateCheck, {"отключено дочитывание данных", "включено дочитывание данных"}));
    add("UPDATEFILETIME", num(s.updateSeconds), QStringLiteral("Период дочитывания данных"));
    add("GRAPHTYPE", num(s.graphType), pick(s.graphType, {"Тип графика: минимаксный", "Тип графика: усреднённый"}));
    add("HISTOGRAM", num(s.histogram), pick(s.histogram, {"Отключен режим гистограммы", "Включен режим гистограммы"}));
    add("HIS_WIDTH", num(s.histogramWidth), QStringLiteral("Ширина гистограммы"));
    add("SORT_TYPE", num(s.sortType),
        pick(s.sortType,
             {"Сортировка: По номеру прибора и номеру шлейфа",
              "Сортировка: По номеру раздела, номеру прибора и номеру шлейфа"},
             "другой"));
    add("FILTRTYPES", num(s.typeFilter), pick(s.typeFilter, {"Отключен фильтр типов", "Включен фильтр типов"}));
    add("EXPORTVALUETYPE", num(s.exportValueType),
        pick(s.exportValueType,
             {"Запрос перед экспортом", "Экспорт только АЦП", "Экспорт только пересчитанных значений",
              "Экспорт АЦП и пересчитанных значений"}));
    return rows;
}

} // namespace sardon::sensorlog
