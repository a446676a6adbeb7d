#pragma once
// Virtual list grid: it keeps no cell texts, only the row and column counts
// and the column widths, and asks its owner for the text and colour of each
// visible cell and heading while it paints. Cost of painting and memory do not
// depend on the number of rows.

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class QFontMetrics;

namespace sardon::widgets {
// text if it fits in width pixels, else its longest start followed by "..."
// that fits; empty when not even "..." fits.
QString cutToWidth(const QFontMetrics &metrics, const QString &text, int width);
} // namespace sardon::widgets

namespace sardon {

// The hot hint: the whole text of a cell that does not fit, shown over it.
class TGridHintWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TGridHintWindow(QWidget *grid);
    QString Text() const { return m_text; }
    void ShowText(const QString &text, const QRect &globalGeometry);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

class TAbstractStringGrid : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(QColor FrameColor READ FrameColor WRITE SetFrameColor)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(bool WheelSelected READ WheelSelected WRITE SetWheelSelected)

public:
    enum TBorderStyle { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)

    static constexpr int kDefaultRowHeight = 20;
    static constexpr int kNewColumnWidth = 60;

    explicit TAbstractStringGrid(QWidget *parent = nullptr);
    ~TAbstractStringGrid() override;

    QColor FrameColor() const { return m_frameColor; }
    void SetFrameColor(const QColor &color);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool WheelSelected() const { return m_wheelSelected; }
    void SetWheelSelected(bool on) { m_wheelSelected = on; }

    int RowCount() const { return m_rowCount; }
    void SetRowCount(int count); // negative is ignored
    int ColCount() const { return int(m_colWidths.size()); }
    void SetColCount(int count); // negative is ignored; new columns are 60 wide

    int ColWidth(int col) const; // 0 outside the columns
    void SetColWidth(int col, int width);

    int SelectedRow() const { return m_selectedRow; } // -1: none
    void SelectRow(int row);

    // The row under a point of the viewport (the area below the heading), -1 outside.
    int RowAt(int x, int y) const;

    int RowHeight() const { return m_rowHeight; }
    // Lines of heading text (1 or 2, 1 by default); a caption wider than its
    // column wraps between words onto the further lines.
    int HeadingLines() const { return m_headingLines; }
    void SetHeadingLines(int lines);
    int HeadingHeight() const;
    // The least column width whose heading shows `text` whole in HeadingLines() lines.
    int HeadingFitWidth(const QString &text) const;
    int TopRow() const { return m_topRow; }
    int LeftCol() const { return m_leftCol; }
    int PressedHeading() const { return m_pressedCol; } // -1: none
    // Rows that fit whole below the heading (at least 1 for paging).
    int VisibleRowCount() const;
    // The text painted in a cell, cut to its width.
    QString CellDisplayText(int row, int col);
    // The cell's rectangle in viewport coordinates (columns left of LeftCol are empty).
    QRect CellRect(int row, int col) const;

    QSize sizeHint() const override;

signals:
    // The selected row changed; delivered after the input event that caused it.
    void OnChangeRow();
    // A row was chosen by double click or Enter.
    void OnChoiseRow();

protected:
    // Owner data; false when the grid has none (the cell is left blank).
    virtual bool GetCellData(int row, int col, QColor &color, QString &data);
    virtual bool GetColumnName(int col, QColor &color, QString &data);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

    // Called when what is under a still mouse may have changed.
    virtual void ContentsMoved() {}

    int ColumnLeft(int col) const; // viewport x; meaningful from LeftCol on
    int ColumnAt(int x) const;     // -1 outside the columns

private:
    void postChangeRow();
    void moveSelection(int row);
    void ensureSelectionVisible();
    void setTopRow(int row);
    void updateScrollBars();
    int maxTopRow() const;
    int maxLeftCol() const;
    int resizeBorderAt(int x) const; // the column whose right border is near x, -1 none
    void paintHeading(QPainter &painter, int col, const QRect &rect);
    void paintCell(QPainter &painter, int row, int col, const QRect &rect);

    QVector<int> m_colWidths;
    int m_rowCount = 0;
    int m_topRow = 0;
    int m_leftCol = 0;
    int m_selectedRow = -1;
    int m_rowHeight = kDefaultRowHeight;
    int m_headingLines = 1;
    int m_pressedCol = -1;
    int m_resizingCol = -1;
    int m_wheelRemainder = 0;
    bool m_wheelSelected = true;
    bool m_syncingScrollBars = false;
    QColor m_frameColor = Qt::black;
    TBorderStyle m_borderStyle = bsSingle;
};

class TYSGrid : public TAbstractStringGrid
{
    Q_OBJECT
    Q_PROPERTY(bool HotHint READ HotHint WRITE SetHotHint)

public:
    using TOnGetColumnNameEvent = std::function<void(int col, QColor &color, QString &data)>;
    using TOnGetCellDataEvent = std::function<void(int row, int col, QColor &color, QString &data)>;

    explicit TYSGrid(QWidget *parent = nullptr);

    // Asked for every visible heading and cell on each paint; keep them cheap.
    TOnGetColumnNameEvent OnGetColumnName;
    TOnGetCellDataEvent OnGetCellData;

    bool HotHint() const { return m_hotHint; }
    void SetHotHint(bool on);

    // The hint window, created on first use (nullptr before).
    TGridHintWindow *HintWindow() const { return m_hint; }

protected:
    bool GetCellData(int row, int col, QColor &color, QString &data) override;
    bool GetColumnName(int col, QColor &color, QString &data) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void ContentsMoved() override;

private:
    void updateHint(const QPoint &pos);
    void hideHint();

    bool m_hotHint = false;
    int m_hintRow = -1;
    int m_hintCol = -1;
    QPointer<TGridHintWindow> m_hint;
};

} // namespace sardon
