/*
 * A frameless, always-on-top tool window with a coloured title label above a read-only text.
 * ShowAt fills both texts and places the window near the click using placeFor, clamped to the
 * screen under the click, then shows and raises it. The window has no system frame, so it filters
 * mouse events on the title and on the memo's viewport and moves itself while the left button is
 * held.
 */
#include "sitedoc/ui/unShowInfo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace sardon::sitedoc {

TfrmShowInfo::TfrmShowInfo(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmShowInfo"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    m_title = new QLabel(this);
    m_title->setAutoFillBackground(true);
    QPalette pal = m_title->palette();
    // Dark blue background with white text; it is painted because the label fills its own
    // background.
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(pal);
    m_title->setContentsMargins(4, 2, 4, 2);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    column->addWidget(m_title);
    column->addWidget(m_memo);
    m_title->installEventFilter(this);
    // Mouse events reach the memo's viewport, not the edit itself, so the filter is installed
    // there.
    m_memo->viewport()->installEventFilter(this);
    setAutoFillBackground(true);
    resize(260, 140);
}

QPoint TfrmShowInfo::placeFor(QPoint click, QSize size, const QRect &screen)
{
    // Only the right and bottom edges are checked. Example: a click at (1000, 500) with size
    // 260x140 and a screen right edge of 1279 gives x 1020, and 1020+260 > 1279, so x becomes
    // 1019; y is 440 and stays.
    QPoint p(click.x() + kOffsetX, click.y() + kOffsetY);
    if (p.x() + size.width() > screen.right())
        p.setX(screen.right() - size.width());
    if (p.y() + size.height() > screen.bottom())
        p.setY(screen.bottom() - size.height());
    return p;
}

void TfrmShowInfo::ShowAt(QPoint globalClick, const QString &title, const QString &comment)
{
    m_title->setText(title);
    m_memo->setPlainText(comment);
    const QScreen *screen = QGuiApplication::screenAt(globalClick);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the rectangle 32768 pixels square leaves only the offsets to act in
    // practice.
    move(placeFor(globalClick, size(), screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15)));
    show();
    raise();
}

QString TfrmShowInfo::Title() const
{
    return m_title->text();
}

QString TfrmShowInfo::Comment() const
{
    return m_memo->toPlainText();
}

bool TfrmShowInfo::eventFilter(QObject *watched, QEvent *event)
{
    // Cast only once the type says it is a mouse event: the filter sees every event.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // The cursor's offset from the window corner is kept so the window follows the cursor
            // without jumping.
            m_dragOffset = mouse->globalPosition().toPoint() - pos();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging)
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    // The event is passed on rather than consumed, so the memo still gets its own mouse handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace sardon::sitedoc
