#include "common/widgets/grid_column_stretch.h"

#include "common/widgets/UYSGrid.h"

#include <QEvent>

#include <algorithm>

namespace sardon {

TGridColumnStretch::TGridColumnStretch(TAbstractStringGrid *grid, int column)
    : QObject(grid)
    , m_grid(grid)
    , m_viewport(grid->viewport())
    , m_column(column)
    , m_leastWidth(grid->ColWidth(column))
{
    m_viewport->installEventFilter(this);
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
    const int width = std::max(m_leastWidth, m_viewport->width() - others);
    if (width != m_grid->ColWidth(m_column))
        m_grid->SetColWidth(m_column, width);
}

bool TGridColumnStretch::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: while the grid is being destroyed its
    // viewport still sends events, and the grid can no longer be asked.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

} // namespace sardon
