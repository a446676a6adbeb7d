#pragma once
// The journal of configuration changes: every "Программирование" and
// "Сброс прибора" event of the workstation, stored and live, in arrival
// order, and the filtered views of it that the journal grids show row by
// row through a moving cursor.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace sardon { class TSimpleXMLNavigator; }

namespace sardon::devtune {

struct TProgEventRecord
{
    std::string Date;
    std::string Time;
    std::string Name;
    std::string Change;          // "Программирование": the inner XML of "Источник"
    std::uint8_t Address = 0;    // 0: the event names no device
    TProgEventRecord *Next = nullptr;
    TProgEventRecord *Prev = nullptr;

    bool IsReset() const;
    bool IsProgramming() const;
};

// A parsed event ("Событие" document) as a record; none when it has no
// "Название". An address outside 0..255 or not a number reads as 0.
std::optional<TProgEventRecord> ReadProgEvent(const TSimpleXMLNavigator &event);

class TProgJournal
{
public:
    TProgJournal() = default;
    TProgJournal(const TProgJournal &) = delete;
    TProgJournal &operator=(const TProgJournal &) = delete;

    // Appends the record, except a reset whose device's newest record is
    // not a programming record (or that has none): that one is dropped.
    // Returns the appended record, nullptr when dropped.
    const TProgEventRecord *Record(TProgEventRecord record);
    void Clear();

    const TProgEventRecord *First() const { return FFirst; }
    const TProgEventRecord *Last() const { return FLast; }
    std::size_t Count() const { return FRecords.size(); }
    // Grows whenever the journal is cleared: views must be set again.
    unsigned Generation() const { return FGeneration; }

private:
    std::deque<TProgEventRecord> FRecords; // stable addresses, linked in order
    TProgEventRecord *FFirst = nullptr;
    TProgEventRecord *FLast = nullptr;
    std::array<TProgEventRecord *, 256> FNewestOf{}; // per device address
    unsigned FGeneration = 0;
};

// One journal grid's filter and cursor.
class TJournalView
{
public:
    explicit TJournalView(const TProgJournal &journal) : FJournal(&journal) {}

    // Address 0 shows every record; otherwise the device's records whose
    // change text begins with `path` (all of them when path is empty).
    // Counts the rows in one pass and puts the cursor on the first.
    void SetFilter(int address, std::string path);
    int Address() const { return FAddress; }
    const std::string &Path() const { return FPath; }
    bool Passes(const TProgEventRecord &record) const;

    int RowCount() const { return FRowCount; }
    // A record just appended to the journal: one more row if it passes.
    // True when it did.
    bool Appended(const TProgEventRecord &record);
    // Empty after the journal was cleared.
    void Reset();

    // The record of row r, reached from the cursor's row by stepping over
    // passing records; nullptr outside the rows.
    const TProgEventRecord *Row(int row);

    // The four columns: "Дата", "Время", "Изменение", "Прибор".
    std::string CellText(const TProgEventRecord &record, int column) const;
    std::string ChangeText(const TProgEventRecord &record) const;

    // Steps the cursor has taken since the filter was set (for the tests of
    // its cost).
    long long Steps() const { return FSteps; }

private:
    const TProgEventRecord *nextPassing(const TProgEventRecord *from) const;
    const TProgEventRecord *prevPassing(const TProgEventRecord *from) const;

    const TProgJournal *FJournal;
    unsigned FGeneration = 0;
    int FAddress = 0;
    std::string FPath;
    int FRowCount = 0;
    const TProgEventRecord *FCursor = nullptr;
    int FCursorRow = -1;
    long long FSteps = 0;
};

} // namespace sardon::devtune
