#pragma once
// A label that looks like a link while the mouse is over it: hand cursor,
// underlined text in the focus colour.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>

namespace sardon {

class TAInternetLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor FocusColor READ FocusColor WRITE SetFocusColor)

public:
    explicit TAInternetLabel(QWidget *parent = nullptr);
    explicit TAInternetLabel(const QString &text, QWidget *parent = nullptr);

    QColor FocusColor() const { return m_focusColor; }
    void SetFocusColor(const QColor &color) { m_focusColor = color; }
    bool Highlighted() const { return m_highlighted; }

signals:
    void OnClick();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void highlight();
    void restore();

    QColor m_focusColor = Qt::blue;
    bool m_highlighted = false;
    bool m_pressed = false;
    QFont m_savedFont;
    QPalette m_savedPalette;
    bool m_fontWasSet = false;    // else it follows the parent again
    bool m_paletteWasSet = false;
};

} // namespace sardon
