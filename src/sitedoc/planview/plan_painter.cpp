/*
 * Draws the plan view in a fixed stacking order: background and plan picture, zones, links, loop
 * routes with captions and detector marks, then devices. preparePictureLayer turns a plan picture,
 * once, into an image whose white pixels are transparent. A PlanPainter then paints either
 * everything (paintAll) or one view rectangle (paintArea), taking its object lists from a
 * PlanHitIndex. Coordinates pass through the context's PlanTransform, and anything whose
 * coordinates overflow 32 bits is skipped. When the target is an unshared RGB32 image with no
 * transform and no clip, symbols, frames and axis-aligned lines are written straight into its
 * pixels, limited by m_pixelClip; otherwise the same drawing goes through QPainter.
 */
#include "sitedoc/planview/plan_painter.h"

#include "sitedoc/planview/plan_hit_index.h"
#include "sitedoc/planview/plan_text.h"
#include "sitedoc/planview/symbol_sheets.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>

namespace sardon::sitedoc::planview {

namespace {

// XOR through a raster operation is used only when the raster engine paints a QImage in one of
// these two 32-bit formats; on any other device selectionFrame draws an outline instead.
bool supportsXor(QPainter &p)
{
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const auto *image = dynamic_cast<const QImage *>(p.device());
    return image && (image->format() == QImage::Format_RGB32
                     || image->format() == QImage::Format_ARGB32_Premultiplied);
}

// The lines of one route stroke by its style code: the main line and the
// parallel lines in drawing order (offset index 0..2).
struct StrokeLine
{
    // An offset index of 0 to 2 selects the item's parallelOffset; -1 draws the stroke itself.
    int offset;             // -1: the main line
    Qt::PenStyle style;
    int width;
};

// Up to four lines per style code, from a fixed table (no allocation per stroke).
struct StrokeStyle
{
    int count;
    StrokeLine lines[4];
};

// Covers style codes 0 to 17, and each multi-line code lists its parallel lines before the main
// line. An unknown code returns count 0, which paintStroke draws with the pen as it stands.
StrokeStyle strokeLines(int code)
{
    const auto S = Qt::SolidLine, D = Qt::DashLine, O = Qt::DotLine;
    switch (code) {
    case 0: return {1, {{-1, S, 1}}};
    case 1: return {1, {{-1, D, 1}}};
    case 2: return {1, {{-1, O, 1}}};
    case 3: return {1, {{-1, Qt::DashDotLine, 1}}};
    case 4: return {1, {{-1, Qt::DashDotDotLine, 1}}};
    case 5: return {3, {{0, S, 1}, {1, D, 1}, {-1, D, 1}}};
    case 6: return {2, {{0, D, 1}, {-1, D, 1}}};
    case 7: return {3, {{0, O, 1}, {1, O, 1}, {-1, O, 1}}};
    case 8: return {1, {{-1, S, 2}}};
    case 9: return {1, {{-1, S, 3}}};
    case 10: return {1, {{-1, S, 4}}};
    case 11: return {2, {{0, S, 1}, {-1, S, 1}}};
    case 12: return {3, {{0, O, 1}, {1, S, 1}, {-1, S, 1}}};
    case 13: return {3, {{0, D, 1}, {1, S, 1}, {-1, S, 1}}};
    case 14: return {2, {{0, S, 2}, {-1, S, 1}}};
    case 15: return {2, {{0, S, 1}, {-1, S, 2}}};
    case 16:
    case 17: return {4, {{0, S, 1}, {1, S, 1}, {2, S, 1}, {-1, S, 1}}};
    default: return {0, {}};
    }
}

// Maps both corners. A null plan rectangle or an overflowing corner gives a null view rectangle,
// which visible() treats as not drawn.
QRect mapPlanRect(const PlanTransform &t, const QRect &r)
{
    if (r.isNull())
        return {};
    const auto a = t.toView(r.left(), r.top());
    const auto b = t.toView(r.right(), r.bottom());
    if (!a || !b)
        return {};
    return QRect(*a, *b);
}

} // namespace

// Renders a metafile picture into a transparent ARGB image, or converts a bitmap to that format.
// In both cases opaque white pixels are then cleared to full transparency, so the fills painted
// before the picture show through.
PictureLayer preparePictureLayer(const PlanPicture &picture)
{
    PictureLayer layer;
    layer.metafile = picture.isMetafile;
    // A stated size wins; otherwise the bitmap's size is used, or an empty size when there is no
    // bitmap.
    layer.size = picture.size.isValid() ? picture.size
                                        : (picture.bitmap.isNull() ? QSize() : picture.bitmap.size());
    if (picture.isMetafile) {
        layer.background = Qt::white;
        // Without a renderer, or when the picture is empty or larger than
        // kMaxTransparentPicturePixels, the layer carries no image, and paintPicture then draws
        // nothing.
        if (!picture.metafile || layer.size.isEmpty()
            || qint64(layer.size.width()) * layer.size.height() > kMaxTransparentPicturePixels)
            return layer;
        layer.image = QImage(layer.size, QImage::Format_ARGB32_Premultiplied);
        if (layer.image.isNull())
            return layer;
        // Rendered over nothing, so that smoothed edges blend with the fills under
        // the picture rather than with white.
        layer.image.fill(Qt::transparent);
        QPainter p(&layer.image);
        picture.metafile->render(&p, QRectF(QPointF(0, 0), QSizeF(layer.size)));
    } else {
        if (picture.bitmap.isNull())
            return layer;
        layer.size = picture.bitmap.size();
        // The colour of the bottom-right pixel is shown beyond the picture.
        layer.background = picture.bitmap.pixelColor(picture.bitmap.width() - 1, picture.bitmap.height() - 1);
        // A bitmap over the pixel limit is kept unconverted, so its white pixels stay opaque.
        if (qint64(layer.size.width()) * layer.size.height() > kMaxTransparentPicturePixels) {
            layer.image = picture.bitmap;
            return layer;
        }
        layer.image = picture.bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Drawn transparently with white as the transparent colour.
    for (int y = 0; y < layer.image.height(); ++y) {
        // Rows can be read as QRgb because every path that reaches this loop leaves a 32-bit
        // premultiplied ARGB image.
        auto *line = reinterpret_cast<QRgb *>(layer.image.scanLine(y));
        // Only pure opaque white (0xFFFFFFFF) is replaced; near-white pixels stay as they are.
        for (int x = 0; x < layer.image.width(); ++x)
            if (line[x] == 0xFFFFFFFFu)
                line[x] = 0;
    }
    return layer;
}

PlanPainter::PlanPainter(QPainter &painter, const PlanScene &scene, const PaintContext &context)
    : m_p(painter), m_scene(scene), m_context(context), m_captionFont(captionFont())
{
    // Antialiasing is off, so fills and lines land on whole pixels, as the direct pixel writes do.
    m_p.setRenderHint(QPainter::Antialiasing, false);
    m_xor = supportsXor(m_p);
    if (m_p.device())
        m_deviceRect = QRect(0, 0, m_p.device()->width(), m_p.device()->height());
    // Direct pixel writes need an unshared RGB32 image, no transform and no clip
    // but the rectangles this painter sets itself.
    auto *image = dynamic_cast<QImage *>(m_p.device());
    if (m_xor && image && image->format() == QImage::Format_RGB32 && image->isDetached()
        && m_p.worldTransform().isIdentity() && !m_p.hasClipping()) {
        // m_bits and m_bytesPerLine address the rows returned by pixelRow. m_pixelClip starts as
        // the whole device, and paintArea narrows it.
        m_image = image;
        m_bits = image->bits();
        m_bytesPerLine = image->bytesPerLine();
        m_pixelClip = m_deviceRect;
    }
}

void PlanPainter::copyCell(QPoint at, const QImage &sheet, const QRect &source)
{
    if (!m_image) {
        m_p.drawImage(at, sheet, source);
        return;
    }
    // The cell is clipped to m_pixelClip, and each source row is offset by how far into the cell
    // the visible part starts. Alpha is forced opaque so that the RGB32 rows stay valid.
    const QRect visible = QRect(at, source.size()).intersected(m_pixelClip);
    const uchar *sheetBits = sheet.constBits();
    const qsizetype sheetLine = sheet.bytesPerLine();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(sheetBits + (source.top() + y - at.y()) * sheetLine)
                           + source.left() + (visible.left() - at.x());
        QRgb *to = pixelRow(y) + visible.left();
        for (int i = 0; i < visible.width(); ++i)
            to[i] = from[i] | 0xFF000000u;
    }
}

// Draws a sheet cell inside a bevel frame one pixel wide that lies outside the cell: white on the
// top and left, black on the bottom and right. On the direct path the cell's pixels are XORed with
// the tint as they are copied. On the painter path the cell is copied, and selectionFrame then
// XORs or outlines it.
void PlanPainter::framedSymbol(QPoint at, const QImage &sheet, const QRect &source, const QColor &tint)
{
    const QRect cell(at, source.size());
    if (!m_image) {
        copyCell(at, sheet, source);
        selectionFrame(cell, tint);
        return;
    }
    // The rows of the frame and the cell, each written once: the surface is
    // large, and every row of a small symbol lies on another memory page.
    const QRect framed = cell.adjusted(-1, -1, 1, 1);
    const QRect visible = framed.intersected(m_pixelClip);
    if (visible.isEmpty())
        return;
    // Only the colour bits are XORed; the alpha byte is forced to 0xFF afterwards.
    const QRgb bits = tint.rgb() & 0x00FFFFFFu;
    const QRgb white = 0xFFFFFFFFu, black = 0xFF000000u;
    const uchar *sheetBits = sheet.constBits();
    const qsizetype sheetLine = sheet.bytesPerLine();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        QRgb *row = pixelRow(y);
        if (y == framed.top() || y == framed.bottom()) {
            // Top edge white but its right corner, bottom edge black.
            for (int x = visible.left(); x <= visible.right(); ++x)
                row[x] = y == framed.top() && x != framed.right() ? white : black;
            continue;
        }
        // from is shifted back by at.x(), so it can be indexed directly by view x.
        const auto *from = reinterpret_cast<const QRgb *>(sheetBits + (source.top() + y - at.y()) * sheetLine)
                           + source.left() - at.x();
        // The edges apart, so that the cell's pixels go in one loop without a
        // test per pixel.
        int left = visible.left(), right = visible.right();
        if (left == framed.left())
            row[left++] = white;
        if (right == framed.right())
            row[right--] = black;
        for (int x = left; x <= right; ++x)
            row[x] = (from[x] ^ bits) | 0xFF000000u;
    }
}

// Without direct access the fill goes through QPainter, which applies its own clip; the direct
// path applies only m_pixelClip.
void PlanPainter::fillPixels(const QRect &r, QRgb rgb)
{
    if (!m_image) {
        m_p.fillRect(r, QColor::fromRgb(rgb));
        return;
    }
    const QRect visible = r.intersected(m_pixelClip);
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        std::fill_n(pixelRow(y) + visible.left(), visible.width(), rgb | 0xFF000000u);
}

void PlanPainter::xorPixels(const QRect &r, QRgb rgb)
{
    const QRgb bits = rgb & 0x00FFFFFFu;
    if (!m_image) {
        // Uses the painter's raster XOR, then sets the composition mode back to SourceOver,
        // whatever it was before.
        m_p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        m_p.fillRect(r, QColor::fromRgb(bits));
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    const QRect visible = r.intersected(m_pixelClip);
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        QRgb *to = pixelRow(y) + visible.left();
        for (int i = 0; i < visible.width(); ++i)
            to[i] = (to[i] ^ bits) | 0xFF000000u;
    }
}

QRect objectViewBounds(const PlanScene &scene, const PlanTransform &transform, ObjectKind kind, int i)
{
    return mapPlanRect(transform, scene.bounds(kind, i));
}

bool PlanPainter::visible(ObjectKind kind, int i) const
{
    // An object is drawn when its mapped bounds meet the painter's clip, or the whole device when
    // there is no clip; a null clip lets everything through.
    const QRect r = objectViewBounds(m_scene, m_context.transform, kind, i);
    if (r.isNull())
        return false;
    const QRect clip = m_p.hasClipping() ? m_p.clipBoundingRect().toAlignedRect() : m_deviceRect;
    return clip.isNull() || r.intersects(clip);
}

template<typename F>
void PlanPainter::forObjects(ObjectKind kind, const std::vector<int> *only, F &&f)
{
    // A given list is drawn as it is, in its own order and without the visibility test, since
    // objectsIn has already chosen it by area.
    if (only) {
        for (int i : *only)
            f(i);
        return;
    }
    for (int i = 0; i < m_scene.count(kind); ++i)
        if (visible(kind, i))
            f(i);
}

void PlanPainter::paintBackground(const QRect &viewArea)
{
    // The area is filled white; then the parts right of and below the picture's far corner are
    // painted in the picture's background colour, so a bitmap's edge colour continues beyond the
    // picture.
    m_p.fillRect(viewArea, Qt::white);
    if (!m_context.picture || m_context.picture->size.isEmpty())
        return;
    const PlanTransform &t = m_context.transform;
    const auto corner = t.toView(scaleValue(m_context.picture->size.width(), t.scaleCode).value_or(0),
                                 scaleValue(m_context.picture->size.height(), t.scaleCode).value_or(0));
    if (!corner)
        return;
    const QColor bg = m_context.picture->background;
    // When the corner lies at or beyond the area's right edge, no strip is painted on that side;
    // the same holds below for the bottom edge.
    if (corner->x() < viewArea.right() + 1)
        m_p.fillRect(QRect(QPoint(std::max(corner->x(), viewArea.left()), viewArea.top()), viewArea.bottomRight()), bg);
    if (corner->y() < viewArea.bottom() + 1)
        m_p.fillRect(QRect(QPoint(viewArea.left(), std::max(corner->y(), viewArea.top())), viewArea.bottomRight()), bg);
}

void PlanPainter::paintPicture(const QRect &viewArea)
{
    if (!m_context.picture || m_context.picture->image.isNull())
        return;
    const PlanTransform &t = m_context.transform;
    const QImage &image = m_context.picture->image;
    // At actual size only the visible part of the picture is copied, unscaled, at the scrolled
    // origin.
    if (t.scaleCode == kActualSize) {
        const QPoint origin(-t.xOffset(), -t.yOffset());
        const QRect target = viewArea.intersected(QRect(origin, image.size()));
        if (!target.isEmpty())
            m_p.drawImage(target.topLeft(), image, target.translated(-origin));
        return;
    }
    const auto size = t.rectToView(0, 0, m_context.picture->size.width(), m_context.picture->size.height());
    if (size)
        m_p.drawImage(QRect(size->topLeft(), QSize(size->width() - 1, size->height() - 1)), image);
}

void PlanPainter::paintZone(int i, const QColor &fill)
{
    const ZoneGeometry &g = m_scene.zoneGeometry(i);
    const PlanTransform &t = m_context.transform;
    // Filled without an outline: a pen of the same colour only costs a stroke.
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(fill);
    // A polygon zone is filled as one path with the odd-even rule, so inner contours leave holes;
    // a single contour is drawn directly as a polygon.
    if (g.polygonMode) {
        if (g.contours.empty())
            return;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        QPolygon mapped;
        for (const QPolygon &contour : g.contours) {
            mapped.clear();
            mapped.reserve(contour.size());
            for (const QPoint &pt : contour) {
                const auto v = t.toView(pt.x(), pt.y());
                // One overflowing point abandons the whole zone rather than drawing a distorted
                // shape.
                if (!v)
                    return;
                mapped << *v;
            }
            if (g.contours.size() > 1)
                path.addPolygon(mapped);
        }
        if (g.contours.size() == 1)
            m_p.drawPolygon(mapped);
        else
            m_p.drawPath(path);
        return;
    }
    // Rectangles are filled edges included, as they are hit.
    for (std::size_t p = g.rects.first; p < g.rects.end; ++p) {
        const OutlinePoint &r = m_scene.points()[p];
        // Rectangles that overflow are skipped one at a time.
        if (const auto v = t.rectToView(r.x1, r.y1, r.x2, r.y2))
            m_p.fillRect(v->normalized(), fill);
    }
}

void PlanPainter::paintLink(int i, const QColor &fill)
{
    const LabelObjRec &link = m_scene.links()[static_cast<std::size_t>(i)];
    const PlanTransform &t = m_context.transform;
    m_p.setPen(QPen(fill, 1));
    m_p.setBrush(fill);
    // The items give either a polygon from the link geometry or one line per item; the rectangles
    // are filled in both cases.
    if (!link.items.empty()) {
        if (link.polygonFlag) {
            QPolygon mapped;
            // Points that overflow are dropped from the polygon rather than abandoning it.
            for (const QPoint &pt : m_scene.linkGeometry(i).polygon)
                if (const auto v = t.toView(pt.x(), pt.y()))
                    mapped << *v;
            m_p.drawPolygon(mapped);
        } else {
            for (const Rect16 &item : link.items) {
                const auto a = t.toView(item.x1, item.y1);
                const auto b = t.toView(item.x2, item.y2);
                if (a && b)
                    m_p.drawLine(*a, *b);
            }
        }
    }
    for (const Rect16 &r : link.rects)
        if (const auto v = t.rectToView(r.x1, r.y1, r.x2, r.y2))
            m_p.fillRect(v->normalized(), fill);
}

void PlanPainter::paintStroke(const LoopExtraItem &item, QPen &pen)
{
    const PlanTransform &t = m_context.transform;
    const auto start = t.toView(item.start().x, item.start().y);
    const auto end = t.toView(item.end().x, item.end().y);
    if (!start || !end)
        return;
    const StrokeStyle style = strokeLines(item.styleCode());
    if (style.count == 0) {
        // Other codes keep the current pen.
        m_p.setPen(pen);
        m_p.drawLine(*start, *end);
        return;
    }
    // Lines are drawn in table order: the parallel lines first and the main line last.
    for (int l = 0; l < style.count; ++l) {
        const StrokeLine &line = style.lines[l];
        QPoint a = *start, b = *end;
        if (line.offset >= 0) {
            // The offset is in plan units and is scaled like the endpoints; a line whose offset
            // overflows is skipped.
            const TPoint d = item.parallelOffset(line.offset);
            const auto dx = scaleValue(d.x, t.scaleCode);
            const auto dy = scaleValue(d.y, t.scaleCode);
            if (!dx || !dy)
                continue;
            a += QPoint(*dx, *dy);
            b += QPoint(*dx, *dy);
        }
        // A solid one-pixel line along an axis is a row or column of pixels:
        // written straight into our own surface, as the painter would draw it.
        if (m_image && line.style == Qt::SolidLine && line.width == 1 && pen.color().alpha() == 255
            && (a.x() == b.x() || a.y() == b.y())) {
            // Both ends are included, so a line from x 10 to x 14 fills five pixels.
            fillPixels(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                             QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                       pen.color().rgb());
            continue;
        }
        // The pen is set only when it differs. The same QPen object carries over from one stroke
        // to the next.
        if (pen.style() != line.style || pen.width() != line.width || m_p.pen() != pen) {
            pen.setStyle(line.style);
            pen.setWidth(line.width);
            m_p.setPen(pen);
        }
        m_p.drawLine(a, b);
    }
}

void PlanPainter::paintCaption(const LoopGeometry &g, const ShlRec &loop, const LoopExtraItem &item,
                               const QColor &colour)
{
    const auto at = m_context.transform.toView(item.caption.x, item.caption.y);
    if (!at)
        return;
    const QRect box(*at, g.captionSize);
    // Angles are in degrees, taken modulo 360. The rotation turns about the caption's anchor and
    // is negated, so a positive angle turns counterclockwise on screen.
    const bool turned = item.angle % 360 != 0;
    if (turned) {
        m_p.save();
        m_p.translate(*at);
        m_p.rotate(-double(item.angle % 360));
        m_p.translate(-*at);
    }
    m_p.setPen(colour);
    m_p.setBrush(Qt::NoBrush);
    // Frame styles of our own: 1 a frame, 2 a white box with a frame.
    if (loop.extValue3 == 2)
        m_p.fillRect(box, Qt::white);
    if (loop.extValue3 == 1 || loop.extValue3 == 2)
        m_p.drawRect(box.adjusted(0, 0, -1, -1));
    // The caption font is set only when the painter's current font differs from it.
    if (m_p.font() != m_captionFont)
        m_p.setFont(m_captionFont);
    // Text starts two pixels in from the box's left edge.
    m_p.drawStaticText(box.topLeft() + QPoint(2, 0), g.caption);
    if (turned)
        m_p.restore();
}

void PlanPainter::paintRoute(int i, const QColor &colour)
{
    const ShlRec &loop = m_scene.loops()[static_cast<std::size_t>(i)];
    const LoopGeometry &g = m_scene.loopGeometry(i);
    // Captions need a measured size, and the options must not suppress them.
    const bool captions = !m_scene.options.suppressCaptions && !g.captionSize.isEmpty();
    QPen pen(colour, 1, Qt::SolidLine);
    // Widths are in view pixels whatever the painter's transform; cosmetic pens
    // also take the raster engine's quick way for dashed lines.
    pen.setCosmetic(true);
    for (std::size_t s = 0; s < loop.items.size(); ++s) {
        const LoopExtraItem &item = loop.items[s];
        paintStroke(item, pen);
        // After each stroke the pen goes back to solid and two pixels wide, so a following stroke
        // whose code has no table entry is drawn with that pen.
        pen.setStyle(Qt::SolidLine);
        pen.setWidth(2);
        // When extValue2 is 1, every stroke gets a caption; otherwise only the last one does.
        if (captions && (loop.extValue2 == 1 || s + 1 == loop.items.size()))
            paintCaption(g, loop, item, colour);
    }
}

void PlanPainter::selectionFrame(const QRect &r, const QColor &colour)
{
    // With XOR the rectangle's own pixels are changed by the colour; otherwise its outline is
    // drawn. The bevel one pixel outside is drawn in this order: white top, white left, black
    // right, black bottom. As a result the top-left corner is white and the other three corners
    // are black.
    if (m_xor) {
        xorPixels(r, colour.rgb());
    } else {
        m_p.setPen(colour);
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const int l = r.left() - 1, t = r.top() - 1, rt = r.right() + 1, b = r.bottom() + 1;
    fillPixels(QRect(l, t, rt - l + 1, 1), qRgb(255, 255, 255));
    fillPixels(QRect(l, t, 1, b - t + 1), qRgb(255, 255, 255));
    fillPixels(QRect(rt, t, 1, b - t + 1), qRgb(0, 0, 0));
    fillPixels(QRect(l, b, rt - l + 1, 1), qRgb(0, 0, 0));
}

void PlanPainter::paintMarks(int i, const QColor &tint)
{
    const LoopGeometry &g = m_scene.loopGeometry(i);
    const bool colourMode = m_scene.options.colourMode;
    // In colour mode one fixed sheet row is used and tinted; otherwise the loop's state chooses
    // the row, and the cell is copied as it is.
    const int row = colourMode ? kColourModeRow : m_scene.state(ObjectKind::Loop, i);
    const SymbolSheets *sheets = m_context.sheets;
    // When all kinds are shown, the per-mark kind test is skipped.
    const bool allKinds = m_scene.switches.allKinds();
    for (std::size_t m = g.marks.first; m < g.marks.end; ++m) {
        const DetectorMark &mark = m_scene.marks()[m];
        if (!allKinds && !m_scene.switches.markKindShown(mark.kind))
            continue;
        const SheetCell cell = markCell(mark.kind, row);
        if (!sheets || !sheets->contains(cell))
            continue;
        const auto at = m_context.transform.toView(mark.x, mark.y);
        if (!at)
            continue;
        if (colourMode)
            framedSymbol(*at, sheets->sheet(cell.large), cell.source, tint);
        else
            copyCell(*at, sheets->sheet(cell.large), cell.source);
    }
}

void PlanPainter::paintLoop(int i, const QColor &lineColour, const QColor &tint)
{
    const ShlRec &loop = m_scene.loops()[static_cast<std::size_t>(i)];
    if (m_scene.loopGeometry(i).marks.empty())
        return;   // a loop without marks is not drawn, route or not
    // The route is drawn before the marks, so the marks lie on top of it.
    if (m_scene.options.routes && !loop.items.empty() && m_scene.switches.routeShown(loop.extValue1))
        paintRoute(i, lineColour);
    paintMarks(i, tint);
}

void PlanPainter::paintSymbol(const DevicePlace &place, const QColor &tint, std::int32_t state)
{
    if (!m_context.sheets || place.width <= 0 || place.height <= 0)
        return;
    // Kinds from kLargeDeviceKinds upward take their cell from the large sheet.
    const bool large = place.kind >= kLargeDeviceKinds;
    // Outside colour mode the state picks the cell row below the stated origin: originY 40, height
    // 20 and state 3 give 80. The value is computed in 64 bits so that the bounds check against
    // the sheet sees it without overflow.
    const std::int64_t originY = m_scene.options.colourMode
                                     ? place.originY
                                     : std::int64_t(place.originY) + std::int64_t(place.height) * (std::int64_t(state) - 1);
    const QImage &sheet = m_context.sheets->sheet(large);
    if (sheet.isNull() || place.originX < 0 || originY < 0 || std::int64_t(place.originX) + place.width > sheet.width()
        || originY + place.height > sheet.height())
        return;   // a cell outside the sheet is not drawn
    const auto at = m_context.transform.toView(place.x, place.y);
    if (!at)
        return;
    const QRect source(place.originX, static_cast<int>(originY), place.width, place.height);
    framedSymbol(*at, sheet, source, tint);
}

void PlanPainter::paintFrameKind(const DevicePlace &place, const QColor &colour)
{
    // The box is anchored 20 plan units above the placement; the offset is applied before scaling.
    const auto at = m_context.transform.toView(place.x, std::int64_t(place.y) - 20);
    if (!at)
        return;
    const QRect r(*at, QSize(25, 24));
    m_p.fillRect(r, Qt::white);
    // A near-white device colour (value above 230, saturation below 30) would vanish against the
    // white box, so the frame is drawn black in that case.
    m_p.setPen(QPen(colour.value() > 230 && colour.saturation() < 30 ? Qt::black : colour, 2));
    m_p.setBrush(Qt::NoBrush);
    m_p.drawRect(r.adjusted(1, 1, -1, -1));
    m_p.setFont(symbolLabelFont());
    m_p.setPen(Qt::black);
    m_p.drawText(r, Qt::AlignCenter, QString::number(place.kind));
}

void PlanPainter::paintSpecialKind(const DevicePlace &place, const QColor &colour)
{
    const auto at = m_context.transform.toView(place.x, place.y);
    if (!at)
        return;
    // Our own symbol: a box of the placement's size (20 x 20 when it states none)
    // in the device's colour, with the kind's code.
    const int w = place.width > 0 && place.width <= 200 ? place.width : 20;
    // Sizes above 200 also fall back to 20.
    const int h = place.height > 0 && place.height <= 200 ? place.height : 20;
    const QRect r(*at, QSize(w, h));
    m_p.fillRect(r, colour);
    m_p.setPen(Qt::black);
    m_p.setBrush(Qt::NoBrush);
    m_p.drawRect(r.adjusted(0, 0, -1, -1));
    m_p.setFont(symbolLabelFont());
    m_p.drawText(r, Qt::AlignCenter, QString::number(specialCode(place.kind)));
}

void PlanPainter::paintDevice(int i, const QColor &tint)
{
    const DevicePlace &place = m_scene.devices()[static_cast<std::size_t>(i)];
    // Hidden kinds are skipped before the drawing style is chosen.
    if (!deviceShown(m_scene.switches, place.kind))
        return;
    switch (deviceDrawing(place.kind)) {
    case DeviceDrawing::Frame: paintFrameKind(place, tint); break;
    case DeviceDrawing::Special: paintSpecialKind(place, tint); break;
    case DeviceDrawing::Symbol: paintSymbol(place, tint, m_scene.state(ObjectKind::Device, i)); break;
    }
}

void PlanPainter::paintDevices(const std::vector<int> *only, bool frameKinds)
{
    forObjects(ObjectKind::Device, only, [&](int i) {
        // Called twice per paint, once for frame kinds and once for the rest, so each shown device
        // is drawn in one of the two passes.
        if (isFrameKind(m_scene.devices()[static_cast<std::size_t>(i)].kind) == frameKinds)
            paintDevice(i, m_scene.colour(ObjectKind::Device, i));
    });
}

// Paints the whole device in stacking order: background, frame-kind devices when the picture is
// not a metafile, zones while zone display is on, links, the picture, loops, frame-kind devices
// over a metafile picture, then every other device.
void PlanPainter::paintAll(const PaintLayers &layers)
{
    const QRect area = m_deviceRect;
    paintBackground(area);
    const bool metafile = m_context.picture && m_context.picture->metafile;
    // Under a bitmap picture the frame-kind devices come first.
    if (!metafile && layers.devices)
        paintDevices(nullptr, true);
    if (layers.zones && m_scene.switches.zones)
        forObjects(ObjectKind::Zone, nullptr, [&](int i) { paintZone(i, m_scene.colour(ObjectKind::Zone, i)); });
    if (layers.links)
        forObjects(ObjectKind::Link, nullptr, [&](int i) { paintLink(i, m_scene.colour(ObjectKind::Link, i)); });
    paintPicture(area);
    if (layers.loops)
        forObjects(ObjectKind::Loop, nullptr, [&](int i) {
            const QColor c = m_scene.colour(ObjectKind::Loop, i);
            paintLoop(i, c, c);
        });
    if (layers.devices) {
        // Over a metafile picture the frame-kind devices are drawn above the picture instead.
        if (metafile)
            paintDevices(nullptr, true);
        paintDevices(nullptr, false);
    }
}

// Repaints one view rectangle in the same order as paintAll. The rectangle is clipped to the
// device and mapped back to plan units, and only objects whose bounds meet that plan area are
// drawn.
void PlanPainter::paintArea(const QRect &viewArea, const PlanHitIndex &index, const PaintLayers &layers)
{
    const QRect area = viewArea.intersected(m_deviceRect);
    if (area.isEmpty())
        return;
    const PlanTransform &t = m_context.transform;
    const auto planTopLeft = t.toPlan(area.topLeft());
    const auto planBottomRight = t.toPlan(area.bottomRight());
    // If either corner cannot be mapped back, nothing is repainted.
    if (!planTopLeft || !planBottomRight)
        return;
    const QRect planArea(*planTopLeft, *planBottomRight);
    m_p.save();
    m_p.setClipRect(area);
    // The direct pixel path ignores QPainter's clip, so m_pixelClip is narrowed to the area as
    // well and restored at the end.
    const QRect pixelClip = m_pixelClip;
    m_pixelClip = area;
    paintBackground(area);
    const bool metafile = m_context.picture && m_context.picture->metafile;
    // The device list is fetched once and used for both device passes; with devices switched off
    // it is empty, so both passes draw nothing.
    const std::vector<int> devices = layers.devices ? index.objectsIn(m_scene, ObjectKind::Device, planArea)
                                                    : std::vector<int>{};
    if (!metafile)
        paintDevices(&devices, true);
    if (layers.zones && m_scene.switches.zones) {
        const std::vector<int> zones = index.objectsIn(m_scene, ObjectKind::Zone, planArea);
        forObjects(ObjectKind::Zone, &zones, [&](int i) { paintZone(i, m_scene.colour(ObjectKind::Zone, i)); });
    }
    if (layers.links) {
        const std::vector<int> links = index.objectsIn(m_scene, ObjectKind::Link, planArea);
        forObjects(ObjectKind::Link, &links, [&](int i) { paintLink(i, m_scene.colour(ObjectKind::Link, i)); });
    }
    paintPicture(area);
    if (layers.loops) {
        const std::vector<int> loops = index.objectsIn(m_scene, ObjectKind::Loop, planArea);
        forObjects(ObjectKind::Loop, &loops, [&](int i) {
            const QColor c = m_scene.colour(ObjectKind::Loop, i);
            paintLoop(i, c, c);
        });
    }
    if (metafile)
        paintDevices(&devices, true);
    paintDevices(&devices, false);
    m_pixelClip = pixelClip;
    m_p.restore();
}

} // namespace sardon::sitedoc::planview
