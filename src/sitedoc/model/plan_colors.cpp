/*
 * Holds the plan colour table and the report row colours, each read and written by index with a
 * range check that throws std::out_of_range. Converts the packed colour value to QColor. Each
 * report row also has an on flag that decides whether its colour is reported.
 */
#include "sitedoc/model/plan_colors.h"

#include <stdexcept>
#include <string>

namespace sardon::sitedoc {

namespace {
void checkIndex(int index, int high, const char *table)
{
    // Both bounds are inclusive, so valid indexes run from 0 to high.
    if (index < 0 || index > high)
        throw std::out_of_range(std::string(table) + ": index " + std::to_string(index) + " outside 0.." + std::to_string(high));
}
} // namespace

QColor toQColor(TColor colour)
{
    // Red comes from the low byte, green from the next and blue from the third; higher bits are
    // ignored.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

TColor PlanColors::color(int index) const
{
    checkIndex(index, kHighIndex, "PlanColors");
    return m_colors[static_cast<std::size_t>(index)];
}

void PlanColors::setColor(int index, TColor colour)
{
    checkIndex(index, kHighIndex, "PlanColors");
    m_colors[static_cast<std::size_t>(index)] = colour;
}

void PlanColors::reset()
{
    m_colors = {rgbColor(105, 146, 255), rgbColor(0, 255, 0), rgbColor(0, 255, 253),
                rgbColor(255, 0, 0), rgbColor(255, 255, 255), rgbColor(0, 0, 141)};
}

const ReportRowColors::Entry &ReportRowColors::at(int index) const
{
    checkIndex(index, kHighIndex, "ReportRowColors");
    return m_entries[static_cast<std::size_t>(index)];
}

TColor ReportRowColors::color(int index) const
{
    const Entry &e = at(index);
    // An entry that is off reports -1, and an entry that is on drops bits above 24. storedColor
    // gives the raw stored value.
    return e.on ? (e.colour & 0xFFFFFF) : -1;
}

TColor ReportRowColors::storedColor(int index) const { return at(index).colour; }
bool ReportRowColors::isOn(int index) const { return at(index).on; }

void ReportRowColors::setColor(int index, TColor colour, bool on)
{
    // Called only for its range check, so a bad index throws before anything is written.
    at(index);
    m_entries[static_cast<std::size_t>(index)] = {colour, on};
}

void ReportRowColors::reset()
{
    // Every row becomes white and off, so color returns -1 for each row until it is turned on.
    m_entries.fill({rgbColor(255, 255, 255), false});
}

} // namespace sardon::sitedoc
