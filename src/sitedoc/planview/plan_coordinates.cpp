#include "sitedoc/planview/plan_coordinates.h"

#include <limits>

namespace sardon::sitedoc::planview {

namespace {

std::optional<std::int32_t> fit32(std::int64_t v)
{
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Floor division as Pascal's div does it: towards zero.
std::int64_t divTowardsZero(std::int64_t v, std::int64_t d) { return v / d; }

ScrollBarState sizeBar(int visible, int picture, int step, const ScrollBarState &previous)
{
    ScrollBarState bar;
    if (visible < picture) {
        bar.shown = true;
        bar.maximum = (picture - visible + step - 1) / step;
        bar.position = previous.shown ? std::min(previous.position, bar.maximum) : 0;
    }
    return bar;
}

} // namespace

bool isValidScaleCode(int code)
{
    switch (code) {
    case 1: case 2: case 4: case 8: case 102: case 104: case 108:
        return true;
    default:
        return false;
    }
}

std::optional<std::int32_t> scaleValue(std::int64_t v, int code)
{
    if (!isValidScaleCode(code))
        return std::nullopt;
    return fit32(code <= 100 ? v * code : divTowardsZero(v, code - 100));
}

std::optional<std::int32_t> unscaleValue(std::int64_t v, int code)
{
    if (!isValidScaleCode(code))
        return std::nullopt;
    return fit32(code <= 100 ? divTowardsZero(v, code) : v * (code - 100));
}

std::optional<QPoint> PlanTransform::toView(std::int64_t x, std::int64_t y) const
{
    const auto sx = scaleValue(x, scaleCode);
    const auto sy = scaleValue(y, scaleCode);
    if (!sx || !sy)
        return std::nullopt;
    const auto vx = fit32(std::int64_t(*sx) - xOffset());
    const auto vy = fit32(std::int64_t(*sy) - yOffset());
    if (!vx || !vy)
        return std::nullopt;
    return QPoint(*vx, *vy);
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
        const int width = client.width() - (layout.vertical.shown ? kScrollStrip : 0);
        const int height = client.height() - (layout.horizontal.shown ? kScrollStrip : 0);
        const ScrollBarState h = sizeBar(width, picture.width(), kHorizontalStep, previous.horizontal);
        const ScrollBarState v = sizeBar(height, picture.height(), kVerticalStep, previous.vertical);
        layout.horizontal = h;
        layout.vertical = v;
    }
    layout.visible = QSize(client.width() - (layout.vertical.shown ? kScrollStrip : 0),
                           client.height() - (layout.horizontal.shown ? kScrollStrip : 0));
    return layout;
}

} // namespace sardon::sitedoc::planview
