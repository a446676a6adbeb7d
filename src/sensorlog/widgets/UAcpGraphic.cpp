/*
 * Draws one sensor's ADC levels over a time period as a plot of one or three series, with a value
 * axis, a grid, optional scrollers and a readout in the title line, and turns mouse drags into new
 * periods or value ranges. The series are fetched lazily. Setters that change what is plotted or
 * where it is drawn drop the series, and the next paint asks the owner to fill one point per pixel
 * column through OnGetSeries. The hit areas recorded during each paint decide what a later press
 * grabs. Chosen periods leave through periodChosen. The graph namespace holds the pure mappings
 * between levels, pixels and times.
 */
#include "sensorlog/widgets/UAcpGraphic.h"

#include "common/core/date_time_value.h"
#include "sensorlog/core/UCXXConvert.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sardon::sensorlog {

namespace graph {

// Maps a level in min..max onto 255 pixels above kPlotBottom, and pins levels outside the plot to
// the clip lines so that they still show as edge marks. For example, with min 0, max 100 and value
// 50, 50 * 2.55 = 127.5 rounds to 128, so y is kPlotBottom - 128.
int yOfValue(int value, int min, int max)
{
    const int y = max > min
                      ? kPlotBottom - static_cast<int>(std::lround((value - min) * 255.0 / (max - min)))
                      : kPlotBottom - value;
    if (y < kPlotTop)
        return kClipAbove;
    if (y > kPlotBottom)
        return kClipBelow;
    return y;
}

// The inverse of yOfValue. With min 0 and max 100, y = kPlotBottom - 128 gives 128 / 2.55 = 50.2,
// which rounds to 50. When max <= min, one pixel stands for one level.
int valueAtY(int y, int min, int max)
{
    if (max <= min)
        return kPlotBottom - y;
    const double k = 255.0 / (max - min);
    return min + static_cast<int>(std::lround((kPlotBottom - y) / k));
}

// Linear interpolation across the plot. With left 40, width 200 and period 0..1, column 140 gives
// 0.5. A zero or negative width returns begin, so nothing is divided by zero.
double timeOfColumn(int x, int left, int width, double begin, double end)
{
    if (width <= 0)
        return begin;
    return begin + (end - begin) * (x - left) / width;
}

// Aims at about ten lines over the range and never uses a step below 1. For 0..255, 25.5 rounds to
// 26. For 0..5, 0.5 rounds to 1.
int autoGridStep(int min, int max) { return std::max(1, static_cast<int>(std::lround((max - min) / 10.0))); }

} // namespace graph

using namespace graph;

namespace {

QString timeText(double t) { return datetime::format(t); }

void drawArrowHead(QPainter &p, QPoint tip, int dx, int dy)
{
    // A small filled triangle pointing from (tip - (dx, dy) * 5) to tip.
    const QPoint back(tip.x() - dx * 5, tip.y() - dy * 5);
    // The side offset is perpendicular to (dx, dy) for the axis-aligned directions used here, so
    // the head is 5 pixels long and 6 pixels wide.
    const QPoint side(dy * 3, dx * 3);
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back + side);
    path.lineTo(back - side);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

} // namespace

// The body calls now(), which needs m_clock set. The initial period runs from the whole-number
// part of now to one past it.
TAcpGraphic::TAcpGraphic(QWidget *parent)
    : QWidget(parent), m_bgColor(palette().color(QPalette::Button)), m_clock([] { return datetime::now(); })
{
    setFixedHeight(kHeight);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const double today = std::floor(now());
    m_periodBegin = today;
    m_periodEnd = today + 1;
}

TAcpGraphic::~TAcpGraphic() = default;

// ------------------------------------------------------------- properties

void TAcpGraphic::setBGColor(const QColor &c) { m_bgColor = c; update(); }
// These colours only affect drawing, so a repaint is enough and the series are kept.
void TAcpGraphic::setSetkaColor(const QColor &c) { m_setkaColor = c; update(); }
void TAcpGraphic::setAxisColor(const QColor &c) { m_axisColor = c; update(); }

// Any change of sensor makes the fetched series stale, so they are dropped and fetched again on
// the next paint.
void TAcpGraphic::setAddress(std::uint8_t address)
{
    m_address = address;
    m_titleLine = title();
    dropSeries();
}

void TAcpGraphic::setLoop(std::uint8_t loop)
{
    m_loop = loop;
    m_titleLine = title();
    dropSeries();
}

void TAcpGraphic::setSCALE_Y(bool on) { m_scaleY = on; update(); }
void TAcpGraphic::setHScroll(bool on) { m_hScroll = on; update(); }

// The scroller widens the left margin, so the columns move and the fetched series no longer line
// up with them.
void TAcpGraphic::setVScroll(bool on)
{
    m_vScroll = on;
    dropSeries(); // the plot's width changes with the margin
}

void TAcpGraphic::setPeriodBegin(double t) { m_periodBegin = t; dropSeries(); }
void TAcpGraphic::setPeriodEnd(double t) { m_periodEnd = t; dropSeries(); }

// Text size moves the left margin through computeLeftZeroPos, which is why the series are dropped
// as well.
void TAcpGraphic::setFontSize(int size)
{
    m_fontSize = std::clamp(size, 1, 255);
    dropSeries();
}

// Any count other than 3 becomes 1. Series that are already fetched are resized and refilled at
// once rather than dropped.
void TAcpGraphic::setCountSeries(int count)
{
    m_countSeries = count == 3 ? 3 : 1;
    if (m_haveSeries) {
        m_series.resize(static_cast<std::size_t>(m_countSeries));
        for (TSerie &s : m_series)
            s.points.assign(static_cast<std::size_t>(std::max(0, plotWidth())), TSeriePoint{});
        fetchSeries();
    }
    update();
}

// The range is kept at least one level wide, so the scaling never divides by zero. For example,
// min 300 and max 10 become 254 and 255.
void TAcpGraphic::setVisibleRange(int min, int max)
{
    m_min = std::clamp(min, 0, 254);
    m_max = std::clamp(max, m_min + 1, 255);
    update();
}

// A value outside the enum falls back to automatic steps.
void TAcpGraphic::setGridMode(TGridMode mode)
{
    m_gridMode = mode >= kGridAuto && mode <= kGridNone ? mode : kGridAuto;
    update();
}

void TAcpGraphic::setGridStep(int step) { m_gridStep = std::clamp(step, 1, 255); update(); }

void TAcpGraphic::setHistogram(bool on) { m_histogram = on; dropSeries(); }

void TAcpGraphic::setClock(std::function<double()> clock) { m_clock = std::move(clock); }

double TAcpGraphic::now() const { return m_clock(); }

// ------------------------------------------------------------- operations

void TAcpGraphic::SetSensor(std::uint8_t address, std::uint8_t loop)
{
    m_address = address;
    m_loop = loop;
    m_titleLine = title();
    dropSeries();
}

// The end comes before the begin in the arguments. When synchronising, the new begin is reported
// only when it differs from the last one reported, so repeated calls with the same period stay
// quiet.
void TAcpGraphic::SetPeriod(double end, double begin)
{
    if (m_synchronize && begin != m_lastReportedBegin) {
        m_lastReportedBegin = begin;
        emit OnGetNewBeginDateTime(begin);
    }
    m_periodBegin = begin;
    m_periodEnd = end;
    dropSeries();
}

void TAcpGraphic::Refresh() { dropSeries(); }

// Moves the period by m_heldArrow (-1 or +1) times the data extent spread over width() - 60
// pixels. For example, 10 days of data in a 660-pixel widget shift the period by 1/60 day per
// tick. A zero or non-finite shift changes nothing.
void TAcpGraphic::scrollTick()
{
    if (m_heldArrow == 0 || width() <= 60)
        return;
    const double shift = m_heldArrow * (m_lastTime - m_firstTime) / (width() - 60);
    if (!(std::isfinite(shift) && shift != 0))
        return;
    choosePeriod(0, m_periodBegin + shift, m_periodEnd + shift);
}

// An address or loop of 0 means no sensor, which leaves an empty title.
QString TAcpGraphic::title() const
{
    if (m_address == 0 || m_loop == 0)
        return {};
    return QStringLiteral("Адрес: %1, шлейф: %2").arg(m_address).arg(m_loop);
}

int TAcpGraphic::plotWidth() const { return width() - m_leftZeroPos - kRightMargin; }

double TAcpGraphic::timeOfColumn(int x) const
{
    return graph::timeOfColumn(x, m_leftZeroPos, plotWidth(), m_periodBegin, m_periodEnd);
}

// Fetches on demand, so callers always get series sized to the current plot width.
const TSeries &TAcpGraphic::series()
{
    if (!m_haveSeries)
        fetchSeries();
    return m_series;
}

void TAcpGraphic::dropSeries()
{
    m_series.clear();
    m_haveSeries = false;
    update();
}

const TConversionSet *TAcpGraphic::firstSet() const
{
    return m_series.empty() ? nullptr : m_series.front().conversion;
}

QFont TAcpGraphic::textFont(bool bold) const
{
    QFont f = font();
    f.setPointSize(m_fontSize);
    f.setBold(bold);
    return f;
}

// The margin fits the widest value text of the first conversion set in bold, or "000" when there
// is none, plus the vertical scroller and 10 pixels.
int TAcpGraphic::computeLeftZeroPos() const
{
    const TConversionSet *set = firstSet();
    const QString widest = set ? set->formatValue(kWidestSample, 0) : QStringLiteral("000");
    const QFontMetrics fm(textFont(true));
    return fm.horizontalAdvance(widest) + (m_vScroll ? kVScrollWidth : 0) + 10;
}

void TAcpGraphic::fetchSeries()
{
    // The margin depends on the first series' conversion, which the owner
    // only tells when filling them: when it moves, the plot's columns move
    // with it, so the series are asked once more for the new width.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The margin is recomputed first because the column count depends on it.
        m_leftZeroPos = computeLeftZeroPos();
        const int columns = std::max(0, plotWidth());
        m_series.assign(static_cast<std::size_t>(m_countSeries), TSerie{});
        for (TSerie &s : m_series)
            s.points.assign(static_cast<std::size_t>(columns), TSeriePoint{});
        // With no columns the owner is not asked, and every series stays empty.
        if (columns > 0)
            emit OnGetSeries(&m_series);
        // Whatever the owner did, every series keeps one point per column.
        for (TSerie &s : m_series)
            s.points.resize(static_cast<std::size_t>(columns));
        m_haveSeries = true;
        // Stops as soon as the owner's conversion leaves the margin unchanged; there are at most
        // two rounds.
        if (computeLeftZeroPos() == m_leftZeroPos)
            break;
    }
}

// ------------------------------------------------------------------ paint

void TAcpGraphic::resizeEvent(QResizeEvent *event)
{
    // A new width means a new column count, so the series are fetched again.
    QWidget::resizeEvent(event);
    dropSeries();
}

// Fits the range to the present points only. Fewer than two distinct levels (lo >= hi, including
// no points at all) fall back to the full 0..255, so the range always stays at least one level
// wide.
void TAcpGraphic::autoScale()
{
    int lo = 256, hi = -1;
    for (const TSerie &s : m_series)
        for (const TSeriePoint &pt : s.points)
            if (pt.present) {
                lo = std::min<int>(lo, pt.value);
                hi = std::max<int>(hi, pt.value);
            }
    if (lo < hi) {
        m_min = lo;
        m_max = hi;
    } else {
        m_min = 0;
        m_max = 255;
    }
}

// The thumbs are a shade of the background, so that they read as part of the
// scroller whatever the axis colour.
QColor TAcpGraphic::thumbFill() const { return m_bgColor.lightness() > 96 ? m_bgColor.darker(140) : m_bgColor.lighter(160); }

// The label converts the level, clamped to 0..255, through the first set's scale. Without a set,
// the raw level is shown.
QString TAcpGraphic::valueLabel(int value) const
{
    const TConversionSet *set = firstSet();
    if (!set)
        return QString::number(value);
    const auto pos = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    return set->formatValue(0, set->scaleValue(pos));
}

void TAcpGraphic::paintEvent(QPaintEvent *)
{
    if (!m_haveSeries)
        fetchSeries();
    // Recomputed even when the series were already there, because the font or the first set may
    // have changed since they were fetched.
    m_leftZeroPos = computeLeftZeroPos();
    // Hit areas are rebuilt on every paint. Areas of parts not drawn this time stay empty and
    // cannot catch a press.
    m_hits = {};

    QPainter p(this);
    p.fillRect(rect(), m_bgColor);
    p.setPen(m_axisColor);
    p.setFont(textFont(true));
    const QFontMetrics fm(p.font());
    const int fontHeight = fm.height();
    p.drawText(QRect(0, 5, width(), fontHeight), Qt::AlignHCenter | Qt::AlignTop, m_titleLine);

    if (m_hScroll)
        paintHScroller(p, fontHeight);
    paintAxes(p);
    p.setFont(textFont(false));
    // Runs before the grid and the series, so both use the fitted range.
    if (m_scaleY)
        autoScale();
    paintGrid(p);
    if (m_vScroll)
        paintVScroller(p);
    paintSeries(p);
    // Drawn last so that the zoom line lies on top of the series.
    if (m_drag == Drag::ZoomIn)
        paintZoomLine(p);
}

// The thumb spans the period in proportion to the known data time, from m_firstTime to m_lastTime.
// With data from 100 to 110, period 105..107 and a 200-pixel plot, the centre is 6 * 20 = 120 and
// the width is 40, so the thumb runs from left + 100 to left + 140.
void TAcpGraphic::paintHScroller(QPainter &p, int fontHeight)
{
    // Below the period texts, which start at y = 285.
    const int y = 292 + fontHeight;
    const int left = m_leftZeroPos;
    const int right = width() - kRightMargin;
    if (right <= left)
        return;
    p.setPen(m_axisColor);
    p.drawLine(left, y - 3, right, y - 3);
    p.drawLine(left, y + 3, right, y + 3);
    drawArrowHead(p, QPoint(left - 5, y), -1, 0);
    drawArrowHead(p, QPoint(right + 5, y), 1, 0);
    m_hits.leftArrow = QRect(left - 5, y - 4, 5, 9);
    m_hits.rightArrow = QRect(right + 1, y - 4, 5, 9);

    // The known extent grows to include the period end, so a period past the last data still fits
    // on the scroller.
    if (m_periodEnd > m_lastTime)
        m_lastTime = m_periodEnd;
    // No thumb is drawn unless the period overlaps a non-empty known extent that has a positive
    // start.
    if (!(m_lastTime > m_periodBegin && m_firstTime < m_periodEnd && m_lastTime > m_firstTime && m_firstTime > 0))
        return;
    const double pw = right - left;
    const double extent = m_lastTime - m_firstTime;
    // Any part of the period before the first data is left off the thumb.
    const double begin = std::max(m_periodBegin, m_firstTime);
    const double centre = ((begin + m_periodEnd) / 2 - m_firstTime) * pw / extent;
    const double w = (m_periodEnd - begin) * pw / extent;
    if (!std::isfinite(centre) || !std::isfinite(w))
        return;
    if (w >= kMinThumb) {
        const int x0 = left + static_cast<int>(std::lround(centre - w / 2));
        const int x1 = left + static_cast<int>(std::lround(centre + w / 2));
        const QRect bar(x0, y - 2, x1 - x0 + 1, 5);
        p.fillRect(bar, thumbFill());
        p.drawRect(bar.adjusted(0, 0, -1, -1));
        const int mid = (x0 + x1) / 2;
        for (int g = -2; g <= 2; g += 2)
            p.drawLine(mid + g, y - 1, mid + g, y + 1);
        // One-pixel edges, with a hit area a little wider than they are.
        p.drawLine(x0, y - 4, x0, y + 4);
        p.drawLine(x1, y - 4, x1, y + 4);
        m_hits.hLeftEdge = QRect(x0 - 1, y - 4, 3, 9);
        m_hits.hRightEdge = QRect(x1 - 1, y - 4, 3, 9);
        m_hits.hThumb = QRect(x0 + 2, y - 4, std::max(1, x1 - x0 - 3), 9);
    } else {
        // A thumb narrower than kMinThumb becomes a fixed 7-pixel marker, kept whole within the
        // track.
        const int c = std::clamp(left + static_cast<int>(std::lround(centre)), left + 3, right - 3);
        const QRect marker(c - 3, y - 4, 7, 9);
        p.fillRect(marker, m_axisColor);
        m_hits.hThumb = marker;
    }
}

// The vertical axis runs past kPlotBottom down to the period texts, with the begin time at the
// left and the end time right-aligned at the arrow.
void TAcpGraphic::paintAxes(QPainter &p)
{
    const int x = m_leftZeroPos;
    const int right = width() - kRightMargin;
    p.setPen(m_axisColor);
    p.drawLine(x, kPlotTop, x, 293);
    drawArrowHead(p, QPoint(x, kPlotTop - 5), 0, -1);
    p.drawLine(x - 3, kPlotBottom, right - 3, kPlotBottom);
    drawArrowHead(p, QPoint(right + 2, kPlotBottom), 1, 0);
    const QFontMetrics fm(p.font());
    p.drawText(QPoint(x + 3, 285 + fm.ascent()), timeText(m_periodBegin));
    const QString endText = timeText(m_periodEnd);
    p.drawText(QPoint(right - fm.horizontalAdvance(endText), 285 + fm.ascent()), endText);
}

void TAcpGraphic::paintGrid(QPainter &p)
{
    const QFontMetrics fm(p.font());
    const int fh = fm.height();
    const int axis = m_leftZeroPos;
    const int right = width() - kRightMargin;
    const auto label = [&](int value, int y) {
        const QString t = valueLabel(value);
        p.setPen(m_axisColor);
        p.drawText(QRect(0, y - fh / 2, axis - 4, fh), Qt::AlignRight | Qt::AlignVCenter, t);
    };
    const auto gridLine = [&](int y) {
        p.setPen(m_setkaColor);
        p.drawLine(axis + 1, y, right, y);
    };
    // The grid follows the plot scaling, so j levels above m_min lie j * k pixels above
    // kPlotBottom.
    const int range = m_max - m_min;
    const double k = range > 0 ? 255.0 / range : 1.0;
    switch (m_gridMode) {
    case kGridAuto: {
        const int step = autoGridStep(m_min, m_max);
        for (int j = 0; j <= range; j += step) {
            const int y = kPlotBottom - static_cast<int>(std::lround(j * k));
            if (j != 0)
                gridLine(y);
            label(m_min + j, y);
        }
        break;
    }
    case kGridManual: {
        // A label is skipped when it would overlap the previous one. With k = 1, step 5 and a
        // 14-pixel font, levels 0, 15, 30 and so on get labels, and the lines between them do not.
        int lastLabelY = kPlotBottom + fh; // so that the bottom line gets its label
        for (int j = 0; j <= range; j += m_gridStep) {
            const int y = kPlotBottom - static_cast<int>(std::lround(j * k));
            if (j != 0)
                gridLine(y);
            if (lastLabelY - y >= fh) {
                label(m_min + j, y);
                p.setPen(m_axisColor);
                p.drawLine(axis - 2, y, axis - 1, y);
                lastLabelY = y;
            }
        }
        break;
    }
    // Only the ends of the range get labels.
    case kGridNone:
        label(m_max, kPlotTop);
        label(m_min, kPlotBottom);
        break;
    }
    // The unit of the first set goes at the top of the label column.
    if (const TConversionSet *set = firstSet()) {
        const QString unit = set->unitText();
        p.setPen(m_axisColor);
        p.drawText(QRect(0, fh / 2 + 10 - fh / 2, axis - 6, fh), Qt::AlignRight | Qt::AlignVCenter, unit);
    }
}

// The thumb uses one pixel per raw level 0..255, independent of the plot scaling. With min 50 and
// max 150 it spans kPlotBottom - 150 to kPlotBottom - 50, which is 101 pixels.
void TAcpGraphic::paintVScroller(QPainter &p)
{
    const int x0 = 2, x1 = kVScrollWidth;
    p.setPen(m_axisColor);
    p.drawLine(x0, kPlotTop, x0, kClipBelow);
    p.drawLine(x1, kPlotTop, x1, kClipBelow);
    drawArrowHead(p, QPoint((x0 + x1) / 2, kPlotTop - 6), 0, -1);
    drawArrowHead(p, QPoint((x0 + x1) / 2, kClipBelow + 6), 0, 1);
    const int top = kPlotBottom - m_max;
    const int bottom = kPlotBottom - m_min;
    // The edge hit areas are 4 pixels tall and the thumb area starts below them, so a press on an
    // edge never grabs the thumb.
    if (bottom - top >= kMinThumb) {
        const QRect bar(x0 + 1, top, x1 - x0 - 1, bottom - top + 1);
        p.fillRect(bar, thumbFill());
        const int mid = (top + bottom) / 2;
        for (int g = -2; g <= 2; g += 2)
            p.drawLine(x0 + 2, mid + g, x1 - 2, mid + g);
        p.fillRect(QRect(x0 + 1, top, x1 - x0 - 1, 2), m_axisColor);
        p.fillRect(QRect(x0 + 1, bottom - 1, x1 - x0 - 1, 2), m_axisColor);
        m_hits.vTop = QRect(x0, top - 1, x1 - x0 + 1, 4);
        m_hits.vBottom = QRect(x0, bottom - 2, x1 - x0 + 1, 4);
        m_hits.vThumb = QRect(x0, top + 3, x1 - x0 + 1, std::max(1, bottom - top - 5));
    } else {
        const int c = (top + bottom) / 2;
        const QRect marker(x0 + 1, c - 3, x1 - x0 - 1, 7);
        p.fillRect(marker, m_axisColor);
        m_hits.vThumb = marker;
    }
}

void TAcpGraphic::paintSeries(QPainter &p)
{
    // The clip includes the clip lines, so levels pinned there by yOfValue stay visible.
    p.setClipRect(QRect(m_leftZeroPos, kClipAbove, std::max(0, plotWidth() + 1), kClipBelow - kClipAbove + 1));
    for (std::size_t si = 0; si < m_series.size(); ++si) {
        const TSerie &s = m_series[si];
        QPen pen{QColor::fromRgba(s.color)};
        // The third series gets a 2-pixel pen.
        pen.setWidth(si == 2 ? 2 : 1);
        p.setPen(pen);
        bool havePrev = false;
        int prevY = 0;
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            const TSeriePoint &pt = s.points[i];
            // A missing point breaks the line, so gaps in the data stay gaps.
            if (!pt.present) {
                havePrev = false;
                continue;
            }
            const int x = m_leftZeroPos + static_cast<int>(i);
            const int y = yOfValue(pt.value, m_min, m_max);
            // In histogram mode a bar is drawn only when the previous column had a point, so the
            // first point after a gap draws nothing.
            if (m_histogram) {
                if (havePrev)
                    p.drawLine(x, y, x, kClipBelow);
            } else if (!havePrev) {
                p.drawPoint(x, y);
            } else {
                // Two neighbours pinned to the same clip line draw no segment, so a stretch of
                // out-of-range data does not paint a line along the edge.
                const bool alongEdge = prevY == y && (y == kClipAbove || y == kClipBelow);
                if (!alongEdge)
                    p.drawLine(x - 1, prevY, x, y);
            }
            havePrev = true;
            prevY = y;
        }
    }
    p.setClipping(false);
}

// A dotted black and white line, visible on any background, shows the span being dragged at the
// pointer's height, clamped to the plot.
void TAcpGraphic::paintZoomLine(QPainter &p)
{
    const int y = std::clamp(m_dragPos.y(), kPlotTop, kPlotBottom);
    const int a = clampColumn(std::min(m_pressPos.x(), m_dragPos.x()));
    const int b = clampColumn(std::max(m_pressPos.x(), m_dragPos.x()));
    for (int x = a; x <= b; ++x) {
        p.setPen(x % 2 ? Qt::black : Qt::white);
        p.drawPoint(x, y);
    }
}

// ------------------------------------------------------------------ mouse

bool TAcpGraphic::insidePlot(const QPoint &pt) const
{
    return pt.x() >= m_leftZeroPos && pt.x() <= width() - kRightMargin && pt.y() >= kPlotTop
           && pt.y() <= kPlotBottom;
}

// The upper bound is kept at or above the lower one, as std::clamp requires, even when the widget
// is narrower than its margins.
int TAcpGraphic::clampColumn(int x) const { return std::clamp(x, m_leftZeroPos, std::max(m_leftZeroPos, width() - kRightMargin)); }

// Type 10 marks a period that runs to now, and 0 a fixed one. The period is applied before the
// signal goes out.
void TAcpGraphic::choosePeriod(int type, double begin, double end)
{
    m_periodType = type;
    SetPeriod(end, begin);
    emit periodChosen(type, begin, end);
}

// Drags are measured from the state at the press, so the period and range at the press are saved
// before anything moves.
void TAcpGraphic::mousePressEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    m_pressPos = m_dragPos = pt;
    m_pressBegin = m_periodBegin;
    m_pressEnd = m_periodEnd;
    m_pressMin = m_min;
    m_pressMax = m_max;
    m_drag = Drag::None;
    m_rightHeld = false;
    if (event->button() == Qt::LeftButton) {
        // The hit areas recorded in the last paint are tried in order; the first that contains the
        // point picks the drag.
        if (m_hits.hLeftEdge.contains(pt))
            m_drag = Drag::HLeftEdge;
        else if (m_hits.hRightEdge.contains(pt))
            m_drag = Drag::HRightEdge;
        else if (m_hits.hThumb.contains(pt))
            m_drag = Drag::HThumb;
        else if (m_hits.vTop.contains(pt))
            m_drag = Drag::VTop;
        else if (m_hits.vBottom.contains(pt))
            m_drag = Drag::VBottom;
        else if (m_hits.vThumb.contains(pt))
            m_drag = Drag::VThumb;
        else if (m_hits.leftArrow.contains(pt) || m_hits.rightArrow.contains(pt)) {
            m_drag = Drag::Arrow;
            // scrollTick reads this direction while the button is held.
            m_heldArrow = m_hits.leftArrow.contains(pt) ? -1 : 1;
        } else if (insidePlot(pt))
            m_drag = Drag::ZoomIn;
    } else if (event->button() == Qt::RightButton) {
        // A right press only marks the button as held. The release decides between a context menu
        // and a zoom out.
        m_rightHeld = true;
        if (insidePlot(pt))
            m_drag = Drag::ZoomOut;
    }
    update();
}

void TAcpGraphic::contextMenuEvent(QContextMenuEvent *event)
{
    // X11 asks for the menu on the right button's press, before it is known
    // whether the user clicks or drags to zoom out; the release decides.
    event->accept();
    // Menus requested by the mouse are left to the release. Keyboard and other requests are
    // answered here.
    if (event->reason() != QContextMenuEvent::Mouse)
        emit contextMenuWanted(event->pos());
}

void TAcpGraphic::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    m_dragPos = pt;
    // Horizontal drags convert pixels through the whole data extent, because the scroller spans
    // it. With 10 days over 200 columns, a 20-pixel drag moves the period by 1 day. The dv value
    // is positive when the pointer moves up.
    const double extent = m_lastTime - m_firstTime;
    const int pw = plotWidth();
    const double perColumn = pw > 0 && extent > 0 ? extent / pw : 0;
    const double dt = (pt.x() - m_pressPos.x()) * perColumn;
    const int dv = m_pressPos.y() - pt.y();
    switch (m_drag) {
    case Drag::None:
    case Drag::Arrow:
        updateReadout(pt);
        updateCursor(pt);
        return;
    case Drag::ZoomIn:
    case Drag::ZoomOut:
        update();
        return;
    case Drag::HThumb: {
        if (perColumn <= 0)
            return;
        // The thumb keeps the period's length and slides it back inside first time .. min(now,
        // last time). A period that ends at now is marked as following it.
        const double limit = std::min(now(), m_lastTime);
        double begin = m_pressBegin + dt, end = m_pressEnd + dt;
        if (begin < m_firstTime) {
            end += m_firstTime - begin;
            begin = m_firstTime;
        }
        if (end > limit) {
            begin -= end - limit;
            end = limit;
        }
        choosePeriod(end >= now() ? 10 : 0, begin, end);
        return;
    }
    case Drag::HRightEdge: {
        if (perColumn <= 0)
            return;
        const double t = now();
        // The end stays at least one column after the begin. Once it reaches now, it snaps to now
        // and the period follows now.
        double end = std::max(m_pressEnd + dt, m_periodBegin + perColumn);
        const bool reachesNow = end >= t;
        if (reachesNow)
            end = std::max(t, m_periodBegin + perColumn);
        choosePeriod(reachesNow ? 10 : 0, m_periodBegin, end);
        return;
    }
    case Drag::HLeftEdge: {
        if (perColumn <= 0)
            return;
        // The begin stays between the first data, but not before 0, and one column before the end.
        // A following period keeps following.
        const double begin = std::clamp(m_pressBegin + dt, std::max(0.0, m_firstTime), m_periodEnd - perColumn);
        choosePeriod(m_periodType == 0 ? 0 : 10, begin, m_periodEnd);
        return;
    }
    case Drag::VThumb: {
        // The shift is clamped so the moved range stays inside 0..255.
        const int shift = std::clamp(dv, -m_pressMin, 255 - m_pressMax);
        // Autoscale is switched off, or the next paint would overwrite the dragged range.
        m_scaleY = false;
        m_min = m_pressMin + shift;
        m_max = m_pressMax + shift;
        update();
        return;
    }
    case Drag::VTop:
        m_scaleY = false;
        // The top edge can come no lower than one level above the bottom edge.
        m_max = std::clamp(m_pressMax + dv, m_min + 1, 255);
        update();
        return;
    case Drag::VBottom:
        m_scaleY = false;
        m_min = std::clamp(m_pressMin + dv, 0, m_max - 1);
        update();
        return;
    }
}

void TAcpGraphic::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    m_heldArrow = 0;
    unsetCursor();
    const QPoint pt = event->position().toPoint();
    // A right click that moves less than the drag distance opens the context menu. exchange clears
    // the held flag so the menu is asked for only once.
    if (event->button() == Qt::RightButton && std::exchange(m_rightHeld, false)
        && (pt - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        update();
        emit contextMenuWanted(pt);
        return;
    }
    if ((drag != Drag::ZoomIn && drag != Drag::ZoomOut) || plotWidth() <= 0) {
        update();
        return;
    }
    // Both ends are clamped to the plot columns. A zero-width drag does nothing.
    const int x1 = clampColumn(std::min(m_pressPos.x(), pt.x()));
    const int x2 = clampColumn(std::max(m_pressPos.x(), pt.x()));
    if (x1 == x2) {
        update();
        return;
    }
    const double t = now();
    double begin, end;
    if (drag == Drag::ZoomIn) {
        begin = std::max(0.0, timeOfColumn(x1));
        end = std::min(t, timeOfColumn(x2));
        // Bounds within one second show nothing a second could not.
        if (timeText(begin) == timeText(end))
            end = begin;
    } else {
        // For a zoom out, the dragged span stands for the whole current period. With a 1-day
        // period, a plot from 40 to 440 and a drag from 140 to 240, s is 1/100 day per pixel, so
        // the begin moves back 1 day and the end forward 2 days: 4 days over 400 pixels.
        const double s = (m_periodEnd - m_periodBegin) / (x2 - x1);
        begin = std::max(0.0, m_periodBegin - s * (x1 - m_leftZeroPos));
        end = std::min(t, m_periodEnd + s * (width() - kRightMargin - x2));
    }
    if (!(end > begin)) {
        update();
        return;
    }
    // A period that reaches now keeps following it.
    if (t > end)
        choosePeriod(0, begin, end);
    else
        choosePeriod(10, begin, t);
}

// Leaving the widget puts the title back in place of the readout.
void TAcpGraphic::leaveEvent(QEvent *)
{
    if (m_titleLine != title()) {
        m_titleLine = title();
        update();
    }
}

// The readout shows the level under the pointer through the inverse mapping, converted by the
// first set's pointerValue, together with the time of the column. Outside the plot, the title is
// restored instead.
void TAcpGraphic::updateReadout(const QPoint &pt)
{
    if (!insidePlot(pt)) {
        if (m_titleLine != title()) {
            m_titleLine = title();
            update();
        }
        return;
    }
    const int value = valueAtY(pt.y(), m_min, m_max);
    QString text;
    QString unit;
    if (const TConversionSet *set = firstSet()) {
        const auto pos = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
        text = set->formatValue(0, set->pointerValue(pos));
        unit = set->unitText();
    } else {
        text = QString::number(value);
    }
    m_titleLine = QStringLiteral("Значение: ") + text + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit)
                  + QStringLiteral(" Время: ") + timeText(timeOfColumn(pt.x()));
    update();
}

// The cursor reflects the hit area under the pointer: a move cursor on either thumb, and a resize
// cursor on the edges.
void TAcpGraphic::updateCursor(const QPoint &pt)
{
    if (m_hits.hThumb.contains(pt) || m_hits.vThumb.contains(pt))
        setCursor(Qt::SizeAllCursor);
    else if (m_hits.hLeftEdge.contains(pt) || m_hits.hRightEdge.contains(pt))
        setCursor(Qt::SizeHorCursor);
    else if (m_hits.vTop.contains(pt) || m_hits.vBottom.contains(pt))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

} // namespace sardon::sensorlog
