#pragma once
// Tool-bar buttons: TEnLeSpeedButton, a flat-capable speed button that tells
// its owner when the mouse enters and leaves it, and TMenuSpeedButton, a main
// button with a 12-pixel drop-down arrow on its right that opens a menu.

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

#include <QMenu>

namespace sardon {

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TEnLeSpeedButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TEnLeSpeedButton(QWidget *parent = nullptr);

    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &glyph);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);

    // Highlighted as under the mouse (a flat button shows its edge).
    bool Hot() const { return m_hot; }
    void SetHot(bool hot);
    // Held down regardless of the mouse (a speed button's Down).
    bool HeldDown() const { return m_heldDown; }
    void SetHeldDown(bool down);

    // Between the last enter and leave of the mouse.
    bool MouseInside() const { return m_mouseInside; }

    QSize sizeHint() const override;

signals:
    void MouseEnter();
    void MouseLeave();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_flat = false;
    bool m_hot = false;
    bool m_heldDown = false;
    bool m_mouseInside = false;
    QPixmap m_glyph;
    TButtonLayout m_layout = TButtonLayout::blGlyphLeft;
};

class TMenuSpeedButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
    static constexpr int kArrowWidth = 12;

    explicit TMenuSpeedButton(QWidget *parent = nullptr);

    bool Flat() const { return m_main->Flat(); }
    void SetFlat(bool flat);
    QMenu *PopUpMenu() const { return m_menu; }
    void SetPopUpMenu(QMenu *menu);
    QPixmap Glyph() const { return m_main->Glyph(); }
    void SetGlyph(const QPixmap &glyph) { m_main->SetGlyph(glyph); }
    QString Caption() const { return m_main->Caption(); }
    void SetCaption(const QString &caption);
    TButtonLayout Layout() const { return m_main->Layout(); }
    void SetLayout(TButtonLayout layout) { m_main->SetLayout(layout); }
    // Only the main part: the menu stays reachable.
    bool Enabled() const { return m_main->isEnabled(); }
    void SetEnabled(bool enabled) { m_main->setEnabled(enabled); }

    TEnLeSpeedButton *MainButton() const { return m_main; }
    TEnLeSpeedButton *ArrowButton() const { return m_arrow; }
    bool MenuShowing() const { return m_menuShowing; }

    QSize sizeHint() const override;

signals:
    void OnClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ArrowPressed();
    void ShowMenu();
    void MenuHidden();
    void UpdateHot();

    TEnLeSpeedButton *m_main;
    TEnLeSpeedButton *m_arrow;
    QPointer<QMenu> m_menu;
    bool m_menuShowing = false;
};

} // namespace sardon
