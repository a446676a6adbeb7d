// Applying a read answer to a large device against a device a tenth its size
// with the same shape: 50 numbered groups, parameters of every kind. Lookups
// by name in constant time keep the ratio near 10; a scan per lookup would
// push it towards 100.

#include "bench/bench_smoke.h"
#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/apply_values.h"
#include "devtune/core/device_description.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace sardon;

using namespace sardon::devtune;

namespace {

// The description declares this many groups and the answer fills groups numbered 1 to kGroups, so
// the values matched are kGroups times perGroup: 50 x 10 = 500 for the small run and 50 x 100 =
// 5000 for the large one.
constexpr int kGroups = 50;

// Both texts pick by the same index p % 5, so parameter p gets a kind here and a value in kValues
// at the same position; for example, p = 7 gives index 2 in both.
const char *const kKinds[] = {"бит", "байт", "Задержка", "Режим", "Имя"};
const char *const kValues[] = {"Да", "17", "3.5", "Авто", "Склад_4"};

// Builds one group layout of perGroup parameters named П_0 to П_{perGroup-1}, declared with a
// count of kGroups, after type definitions for three of the five kinds.
std::string description(int perGroup)
{
    std::string text = "<Ответ><Название>Запрос параметров конфигурации прибора</Название>"
                       "<Данные><Прибор адрес=\"9\"/></Данные><Результат>"
                       "<Тип тип=\"текст\" название=\"Имя\" максимум=\"16\"/>"
                       "<Тип тип=\"диапазон\" название=\"Задержка\" делитель=\"10\" начало=\"0\" конец=\"1000\"/>"
                       "<Тип тип=\"набор\" название=\"Режим\"><З>Выкл</З><З>Вкл</З><З>Авто</З></Тип>"
                       "<Шлейф количество=\"" + std::to_string(kGroups) + "\">";
    for (int p = 0; p < perGroup; ++p)
        text += "<Параметр название=\"П_" + std::to_string(p) + "\" тип=\"" + kKinds[p % 5] + "\"/>";
    return text + "</Шлейф></Результат></Ответ>";
}

// Repeats the same perGroup names in each numbered group, so the answer holds kGroups times as
// many values as the description has parameters.
std::string answer(int perGroup)
{
    std::string text = "<Ответ><Название>Чтение параметра конфигурации прибора (прогрессивное)</Название>"
                       "<Данные><Прибор адрес=\"9\"></Прибор></Данные><Результат>";
    for (int g = 1; g <= kGroups; ++g) {
        text += "<Шлейф номер=\"" + std::to_string(g) + "\">";
        for (int p = 0; p < perGroup; ++p)
            text += "<Параметр название=\"П_" + std::to_string(p) + "\" значение=\"" + kValues[p % 5] + "\"/>";
        text += "</Шлейф>";
    }
    return text + "</Результат></Ответ>";
}

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Both times start at 1e300 so that the first run's time always replaces them through std::min.
struct Figures
{
    double apply = 1e300; // best of the runs, on a fresh tree each time
    double build = 1e300;
    // Taken from the last run; each run applies the same answer to a new tree.
    int matched = 0;
};

// The answer is parsed once outside the loop because ApplyValues only reads it; the description is
// parsed inside, because its parse belongs to the build time.
Figures measure(int perGroup, int runs)
{
    const std::string descriptionText = description(perGroup);
    const std::string answerText = answer(perGroup);
    TSimpleXMLParser answerXml;
    if (!answerXml.Parse(answerText))
        std::abort();
    Figures f;
    for (int r = 0; r < runs; ++r) {
        TDevTree tree;
        TDevNode *device = tree.AddDevice(std::make_unique<TDevice>(9, 100, "Б"), icons::kOtherDevice);
        // The build time covers parsing the description and LoadDescription; the apply time covers
        // ApplyValues alone.
        const auto b0 = Clock::now();
        TSimpleXMLParser descriptionXml;
        if (!descriptionXml.Parse(descriptionText))
            std::abort();
        LoadDescription(*device, descriptionXml);
        const auto b1 = Clock::now();
        const TApplyResult result = ApplyValues(*device, answerXml, "/Результат");
        const auto a1 = Clock::now();
        // Any error aborts, so figures are printed only when every value applied without one.
        if (!result.Errors.empty())
            std::abort();
        f.matched = result.Matched;
        f.build = std::min(f.build, millis(b1 - b0));
        f.apply = std::min(f.apply, millis(a1 - b1));
    }
    return f;
}

} // namespace

int main()
{
    // The result is discarded; it only runs the code paths once before timing.
    measure(10, 3); // warm-up
    const Figures small = measure(10, sardon::BenchSize(40, 2));
    const Figures large = measure(100, sardon::BenchSize(15, 1));
    std::printf("500 parameters:  apply %.3f ms (%d values), tree from description %.3f ms\n", small.apply,
                small.matched, small.build);
    std::printf("5000 parameters: apply %.3f ms (%d values), tree from description %.3f ms\n", large.apply,
                large.matched, large.build);
    // The ratio is large over small; with ten times the parameters, a constant-time lookup per
    // value keeps it near 10.
    std::printf("devtune-apply: ratio %.2f (ApplyValues 5000 params %.3f ms vs 500 params %.3f ms; "
                "tree from the 5000-parameter description %.3f ms; target <= 12)\n",
                large.apply / small.apply, large.apply, small.apply, large.build);
    return 0;
}
