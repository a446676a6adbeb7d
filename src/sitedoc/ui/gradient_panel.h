#pragma once
// A panel filled with a vertical gradient: the tool panel (white to silver)
// and the status bar's hint and progress areas (silver to white).

#include <QColor>
#include <QTabWidget>
#include <QWidget>

namespace sardon::sitedoc {

class TGradientPanel : public QWidget
{
    Q_OBJECT

public:
    TGradientPanel(QColor top, QColor bottom, QWidget *parent = nullptr);
    QColor top() const { return m_top; }
    QColor bottom() const { return m_bottom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_top;
    QColor m_bottom;
};

// The page control whose tabs the window draws: the active one on silver,
// the others on grey.
class TPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit TPageControl(QWidget *parent = nullptr);
};

} // namespace sardon::sitedoc
