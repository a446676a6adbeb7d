/*
 * Paints two parts of the window's look by hand: a panel filled with a vertical two-colour
 * gradient, and a page control whose tab bar draws its own flat tabs instead of the style's.
 */
#include "sitedoc/ui/gradient_panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

namespace sardon::sitedoc {

TGradientPanel::TGradientPanel(QColor top, QColor bottom, QWidget *parent)
    : QWidget(parent)
    , m_top(top)
    , m_bottom(bottom)
{
}

void TGradientPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient runs from the top edge to the current height and is rebuilt on every paint, so
    // it still spans the panel after a resize.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_top);
    gradient.setColorAt(1, m_bottom);
    painter.fillRect(rect(), gradient);
}

namespace {

class TOwnerDrawnTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            const QRect r = tabRect(i).adjusted(0, 0, -1, 0);
            const bool active = i == currentIndex();
            painter.fillRect(r, active ? QColor(192, 192, 192) : QColor(128, 128, 128));
            painter.setPen(active ? Qt::black : Qt::white);
            painter.drawText(r, Qt::AlignCenter, tabText(i));
            painter.setPen(QColor(96, 96, 96));
            painter.drawRect(r);
        }
    }
};

} // namespace

TPageControl::TPageControl(QWidget *parent)
    : QTabWidget(parent)
{
    // The tab bar is replaced in the constructor, before any tab is added, as QTabWidget requires.
    setTabBar(new TOwnerDrawnTabBar(this));
}

} // namespace sardon::sitedoc
