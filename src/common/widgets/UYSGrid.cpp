/*
 * Draws a virtual string grid by hand on a QAbstractScrollArea. Rows are only a count and columns
 * only widths; headings and cells are fetched at paint time through GetColumnName and GetCellData,
 * which TYSGrid forwards to its callbacks. m_topRow and m_leftCol hold the scroll position in
 * whole rows and columns. updateScrollBars copies them to the scroll bars, and scrollContentsBy
 * copies user scrolling back. One row is selected at a time, and each change reaches the owner as
 * OnChangeRow through a posted event. TYSGrid adds a hint window showing a cell's full text when
 * it does not fit.
 */
#include "common/widgets/UYSGrid.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <qdrawutil.h>

#include <algorithm>

namespace sardon::widgets {

// Returns the text unchanged if it fits, an empty string if even "..." does not, and otherwise the
// longest start that fits with "..." appended.
QString cutToWidth(const QFontMetrics &metrics, const QString &text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    static const QString ellipsis = QStringLiteral("...");
    if (metrics.horizontalAdvance(ellipsis) > width)
        return QString();
    // Longest start that still fits together with "...". Shaping whole
    // strings is what painting costs, so estimate from single characters
    // and correct with as few whole measurements as possible.
    const int room = width - metrics.horizontalAdvance(ellipsis);
    qsizetype lo = 0;
    // Sums single-character advances until they pass the room left beside "...". lo ends as the
    // count of characters that fit by this estimate. Kerning and shaping make the estimate
    // inexact, so the loops below correct it.
    for (int sum = 0; lo < text.size(); ++lo) {
        sum += metrics.horizontalAdvance(text[lo]);
        if (sum > room)
            break;
    }
    auto fits = [&](qsizetype n) {
        return metrics.horizontalAdvance(QStringView(text).left(n).toString() + ellipsis) <= width;
    };
    // Shrinks while the whole string is still too wide, then grows while one more character still
    // fits. Usually this takes only one or two whole measurements.
    while (lo > 0 && !fits(lo))
        --lo;
    while (lo + 1 < text.size() && fits(lo + 1))
        ++lo;
    // Keeps a surrogate pair together: if the cut would keep only the pair's high half, that half
    // is dropped too.
    if (lo > 0 && text[lo - 1].isHighSurrogate())
        --lo;
    return text.left(lo) + ellipsis;
}

} // namespace sardon::widgets

namespace sardon {

using sardon::widgets::cutToWidth;

namespace {

// Text offsets inside headings and cells.
constexpr int kHeadingTextLeft = 4;
constexpr int kCellTextLeft = 5;
// How near a heading border the mouse must be to resize the column.
constexpr int kResizeGrip = 4;
// A resized column keeps at least this much.
constexpr int kMinResizeWidth = 5;
// Hot hint geometry around the text.
constexpr int kHintMinColumn = 12;
constexpr int kHintSlack = 12;
constexpr int kHintExtraWidth = 9;
constexpr int kHintTopOffset = 2;
constexpr int kHintHeightLoss = 7;

// One line of text at the left of rect, vertically centred. Drawing at a
// baseline skips the layout pass that drawing into a rectangle makes.
void drawCentredLine(QPainter &p, const QRect &rect, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFontMetrics fm = p.fontMetrics();
    // For example, a rect at top 0 and 20 high, with a font 14 high and ascent 11, gives a
    // baseline of 0 + 3 + 11 = 14.
    const int baseline = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
    p.drawText(QPoint(rect.left(), baseline), text);
}

// Registered once at static initialisation, which gives an event type that no other custom event
// in the process uses.
const QEvent::Type ChangeRowEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

// ---------------------------------------------------------------------------

TGridHintWindow::TGridHintWindow(QWidget *grid)
    : QWidget(grid, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    // With these attributes and the input-transparent window flag, showing the hint takes no
    // focus, and mouse events go past it to whatever is below.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TGridHintWindow::ShowText(const QString &text, const QRect &globalGeometry)
{
    m_text = text;
    setGeometry(globalGeometry);
    show();
    update();
}

void TGridHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The button face lightened towards 225 in each channel.
    const QColor face = palette().color(QPalette::Button);
    // For example, a channel of 200 becomes 212. Channels at 225 or above are left as they are.
    auto lighten = [](int c) { return c < 225 ? (c + 225) / 2 : c; };
    p.fillRect(rect(), QColor(lighten(face.red()), lighten(face.green()), lighten(face.blue())));
    p.setPen(palette().color(QPalette::ToolTipText));
    // The text gets 2 pixels on the left and 1 on the right, and wraps if the hint is too narrow.
    p.drawText(rect().adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
}

// ---------------------------------------------------------------------------

TAbstractStringGrid::TAbstractStringGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Autofill is off because paintEvent fills every pixel of the viewport itself.
    viewport()->setAutoFillBackground(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Scroll bar values are row and column indices, so one step is one row or one column.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

TAbstractStringGrid::~TAbstractStringGrid() = default;

void TAbstractStringGrid::SetFrameColor(const QColor &color)
{
    m_frameColor = color;
    viewport()->update();
}

void TAbstractStringGrid::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    setFrameStyle(style == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

void TAbstractStringGrid::SetRowCount(int count)
{
    if (count < 0)
        return;
    m_rowCount = count;
    // The top row is clamped against the new count, so a shrinking grid never scrolls past its
    // end.
    m_topRow = std::clamp(m_topRow, 0, maxTopRow());
    // The selection moves to the last row when it falls outside the new count or when
    // m_wheelSelected is set. A count of 0 leaves -1, meaning no selection, which
    // ensureSelectionVisible skips. A change still posts OnChangeRow.
    if (m_selectedRow < 0 || m_selectedRow >= count || m_wheelSelected) {
        m_selectedRow = count - 1;
        ensureSelectionVisible();
        postChangeRow();
    }
    updateScrollBars();
    viewport()->update();
}

void TAbstractStringGrid::SetColCount(int count)
{
    if (count < 0)
        return;
    // New columns get kNewColumnWidth. Pressed and resizing indices that no longer exist are reset
    // to -1.
    m_colWidths.resize(count, kNewColumnWidth);
    m_leftCol = std::clamp(m_leftCol, 0, maxLeftCol());
    if (m_pressedCol >= count)
        m_pressedCol = -1;
    if (m_resizingCol >= count)
        m_resizingCol = -1;
    updateScrollBars();
    viewport()->update();
}

int TAbstractStringGrid::ColWidth(int col) const
{
    // Out-of-range columns report width 0, so callers such as CellDisplayText get a harmless
    // value.
    return col >= 0 && col < ColCount() ? m_colWidths[col] : 0;
}

void TAbstractStringGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    // Negative widths are stored as 0, which keeps the sums in ColumnLeft, ColumnAt and paintEvent
    // monotonic.
    m_colWidths[col] = std::max(0, width);
    updateScrollBars();
    viewport()->update();
}

void TAbstractStringGrid::SelectRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    m_selectedRow = row;
    ensureSelectionVisible();
    // Notifies even when the row was already selected. moveSelection filters out such repeats for
    // keys and the wheel.
    postChangeRow();
    viewport()->update();
}

int TAbstractStringGrid::RowAt(int x, int y) const
{
    const QRect area = viewport()->rect();
    if (!area.contains(x, y) || y < HeadingHeight())
        return -1;
    // For example, with row height 20 and one heading line, y = 45 gives m_topRow + (45 - 20) / 20
    // = m_topRow + 1.
    const int row = m_topRow + (y - HeadingHeight()) / m_rowHeight;
    return row < m_rowCount ? row : -1;
}

int TAbstractStringGrid::VisibleRowCount() const
{
    // At least 1, so paging and ensureSelectionVisible always have a page to work with.
    return std::max(1, (viewport()->height() - HeadingHeight()) / m_rowHeight);
}

QString TAbstractStringGrid::CellDisplayText(int row, int col)
{
    QColor color = palette().color(QPalette::Text);
    QString data;
    if (!GetCellData(row, col, color, data))
        return QString();
    // Cuts the text the same way paintCell does, using the same left text offset. A cell with no
    // data gives an empty string.
    return cutToWidth(QFontMetrics(font()), data, ColWidth(col) - kCellTextLeft);
}

QRect TAbstractStringGrid::CellRect(int row, int col) const
{
    // Only a column outside the grid, a column scrolled off to the left, or a row above the top
    // gives an empty rect. Any other cell gets viewport coordinates, even when they lie beyond the
    // viewport.
    if (col < m_leftCol || col >= ColCount() || row < m_topRow)
        return QRect();
    return QRect(ColumnLeft(col), HeadingHeight() + m_rowHeight * (row - m_topRow), m_colWidths[col], m_rowHeight);
}

QSize TAbstractStringGrid::sizeHint() const
{
    return QSize(320, 200);
}

// The base grid has no data, so its cells are painted blank and its headings without text.
bool TAbstractStringGrid::GetCellData(int, int, QColor &, QString &)
{
    return false;
}

bool TAbstractStringGrid::GetColumnName(int, QColor &, QString &)
{
    return false;
}

bool TAbstractStringGrid::event(QEvent *event)
{
    // The event posted by postChangeRow becomes OnChangeRow here, once the loop has finished the
    // input event that caused it.
    if (event->type() == ChangeRowEvent) {
        emit OnChangeRow();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

int TAbstractStringGrid::ColumnLeft(int col) const
{
    int x = 0;
    // Positions count from the first visible column. A column left of m_leftCol gets 0.
    for (int c = m_leftCol; c < col && c < ColCount(); ++c)
        x += m_colWidths[c];
    return x;
}

int TAbstractStringGrid::ColumnAt(int x) const
{
    if (x < 0)
        return -1;
    int left = 0;
    for (int c = m_leftCol; c < ColCount(); ++c) {
        left += m_colWidths[c];
        // For example, with widths 50 and 60 from m_leftCol, x = 70 falls in column m_leftCol + 1.
        if (x < left)
            return c;
    }
    return -1;
}

void TAbstractStringGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    const QColor window = palette().color(QPalette::Base);
    p.setFont(font());

    // Columns that show at least one pixel.
    int lastCol = m_leftCol - 1;
    int right = 0;
    // Stops at the first column that reaches the right edge, so a partly visible last column is
    // still painted.
    for (int c = m_leftCol; c < ColCount() && right < area.width(); ++c) {
        right += m_colWidths[c];
        lastCol = c;
    }

    int x = 0;
    for (int c = m_leftCol; c <= lastCol; ++c) {
        paintHeading(p, c, QRect(x, 0, m_colWidths[c], HeadingHeight()));
        x += m_colWidths[c];
    }
    if (x < area.width())
        p.fillRect(QRect(x, 0, area.width() - x, HeadingHeight()), window);

    int y = HeadingHeight();
    // Rows are painted until the viewport's bottom, so the last row may be cut off.
    for (int r = m_topRow; r < m_rowCount && y < area.height(); ++r, y += m_rowHeight) {
        x = 0;
        for (int c = m_leftCol; c <= lastCol; ++c) {
            paintCell(p, r, c, QRect(x, y, m_colWidths[c], m_rowHeight));
            x += m_colWidths[c];
        }
        if (x < area.width())
            p.fillRect(QRect(x, y, area.width() - x, m_rowHeight), window);
    }
    if (y < area.height())
        p.fillRect(QRect(0, y, area.width(), area.height() - y), window);

    // Selection: lines one pixel inside the row's top and bottom and at its left.
    if (m_selectedRow >= m_topRow && m_selectedRow < m_topRow + VisibleRowCount() + 1
        && m_selectedRow < m_rowCount) {
        // Drawn only when the row is on screen; the +1 in the check lets a partly visible last row
        // show its selection.
        const int top = HeadingHeight() + m_rowHeight * (m_selectedRow - m_topRow);
        // The lines end at the last painted column's right edge or at the viewport's edge,
        // whichever is nearer.
        const int rowRight = std::min(right, area.width()) - 1;
        p.setPen(m_frameColor);
        p.drawLine(0, top + 1, rowRight, top + 1);
        p.drawLine(0, top + m_rowHeight - 2, rowRight, top + m_rowHeight - 2);
        p.drawLine(1, top + 1, 1, top + m_rowHeight - 2);
    }
}

void TAbstractStringGrid::paintHeading(QPainter &p, int col, const QRect &rect)
{
    const bool sunken = col == m_pressedCol;
    const QBrush face = palette().brush(QPalette::Button);
    // The heading's face is drawn even when GetColumnName gives no text.
    qDrawWinButton(&p, rect, palette(), sunken, &face);
    QColor color = m_frameColor;
    QString text;
    if (!GetColumnName(col, color, text))
        return;
    const int shift = sunken ? 1 : 0;
    const QRect textRect(rect.left() + kHeadingTextLeft + shift, rect.top() + shift,
                         rect.width() - kHeadingTextLeft, rect.height());
    p.setPen(color);
    // Word-wraps only when two heading lines are allowed and the text is too wide. Otherwise the
    // text is cut to one line with "...".
    if (m_headingLines > 1 && p.fontMetrics().horizontalAdvance(text) > textRect.width())
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    else
        drawCentredLine(p, textRect, cutToWidth(p.fontMetrics(), text, textRect.width()));
}

void TAbstractStringGrid::SetHeadingLines(int lines)
{
    // Limited to 1 or 2 lines; HeadingFitWidth handles both cases.
    lines = std::clamp(lines, 1, 2);
    if (lines == m_headingLines)
        return;
    m_headingLines = lines;
    updateScrollBars();
    viewport()->update();
}

int TAbstractStringGrid::HeadingHeight() const
{
    // Whole rows, so that a row's place follows from the row height alone.
    return m_rowHeight * m_headingLines;
}

int TAbstractStringGrid::HeadingFitWidth(const QString &text) const
{
    // The narrowest column whose heading shows the whole text in at most the
    // heading's lines, breaking only between words.
    const QFontMetrics fm(font());
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int best = fm.horizontalAdvance(text);
    if (m_headingLines == 2) {
        for (int split = 1; split < words.size(); ++split) {
            // Tries each break point between words and keeps the smallest width of the wider line.
            // For example, with words 30, 40 and 20 wide and spaces 3 wide, a break after the
            // first word needs max(30, 63) = 63, and a break after the second needs max(73, 20) =
            // 73, so 63 is kept.
            const int first = fm.horizontalAdvance(words.mid(0, split).join(QLatin1Char(' ')));
            const int second = fm.horizontalAdvance(words.mid(split).join(QLatin1Char(' ')));
            best = std::min(best, std::max(first, second));
        }
    }
    // The heading's left margin, a pixel of slack each side of the text.
    return best + kHeadingTextLeft + 4;
}

void TAbstractStringGrid::paintCell(QPainter &p, int row, int col, const QRect &rect)
{
    p.fillRect(rect, palette().color(QPalette::Base));
    QColor color = palette().color(QPalette::Text);
    QString text;
    if (!GetCellData(row, col, color, text))
        return;
    const QRect textRect(rect.left() + kCellTextLeft, rect.top(), rect.width() - kCellTextLeft, rect.height());
    p.setPen(color);
    drawCentredLine(p, textRect, cutToWidth(p.fontMetrics(), text, textRect.width()));
}

void TAbstractStringGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    ensureSelectionVisible();
}

void TAbstractStringGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // 11 pixels of air around the font's character height.
        m_rowHeight = 11 + QFontInfo(font()).pixelSize();
        updateScrollBars();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

void TAbstractStringGrid::keyPressEvent(QKeyEvent *event)
{
    const int page = VisibleRowCount();
    switch (event->key()) {
    case Qt::Key_Up:
        moveSelection(m_selectedRow - 1);
        break;
    case Qt::Key_Down:
        moveSelection(m_selectedRow + 1);
        break;
    case Qt::Key_PageUp:
        moveSelection(m_selectedRow - page);
        break;
    case Qt::Key_PageDown:
        moveSelection(m_selectedRow + page);
        break;
    case Qt::Key_Home:
        moveSelection(0);
        break;
    case Qt::Key_End:
        moveSelection(m_rowCount - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter and Return choose the selected row. Other keys fall through to the scroll area.
        emit OnChoiseRow();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TAbstractStringGrid::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken first, so the arrow keys work right after a click on a heading or a cell.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    if (pos.y() < HeadingHeight()) {
        if (event->button() != Qt::LeftButton)
            return;
        // A left press near a heading border starts a resize. Anywhere else on the heading it
        // marks the column as pressed so the heading is drawn sunken.
        const int border = resizeBorderAt(pos.x());
        if (border >= 0) {
            m_resizingCol = border;
        } else {
            m_pressedCol = ColumnAt(pos.x());
            viewport()->update();
        }
        return;
    }
    const int row = RowAt(pos.x(), pos.y());
    if (row >= 0)
        SelectRow(row); // notifies also when the row was selected already
}

void TAbstractStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives here instead of mousePressEvent.
    mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && RowAt(pos.x(), pos.y()) >= 0)
        emit OnChoiseRow();
}

void TAbstractStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_resizingCol >= 0) {
        // The mouse is kept between a few pixels right of the column's left
        // edge and the next column's right edge (or the window's right edge).
        const int left = ColumnLeft(m_resizingCol);
        const int next = m_resizingCol + 1;
        // For example, a column with its left edge at 100 and widths 50 and 60 keeps x between 105
        // and 210. For the last column, the limit is the viewport's right edge.
        const int limit = next < ColCount() ? left + m_colWidths[m_resizingCol] + m_colWidths[next]
                                            : viewport()->width() - 1;
        const int low = left + kMinResizeWidth;
        const int x = std::clamp(pos.x(), low, std::max(low, limit));
        // When the mouse passes a limit, the pointer itself is moved back to the clamped x, so it
        // stays on the border being dragged.
        if (x != pos.x())
            QCursor::setPos(viewport()->mapToGlobal(QPoint(x, pos.y())));
        SetColWidth(m_resizingCol, x - left);
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        // The cursor changes only while no button is held. During a resize it keeps the shape it
        // had when the drag began.
        const bool onBorder = pos.y() < HeadingHeight() && resizeBorderAt(pos.x()) >= 0;
        if (onBorder)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    }
}

void TAbstractStringGrid::mouseReleaseEvent(QMouseEvent *)
{
    // A release ends any resize and raises the pressed heading. Heading presses emit no signal.
    m_resizingCol = -1;
    if (m_pressedCol >= 0) {
        m_pressedCol = -1;
        viewport()->update();
    }
}

void TAbstractStringGrid::wheelEvent(QWheelEvent *event)
{
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    // Each notch calls moveSelection on its own, so every row passed posts its own change.
    m_wheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    // One row per notch, each a move of its own; rolling away from you goes down.
    for (int i = 0; i < std::abs(notches); ++i)
        moveSelection(m_selectedRow + (notches < 0 ? 1 : -1));
    event->accept();
}

void TAbstractStringGrid::scrollContentsBy(int, int)
{
    // updateScrollBars sets this flag while it writes the bars, so its own updates are not copied
    // back. User scrolling updates the top row and left column.
    if (m_syncingScrollBars)
        return;
    m_topRow = verticalScrollBar()->value();
    m_leftCol = horizontalScrollBar()->value();
    // ContentsMoved is a hook for subclasses; TYSGrid uses it to hide its hint.
    ContentsMoved();
    viewport()->update();
}

void TAbstractStringGrid::postChangeRow()
{
    // Posted, so that the owner sees the change after the current input event.
    QCoreApplication::postEvent(this, new QEvent(ChangeRowEvent));
}

void TAbstractStringGrid::moveSelection(int row)
{
    if (m_rowCount == 0)
        return;
    // The row is clamped and repeats are skipped. Pressing Down on the last row therefore posts
    // nothing.
    row = std::clamp(row, 0, m_rowCount - 1);
    if (row == m_selectedRow)
        return;
    SelectRow(row);
}

void TAbstractStringGrid::ensureSelectionVisible()
{
    if (m_selectedRow < 0)
        return;
    const int visible = VisibleRowCount();
    // For example, with 10 visible rows, top row 0 and selected row 12, the top row becomes 3 and
    // rows 3 to 12 show.
    if (m_selectedRow < m_topRow)
        setTopRow(m_selectedRow);
    else if (m_selectedRow >= m_topRow + visible)
        setTopRow(m_selectedRow - visible + 1);
}

void TAbstractStringGrid::setTopRow(int row)
{
    row = std::clamp(row, 0, maxTopRow());
    if (row == m_topRow)
        return;
    m_topRow = row;
    updateScrollBars();
    ContentsMoved();
    viewport()->update();
}

int TAbstractStringGrid::maxTopRow() const
{
    const int fit = std::max(0, (viewport()->height() - HeadingHeight()) / m_rowHeight);
    // For example, a viewport fitting 10 rows with 100 rows gives 90. The max(1, ...) keeps at
    // least one row on screen when no row fits.
    return std::max(0, m_rowCount - std::max(1, fit));
}

int TAbstractStringGrid::maxLeftCol() const
{
    // The first column from which the rest fits, so the last one can be seen.
    int width = 0;
    int col = ColCount();
    // Walks left from the last column while the columns still fit together.
    while (col > 0 && width + m_colWidths[col - 1] <= viewport()->width()) {
        width += m_colWidths[col - 1];
        --col;
    }
    // For example, widths 100, 100 and 100 in a 250-pixel viewport give 1. When even the last
    // column does not fit, the result is the last column's index.
    return std::min(col, std::max(0, ColCount() - 1));
}

void TAbstractStringGrid::updateScrollBars()
{
    // The setRange and setValue calls below can trigger scrollContentsBy. The flag keeps those
    // calls from overwriting m_topRow and m_leftCol.
    m_syncingScrollBars = true;
    QScrollBar *v = verticalScrollBar();
    const int fit = std::max(0, (viewport()->height() - HeadingHeight()) / m_rowHeight);
    // The range is 0 when every row fits, which leaves the bar with nothing to scroll.
    v->setRange(0, m_rowCount > fit ? maxTopRow() : 0);
    v->setPageStep(std::max(1, fit));
    m_topRow = std::clamp(m_topRow, 0, v->maximum());
    v->setValue(m_topRow);
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, maxLeftCol());
    // A page is one column, like a single step, because horizontal positions are whole columns.
    h->setPageStep(1);
    m_leftCol = std::clamp(m_leftCol, 0, h->maximum());
    h->setValue(m_leftCol);
    m_syncingScrollBars = false;
}

int TAbstractStringGrid::resizeBorderAt(int x) const
{
    int right = 0;
    int best = -1;
    // Finds the nearest border within kResizeGrip pixels. The <= lets a later column win a tie,
    // and the loop stops once the borders pass x + grip.
    int bestDistance = kResizeGrip + 1;
    for (int c = m_leftCol; c < ColCount() && right <= x + kResizeGrip; ++c) {
        right += m_colWidths[c];
        const int distance = std::abs(x - right);
        if (distance <= bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    // For example, with borders at 50 and 110, x = 108 picks the second column, whose border is 2
    // pixels away.
    return bestDistance <= kResizeGrip ? best : -1;
}

// ---------------------------------------------------------------------------

TYSGrid::TYSGrid(QWidget *parent)
    : TAbstractStringGrid(parent)
{
}

void TYSGrid::SetHotHint(bool on)
{
    m_hotHint = on;
    if (!on)
        hideHint();
}

bool TYSGrid::GetCellData(int row, int col, QColor &color, QString &data)
{
    // Without a callback there is no data, as in the base grid.
    if (!OnGetCellData)
        return false;
    OnGetCellData(row, col, color, data);
    return true;
}

bool TYSGrid::GetColumnName(int col, QColor &color, QString &data)
{
    if (!OnGetColumnName)
        return false;
    OnGetColumnName(col, color, data);
    return true;
}

void TYSGrid::mouseMoveEvent(QMouseEvent *event)
{
    TAbstractStringGrid::mouseMoveEvent(event);
    // The base runs first, so a column being resized already has its new width when the hint is
    // checked.
    updateHint(event->position().toPoint());
}

bool TYSGrid::viewportEvent(QEvent *event)
{
    // The hint hides when the mouse leaves the viewport, because no mouse move arrives to hide it
    // then.
    if (event->type() == QEvent::Leave)
        hideHint();
    return TAbstractStringGrid::viewportEvent(event);
}

void TYSGrid::ContentsMoved()
{
    // The cell under the mouse now holds another row.
    hideHint();
}

void TYSGrid::updateHint(const QPoint &pos)
{
    if (!m_hotHint)
        return;
    const int row = RowAt(pos.x(), pos.y());
    const int col = row >= 0 ? ColumnAt(pos.x()) : -1;
    // Hides the hint when the mouse is over no cell, when the column is 12 pixels or narrower, or
    // when there is no data callback.
    if (col < 0 || ColWidth(col) <= kHintMinColumn || !OnGetCellData) {
        hideHint();
        return;
    }
    // The same cell with the hint already showing needs no new query.
    if (row == m_hintRow && col == m_hintCol && m_hint && m_hint->isVisible())
        return;
    QColor color = palette().color(QPalette::Text);
    QString text;
    OnGetCellData(row, col, color, text);
    const QRect cell = CellRect(row, col);
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text);
    const int visibleWidth = cell.intersected(viewport()->rect()).width();
    // The hint shows only when the cell's visible width is under the text width plus 12. For
    // example, a visible width of 80 and a text width of 75 give 80 < 87, so the hint shows.
    if (visibleWidth >= textWidth + kHintSlack) {
        hideHint();
        return;
    }
    if (!m_hint) {
        // Created on first use with the grid as parent and reused afterwards.
        m_hint = new TGridHintWindow(this);
    }
    m_hint->setFont(font());
    const QPoint topLeft = viewport()->mapToGlobal(QPoint(cell.left(), cell.top() + kHintTopOffset));
    // The hint starts at the cell's left edge, 2 pixels below its top. It is the text width plus 9
    // wide and the row height minus 7 high.
    m_hint->ShowText(text, QRect(topLeft, QSize(textWidth + kHintExtraWidth, RowHeight() - kHintHeightLoss)));
    m_hintRow = row;
    m_hintCol = col;
}

void TYSGrid::hideHint()
{
    // Forgetting the cell lets updateHint show the hint again for the same cell later.
    m_hintRow = -1;
    m_hintCol = -1;
    if (m_hint)
        m_hint->hide();
}

} // namespace sardon
