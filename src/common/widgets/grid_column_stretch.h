#pragma once
// TGridColumnStretch: keeps one column of a grid as wide as the room the
// other columns leave in the grid, never narrower than the width it had when
// the stretch was set up - for a column of free text, such as a journal's
// change texts, which should use the window's width.

#include <QObject>

class QWidget;

namespace sardon {

class TAbstractStringGrid;

// Q_OBJECT so that the grid's findChild<TGridColumnStretch *>() finds this
// object and not whatever QObject child comes first.
class TGridColumnStretch : public QObject
{
    Q_OBJECT

public:
    // Owned by the grid; the column keeps its present width as its least.
    TGridColumnStretch(TAbstractStringGrid *grid, int column);

    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TAbstractStringGrid *m_grid;
    QWidget *m_viewport;
    int m_column;
    int m_leastWidth;
};

} // namespace sardon
