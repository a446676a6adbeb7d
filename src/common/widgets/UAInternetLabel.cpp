/*
 * A QLabel that highlights itself as a link while the mouse is over it and emits OnClick for a
 * completed left click. Entering saves the label's font and palette and applies an underlined font
 * in the focus colour; leaving, or being disabled, puts the saved ones back. A click needs the
 * left button to be pressed and released inside the label.
 */
#include "common/widgets/UAInternetLabel.h"

#include <QMouseEvent>

namespace sardon {

TAInternetLabel::TAInternetLabel(QWidget *parent)
    : TAInternetLabel(QString(), parent)
{
}

TAInternetLabel::TAInternetLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TAInternetLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    // A disabled label shows no highlight on enter.
    if (isEnabled())
        highlight();
}

void TAInternetLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    restore();
}

void TAInternetLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TAInternetLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the label after pressing inside cancels the click, and pressing any other
    // button clears m_pressed.
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit OnClick();
}

void TAInternetLabel::changeEvent(QEvent *event)
{
    // A label disabled under the mouse gets no leave event it would act on.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        restore();
    QLabel::changeEvent(event);
}

void TAInternetLabel::highlight()
{
    // This guard keeps a second enter from saving the highlighted font and palette over the
    // original ones.
    if (m_highlighted)
        return;
    m_savedFont = font();
    m_savedPalette = palette();
    // Whether font and palette were set on the label itself decides, in restore, between putting
    // the saved ones back and resetting to defaults.
    m_fontWasSet = testAttribute(Qt::WA_SetFont);
    m_paletteWasSet = testAttribute(Qt::WA_SetPalette);
    m_highlighted = true;
    QFont f = m_savedFont;
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_focusColor);
    setPalette(pal);
}

void TAInternetLabel::restore()
{
    if (!m_highlighted)
        return;
    m_highlighted = false;
    setFont(m_fontWasSet ? m_savedFont : QFont());
    setPalette(m_paletteWasSet ? m_savedPalette : QPalette());
}

} // namespace sardon
