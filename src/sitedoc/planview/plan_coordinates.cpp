/*
 * Converts between plan units and view pixels, and sizes the two scroll bars. Plan-to-view scaling
 * is inline in the header. unscaleValue and toPlan undo it for mouse hit-testing. layoutScrollBars
 * works out the bar ranges and the drawing area from the client and picture sizes through sizeBar.
 */
#include "sitedoc/planview/plan_coordinates.h"

#include <limits>

namespace sardon::sitedoc::planview {

namespace {

// Floor division as Pascal's div does it: towards zero.
std::int64_t divTowardsZero(std::int64_t v, std::int64_t d) { return v / d; }

// A bar appears only when the picture is longer than the visible length; otherwise the default
// state is returned: hidden, maximum 1, position 0.
ScrollBarState sizeBar(int visible, int picture, int step, const ScrollBarState &previous)
{
    ScrollBarState bar;
    if (visible < picture) {
        bar.shown = true;
        // Rounded up so that the last partial step can be reached: visible 600, picture 1000 and
        // step 40 give (400 + 39) / 40 = 10.
        bar.maximum = (picture - visible + step - 1) / step;
        // A bar that was already shown keeps its position, clamped to the new maximum (12 becomes
        // 10 in the example above); a newly shown bar starts at 0.
        bar.position = previous.shown ? std::min(previous.position, bar.maximum) : 0;
    }
    return bar;
}

} // namespace

std::optional<std::int32_t> unscaleValue(std::int64_t v, int code)
{
    if (!isValidScaleCode(code))
        return std::nullopt;
    // The inverse of scaleValue: a magnifying code divides, and a reducing code multiplies by code
    // - 100. With code 4, 50 gives 12 and -50 gives -12; with code 104, 50 gives 200.
    return fitsInt32(code <= 100 ? divTowardsZero(v, code) : v * (code - 100));
}

std::optional<QRect> PlanTransform::rectToView(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) const
{
    const auto a = toView(x1, y1);
    const auto b = toView(x2, y2);
    if (!a || !b)
        return std::nullopt;
    return QRect(*a, *b);
}

std::optional<QPoint> PlanTransform::toPlan(QPoint view) const
{
    // The scroll offsets are added back before unscaling, which undoes the subtraction toView
    // makes after scaling.
    const auto x = unscaleValue(std::int64_t(view.x()) + xOffset(), scaleCode);
    const auto y = unscaleValue(std::int64_t(view.y()) + yOffset(), scaleCode);
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

ScrollLayout layoutScrollBars(QSize client, QSize picture, const ScrollLayout &previous)
{
    ScrollLayout layout = previous;
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass sizes both bars from the strips shown after the previous pass, so a bar that
        // appears in the first pass narrows the other dimension for the second.
        const int width = client.width() - (layout.vertical.shown ? kScrollStrip : 0);
        const int height = client.height() - (layout.horizontal.shown ? kScrollStrip : 0);
        const ScrollBarState h = sizeBar(width, picture.width(), kHorizontalStep, previous.horizontal);
        const ScrollBarState v = sizeBar(height, picture.height(), kVerticalStep, previous.vertical);
        layout.horizontal = h;
        layout.vertical = v;
    }
    // The drawing area uses the strips of the final pass.
    layout.visible = QSize(client.width() - (layout.vertical.shown ? kScrollStrip : 0),
                           client.height() - (layout.horizontal.shown ? kScrollStrip : 0));
    return layout;
}

} // namespace sardon::sitedoc::planview
