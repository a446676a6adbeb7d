/*
 * Fits a stored window rectangle into the available area of the screens, so a restored window can
 * be seen.
 */
#include "devtune/ui/window_bounds.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace sardon::devtune {

QRect onScreenBounds(const QRect &stored, const QList<QRect> &screens)
{
    // With no screens known, the rectangle is kept unchanged.
    if (screens.isEmpty())
        return stored;
    // The screen with the largest overlap wins. Because the area starts at -1, the first screen
    // wins when none overlaps.
    const QRect *best = &screens.front();
    qint64 bestArea = -1;
    for (const QRect &screen : screens) {
        if (screen.contains(stored))
            return stored;
        const QRect common = screen.intersected(stored);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    // The rectangle is shrunk to the screen, then moved inside it. On a 1920 by 1080 screen, a 400
    // wide rectangle at left 1800 moves to left 1520.
    QRect bounds = stored;
    bounds.setWidth(std::min(bounds.width(), best->width()));
    bounds.setHeight(std::min(bounds.height(), best->height()));
    bounds.moveLeft(std::clamp(bounds.left(), best->left(), best->right() - bounds.width() + 1));
    bounds.moveTop(std::clamp(bounds.top(), best->top(), best->bottom() - bounds.height() + 1));
    return bounds;
}

QRect onScreenBounds(const QRect &stored)
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    return onScreenBounds(stored, screens);
}

} // namespace sardon::devtune
