#pragma once
// From plan units (the integers stored in the graphic base) to the pixels of the
// view and back: a scale code and the scroll offsets of the two bars.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <limits>
#include <optional>

namespace sardon::sitedoc::planview {

// Scale codes: 1 actual size; 2, 4, 8 magnify; 102, 104, 108 reduce by 2, 4, 8.
inline constexpr int kActualSize = 1;
// Pixels per unit of the horizontal and the vertical scroll bar.
inline constexpr int kHorizontalStep = 40;
inline constexpr int kVerticalStep = 20;

// Inline: every mark, stroke and symbol of a repaint is mapped through them.
inline bool isValidScaleCode(int code)
{
    switch (code) {
    case 1: case 2: case 4: case 8: case 102: case 104: case 108:
        return true;
    default:
        return false;
    }
}

inline std::optional<std::int32_t> fitsInt32(std::int64_t v)
{
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// v scaled by the code; nullopt when the result leaves 32 bits or the code is unknown.
// A reduction divides as Pascal's div does: towards zero.
inline std::optional<std::int32_t> scaleValue(std::int64_t v, int code)
{
    if (!isValidScaleCode(code))
        return std::nullopt;
    return fitsInt32(code <= 100 ? v * code : v / (code - 100));
}
// The reverse: view units back to plan units.
std::optional<std::int32_t> unscaleValue(std::int64_t v, int code);

// The mapping in force while a view is painted or hit-tested.
struct PlanTransform
{
    int scaleCode = kActualSize;
    int hPosition = 0;              // scroll bar positions, in bar units
    int vPosition = 0;
    bool hBarShown = false;
    bool vBarShown = false;

    // Pixel offsets that scrolling subtracts (0 on an axis whose bar is hidden).
    int xOffset() const { return hBarShown ? hPosition * kHorizontalStep : 0; }
    int yOffset() const { return vBarShown ? vPosition * kVerticalStep : 0; }

    // Plan point to view pixel; nullopt on 32-bit overflow.
    std::optional<QPoint> toView(std::int64_t x, std::int64_t y) const
    {
        const auto sx = scaleValue(x, scaleCode);
        const auto sy = scaleValue(y, scaleCode);
        if (!sx || !sy)
            return std::nullopt;
        const auto vx = fitsInt32(std::int64_t(*sx) - xOffset());
        const auto vy = fitsInt32(std::int64_t(*sy) - yOffset());
        if (!vx || !vy)
            return std::nullopt;
        return QPoint(*vx, *vy);
    }
    // Plan rectangle (x1, y1, x2, y2) to view pixels, corners mapped separately.
    std::optional<QRect> rectToView(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) const;
    // Mouse position in view pixels to plan units (for hit-testing).
    std::optional<QPoint> toPlan(QPoint view) const;
};

// Scroll bar state of the view after sizing.
struct ScrollBarState
{
    bool shown = false;
    int maximum = 1;
    int position = 0;
};

struct ScrollLayout
{
    ScrollBarState horizontal;
    ScrollBarState vertical;
    QSize visible;                  // drawing area: client size less the shown strips
};

inline constexpr int kScrollStrip = 18;

// Sizes both bars for a picture in a client area. It runs twice, since showing
// one bar narrows the other dimension; a shown bar keeps its position unless it
// exceeds the new maximum.
ScrollLayout layoutScrollBars(QSize client, QSize picture, const ScrollLayout &previous);

} // namespace sardon::sitedoc::planview
