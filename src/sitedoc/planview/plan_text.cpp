#include "sitedoc/planview/plan_text.h"

namespace sardon::sitedoc::planview {

QFont captionFont()
{
    // Arial is mapped to its metric twin where it is not installed.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    return font;
}

QFont symbolLabelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(8);
    return font;
}

} // namespace sardon::sitedoc::planview
