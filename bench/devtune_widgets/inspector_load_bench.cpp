// Reading an inspector document must grow linearly with its rows, although
// rows are reached by indexed paths from the root. Last line:
// "inspector-load: ratio R (...)" with R = time(5000 rows) / time(500 rows);
// linear is about 10.

#include "bench/bench_smoke.h"
#include "bench_timing.h"
#include "devtune/widgets_core/inspector_document.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Document(int rows)
{
    std::string doc = "<Параметры ключ=\"1\" >";
    for (int i = 0; i < rows; ++i) {
        doc += "<Параметр название=\"Параметр_" + std::to_string(i) + "\" тип=\"список\" значение=\"Да\">"
               "<*>Да</*><*>Нет</*></Параметр>";
        doc += "<Параметр название=\"Порог " + std::to_string(i) +
               "\" тип=\"число\" значение=\"2.5\" минимум=\"0\" максимум=\"100\" делитель=\"10\"/>";
    }
    return doc + "</Параметры>";
}

double LoadSeconds(int rows)
{
    const std::string doc = Document(rows / 2);
    sardon::devtune::TInspectorDocument d;
    return BestSeconds(sardon::BenchSize(15, 1), [&] {
        if (!d.Load(doc) || d.Count() != rows / 2 * 2)
            std::abort();
    });
}

} // namespace

int main()
{
    const double small = LoadSeconds(500);
    const double large = LoadSeconds(5000);
    std::printf("500 rows:  %8.3f ms\n5000 rows: %8.3f ms\n", small * 1e3, large * 1e3);
    std::printf("inspector-load: ratio %.2f (time 5000 rows %.3f ms / time 500 rows %.3f ms; linear ~10)\n",
                large / small, large * 1e3, small * 1e3);
    return 0;
}
