/*
 * Reads workstation events into records and appends them to a journal that links them in arrival
 * order and remembers each address's newest record. Grid views count the records that pass their
 * filter and fetch rows through a cursor. The journal's generation, raised by Clear, ties a view
 * to the records it counted, so a view must be set again or reset after a clear. Each record
 * Record returns must also be passed to the views through Appended to keep their row counts.
 */
#include "devtune/core/prog_journal.h"

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/decimal_text.h"

#include <limits>

namespace sardon::devtune {

namespace {
constexpr std::string_view kProgramming = "Программирование";
constexpr std::string_view kReset = "Сброс прибора";
constexpr std::string_view kDeleteAll = "Удаление всех ключей из прибора";
constexpr std::string_view kKeyAdded = "Добавлен ключ";

std::string innerOf(const TSimpleXMLNavigator &event, std::string_view path)
{
    const TXMLNode *node = event.Find(path);
    return node ? event.InnerXMLOf(node, false) : std::string();
}
} // namespace

bool TProgEventRecord::IsReset() const { return Name == kReset; }
bool TProgEventRecord::IsProgramming() const { return Name == kProgramming; }

std::optional<TProgEventRecord> ReadProgEvent(const TSimpleXMLNavigator &event)
{
    if (!event.Find("/Название"))
        return std::nullopt;
    TProgEventRecord record;
    record.Date = innerOf(event, "/Дата");
    record.Time = innerOf(event, "/Время");
    record.Name = innerOf(event, "/Название");
    if (record.IsProgramming())
        record.Change = innerOf(event, "/Источник");
    if (const TXMLNode *device = event.Find("/Данные/Прибор")) {
        // A value outside 0..255, such as 300 or -1, becomes 0, the same as an event that names no
        // device.
        const int address = IntegerOr(event.AttributeOf(device, "адрес"), 0);
        record.Address = address >= 0 && address <= 255 ? static_cast<std::uint8_t>(address) : 0;
    }
    return record;
}

const TProgEventRecord *TProgJournal::Record(TProgEventRecord record)
{
    if (record.IsReset()) {
        // Only a reset that follows programming of its device says
        // something about the configuration.
        const TProgEventRecord *newest = FNewestOf[record.Address];
        if (!newest || !newest->IsProgramming())
            return nullptr;
    }
    record.Prev = FLast;
    record.Next = nullptr;
    // deque's emplace_back leaves earlier elements where they are, so the Next/Prev links and the
    // FNewestOf pointers stay valid as the journal grows.
    TProgEventRecord *added = &FRecords.emplace_back(std::move(record));
    if (FLast)
        FLast->Next = added;
    else
        FFirst = added;
    FLast = added;
    // Every appended record, reset or not, becomes its address's newest, so of programming, reset,
    // reset only the first reset is kept: the second finds a reset as newest.
    FNewestOf[added->Address] = added;
    return added;
}

void TProgJournal::Clear()
{
    FRecords.clear();
    FFirst = FLast = nullptr;
    FNewestOf.fill(nullptr);
    ++FGeneration;
}

bool TJournalView::Passes(const TProgEventRecord &record) const
{
    if (FAddress == 0)
        return true;
    if (record.Address != FAddress)
        return false;
    const std::string_view change = record.Change;
    // The path must end where a node text ends: "Шлейф 1" is not the start
    // of "Шлейф 10".
    return FPath.empty()
           || (change.starts_with(FPath)
               && (change.size() == FPath.size() || change[FPath.size()] == '.' || change[FPath.size()] == '='));
}

void TJournalView::SetFilter(int address, std::string path)
{
    FAddress = address;
    FPath = std::move(path);
    FGeneration = FJournal->Generation();
    FRowCount = 0;
    FSteps = 0;
    for (const TProgEventRecord *r = FJournal->First(); r; r = r->Next)
        if (Passes(*r) && FRowCount < std::numeric_limits<int>::max())
            ++FRowCount;
    FCursor = nextPassing(FJournal->First());
    // With no passing record, row -1 and no cursor mark the view as empty, and Row returns
    // nullptr.
    FCursorRow = FCursor ? 0 : -1;
}

bool TJournalView::Appended(const TProgEventRecord &record)
{
    // Refuses a record while the view still belongs to a generation before a clear, a record that
    // fails the filter, or one past the int cap on the row count.
    if (FGeneration != FJournal->Generation() || !Passes(record) || FRowCount == std::numeric_limits<int>::max())
        return false;
    ++FRowCount;
    // Only an empty view takes the new record as its cursor, at the last row; otherwise the cursor
    // stays where it was.
    if (!FCursor) {
        FCursor = &record;
        FCursorRow = FRowCount - 1;
    }
    return true;
}

void TJournalView::Reset()
{
    FRowCount = 0;
    FCursor = nullptr;
    FCursorRow = -1;
    FGeneration = FJournal->Generation();
}

const TProgEventRecord *TJournalView::nextPassing(const TProgEventRecord *from) const
{
    while (from && !Passes(*from))
        from = from->Next;
    return from;
}

const TProgEventRecord *TJournalView::prevPassing(const TProgEventRecord *from) const
{
    while (from && !Passes(*from))
        from = from->Prev;
    return from;
}

const TProgEventRecord *TJournalView::Row(int row)
{
    if (row < 0 || row >= FRowCount || !FCursor || FGeneration != FJournal->Generation())
        return nullptr;
    // From the cursor or from whichever end is nearer: a jump to the last
    // rows does not walk the whole journal.
    if (row < FCursorRow && row < FCursorRow - row) {
        // Example: with the cursor at row 10 and target row 3, the start is 3 rows away against 7
        // back, so the walk starts again at row 0 and steps 3 forward.
        FCursor = nextPassing(FJournal->First());
        FCursorRow = 0;
    } else if (row > FCursorRow && FRowCount - 1 - row < row - FCursorRow) {
        // Example: with 100 rows, the cursor at 10 and target 95, the end is 4 rows away against
        // 85 forward, so the walk starts at row 99 and steps 4 back.
        FCursor = prevPassing(FJournal->Last());
        FCursorRow = FRowCount - 1;
    }
    while (FCursor && FCursorRow < row) {
        FCursor = nextPassing(FCursor->Next);
        ++FCursorRow;
        ++FSteps;
    }
    while (FCursor && FCursorRow > row) {
        FCursor = prevPassing(FCursor->Prev);
        --FCursorRow;
        ++FSteps;
    }
    return FCursor;
}

std::string TJournalView::ChangeText(const TProgEventRecord &record) const
{
    // A reset always reads as its name, and a change that begins with the delete-all text reads as
    // that text alone, whatever follows it.
    if (record.IsReset())
        return std::string(kReset);
    const std::string_view change = record.Change;
    if (change.starts_with(kDeleteAll))
        return std::string(kDeleteAll);
    if (change.starts_with(kKeyAdded))
        return record.Change;
    std::string_view rest = change;
    // Strips the filter path and one separator after it: with path "Шлейф 1", "Шлейф
    // 1.Тип=Пожарный" is shown as "Тип=Пожарный".
    if (!FPath.empty() && rest.starts_with(FPath)) {
        rest.remove_prefix(FPath.size());
        if (!rest.empty() && (rest.front() == '.' || rest.front() == '='))
            rest.remove_prefix(1);
    }
    return std::string(rest);
}

std::string TJournalView::CellText(const TProgEventRecord &record, int column) const
{
    switch (column) {
    case 0: return record.Date;
    case 1: return record.Time;
    case 2: return ChangeText(record);
    case 3: return record.Address ? std::to_string(record.Address) : std::string();
    default: return {};
    }
}

} // namespace sardon::devtune
