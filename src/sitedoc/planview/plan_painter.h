#pragma once
// Painting one plan onto any QPainter target: the picture as background, zones,
// links, loops with routes, captions and detector marks, devices and readers,
// each in the colour the scene gives it, in the view's layer order.

#include "sitedoc/planview/plan_coordinates.h"
#include "sitedoc/planview/plan_scene.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace sardon::sitedoc::planview {

class PlanHitIndex;
class SymbolSheets;

// The plan picture as the painter draws it: white made transparent so that the
// zone and link fills under it show through.
struct PictureLayer
{
    QImage image;                   // ARGB32 premultiplied; null when there is none
    QSize size;                     // picture size in plan units
    bool metafile = false;
    QColor background = Qt::white;  // colour beyond the picture's right and bottom edges
};

// Pictures above this many pixels are drawn as they are, without the white made
// transparent (the copy would cost too much memory).
inline constexpr qint64 kMaxTransparentPicturePixels = 64LL * 1024 * 1024;

PictureLayer preparePictureLayer(const PlanPicture &picture);

// The view rectangle an object covers, empty when it cannot be mapped.
QRect objectViewBounds(const PlanScene &scene, const PlanTransform &transform, ObjectKind kind, int i);

// Everything besides the scene that a paint needs.
struct PaintContext
{
    PlanTransform transform;
    const PictureLayer *picture = nullptr;
    const SymbolSheets *sheets = nullptr;
};

class PlanPainter
{
public:
    PlanPainter(QPainter &painter, const PlanScene &scene, const PaintContext &context);

    // A full repaint of the kinds asked for, in layer order.
    void paintAll(const PaintLayers &layers);
    // Repaints one rectangle of the view in layer order, drawing only the objects
    // that reach into it (found through the index).
    void paintArea(const QRect &viewArea, const PlanHitIndex &index, const PaintLayers &layers);

    void paintBackground(const QRect &viewArea);
    void paintPicture(const QRect &viewArea);
    void paintZone(int i, const QColor &fill);
    void paintLink(int i, const QColor &fill);
    // Routes and captions in lineColour; mark frames tinted with tint.
    void paintLoop(int i, const QColor &lineColour, const QColor &tint);
    void paintDevice(int i, const QColor &tint);

    // The selection frame: the rectangle tinted by exclusive-or, then a frame one
    // pixel outside it, white on the left and top, black on the right and bottom.
    void selectionFrame(const QRect &r, const QColor &colour);

private:
    void paintRoute(int i, const QColor &colour);
    void paintStroke(const LoopExtraItem &item, QPen &pen);
    void paintCaption(const LoopGeometry &g, const ShlRec &loop, const LoopExtraItem &item, const QColor &colour);
    void paintMarks(int i, const QColor &tint);
    void paintSymbol(const DevicePlace &place, const QColor &tint, std::int32_t state);
    void paintFrameKind(const DevicePlace &place, const QColor &colour);
    void paintSpecialKind(const DevicePlace &place, const QColor &colour);
    void paintDevices(const std::vector<int> *only, bool frameKinds);
    bool visible(ObjectKind kind, int i) const;
    template<typename F> void forObjects(ObjectKind kind, const std::vector<int> *only, F &&f);

    QPainter &m_p;
    const PlanScene &m_scene;
    const PaintContext &m_context;
    // Symbols and frames are many small rectangles; on our own RGB32 surface they
    // are written straight into its pixels rather than through the painter.
    void copyCell(QPoint at, const QImage &sheet, const QRect &source);
    // A symbol copied from its cell, tinted and framed (the selection frame), in
    // one pass over the rows it covers.
    void framedSymbol(QPoint at, const QImage &sheet, const QRect &source, const QColor &tint);
    void fillPixels(const QRect &r, QRgb rgb);
    void xorPixels(const QRect &r, QRgb rgb);

    QFont m_captionFont;
    QRect m_deviceRect;
    bool m_xor = false;
    QRgb *pixelRow(int y) const { return reinterpret_cast<QRgb *>(m_bits + y * m_bytesPerLine); }

    QImage *m_image = nullptr;      // set when pixels may be written directly
    uchar *m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    QRect m_pixelClip;
};

} // namespace sardon::sitedoc::planview
