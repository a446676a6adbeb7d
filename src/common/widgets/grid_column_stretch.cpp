#include "common/widgets/grid_column_stretch.h"

#include "common/widgets/UYSGrid.h"

#include <QEvent>

#include <algorithm>

namespace sardon {

TGridColumnStretch::TGridColumnStretch(TAbstractStringGrid *grid, int column)
    : QObject(grid)
    , m_grid(grid)
    , m_column(column)
    , m_leastWidth(grid->ColWidth(column))
{
    grid->viewport()->installEventFilter(this);
    fit();
}

void TGridColumnStretch::fit()
{
    if (m_column < 0 || m_column >= m_grid->ColCount())
        return;
    int others = 0;
    for (int col = 0; col < m_grid->ColCount(); ++col)
        if (col != m_column)
            others += m_grid->ColWidth(col);
    const int width = std::max(m_leastWidth, m_grid->viewport()->width() - others);
    if (width != m_grid->ColWidth(m_column))
        m_grid->SetColWidth(m_column, width);
}

bool TGridColumnStretch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

} // namespace sardon
