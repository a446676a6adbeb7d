/*
 * Draws a small animated link indicator. Three pixmaps are painted once in the constructor. A
 * one-second timer steps through them while the followed client is active, and painting dims the
 * current frame when the client is inactive or destroyed. The client's ActiveChanged signal starts
 * and stops the timer.
 */
#include "common/link/UR7700Indicator.h"

#include "common/link/UR7700PublicClient.h"

#include <QPainter>

namespace sardon::link {

namespace {

// Two plugs and a spark that moves between them: frame i lights spark i.
QPixmap frameImage(int index, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x60), 1.5));
    p.setBrush(QColor(0x90, 0x90, 0xb0));
    // The left plug and the sparks use fixed coordinates; only the right plug moves with side.
    p.drawRect(QRectF(2, 8, 6, 8));
    p.drawRect(QRectF(side - 10, 8, 6, 8));
    for (int spark = 0; spark < TR7700Indicator::kFrameCount; ++spark) {
        p.setBrush(spark == index ? QColor(0x20, 0xc0, 0x20) : QColor(0xd0, 0xd0, 0xd0));
        p.drawEllipse(QPointF(10.5 + spark * 2.5, 12), 1.5, 1.5);
    }
    return pixmap;
}

} // namespace

TR7700Indicator::TR7700Indicator(TR7700PublicClient *client, QWidget *parent)
    : QFrame(parent)
    , m_client(client)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    for (int i = 0; i < kFrameCount; ++i)
        m_frames[static_cast<std::size_t>(i)] = frameImage(i, kSide - 4);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TR7700Indicator::advanceFrame);
    if (client) {
        connect(client, &TR7700PublicClient::ActiveChanged, this, &TR7700Indicator::followActive);
        // Applying the current state at once starts the animation for a client that is already
        // connected.
        followActive(client->Active());
    }
}

void TR7700Indicator::followActive(bool active)
{
    if (active)
        m_timer.start();
    else
        m_timer.stop();
    update();
}

void TR7700Indicator::advanceFrame()
{
    m_frameIndex = (m_frameIndex + 1) % kFrameCount;
    update();
}

void TR7700Indicator::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    // The QPointer turns null when the client is destroyed, so a deleted client paints as
    // inactive.
    if (!m_client || !m_client->Active())
        p.setOpacity(0.35);
    p.drawPixmap(contentsRect().topLeft(), m_frames[static_cast<std::size_t>(m_frameIndex)]);
}

} // namespace sardon::link
