#pragma once
// Colour tables of the plan view and of the report rows. Colours are kept as
// the stored settings hold them: 0x00BBGGRR, red in the low byte.

#include <QColor>

#include <array>
#include <cstdint>

namespace sardon::sitedoc {

using TColor = std::int32_t;

constexpr TColor rgbColor(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
QColor toQColor(TColor colour);

// Fill colours of the objects on the plan view; index 0 zones, 1 zone loops,
// 2 loops outside zones, 3 links, 4 devices, 5 reader placements.
class PlanColors
{
public:
    static constexpr int kHighIndex = 5;
    PlanColors() { reset(); }

    // Out-of-range indexes throw std::out_of_range.
    TColor color(int index) const;
    void setColor(int index, TColor colour);
    void reset();

private:
    std::array<TColor, kHighIndex + 1> m_colors{};
};

// Row background colours of the reports, each with an in-use flag; index 0 plan,
// 1 zone, 2 zone loop, 3 loop outside zones, 4 link, 5 device, 6 reader.
class ReportRowColors
{
public:
    static constexpr int kHighIndex = 6;
    ReportRowColors() { reset(); }

    // The colour (low 24 bits) when its flag is on, -1 when it is off.
    TColor color(int index) const;
    TColor storedColor(int index) const;
    bool isOn(int index) const;
    void setColor(int index, TColor colour, bool on);
    void reset();

private:
    struct Entry { TColor colour; bool on; };
    const Entry &at(int index) const;
    std::array<Entry, kHighIndex + 1> m_entries{};
};

} // namespace sardon::sitedoc
