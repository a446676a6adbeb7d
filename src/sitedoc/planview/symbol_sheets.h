#pragma once
// The two picture sheets from which detector and device symbols are cut: the
// small one named by the view ("sensors.bmp") and the large "sens15.bmp" beside it.

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

namespace sardon::sitedoc::planview {

inline constexpr int kSmallMarkCell = 10;
inline constexpr int kLargeMarkCell = 15;
inline constexpr int kLargeMarkKinds = 100;
// Symbol row of the colour mode.
inline constexpr int kColourModeRow = 80;

// The large sheet's file name: the last 11 characters of the small sheet's name
// replaced by "sens15.bmp".
QString largeSheetPath(const QString &smallSheetPath);

// Where a symbol lies: which sheet and the cell in it.
struct SheetCell
{
    bool large = false;
    QRect source;
};

// Cell of detector kind `kind` in symbol row `row`.
SheetCell markCell(int kind, int row);
// Side of the square a detector mark covers on the plan.
int markSide(int kind);

class SymbolSheets
{
public:
    // Loads both sheets once; later calls do nothing until the path changes.
    // A missing or damaged sheet stays null, and symbols cut from it are not drawn.
    void load(const QString &smallSheetPath);
    bool isLoaded() const { return m_loaded; }
    const QImage &sheet(bool large) const { return large ? m_large : m_small; }
    // The source rectangle when it lies wholly inside its sheet.
    bool contains(const SheetCell &cell) const;

private:
    QString m_path;
    bool m_loaded = false;
    QImage m_small;
    QImage m_large;
};

} // namespace sardon::sitedoc::planview
