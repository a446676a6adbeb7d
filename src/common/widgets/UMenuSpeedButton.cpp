/*
 * Implements two tool-bar buttons. TEnLeSpeedButton paints its own face: sunken when pressed, held
 * down or checked, raised when not flat or when hot and enabled. Its glyph and caption are centred
 * as one block in the chosen layout. TMenuSpeedButton lays two of these side by side, the main
 * part and a narrow arrow part. It keeps both parts hot together, and it opens the pop-up menu
 * below the main part when the arrow is pressed. m_menuShowing, the posted ShowMenu and the
 * deferred clear in MenuHidden work together so that a press made while the menu is up does not
 * reopen it.
 */
#include "common/widgets/UMenuSpeedButton.h"

#include <QEnterEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <qdrawutil.h>

namespace sardon {

namespace {

constexpr int kGlyphSpacing = 4;
constexpr int kMargin = 4;

// The small black triangle of the drop-down part.
QPixmap arrowGlyph()
{
    QPixmap pm(7, 4);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The 7 by 4 pixmap holds a triangle from the two top corners to the bottom middle, so it
    // points down.
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, 0), QPoint(3, 4)}));
    return pm;
}

} // namespace

TEnLeSpeedButton::TEnLeSpeedButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    // WA_Hover makes Qt repaint the button as the mouse enters and leaves it.
    setAttribute(Qt::WA_Hover);
}

void TEnLeSpeedButton::SetFlat(bool flat)
{
    m_flat = flat;
    update();
}

void TEnLeSpeedButton::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    updateGeometry();
    update();
}

void TEnLeSpeedButton::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    updateGeometry();
    update();
}

void TEnLeSpeedButton::SetHot(bool hot)
{
    // Unchanged values return early. UpdateHot calls this on every enter and leave, and early
    // returns avoid needless repaints.
    if (hot == m_hot)
        return;
    m_hot = hot;
    update();
}

void TEnLeSpeedButton::SetHeldDown(bool down)
{
    if (down == m_heldDown)
        return;
    m_heldDown = down;
    update();
}

QSize TEnLeSpeedButton::sizeHint() const
{
    const QSize glyph = m_glyph.isNull() ? QSize() : m_glyph.deviceIndependentSize().toSize();
    const QSize textSize = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextSingleLine, text());
    const bool vertical = m_layout == TButtonLayout::blGlyphTop || m_layout == TButtonLayout::blGlyphBottom;
    // The gap is used only when both a glyph and a text exist. The 23 by 22 floor keeps even an
    // empty button usable.
    const int gap = (!glyph.isEmpty() && !textSize.isEmpty()) ? kGlyphSpacing : 0;
    QSize content = vertical ? QSize(std::max(glyph.width(), textSize.width()), glyph.height() + gap + textSize.height())
                             : QSize(glyph.width() + gap + textSize.width(), std::max(glyph.height(), textSize.height()));
    // For example, a 16x16 glyph and a 30x13 caption laid out side by side give content 16+4+30 =
    // 50 by 16. Adding the margins gives 58x24.
    return (content + QSize(2 * kMargin, 2 * kMargin)).expandedTo(QSize(23, 22));
}

void TEnLeSpeedButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_mouseInside = true;
    emit MouseEnter();
}

void TEnLeSpeedButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_mouseInside = false;
    emit MouseLeave();
}

void TEnLeSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Three things press the button: a mouse press, SetHeldDown (used while the menu is open) and
    // the checked state. A flat button draws no edge unless it is hot and enabled.
    const bool down = isDown() || m_heldDown || isChecked();
    const QRect r = rect();
    if (down)
        qDrawShadePanel(&p, r, palette(), true, 1);
    else if (!m_flat || (m_hot && isEnabled()))
        qDrawShadePanel(&p, r, palette(), false, 1);

    // Glyph and caption centred as one block; a pressed button shifts them.
    const QSize glyph = m_glyph.isNull() ? QSize() : m_glyph.deviceIndependentSize().toSize();
    const QSize textSize = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextSingleLine, text());
    const int gap = (!glyph.isEmpty() && !textSize.isEmpty()) ? kGlyphSpacing : 0;
    const bool vertical = m_layout == TButtonLayout::blGlyphTop || m_layout == TButtonLayout::blGlyphBottom;
    const QSize block = vertical ? QSize(std::max(glyph.width(), textSize.width()), glyph.height() + gap + textSize.height())
                                 : QSize(glyph.width() + gap + textSize.width(), std::max(glyph.height(), textSize.height()));
    // For example, a 58x24 button with a 50x16 block gives an origin of (4, 4), or (5, 5) while it
    // is down.
    QPoint origin((r.width() - block.width()) / 2, (r.height() - block.height()) / 2);
    if (down)
        origin += QPoint(1, 1);
    QRect glyphRect, textRect;
    switch (m_layout) {
    case TButtonLayout::blGlyphLeft:
        glyphRect = QRect(origin + QPoint(0, (block.height() - glyph.height()) / 2), glyph);
        textRect = QRect(origin + QPoint(glyph.width() + gap, (block.height() - textSize.height()) / 2), textSize);
        break;
    case TButtonLayout::blGlyphRight:
        textRect = QRect(origin + QPoint(0, (block.height() - textSize.height()) / 2), textSize);
        glyphRect = QRect(origin + QPoint(textSize.width() + gap, (block.height() - glyph.height()) / 2), glyph);
        break;
    case TButtonLayout::blGlyphTop:
        glyphRect = QRect(origin + QPoint((block.width() - glyph.width()) / 2, 0), glyph);
        textRect = QRect(origin + QPoint((block.width() - textSize.width()) / 2, glyph.height() + gap), textSize);
        break;
    case TButtonLayout::blGlyphBottom:
        textRect = QRect(origin + QPoint((block.width() - textSize.width()) / 2, 0), textSize);
        glyphRect = QRect(origin + QPoint((block.width() - glyph.width()) / 2, textSize.height() + gap), glyph);
        break;
    }
    if (!glyph.isEmpty()) {
        // For a disabled button, QIcon builds a greyed pixmap from the glyph at the widget's
        // device pixel ratio.
        const QPixmap shown = isEnabled() ? m_glyph : QIcon(m_glyph).pixmap(glyph, devicePixelRatio(), QIcon::Disabled);
        p.drawPixmap(glyphRect, shown);
    }
    if (!textSize.isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

// ---------------------------------------------------------------------------

TMenuSpeedButton::TMenuSpeedButton(QWidget *parent)
    : QWidget(parent)
    , m_main(new TEnLeSpeedButton(this))
    , m_arrow(new TEnLeSpeedButton(this))
{
    // The arrow part gets only the triangle glyph and no caption, so its face is the triangle
    // centred in 12 pixels.
    m_arrow->SetGlyph(arrowGlyph());
    // Only the main part's click becomes OnClick. The arrow reacts to pressed, so the menu opens
    // on the press and not on the release.
    connect(m_main, &QAbstractButton::clicked, this, &TMenuSpeedButton::OnClick);
    connect(m_arrow, &QAbstractButton::pressed, this, &TMenuSpeedButton::ArrowPressed);
    for (TEnLeSpeedButton *b : {m_main, m_arrow}) {
        // Both parts report enter and leave to UpdateHot. Moving the mouse from one part to the
        // other therefore keeps both hot.
        connect(b, &TEnLeSpeedButton::MouseEnter, this, &TMenuSpeedButton::UpdateHot);
        connect(b, &TEnLeSpeedButton::MouseLeave, this, &TMenuSpeedButton::UpdateHot);
    }
}

void TMenuSpeedButton::SetFlat(bool flat)
{
    m_main->SetFlat(flat);
    m_arrow->SetFlat(flat);
}

void TMenuSpeedButton::SetPopUpMenu(QMenu *menu)
{
    // Disconnects the former menu so that its aboutToHide no longer reaches MenuHidden. m_menu is
    // a QPointer, so a deleted menu reads as null.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    if (m_menu)
        connect(m_menu, &QMenu::aboutToHide, this, &TMenuSpeedButton::MenuHidden);
}

void TMenuSpeedButton::SetCaption(const QString &caption)
{
    m_main->SetCaption(caption);
    updateGeometry();
}

QSize TMenuSpeedButton::sizeHint() const
{
    const QSize main = m_main->sizeHint();
    // The main part's hint is widened by the 12-pixel arrow, at the main part's height.
    return QSize(main.width() + kArrowWidth, main.height());
}

void TMenuSpeedButton::resizeEvent(QResizeEvent *)
{
    // The main part takes everything left of the arrow. A widget narrower than 12 pixels gives the
    // main part 0 and the arrow the whole width.
    const int mainWidth = std::max(0, width() - kArrowWidth);
    m_main->setGeometry(0, 0, mainWidth, height());
    m_arrow->setGeometry(mainWidth, 0, width() - mainWidth, height());
}

void TMenuSpeedButton::ArrowPressed()
{
    // A press that arrives while the menu is up (the click that closes it)
    // must not open it again.
    if (m_menuShowing || !m_menu)
        return;
    m_menuShowing = true;
    m_arrow->SetHeldDown(true);
    // Posted, so that the press is finished before the menu takes the mouse.
    QMetaObject::invokeMethod(this, &TMenuSpeedButton::ShowMenu, Qt::QueuedConnection);
}

void TMenuSpeedButton::ShowMenu()
{
    if (!m_menu) {
        // The menu was deleted between the press and this queued call. Undoing the held state as
        // if it had closed keeps m_menuShowing from staying set.
        MenuHidden();
        return;
    }
    // The menu opens at the main part's bottom-left corner in global coordinates, so it lines up
    // with the whole button's left edge. popup returns at once, and the menu's aboutToHide later
    // calls MenuHidden.
    m_menu->popup(m_main->mapToGlobal(QPoint(0, m_main->height())));
}

void TMenuSpeedButton::MenuHidden()
{
    m_arrow->SetHeldDown(false);
    // The hot state is recomputed because the mouse may have left both parts while the menu held
    // it.
    UpdateHot();
    // Cleared after the event that closed the menu has been handled.
    QTimer::singleShot(0, this, [this] { m_menuShowing = false; });
}

void TMenuSpeedButton::UpdateHot()
{
    const bool hot = m_main->MouseInside() || m_arrow->MouseInside();
    m_main->SetHot(hot);
    m_arrow->SetHot(hot);
}

} // namespace sardon
