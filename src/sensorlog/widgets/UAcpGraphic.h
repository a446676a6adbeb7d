#pragma once
// The graph of one sensor's ADC history over a period.
//
// TAcpGraphic paints what its owner gives it: whenever it needs points it
// raises OnGetSeries with an array of CountSeries series, one point per plot
// column, and the owner fills them (see sensorlog/core/acp_series.h). The user
// zooms and pans the period with the mouse; each change is handed back through
// periodChosen (the owner stores it as its period setting) and, with
// synchronisation on, a new begin through OnGetNewBeginDateTime.

#include "sensorlog/core/acp_series.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>

namespace sardon::sensorlog {

// Geometry shared by the painting, the mouse and the tests.
namespace graph {
inline constexpr int kHeight = 320;
inline constexpr int kPlotTop = 25;       // y of the top of the value range
inline constexpr int kPlotBottom = 280;   // y of the bottom of the value range
inline constexpr int kRightMargin = 30;
inline constexpr int kClipAbove = 24;
inline constexpr int kClipBelow = 281;
inline constexpr int kVScrollWidth = 11;
inline constexpr int kMinThumb = 7;

// y of a graph position for the visible range [min, max], clipped one pixel
// beyond the plot.
int yOfValue(int value, int min, int max);
// Graph position under y for the visible range.
int valueAtY(int y, int min, int max);
// Time at column x of a plot that starts at left and is width columns wide.
double timeOfColumn(int x, int left, int width, double begin, double end);
// Step of the automatic grid for a visible range.
int autoGridStep(int min, int max);
} // namespace graph

enum TGridMode : int { kGridAuto = 0, kGridManual = 1, kGridNone = 2 };

// Where the scroller parts were painted last; the mouse acts on these.
struct TGraphHitAreas {
    QRect hThumb, hLeftEdge, hRightEdge, leftArrow, rightArrow;
    QRect vThumb, vTop, vBottom;
};

class TAcpGraphic : public QWidget
{
    Q_OBJECT
public:
    explicit TAcpGraphic(QWidget *parent = nullptr);
    ~TAcpGraphic() override;

    // ---- published properties
    QColor BGColor() const { return m_bgColor; }
    void setBGColor(const QColor &c);
    QColor SetkaColor() const { return m_setkaColor; }
    void setSetkaColor(const QColor &c);
    QColor AxisColor() const { return m_axisColor; }
    void setAxisColor(const QColor &c);
    QColor GraphicColor() const { return m_graphicColor; }
    void setGraphicColor(const QColor &c) { m_graphicColor = c; }
    std::uint8_t Address() const { return m_address; }
    void setAddress(std::uint8_t address);
    std::uint8_t Loop() const { return m_loop; }
    void setLoop(std::uint8_t loop);
    std::uint16_t Zone() const { return m_zone; }
    void setZone(std::uint16_t zone) { m_zone = zone; }
    bool SCALE_Y() const { return m_scaleY; }
    void setSCALE_Y(bool on);
    bool HScroll() const { return m_hScroll; }
    void setHScroll(bool on);
    bool VScroll() const { return m_vScroll; }
    void setVScroll(bool on);
    int LeftZeroPos() const { return m_leftZeroPos; }
    double FirstTime() const { return m_firstTime; }
    void setFirstTime(double t) { m_firstTime = t; }
    double LastTime() const { return m_lastTime; }
    void setLastTime(double t) { m_lastTime = t; }
    int FirstPos() const { return m_firstPos; }
    void setFirstPos(int p) { m_firstPos = p; }
    int LastPos() const { return m_lastPos; }
    void setLastPos(int p) { m_lastPos = p; }
    double PeriodBegin() const { return m_periodBegin; }
    void setPeriodBegin(double t);
    double PeriodEnd() const { return m_periodEnd; }
    void setPeriodEnd(double t);
    int FontSize() const { return m_fontSize; }
    void setFontSize(int size);
    int CountSeries() const { return m_countSeries; }
    void setCountSeries(int count);

    // ---- further state
    int visibleMin() const { return m_min; }
    int visibleMax() const { return m_max; }
    void setVisibleRange(int min, int max);
    TGridMode gridMode() const { return m_gridMode; }
    void setGridMode(TGridMode mode);
    int gridStep() const { return m_gridStep; }
    void setGridStep(int step);
    bool histogram() const { return m_histogram; }
    void setHistogram(bool on);
    // The period type the owner shows (0 given period, 10 from a date, ...);
    // the mouse actions choose between 0 and 10 from it.
    int periodType() const { return m_periodType; }
    void setPeriodType(int type) { m_periodType = type; }
    bool synchronize() const { return m_synchronize; }
    void setSynchronize(bool on) { m_synchronize = on; }
    // Where "now" comes from; the system clock unless a test fixes it.
    void setClock(std::function<double()> clock);

    // ---- operations
    void SetSensor(std::uint8_t address, std::uint8_t loop);
    void SetPeriod(double end, double begin);
    void Refresh();
    // One tick of the owner's one-second timer: moves the period while an
    // arrow of the horizontal scroller is held.
    void scrollTick();
    int heldArrow() const { return m_heldArrow; }
    const TGraphHitAreas &hitAreas() const { return m_hits; }

    QString title() const;      // the sensor's title, empty for address or loop 0
    QString titleLine() const { return m_titleLine; } // what the title line shows now
    int plotWidth() const;
    double timeOfColumn(int x) const;
    // The series as last fetched; fetches them when there are none.
    const TSeries &series();

    QSize sizeHint() const override { return {640, graph::kHeight}; }

signals:
    void OnGetSeries(sardon::sensorlog::TSeries *series);
    void OnGetNewBeginDateTime(double begin);
    // A period the user chose with the mouse: store it as the period setting.
    void periodChosen(int periodType, double begin, double end);
    // A right click without a drag, or the keyboard's menu key: the owner
    // opens its menu at pos (widget coordinates).
    void contextMenuWanted(QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class Drag { None, ZoomIn, ZoomOut, HThumb, HLeftEdge, HRightEdge, VThumb, VTop, VBottom, Arrow };

    void dropSeries();
    void fetchSeries();
    int computeLeftZeroPos() const;
    const TConversionSet *firstSet() const;
    QFont textFont(bool bold) const;
    bool insidePlot(const QPoint &p) const;
    int clampColumn(int x) const;
    double now() const;
    void choosePeriod(int type, double begin, double end);
    void updateReadout(const QPoint &p);
    void updateCursor(const QPoint &p);
    void autoScale();
    QString valueLabel(int value) const;
    QColor thumbFill() const;

    void paintHScroller(QPainter &p, int fontHeight);
    void paintAxes(QPainter &p);
    void paintGrid(QPainter &p);
    void paintVScroller(QPainter &p);
    void paintSeries(QPainter &p);
    void paintZoomLine(QPainter &p);

    QColor m_bgColor;
    QColor m_setkaColor = QColor(0xC0, 0xC0, 0xC0);
    QColor m_axisColor = Qt::black;
    QColor m_graphicColor = QColor(0, 0, 0);
    std::uint8_t m_address = 0;
    std::uint8_t m_loop = 0;
    std::uint16_t m_zone = 0;
    bool m_scaleY = false;
    bool m_hScroll = true;
    bool m_vScroll = true;
    int m_leftZeroPos = 45;
    double m_firstTime = 0;
    double m_lastTime = 0;
    int m_firstPos = 0;
    int m_lastPos = 255;
    double m_periodBegin = 0;
    double m_periodEnd = 0;
    int m_fontSize = 8;
    int m_countSeries = 1;

    int m_min = 0;
    int m_max = 255;
    TGridMode m_gridMode = kGridAuto;
    int m_gridStep = 10;
    bool m_histogram = false;
    int m_periodType = 1;
    bool m_synchronize = false;
    double m_lastReportedBegin = 0;
    std::function<double()> m_clock;

    TSeries m_series;
    bool m_haveSeries = false;
    QString m_titleLine;
    TGraphHitAreas m_hits;

    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    QPoint m_dragPos;
    double m_pressBegin = 0;
    double m_pressEnd = 0;
    int m_pressMin = 0;
    int m_pressMax = 255;
    int m_heldArrow = 0; // -1 left, +1 right
    bool m_rightHeld = false;
};

} // namespace sardon::sensorlog
