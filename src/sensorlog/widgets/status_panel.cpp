/*
 * Paints a status-bar panel: left-aligned text, a connection picture while connected, and a
 * coloured square for the synchronisation state. Mouse tracking lets mouseMoveEvent notice when
 * the pointer is over the connection picture's strip; shownText then returns the counter
 * callback's text instead of the stored text, and each change of that flag or of any setter
 * repaints.
 */
#include "sensorlog/widgets/status_panel.h"

#include <QMouseEvent>
#include <QPainter>

namespace sardon::sensorlog {

namespace {
// The connection picture lies between these distances from the right end.
constexpr int kPictureNear = 17;
constexpr int kPictureFar = 31;
} // namespace

TStatusPanel::TStatusPanel(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumHeight(18);
}

QSize TStatusPanel::sizeHint() const
{
    return {300, 18};
}

void TStatusPanel::setText(const QString &text)
{
    m_text = text;
    update();
}

void TStatusPanel::setConnected(bool connected)
{
    m_connected = connected;
    update();
}

void TStatusPanel::setSyncState(SyncState state)
{
    m_sync = state;
    update();
}

QString TStatusPanel::shownText() const
{
    // Falls back to the stored text while disconnected or with no counter callback set.
    if (m_overPicture && m_connected && m_counters)
        return m_counters();
    return m_text;
}

void TStatusPanel::mouseMoveEvent(QMouseEvent *event)
{
    const int fromRight = width() - int(event->position().x());
    // The pointer is over the picture when it lies 17 to 31 pixels from the right edge, both ends
    // included; e.g. on a 300-wide panel, x from 269 to 283.
    const bool over = fromRight >= kPictureNear && fromRight <= kPictureFar;
    if (over != m_overPicture) {
        m_overPicture = over;
        update();
    }
}

void TStatusPanel::leaveEvent(QEvent *)
{
    if (m_overPicture) {
        m_overPicture = false;
        update();
    }
}

void TStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The text stops short of the pictures, kPictureFar plus 2 pixels from the right.
    const QRect textRect = rect().adjusted(2, 0, -kPictureFar - 2, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shownText());
    const int middle = height() / 2;
    if (m_connected) {
        // Two plugs joined: the connection is up.
        const QRect picture(width() - kPictureFar, middle - 6, kPictureFar - kPictureNear, 12);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 110, 0), 2));
        painter.drawLine(picture.left(), middle, picture.right(), middle);
        painter.setBrush(QColor(0, 160, 0));
        painter.drawEllipse(picture.center(), 4, 4);
    }
    // The synchronisation picture: a small square in the state's colour.
    static const QColor kSyncColors[] = {QColor(0, 150, 0), QColor(160, 160, 160), QColor(230, 180, 0),
                                         QColor(200, 0, 0), QColor(160, 160, 160), QColor(230, 100, 0)};
    const QRect sync(width() - 14, middle - 5, 10, 10);
    painter.setPen(Qt::black);
    painter.setBrush(kSyncColors[m_sync]);
    painter.drawRect(sync);
}

} // namespace sardon::sensorlog
