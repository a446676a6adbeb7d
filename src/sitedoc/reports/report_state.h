#pragma once
// What a report run carries from element to element: the output mode, the
// sections asked for, the empty-cell text and column count of the current
// header, the spreadsheet row and the colour of the rows being written.

#include "sitedoc/model/plan_colors.h"

#include <cstdint>
#include <string>

namespace sardon::sitedoc::reports {

enum class OutputKind { Html = 0, Sheet = 1, Text = 2 };

// Bits of ReportSections, as the report menu sets them.
namespace ReportSection {
inline constexpr std::uint8_t Links = 0x01;
inline constexpr std::uint8_t Devices = 0x02;
inline constexpr std::uint8_t Zones = 0x04;
inline constexpr std::uint8_t Loops = 0x10;
inline constexpr std::uint8_t Images = 0x20;
inline constexpr std::uint8_t Keys = 0x40;
inline constexpr std::uint8_t All = Links | Devices | Zones | Loops | Images | Keys;
} // namespace ReportSection

// Row kinds, the indexes of ReportRowColors.
enum class RowKind { Plan = 0, Zone = 1, ZoneLoop = 2, OutsideLoop = 3, Link = 4, Device = 5, Reader = 6 };

struct ReportState
{
    OutputKind OutputMode = OutputKind::Html;
    std::uint8_t ReportSections = ReportSection::All;
    std::string EmptyCellText;
    int ColumnCount = 0;
    int SheetRow = 0;
    // Carries over from one report to the next until a row kind sets it.
    TColor CurrentRowColor = -1;

    bool has(std::uint8_t section) const { return (ReportSections & section) != 0; }
    // "#RRGGBB" in upper case, empty when no colour is set.
    std::string CurrentRowColorText() const;
};

// Number of tabs in a header or row text.
int tabCount(const std::string &text);

} // namespace sardon::sitedoc::reports
