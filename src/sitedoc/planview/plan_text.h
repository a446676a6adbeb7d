#pragma once
// Fonts of the texts the plan painter writes.

#include <QFont>

namespace sardon::sitedoc::planview {

// Route captions: Arial, regular, 10 points (a turned caption keeps the height).
QFont captionFont();
// Labels of frame-kind and kind-specific device symbols.
QFont symbolLabelFont();

} // namespace sardon::sitedoc::planview
