/*
 * Finds where detector symbols lie in the two symbol sheets and loads both sheets as 32-bit
 * images, once per path.
 */
#include "sitedoc/planview/symbol_sheets.h"

#include "sitedoc/planview/logging.h"

namespace sardon::sitedoc::planview {

QString largeSheetPath(const QString &smallSheetPath)
{
    static const QString kLargeName = QStringLiteral("sens15.bmp");
    // With "/maps/sensors.bmp" the prefix "/maps/" is kept; a name shorter than 11 characters
    // leaves only "sens15.bmp".
    return smallSheetPath.left(std::max<qsizetype>(0, smallSheetPath.size() - 11)) + kLargeName;
}

SheetCell markCell(int kind, int row)
{
    // On the small sheet the row is a pixel offset, on the large one row/10 is the cell row: kind
    // 3, row 80 gives (30, 80); kind 105, row 80 gives (75, 120).
    if (kind < kLargeMarkKinds)
        return {false, QRect(kind * kSmallMarkCell, row, kSmallMarkCell, kSmallMarkCell)};
    return {true, QRect((kind - kLargeMarkKinds) * kLargeMarkCell, (row / 10) * kLargeMarkCell, kLargeMarkCell,
                        kLargeMarkCell)};
}

int markSide(int kind) { return kind < kLargeMarkKinds ? kSmallMarkCell : kLargeMarkCell; }

namespace {

QImage loadSheet(const QString &path)
{
    QImage image;
    if (!image.load(path)) {
        qCWarning(lcPlanView) << "symbol sheet missing or unreadable:" << path;
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

void SymbolSheets::load(const QString &smallSheetPath)
{
    // A repeated path returns early even when the earlier load failed and left the sheets null.
    if (m_loaded && smallSheetPath == m_path)
        return;
    m_path = smallSheetPath;
    m_small = loadSheet(smallSheetPath);
    m_large = loadSheet(largeSheetPath(smallSheetPath));
    m_loaded = true;
}

bool SymbolSheets::contains(const SheetCell &cell) const
{
    const QImage &image = sheet(cell.large);
    return !image.isNull() && cell.source.isValid() && image.rect().contains(cell.source);
}

} // namespace sardon::sitedoc::planview
