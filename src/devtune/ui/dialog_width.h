#pragma once
// How wide a dialog must be for the window manager to show its whole title.

#include <QString>

class QWidget;

namespace sardon::devtune {

// The title's text in the window's title font (taken as the application's
// font made bold, as most window managers draw it) plus the room the title
// bar gives the window's icon and its buttons.
int titleBarWidth(const QWidget *window, const QString &title);

} // namespace sardon::devtune
