/*
 * Keeps a list of property rows and draws them under a title row, starting at m_firstRow; only the
 * first min(RowCount, rows added) rows are shown. Paint and the mouse handlers both get their
 * column layout from columnSpans, which reads m_order, m_shown and m_widths. Clicks, the wheel and
 * keys move the selection through moveSelection, which keeps the selected row on screen and
 * updates the vertical scroll bar; that bar is shown only when some rows are hidden. Clicks are
 * reported through the OnCellClick callback and Enter through OnEnterClick, and dragging a title
 * edge resizes a column.
 */
#include "sitedoc/widgets/GVGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace sardon::sitedoc {

namespace {
const QColor kTextColour(0, 0, 0);
const QColor kBackground(255, 255, 255);
const QColor kColumnLine(172, 168, 153);
constexpr int kTextPadding = 4;
} // namespace

TGVGrid::TGVGrid(QWidget *parent)
    : QWidget(parent)
{
    // Each column starts 60 pixels wide, in its own order position and shown; only the first
    // m_colCount positions are laid out.
    m_widths.fill(60);
    for (int i = 0; i < kMaxColumns; ++i)
        m_order[static_cast<std::size_t>(i)] = i;
    m_shown.fill(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->hide();
    // The bar's value is the first painted row; updateScrollBar blocks this signal while it sets
    // the bar from m_firstRow, so the two never feed back into each other.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_firstRow = value;
        update();
    });
}

void TGVGrid::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    update();
}

void TGVGrid::SetColCount(int count)
{
    // Clamped because columnSpans indexes the fixed-size arrays by position; 40 becomes 31.
    m_colCount = std::clamp(count, 0, kMaxColumns);
    update();
}

void TGVGrid::SetRowCount(int count)
{
    m_rowCount = std::max(0, count);
    Refresh();
}

void TGVGrid::SetTitleHeight(int height)
{
    m_titleHeight = std::max(0, height);
    Refresh();
}

void TGVGrid::SetRowHeight(int height)
{
    // At least 1, because VisibleRows and the row hit-test both divide by the row height.
    m_rowHeight = std::max(1, height);
    Refresh();
}

void TGVGrid::SetFontSize(int points)
{
    m_fontSize = std::max(1, points);
    update();
}

void TGVGrid::SetSelectedRow(int row)
{
    // A row out of range, including one past the rows added, clears the selection to -1.
    m_selectedRow = row >= 0 && row < shownRows() ? row : -1;
    if (m_selectedRow >= 0)
        makeVisible(m_selectedRow);
    update();
}

void TGVGrid::SetTitles(const QString &title1, const QString &title2)
{
    m_titles[0] = title1;
    m_titles[1] = title2;
    update();
}

void TGVGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= kMaxColumns || width < kMinColumnWidth)
        return;
    m_widths[static_cast<std::size_t>(column)] = width;
    update();
}

int TGVGrid::ColumnWidth(int column) const
{
    return column >= 0 && column < kMaxColumns ? m_widths[static_cast<std::size_t>(column)] : 0;
}

void TGVGrid::SetEditing(bool on)
{
    m_editing = on;
    if (!on)
        update();
}

void TGVGrid::SetColors(const QColor &title, const QColor &shadow, const QColor &highlight)
{
    m_titleColor = title;
    m_shadowColor = shadow;
    m_highlightColor = highlight;
    update();
}

void TGVGrid::ClearRows()
{
    m_rows.clear();
    // RowCount is kept, so nothing is shown until rows are added again.
    m_selectedRow = -1;
    m_firstRow = 0;
}

void TGVGrid::AddRow(const QString &name, const QString &value, const QString &access, const QString &editorText,
                     const QString &extra)
{
    TGLogRecs row;
    row.name = name;
    row.value = value;
    row.access = access;
    row.extra = extra;
    // Only the first character counts: "Edit" gives 1, "2" or "B..." gives 2, and anything else,
    // empty included, leaves 0.
    if (editorText.startsWith(QLatin1Char('E')))
        row.editorKind = 1;
    else if (editorText.startsWith(QLatin1Char('2')) || editorText.startsWith(QLatin1Char('B')))
        row.editorKind = 2;
    m_rows.push_back(std::move(row));
}

void TGVGrid::SetShownRows(int count)
{
    // The last shown row is scrolled into view and the top visible row is selected; with 10 rows
    // added, a count of 10 and room for 4, makeVisible(9) sets m_firstRow to 6 and the selection
    // to 6.
    m_rowCount = std::max(0, count);
    m_firstRow = 0;
    if (m_rowCount > 0)
        makeVisible(m_rowCount - 1);
    m_selectedRow = shownRows() > 0 ? m_firstRow : -1;
    updateScrollBar();
}

void TGVGrid::Refresh()
{
    updateScrollBar();
    update();
}

int TGVGrid::shownRows() const
{
    // A RowCount larger than the list never indexes past it.
    return std::min<int>(m_rowCount, static_cast<int>(m_rows.size()));
}

int TGVGrid::VisibleRows() const
{
    // Whole rows only; a height of 100 with a title and rows of 20 gives 4, then capped by the
    // shown rows.
    const int fit = std::max(0, (height() - m_titleHeight) / m_rowHeight);
    return std::min(fit, shownRows());
}

void TGVGrid::makeVisible(int row)
{
    // Scrolls as little as possible: a row above the top becomes the top, a row below the bottom
    // becomes the bottom; with no visible rows, only the upper case applies.
    const int visible = VisibleRows();
    if (row < m_firstRow)
        m_firstRow = row;
    else if (visible > 0 && row >= m_firstRow + visible)
        m_firstRow = std::max(0, row - visible + 1);
    m_firstRow = std::max(0, m_firstRow);
}

void TGVGrid::updateScrollBar()
{
    // With 10 shown and 4 visible the range is 0..6 with a page of 4; the bar sits at the right
    // edge below the title row.
    const int hidden = shownRows() - VisibleRows();
    m_scrollBar->blockSignals(true);
    m_scrollBar->setRange(0, std::max(0, hidden));
    m_scrollBar->setPageStep(std::max(1, VisibleRows()));
    m_scrollBar->setValue(m_firstRow);
    m_scrollBar->blockSignals(false);
    m_scrollBar->setVisible(hidden > 0);
    m_scrollBar->setGeometry(width() - m_scrollBar->sizeHint().width(), m_titleHeight,
                             m_scrollBar->sizeHint().width(), std::max(0, height() - m_titleHeight));
}

std::vector<TGVGrid::ColumnSpan> TGVGrid::columnSpans() const
{
    std::vector<ColumnSpan> spans;
    // The right edge excludes a visible scroll bar, so the stretched last column stops at the bar.
    const int right = width() - (m_scrollBar->isVisible() ? m_scrollBar->width() : 0);
    // Spans follow order positions, skipping hidden columns, each starting where the previous one
    // ended; widths 60 and 60 in a 200-pixel widget give 8..68 and 68..200.
    int x = kCellsLeft;
    for (int position = 0; position < m_colCount; ++position) {
        const int column = m_order[static_cast<std::size_t>(position)];
        if (!m_shown[static_cast<std::size_t>(column)])
            continue;
        spans.push_back({column, x, x + m_widths[static_cast<std::size_t>(column)]});
        x = spans.back().right;
    }
    if (!spans.empty())
        spans.back().right = std::max(spans.back().right, right);   // the last column reaches the edge
    return spans;
}

QFont TGVGrid::gridFont() const
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(m_fontSize);
    return font;
}

void TGVGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(gridFont());
    const int w = width(), h = height();
    const std::vector<ColumnSpan> spans = columnSpans();

    // Title row.
    p.fillRect(QRect(0, 0, w, m_titleHeight), m_titleColor);
    p.setPen(m_shadowColor);
    p.drawLine(0, m_titleHeight - 1, w, m_titleHeight - 1);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const ColumnSpan &span = spans[i];
        const QRect cell(span.left, 0, span.right - span.left, m_titleHeight);
        // The pressed title stays shaded until the button is released.
        if (span.column == m_pressedColumn)
            p.fillRect(cell.adjusted(0, 0, 0, -1), m_shadowColor.lighter(130));
        if (i > 0) {
            p.setPen(kColumnLine);
            p.drawLine(span.left, 0, span.left, m_titleHeight - 1);
        }
        p.setPen(kTextColour);
        p.drawText(cell.adjusted(kTextPadding, 0, -kTextPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   m_titles[static_cast<std::size_t>(span.column)]);
    }

    // Data rows.
    int y = m_titleHeight;
    const int count = shownRows();
    // The last, partly visible row is still painted; painting stops when rows run out or y passes
    // the bottom.
    for (int row = m_firstRow; row < count && y < h; ++row, y += m_rowHeight) {
        const TGLogRecs &rec = m_rows[static_cast<std::size_t>(row)];
        p.fillRect(QRect(0, y, kIndicatorWidth, m_rowHeight), m_titleColor);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const ColumnSpan &span = spans[i];
            const QRect cell(span.left, y, span.right - span.left, m_rowHeight);
            p.fillRect(cell, i == 0 ? m_titleColor : kBackground);
            if (i > 0) {
                p.setPen(kColumnLine);
                p.drawLine(span.left, y, span.left, y + m_rowHeight - 1);
            }
            // Column 0 shows the name, 1 the value and any other column the extra text.
            const QString &text = span.column == 0 ? rec.name : span.column == 1 ? rec.value : rec.extra;
            p.setPen(kTextColour);
            p.drawText(cell.adjusted(kTextPadding, 0, -kTextPadding, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        }
        p.setPen(m_shadowColor);
        p.drawLine(0, y + m_rowHeight - 1, kIndicatorWidth - 1, y + m_rowHeight - 1);
        if (row == m_selectedRow) {
            const QPolygon arrow({QPoint(1, y + 12), QPoint(3, y + m_rowHeight - 6), QPoint(7, y + 6),
                                  QPoint(3, y + 15), QPoint(1, y + 12)});
            p.setPen(Qt::black);
            p.setBrush(Qt::black);
            p.drawPolygon(arrow);
            p.setBrush(Qt::NoBrush);
        }
    }
    if (y < h)
        p.fillRect(QRect(0, y, w, h - y), kBackground);
    if (m_borderStyle == bsSingle) {
        p.setPen(Qt::black);
        p.drawRect(0, 0, w - 1, h - 1);
    }
    // Inverting the destination keeps the drag line visible on any colour underneath.
    if (m_resizingColumn >= 0 && m_resizeX >= 0) {
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(QRect(m_resizeX, 0, 1, h), Qt::black);
    }
}

void TGVGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Refresh();
}

void TGVGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_pressedColumn = -1;
    if (pos.y() >= m_titleHeight) {
        if (m_rowHeight <= 0)
            return;
        // Title 20, rows 20, y 65 and first row 3 give row 5; the click itself is reported on
        // release.
        const int row = m_firstRow + (pos.y() - m_titleHeight) / m_rowHeight;
        if (row < shownRows()) {
            m_selectedRow = row;
            update();
        }
        return;
    }
    // An edge within kEdgeGrip of a span's right side is checked before that span's interior, so a
    // press near a border starts a resize rather than a title press.
    for (const ColumnSpan &span : columnSpans()) {
        if (std::abs(pos.x() - span.right) <= kEdgeGrip) {
            m_resizingColumn = span.column;
            m_resizeX = pos.x();
            setCursor(Qt::SplitHCursor);
            update();
            return;
        }
        if (pos.x() > span.left + kEdgeGrip && pos.x() < span.right - kEdgeGrip) {
            m_pressedColumn = span.column;
            update();
            return;
        }
    }
}

void TGVGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_resizingColumn >= 0) {
        m_resizeX = event->position().toPoint().x();
        update();
    }
}

void TGVGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The new width is the release x minus the span's left; a release at 150 over a span starting
    // at 68 gives 82, and one within the grip of the left leaves the width unchanged.
    if (m_resizingColumn >= 0) {
        for (const ColumnSpan &span : columnSpans())
            if (span.column == m_resizingColumn && pos.x() > span.left + kEdgeGrip)
                m_widths[static_cast<std::size_t>(span.column)] = pos.x() - span.left;
        m_resizingColumn = -1;
        m_resizeX = -1;
        unsetCursor();
        update();
        return;
    }
    if (m_pressedColumn >= 0) {
        const int column = m_pressedColumn;
        m_pressedColumn = -1;
        update();
        // Row 0 marks a title click; the shading is cleared first.
        raiseCellClick(0, column);
        return;
    }
    // Reported only when the release is also over a shown row; the row is 1-based and the column
    // carries the number of rows added.
    if (pos.y() >= m_titleHeight && m_selectedRow >= 0 && m_selectedRow < shownRows()
        && m_firstRow + (pos.y() - m_titleHeight) / m_rowHeight < shownRows())
        raiseCellClick(m_selectedRow + 1, static_cast<int>(m_rows.size()));
}

void TGVGrid::raiseCellClick(int row, int column)
{
    // With no callback set, clicks are dropped.
    if (OnCellClick)
        OnCellClick(row, column);
}

bool TGVGrid::moveSelection(int row)
{
    // Returns false when nothing would change, so callers raise a click only on real movement.
    const int count = shownRows();
    if (count == 0)
        return false;
    row = std::clamp(row, 0, count - 1);
    if (row == m_selectedRow)
        return false;
    m_selectedRow = row;
    makeVisible(row);
    updateScrollBar();
    update();
    return true;
}

void TGVGrid::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || shownRows() == 0)
        return;
    // Towards the user (negative delta) moves down.
    const int from = m_selectedRow < 0 ? (delta < 0 ? -1 : 1) : m_selectedRow;
    if (moveSelection(from + (delta < 0 ? 1 : -1)))
        raiseCellClick(m_selectedRow + 1, static_cast<int>(m_rows.size()));
    event->accept();
}

void TGVGrid::keyPressEvent(QKeyEvent *event)
{
    if (shownRows() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // No selection counts as row 0 for paging; keys move the selection but raise no click.
    const int page = std::max(1, VisibleRows());
    const int at = std::max(0, m_selectedRow);
    switch (event->key()) {
    case Qt::Key_Up: moveSelection(m_selectedRow < 0 ? 0 : at - 1); break;
    case Qt::Key_Down: moveSelection(m_selectedRow < 0 ? 0 : at + 1); break;
    case Qt::Key_PageUp: moveSelection(at - page); break;
    case Qt::Key_PageDown: moveSelection(at + page); break;
    case Qt::Key_Home: moveSelection(0); break;
    case Qt::Key_End: moveSelection(shownRows() - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit OnEnterClick(); break;
    // Unhandled keys go to QWidget and are not accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

} // namespace sardon::sitedoc
