#pragma once
// Where a window stored at some bounds may open: a position saved on a
// screen that is no longer there (or far off any screen) must not put the
// window where nobody can reach it.

#include <QList>
#include <QRect>

namespace sardon::devtune {

// `stored` moved (and shrunk if need be) into the available area of the
// screen it overlaps most, or of the first screen when it overlaps none.
// Unchanged when it lies wholly on a screen, or when there are no screens.
QRect onScreenBounds(const QRect &stored, const QList<QRect> &screens);
// The same against the screens of the running application.
QRect onScreenBounds(const QRect &stored);

} // namespace sardon::devtune
