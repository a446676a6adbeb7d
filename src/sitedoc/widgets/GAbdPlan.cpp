/*
 * A plan view that keeps an off-screen RGB32 surface the size of the visible area, paints the
 * picture and the scene's zones, loops, devices and links onto it with PlanPainter, and copies the
 * needed part to the screen in paintEvent. Scroll state lives in m_layout; every change is pushed
 * to the scroll bars by applyBars and to the transform by syncTransform, and signals tell the
 * owner. The Set* list calls only hand the lists to the scene and mark the hit index stale; it is
 * rebuilt lazily on the next hover, click or partial repaint. Hovering repaints only the bounds of
 * objects whose highlight changed, while selecting, scrolling and resizing repaint the whole
 * surface.
 */
#include "sitedoc/widgets/GAbdPlan.h"

#include "common/core/error.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace sardon::sitedoc {

using namespace planview;

namespace {

// The smallest drawing surface, and the largest we try to make: beyond it the
// allocation would be gigabytes, which we refuse rather than attempt.
constexpr int kMinSurfaceSide = 3;
constexpr int kMaxSurfaceSide = 16384;

void setBar(QScrollBar *bar, const ScrollBarState &state)
{
    // A hidden bar gets the constructor's 0..10 range back. QScrollBar clamps setValue into
    // whatever range is set.
    bar->setRange(0, state.shown ? state.maximum : 10);
    bar->setValue(state.position);
    bar->setVisible(state.shown);
}

} // namespace

QString TGAbdPlan::surfaceErrorText()
{
    return QStringLiteral("Error 1021. Ошибка определения битовой карты. Необходимо закрыть Редактор");
}

TGAbdPlan::TGAbdPlan(QWidget *parent)
    : QWidget(parent)
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(15);
    setFont(font);
    setMouseTracking(true);
    // Qt does not clear the background before paintEvent, which copies the surface over the
    // drawing area.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_corner = new QWidget(this);
    m_corner->setAutoFillBackground(true);
    m_corner->setBackgroundRole(QPalette::Button);
    for (QScrollBar *bar : {m_hBar, m_vBar}) {
        bar->setRange(0, 10);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->hide();
    }
    m_corner->hide();
    connect(m_hBar, &QScrollBar::valueChanged, this, [this](int v) { scrollBarMoved(Qt::Horizontal, v); });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this](int v) { scrollBarMoved(Qt::Vertical, v); });
    // Sizing right away creates the first surface, so repaints can draw before the first resize
    // event arrives.
    resize(kDefaultWidth, kDefaultHeight);
    sizeScrollBars();
}

TGAbdPlan::~TGAbdPlan() = default;

void TGAbdPlan::SetGIzvStr(const QString &path)
{
    m_sheetPath = path;
}

void TGAbdPlan::SetDisplaySwitch(int type, bool on)
{
    m_scene.switches.set(type, on);
}

void TGAbdPlan::ShowBitmapPicture(const PlanPicture &picture)
{
    showPicture(picture);
}

void TGAbdPlan::ShowMetafilePicture(const PlanPicture &picture)
{
    showPicture(picture);
}

void TGAbdPlan::showPicture(const PlanPicture &picture)
{
    // Only the address of the caller's picture is kept, so it must outlive its display here or be
    // dropped with Clear.
    m_shownPicture = &picture;
    m_picture = preparePictureLayer(picture);
    m_hasPicture = true;
    // A new picture resets the hover, sets the scale to actual size and zeroes both scroll
    // positions before the bars are fitted to it.
    m_scene.hovered = {};
    m_transform.scaleCode = kActualSize;
    m_layout.horizontal.position = 0;
    m_layout.vertical.position = 0;
    sizeScrollBars();
    repaintAll();
}

void TGAbdPlan::SetZones(const TGRazdels &zones, const TGrecs &points)
{
    // The scene is given the addresses of the lists, so they must stay alive while shown. The
    // hover for this kind is dropped and the hit index is marked stale.
    m_scene.setZones(&zones, &points);
    m_scene.hovered.zone = -1;
    indexChanged();
}

void TGAbdPlan::SetLoops(const TGShleifs &loops, const TGIzvs &marks)
{
    m_scene.setLoops(&loops, &marks);
    m_scene.hovered.loop = -1;
    indexChanged();
}

void TGAbdPlan::SetDevicePlacements(const TGDevices &placements)
{
    m_scene.setDevicePlacements(&placements);
    m_scene.hovered.device = -1;
    indexChanged();
}

void TGAbdPlan::SetLinks(const GPGlbls &links)
{
    m_scene.setLinks(&links);
    m_scene.hovered.link = -1;
    indexChanged();
}

void TGAbdPlan::indexChanged()
{
    // The index is rebuilt by hitIndex on first use, so several Set* calls in a row cost only one
    // build.
    m_indexDirty = true;
}

void TGAbdPlan::setColors(ObjectKind kind, const char *operation, int index, const QColor &normal,
                          const QColor &hover)
{
    // An index out of range for the kind throws an Error naming the operation, except for devices,
    // where it is quietly ignored.
    if (!m_scene.isValidIndex(kind, index)) {
        if (kind == ObjectKind::Device)
            return;
        throw Error(QString::fromLatin1(operation), QStringLiteral("Индекс вне списка: %1").arg(index));
    }
    // Only the two colours change; the look's state is kept.
    ObjectLook &look = m_scene.looks(kind)[static_cast<std::size_t>(index)];
    look.normal = normal;
    look.hover = hover;
}

void TGAbdPlan::SetZoneColors(int index, const QColor &normal, const QColor &hover)
{
    setColors(ObjectKind::Zone, "SetZoneColors", index, normal, hover);
}

void TGAbdPlan::SetLoopColors(int index, const QColor &normal, const QColor &hover)
{
    setColors(ObjectKind::Loop, "SetLoopColors", index, normal, hover);
}

void TGAbdPlan::SetDeviceColors(int index, const QColor &normal, const QColor &hover)
{
    setColors(ObjectKind::Device, "SetDeviceColors", index, normal, hover);
}

void TGAbdPlan::SetLinkColors(int index, const QColor &normal, const QColor &hover)
{
    setColors(ObjectKind::Link, "SetLinkColors", index, normal, hover);
}

void TGAbdPlan::SetState(ObjectKind kind, int index, int state)
{
    // Unlike the colour setters, a bad index is ignored here for every kind.
    if (m_scene.isValidIndex(kind, index))
        m_scene.looks(kind)[static_cast<std::size_t>(index)].state = state;
}

void TGAbdPlan::Repaint(bool zones, bool loops, bool links, bool devices)
{
    // The chosen layers are remembered and also drive later partial repaints on hover.
    m_layers = PaintLayers{zones, loops, links, devices};
    repaintAll();
}

void TGAbdPlan::setLook(ObjectKind kind, int index, const QColor &normal, const QColor &hover, int state)
{
    // Callers check the index first; nothing is checked here.
    ObjectLook &look = m_scene.looks(kind)[static_cast<std::size_t>(index)];
    look.normal = normal;
    look.hover = hover;
    look.state = state;
}

bool TGAbdPlan::SelectZone(int index, const QColor &normal, const QColor &hover, int state)
{
    if (!m_scene.isValidIndex(ObjectKind::Zone, index))
        throw Error(QStringLiteral("SelectZone"), QStringLiteral("Индекс вне списка: %1").arg(index));
    // Returns false without changing anything when the zone has no outline to show.
    if (!m_scene.zones()[static_cast<std::size_t>(index)].hasOutline())
        return false;
    setLook(ObjectKind::Zone, index, normal, hover, state);
    const ZoneGeometry &g = m_scene.zoneGeometry(index);
    // The view scrolls only when the anchor lies within 10 pixels of the window's edge or outside
    // it. The whole surface is repainted either way.
    scrollTo(g.anchor, 10);
    repaintAll();
    return true;
}

bool TGAbdPlan::SelectLoop(int index, const QColor &normal, const QColor &hover, int state)
{
    if (!m_scene.isValidIndex(ObjectKind::Loop, index))
        throw Error(QStringLiteral("SelectLoop"), QStringLiteral("Индекс вне списка: %1").arg(index));
    if (m_scene.loopGeometry(index).marks.empty())
        return false;
    setLook(ObjectKind::Loop, index, normal, hover, state);
    const ShlRec &loop = m_scene.loops()[static_cast<std::size_t>(index)];
    scrollTo(QPoint(loop.anchorX, loop.anchorY), 10);
    repaintAll();
    return true;
}

bool TGAbdPlan::SelectLink(int index, const QColor &normal, const QColor &hover, int state)
{
    if (!m_scene.isValidIndex(ObjectKind::Link, index))
        throw Error(QStringLiteral("SelectLink"), QStringLiteral("Индекс вне списка: %1").arg(index));
    const LabelObjRec &link = m_scene.links()[static_cast<std::size_t>(index)];
    if (link.rects.empty() && link.items.empty())
        return false;
    setLook(ObjectKind::Link, index, normal, hover, state);
    scrollTo(m_scene.linkGeometry(index).anchor, 10);
    repaintAll();
    return true;
}

bool TGAbdPlan::SelectDevice(int index, const QColor &normal, const QColor &hover, int state)
{
    // Devices never throw. An unknown index or an unplaced device (negative x) gives false.
    if (!m_scene.isValidIndex(ObjectKind::Device, index))
        return false;
    const DevicePlace &place = m_scene.devices()[static_cast<std::size_t>(index)];
    if (place.x < 0)
        return false;
    setLook(ObjectKind::Device, index, normal, hover, state);
    scrollTo(QPoint(place.x, place.y), 20);
    repaintAll();
    return true;
}

bool TGAbdPlan::scrollTo(QPoint anchor, int margin)
{
    // The window is the visible area placed at the transform's offsets. Example: offsets (200, 0),
    // width 400 and margin 10 give an inside range of x 210 to 589, so an anchor at x 215 stays
    // put and one at x 205 scrolls.
    const QRect window(m_transform.xOffset(), m_transform.yOffset(), m_layout.visible.width(),
                       m_layout.visible.height());
    const bool inside = anchor.x() >= window.left() + margin && anchor.x() <= window.right() - margin
                        && anchor.y() >= window.top() + margin && anchor.y() <= window.bottom() - margin;
    if (inside)
        return false;
    // On each axis that has a bar, the new position is the anchor divided by that axis's step,
    // clamped to 0..maximum. An axis without a bar keeps its position.
    if (m_layout.horizontal.shown)
        m_layout.horizontal.position = std::clamp(anchor.x() / kHorizontalStep, 0, m_layout.horizontal.maximum);
    if (m_layout.vertical.shown)
        m_layout.vertical.position = std::clamp(anchor.y() / kVerticalStep, 0, m_layout.vertical.maximum);
    // scrollTo does not repaint; each caller repaints after it.
    applyBars();
    syncTransform();
    return true;
}

void TGAbdPlan::ScrollHome()
{
    // Without a picture there is nothing to scroll.
    if (!m_hasPicture)
        return;
    m_layout.horizontal.position = 0;
    m_layout.vertical.position = 0;
    applyBars();
    syncTransform();
    repaintAll();
}

void TGAbdPlan::Clear()
{
    m_hasPicture = false;
    m_shownPicture = nullptr;
    m_picture = PictureLayer{};
    m_picture.size = QSize();
    m_scene.clearLists();
    m_index.clear();
    m_indexDirty = true;
    m_panning = false;
    // The layout is reset before sizeScrollBars so no old positions carry over into the new
    // layout.
    m_layout = ScrollLayout{};
    sizeScrollBars();
    // An existing surface keeps its size and takes the button colour, like a surface made without
    // a picture.
    if (!m_surface.isNull())
        m_surface.fill(palette().color(QPalette::Button));
    update();
}

PaintContext TGAbdPlan::paintContext(const PlanTransform &transform) const
{
    PaintContext context;
    context.transform = transform;
    context.picture = &m_picture;
    context.sheets = &m_sheets;
    return context;
}

void TGAbdPlan::paintExport(QPainter &painter, ObjectKind kind, int index)
{
    if (!m_scene.isValidIndex(kind, index))
        return;
    // The symbol sheets are reloaded from m_sheetPath, when one is set, before each export and
    // each full repaint.
    if (!m_sheetPath.isEmpty())
        m_sheets.load(m_sheetPath);
    // A default transform is used instead of the view's, so the current scroll does not shift the
    // exported object.
    const PaintContext context = paintContext(PlanTransform{});
    PlanPainter plan(painter, m_scene, context);
    const ObjectLook &look = m_scene.looks(kind)[static_cast<std::size_t>(index)];
    // In colour mode the look's own hover colour is the accent; otherwise the accent comes from
    // the look's state.
    const QColor accent = m_scene.options.colourMode ? look.hover : stateHoverColour(look.state);
    switch (kind) {
    // Zones and links take the scene's current colour for them, loops are black with the accent,
    // and devices get the accent alone.
    case ObjectKind::Zone: plan.paintZone(index, m_scene.colour(kind, index)); break;
    case ObjectKind::Link: plan.paintLink(index, m_scene.colour(kind, index)); break;
    case ObjectKind::Loop: plan.paintLoop(index, Qt::black, accent); break;
    case ObjectKind::Device: plan.paintDevice(index, accent); break;
    }
}

void TGAbdPlan::PaintZoneTo(QPainter &painter, int index) { paintExport(painter, ObjectKind::Zone, index); }
void TGAbdPlan::PaintLoopTo(QPainter &painter, int index) { paintExport(painter, ObjectKind::Loop, index); }
void TGAbdPlan::PaintDeviceTo(QPainter &painter, int index) { paintExport(painter, ObjectKind::Device, index); }

void TGAbdPlan::PaintObjectsTo(QPainter &painter)
{
    // Only loops and devices are painted, loops first, so devices land on top of them.
    for (int i = 0; i < m_scene.count(ObjectKind::Loop); ++i)
        PaintLoopTo(painter, i);
    for (int i = 0; i < m_scene.count(ObjectKind::Device); ++i)
        PaintDeviceTo(painter, i);
}

void TGAbdPlan::sizeScrollBars()
{
    // The old layout is passed in so its positions can carry over. The new layout reaches the bars
    // and the transform before the surface is fitted to the visible area.
    m_layout = layoutScrollBars(size(), m_hasPicture ? m_picture.size : QSize(), m_layout);
    applyBars();
    syncTransform();
    // The surface is at least 3 pixels on each side, even when the visible area is empty.
    const QSize want(std::max(kMinSurfaceSide, m_layout.visible.width()),
                     std::max(kMinSurfaceSide, m_layout.visible.height()));
    if (m_surface.size() != want) {
        QImage surface;
        // Over 16384 pixels on a side no allocation is tried. Both a refused and a failed
        // allocation emit the error and return early.
        if (want.width() <= kMaxSurfaceSide && want.height() <= kMaxSurfaceSide)
            surface = QImage(want, QImage::Format_RGB32);
        if (surface.isNull()) {
            // The previous surface stays.
            emit OnSurfaceError(surfaceErrorText());
            return;
        }
        // A new surface starts white when a picture is shown and in the button colour otherwise.
        surface.fill(m_hasPicture ? QColor(Qt::white) : palette().color(QPalette::Button));
        m_surface = std::move(surface);
    }
}

void TGAbdPlan::applyBars()
{
    // The flag makes scrollBarMoved ignore the valueChanged signals that setValue raises here, so
    // moves made in code are not repainted or reported twice.
    m_settingBars = true;
    setBar(m_hBar, m_layout.horizontal);
    setBar(m_vBar, m_layout.vertical);
    m_settingBars = false;
    const int w = width(), h = height();
    const bool hs = m_layout.horizontal.shown, vs = m_layout.vertical.shown;
    // Each bar runs along its edge and stops short of the corner when the other bar is shown. The
    // corner square appears only when both bars are shown.
    m_vBar->setGeometry(w - kScrollStrip, 0, kScrollStrip, h - (hs ? kScrollStrip : 0));
    m_hBar->setGeometry(0, h - kScrollStrip, w - (vs ? kScrollStrip : 0), kScrollStrip);
    m_corner->setGeometry(w - kScrollStrip, h - kScrollStrip, kScrollStrip, kScrollStrip);
    m_corner->setVisible(hs && vs);
}

void TGAbdPlan::syncTransform()
{
    // Painting, hit testing, scrollTo and click positions all read the offsets through
    // m_transform, so it must follow every layout change.
    m_transform.hPosition = m_layout.horizontal.position;
    m_transform.vPosition = m_layout.vertical.position;
    m_transform.hBarShown = m_layout.horizontal.shown;
    m_transform.vBarShown = m_layout.vertical.shown;
}

void TGAbdPlan::repaintAll()
{
    // With no surface there is nothing to draw into.
    if (m_surface.isNull())
        return;
    if (!m_sheetPath.isEmpty())
        m_sheets.load(m_sheetPath);
    {
        QPainter painter(&m_surface);
        const PaintContext context = paintContext(m_transform);
        PlanPainter(painter, m_scene, context).paintAll(m_layers);
    }
    update();
}

void TGAbdPlan::repaintObjects(const QRect &viewArea)
{
    // Only the given view rectangle is redrawn; the hit index, rebuilt first if it is stale, finds
    // the objects inside it.
    if (m_surface.isNull() || viewArea.isEmpty())
        return;
    const PlanHitIndex &index = hitIndex();
    {
        QPainter painter(&m_surface);
        const PaintContext context = paintContext(m_transform);
        PlanPainter(painter, m_scene, context).paintArea(viewArea, index, m_layers);
    }
    update(viewArea);
}

void TGAbdPlan::scrollBarMoved(Qt::Orientation orientation, int value)
{
    if (m_settingBars)
        return;
    const bool horizontal = orientation == Qt::Horizontal;
    (horizontal ? m_layout.horizontal : m_layout.vertical).position = value;
    syncTransform();
    // The whole surface is cleared to white so nothing drawn at the old offset remains. The signal
    // that follows carries the negated offset of the axis that moved as its third argument.
    if (!m_surface.isNull())
        m_surface.fill(Qt::white);
    repaintAll();
    // X tells the owner that the view scrolled rather than was clicked.
    emit OnImageNullClk(Qt::MiddleButton, kScrollNotice,
                        horizontal ? -m_transform.xOffset() : -m_transform.yOffset());
}

const PlanHitIndex &TGAbdPlan::hitIndex() const
{
    // The const method updates a cached index, which is rebuilt at most once after any number of
    // list changes or a Clear.
    if (m_indexDirty) {
        m_index.build(m_scene);
        m_indexDirty = false;
    }
    return m_index;
}

HoveredObjects TGAbdPlan::objectsAt(QPoint viewPos) const
{
    // Points over the scroll bars or outside the visible area hit nothing, and so does a point
    // that toPlan cannot map.
    if (!inDrawingArea(viewPos))
        return {};
    const auto planPos = m_transform.toPlan(viewPos);
    if (!planPos)
        return {};
    return hitIndex().objectsAt(m_scene, *planPos);
}

bool TGAbdPlan::inDrawingArea(QPoint pos) const
{
    return QRect(QPoint(0, 0), m_layout.visible).contains(pos);
}

void TGAbdPlan::hover(QPoint viewPos)
{
    const HoveredObjects now = objectsAt(viewPos);
    const HoveredObjects was = m_scene.hovered;
    // When nothing changed, there is no repaint and no OnPlanMouseMove signal.
    if (now == was)
        return;
    // Only the objects that lost and gained the highlight are repainted.
    std::vector<QRect> dirty;
    // Example: moving from loop 3 to loop 5 dirties the bounds of both loops; moving from loop 3
    // to no loop (-1) dirties only loop 3's bounds.
    auto changed = [&](ObjectKind kind, int before, int after) {
        if (before == after)
            return;
        if (before >= 0)
            dirty.push_back(objectViewBounds(m_scene, m_transform, kind, before));
        if (after >= 0)
            dirty.push_back(objectViewBounds(m_scene, m_transform, kind, after));
    };
    changed(ObjectKind::Zone, was.zone, now.zone);
    changed(ObjectKind::Loop, was.loop, now.loop);
    changed(ObjectKind::Device, was.device, now.device);
    changed(ObjectKind::Link, was.link, now.link);
    // hovered is updated before the repaints so the dirty objects are drawn with the new
    // highlight.
    m_scene.hovered = now;
    for (const QRect &r : dirty)
        repaintObjects(r);
    // The signal carries the view position and the hovered index of each kind, with -1 meaning
    // none.
    emit OnPlanMouseMove(viewPos.x(), viewPos.y(), now.zone, now.loop, now.device, now.link);
}

void TGAbdPlan::pan(QPoint viewPos)
{
    // moved is measured from the last point at which a step was taken.
    const QPoint moved = viewPos - m_panOrigin;
    bool scrolled = false;
    // A drag shorter than one step on an axis changes nothing there and keeps the origin, so slow
    // drags add up until a full step is reached. The position then moves by moved/step, rounded
    // toward zero, and is clamped to the bar's range.
    if (m_layout.horizontal.shown && std::abs(moved.x()) >= kHorizontalStep) {
        m_layout.horizontal.position = std::clamp(m_layout.horizontal.position + moved.x() / kHorizontalStep, 0,
                                                  m_layout.horizontal.maximum);
        // The origin resets to the current point, which drops any remainder smaller than a step.
        m_panOrigin.setX(viewPos.x());
        scrolled = true;
    }
    if (m_layout.vertical.shown && std::abs(moved.y()) >= kVerticalStep) {
        m_layout.vertical.position = std::clamp(m_layout.vertical.position + moved.y() / kVerticalStep, 0,
                                                m_layout.vertical.maximum);
        m_panOrigin.setY(viewPos.y());
        scrolled = true;
    }
    if (!scrolled)
        return;
    applyBars();
    syncTransform();
    repaintAll();
}

int TGAbdPlan::buttonCtrl(Qt::KeyboardModifiers modifiers) const
{
    // Each held modifier adds its own constant; for example, Ctrl with Shift gives kCtrl + kShift.
    return (modifiers & Qt::ControlModifier ? kCtrl : 0) + (modifiers & Qt::AltModifier ? kAlt : 0)
           + (modifiers & Qt::ShiftModifier ? kShift : 0);
}

void TGAbdPlan::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the part of the update rectangle inside the visible area is copied; the scroll bars and
    // the corner cover the rest.
    const QRect area = event->rect().intersected(QRect(QPoint(0, 0), m_layout.visible));
    if (!m_surface.isNull() && !area.isEmpty())
        painter.drawImage(area.topLeft(), m_surface, area);
}

void TGAbdPlan::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeScrollBars();
    // A resize repaints only when a picture is shown.
    if (m_hasPicture)
        repaintAll();
}

void TGAbdPlan::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // While panning, mouse moves scroll the view instead of hovering, so hover updates and their
    // signal pause.
    if (m_panning)
        pan(pos);
    else
        hover(pos);
}

void TGAbdPlan::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    // Pressing the pan button starts a pan and is not reported as a click.
    if (button == m_panButton) {
        m_panning = true;
        m_panOrigin = pos;
        return;
    }
    const HoveredObjects hit = objectsAt(pos);
    // This is the press point with the transform's offsets subtracted.
    const QPoint scrolled = pos - QPoint(m_transform.xOffset(), m_transform.yOffset());
    // Zones, loops and devices take priority over links; a link is reported only when none of
    // those was hit. The link argument of the first signal is always -1.
    if (hit.zone >= 0 || hit.loop >= 0 || hit.device >= 0) {
        // For a metafile picture the raw view position is reported; otherwise the offset-adjusted
        // one is.
        const QPoint at = m_picture.metafile ? pos : scrolled;
        emit OnImageMouseClk(button, hit.zone, hit.loop, hit.device, -1, at.x(), at.y(),
                             buttonCtrl(event->modifiers()));
    } else if (hit.link >= 0) {
        const QPoint label = m_scene.linkGeometry(hit.link).anchor;
        emit OnGetLRect(button, hit.link, scrolled.x(), scrolled.y(), label.x(), label.y());
    } else {
        emit OnImageNullClk(button, scrolled.x(), scrolled.y());
    }
}

void TGAbdPlan::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing any other button leaves panning unchanged.
    if (event->button() == m_panButton)
        m_panning = false;
}

} // namespace sardon::sitedoc
