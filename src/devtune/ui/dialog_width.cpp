#include "devtune/ui/dialog_width.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

namespace sardon::devtune {

namespace {
// The window icon, the minimise, maximise and close buttons and the borders:
// about this much in the usual window managers' themes (openbox's default
// cut "Смена адреса прибора" with 96).
constexpr int kTitleBarFurniture = 140;
// Title fonts run somewhat larger than the dialog's own.
constexpr int kTitleFontPercent = 120;
} // namespace

int titleBarWidth(const QWidget *window, const QString &title)
{
    QFont font = window ? window->font() : QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) * kTitleFontPercent / 100 + kTitleBarFurniture;
}

} // namespace sardon::devtune
