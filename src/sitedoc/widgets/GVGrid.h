#pragma once
// TGVGrid: the small owner-drawn property list of sitedoc. A title row and one
// row per property (name, value); one selected row marked by an arrow in the
// indicator column; columns resized by dragging the title's edges.

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QScrollBar;

namespace sardon::sitedoc {

// One row of the grid.
struct TGLogRecs
{
    QString name;
    QString value;
    QString extra;
    std::int32_t editorKind = 0;    // 0 none, 1 edit box, 2 drop-down list
    QString spare;
    QString access;
};

class TGVGrid : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int TitleHeight READ TitleHeight WRITE SetTitleHeight)
    Q_PROPERTY(int RowHeight READ RowHeight WRITE SetRowHeight)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(int SelectedRow READ SelectedRow WRITE SetSelectedRow)

public:
    enum TBorderStyle { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)

    static constexpr int kMaxColumns = 31;
    static constexpr int kIndicatorWidth = 12;
    static constexpr int kCellsLeft = 8;
    static constexpr int kEdgeGrip = 4;
    static constexpr int kMinColumnWidth = 5;

    explicit TGVGrid(QWidget *parent = nullptr);

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    int ColCount() const { return m_colCount; }
    void SetColCount(int count);
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int count);
    int TitleHeight() const { return m_titleHeight; }
    void SetTitleHeight(int height);
    int RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int height);
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int points);
    int SelectedRow() const { return m_selectedRow; }
    void SetSelectedRow(int row);

    // --- operations the main window uses ---
    void SetTitles(const QString &title1, const QString &title2);
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;
    void SetEditing(bool on);
    bool Editing() const { return m_editing; }
    void SetColors(const QColor &title, const QColor &shadow, const QColor &highlight);
    void ClearRows();
    // The editor kind is 1 when editorText begins with "E", 2 with "2" or "B".
    void AddRow(const QString &name, const QString &value, const QString &access, const QString &editorText,
                const QString &extra = {});
    void SetShownRows(int count);
    void Refresh();

    const std::vector<TGLogRecs> &Rows() const { return m_rows; }
    int FirstVisibleRow() const { return m_firstRow; }
    int VisibleRows() const;
    QColor TitleColor() const { return m_titleColor; }

    // Raised with ARow 0 after a title click (ACol the column), with ARow the
    // selected row + 1 and ACol the number of rows after a data-row click.
    std::function<void(int &ARow, int &ACol)> OnCellClick;

signals:
    void OnEnterClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct ColumnSpan
    {
        int column;
        int left;
        int right;      // one past the last pixel
    };
    std::vector<ColumnSpan> columnSpans() const;
    int shownRows() const;
    void makeVisible(int row);
    bool moveSelection(int row);
    void raiseCellClick(int row, int column);
    void updateScrollBar();
    QFont gridFont() const;

    TBorderStyle m_borderStyle = bsNone;
    int m_colCount = 0;
    int m_rowCount = 0;
    int m_titleHeight = 20;
    int m_rowHeight = 20;
    int m_fontSize = 9;
    int m_selectedRow = -1;
    int m_firstRow = 0;
    bool m_editing = false;

    std::array<QString, kMaxColumns> m_titles;
    std::array<int, kMaxColumns> m_widths;
    std::array<int, kMaxColumns> m_order;
    std::array<bool, kMaxColumns> m_shown;
    std::vector<TGLogRecs> m_rows;

    QColor m_titleColor{192, 192, 192};
    QColor m_shadowColor{128, 128, 128};
    QColor m_highlightColor{255, 255, 0};

    int m_pressedColumn = -1;
    int m_resizingColumn = -1;
    int m_resizeX = -1;
    QScrollBar *m_scrollBar = nullptr;
};

} // namespace sardon::sitedoc
