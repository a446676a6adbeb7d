// Journal events from outside, separated by NUL bytes: recording them and
// drawing every row of several filtered views must never crash or hang.

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/prog_journal.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace sardon;
using namespace sardon::devtune;

// Splits the input at NUL bytes and parses each piece as XML. An event read from a piece goes to
// all three views only if the journal accepts it, since Record returns null for a refused one. The
// three views are unfiltered, device 2, and device 2 narrowed to one loop.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    TProgJournal journal;
    TSimpleXMLParser xml;
    TJournalView all(journal), device(journal), path(journal);
    device.SetFilter(2, {});
    path.SetFilter(2, "Шлейфы.Шлейф 1");
    while (!rest.empty()) {
        const std::size_t nul = rest.find('\0');
        // With no NUL left, substr(0, npos) takes the whole remainder as the last piece. Two NULs
        // in a row give an empty piece to parse.
        if (xml.Parse(rest.substr(0, nul)))
            if (auto record = ReadProgEvent(xml))
                if (const TProgEventRecord *added = journal.Record(std::move(*record)))
                    for (TJournalView *view : {&all, &device, &path})
                        view->Appended(*added);
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    }
    for (TJournalView *view : {&all, &device, &path}) {
        // The walk starts at RowCount and ends at -1, so it also asks for one row past each end.
        // It runs backwards, moving each view's cursor the other way from the loading order.
        for (int row = view->RowCount(); row >= -1; --row)
            if (const TProgEventRecord *record = view->Row(row))
                for (int col = 0; col < 5; ++col)
                    (void)view->CellText(*record, col);
    }
    return 0;
}

extern "C" std::size_t SardonFuzzSeedCount() { return 1; }

extern "C" std::string SardonFuzzSeed(std::size_t)
{
    using namespace std::string_literals;
    // The s suffix makes the first part a std::string, so + '\0' appends a NUL character. The
    // seed's second event is a reset of device 2, which is recorded because the newest record of
    // device 2 is programming.
    return "<Событие><Дата>1</Дата><Время>2</Время><Название>Программирование</Название><Источник>Шлейфы.Шлейф 1.Тип=А"
           "</Источник><Данные><Прибор адрес=\"2\"/></Данные></Событие>"s
           + '\0' + "<Событие><Название>Сброс прибора</Название><Данные><Прибор адрес=\"2\"/></Данные></Событие>";
}
