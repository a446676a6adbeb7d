#pragma once
// TGAbdPlan: the plan view. It shows one plan of the graphic base with its zones,
// loops, devices, readers and links, scrolls it, highlights the object under the
// mouse and reports clicks on objects. It holds references to the plan's lists
// (the model owns them; they must stay unchanged while shown) and a colour pair
// and a state per object; painting and hit-testing are the planview library's.

#include "sitedoc/model/plan_model.h"
#include "sitedoc/planview/plan_coordinates.h"
#include "sitedoc/planview/plan_hit_index.h"
#include "sitedoc/planview/plan_painter.h"
#include "sitedoc/planview/plan_scene.h"
#include "sitedoc/planview/symbol_sheets.h"

#include <QImage>
#include <QWidget>

class QScrollBar;

namespace sardon::sitedoc {

class TGAbdPlan : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString GIzvStr READ GIzvStr WRITE SetGIzvStr)

public:
    static constexpr int kDefaultWidth = 658;
    static constexpr int kDefaultHeight = 498;
    // X of OnImageNullClk when the view scrolled rather than was clicked.
    static constexpr int kScrollNotice = -250000;
    // Button-state sums of ButtonCtrl.
    enum { kCtrl = 1, kAlt = 2, kShift = 4 };
    // The text shown when the drawing surface cannot be made.
    static QString surfaceErrorText();

    explicit TGAbdPlan(QWidget *parent = nullptr);
    ~TGAbdPlan() override;

    QString GIzvStr() const { return m_sheetPath; }
    void SetGIzvStr(const QString &path);

    // --- operations the main window calls ---
    void SetCurrentPlan(int index) { m_currentPlan = index; }
    int CurrentPlan() const { return m_currentPlan; }
    void SetDisplaySwitch(int type, bool on);

    // A new picture: scroll and hover reset, background colour taken, bars sized,
    // the surface cleared and the objects painted. The picture is referenced.
    void ShowBitmapPicture(const PlanPicture &picture);
    void ShowMetafilePicture(const PlanPicture &picture);

    void SetZones(const TGRazdels &zones, const TGrecs &points);
    void SetLoops(const TGShleifs &loops, const TGIzvs &marks);
    void SetDevicePlacements(const TGDevices &placements);
    void SetLinks(const GPGlbls &links);

    // Zone, loop and link setters throw sardon::Error for an index outside the
    // list; the device setter ignores it.
    void SetZoneColors(int index, const QColor &normal, const QColor &hover);
    void SetLoopColors(int index, const QColor &normal, const QColor &hover);
    void SetDeviceColors(int index, const QColor &normal, const QColor &hover);
    void SetLinkColors(int index, const QColor &normal, const QColor &hover);

    void Repaint(bool zones, bool loops, bool links, bool devices);

    // Give the object its colours (or state), scroll it into view, repaint all.
    // Objects that have nothing to show are ignored; false then.
    bool SelectZone(int index, const QColor &normal, const QColor &hover, int state = 0);
    bool SelectLoop(int index, const QColor &normal, const QColor &hover, int state = 0);
    bool SelectLink(int index, const QColor &normal, const QColor &hover, int state = 0);
    bool SelectDevice(int index, const QColor &normal, const QColor &hover, int state = 0);

    void ScrollHome();
    void Clear();

    // Draw onto another canvas in plan coordinates (image export, printing);
    // loops and devices in black with their hover colour as accent.
    void PaintZoneTo(QPainter &painter, int index);
    void PaintLoopTo(QPainter &painter, int index);
    void PaintDeviceTo(QPainter &painter, int index);
    void PaintObjectsTo(QPainter &painter);

    // --- settings ---
    void SetColourMode(bool on) { m_scene.options.colourMode = on; }
    bool ColourMode() const { return m_scene.options.colourMode; }
    void SetPanButton(Qt::MouseButton button) { m_panButton = button; }
    Qt::MouseButton PanButton() const { return m_panButton; }
    void SetDrawRoutes(bool on) { m_scene.options.routes = on; }
    void SetSuppressCaptions(bool on) { m_scene.options.suppressCaptions = on; }
    void SetClip(bool on) { m_scene.options.clip = on; }
    void SetState(planview::ObjectKind kind, int index, int state);

    // --- state, for the owner and tests ---
    const planview::PlanScene &scene() const { return m_scene; }
    const planview::PlanTransform &transform() const { return m_transform; }
    const planview::ScrollLayout &scrollLayout() const { return m_layout; }
    QSize visibleSize() const { return m_layout.visible; }
    QSize pictureSize() const { return m_picture.size; }
    QColor backgroundColor() const { return m_picture.background; }
    const QImage &surface() const { return m_surface; }
    QScrollBar *horizontalBar() const { return m_hBar; }
    QScrollBar *verticalBar() const { return m_vBar; }
    planview::HoveredObjects Hovered() const { return m_scene.hovered; }
    bool isPanning() const { return m_panning; }
    // What lies under a point of the drawing area (view pixels).
    planview::HoveredObjects objectsAt(QPoint viewPos) const;

    QSize sizeHint() const override { return {kDefaultWidth, kDefaultHeight}; }

signals:
    void OnImageMouseClk(Qt::MouseButton DownButton, int RazdNum, int ShlNum, int ElmNum, int LblsNum, int X, int Y,
                         int ButtonCtrl);
    void OnPlanMouseMove(int X, int Y, int RazdSelNum, int ShlSelNum, int ElmSelNum, int LblsSelNum);
    void OnImageNullClk(Qt::MouseButton DownButton, int X, int Y);
    void OnGetLRect(Qt::MouseButton DownButton, int LblsNum, int X, int Y, int Xlbl, int Ylbl);
    // Editor figures: sitedoc has none, so these are never raised.
    void OnGMFigureMouseClk(Qt::MouseButton DownButton, int GMFigureNum, int GMLevelNum);
    void OnGMFigureMouseMove(int X, int Y, int GMFigureNum, int GMLevelNum);
    // The drawing surface could not be made; the text is surfaceErrorText().
    void OnSurfaceError(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showPicture(const PlanPicture &picture);
    void sizeScrollBars();
    void applyBars();
    void syncTransform();
    void repaintAll();
    void repaintObjects(const QRect &viewArea);
    void scrollBarMoved(Qt::Orientation orientation, int value);
    const planview::PlanHitIndex &hitIndex() const;
    void hover(QPoint viewPos);
    void pan(QPoint viewPos);
    bool scrollTo(QPoint anchor, int margin);
    void setLook(planview::ObjectKind kind, int index, const QColor &normal, const QColor &hover, int state);
    void setColors(planview::ObjectKind kind, const char *operation, int index, const QColor &normal,
                   const QColor &hover);
    void indexChanged();
    planview::PaintContext paintContext(const planview::PlanTransform &transform) const;
    void paintExport(QPainter &painter, planview::ObjectKind kind, int index);
    int buttonCtrl(Qt::KeyboardModifiers modifiers) const;
    bool inDrawingArea(QPoint pos) const;

    QString m_sheetPath;
    planview::SymbolSheets m_sheets;
    planview::PlanScene m_scene;
    // Built on first use after a list changed.
    mutable planview::PlanHitIndex m_index;
    mutable bool m_indexDirty = true;
    planview::PictureLayer m_picture;
    const PlanPicture *m_shownPicture = nullptr;
    bool m_hasPicture = false;
    planview::PlanTransform m_transform;
    planview::ScrollLayout m_layout;
    planview::PaintLayers m_layers;
    QImage m_surface;
    int m_currentPlan = -1;
    Qt::MouseButton m_panButton = Qt::MiddleButton;
    bool m_panning = false;
    QPoint m_panOrigin;
    bool m_settingBars = false;
    QScrollBar *m_hBar = nullptr;
    QScrollBar *m_vBar = nullptr;
    QWidget *m_corner = nullptr;
};

} // namespace sardon::sitedoc
