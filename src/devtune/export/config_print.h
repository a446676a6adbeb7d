#pragma once
// Paints configuration tables on paged paper: a logical page of 2265 × 3374
// units scaled to the device's printable area, each section titled in red
// with its node's path, tables centred, framed, header rows grey with red
// bold text, texts wrapped at blanks and underscores, and a table that runs
// off a page continued on the next under its repeated title and header.

#include "devtune/export/config_tables.h"

#include <QFont>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace sardon::devtune::exporting {

inline constexpr int kPageWidth = 2265;
inline constexpr int kPageHeight = 3374;
inline constexpr int kPageMargin = 150;  // top and bottom
inline constexpr int kTitleRoom = 20;    // a title is cut to the page width less this

// The print settings, all in tenths of a millimetre (logical units).
struct TPrintSettings
{
    int FontHeight = 40;
    bool Bold = false;
    int LineSpacing = 30;
    int HorizontalSpacing = 20;
    int VerticalSpacing = 5;
};

using TMeasure = std::function<qreal(const QString &)>;

// Lines of `text` no wider than `width`, broken at blanks (dropped) and after
// underscores (kept); a single word wider than `width` stays whole.
std::vector<QString> WrapText(const QString &text, qreal width, const TMeasure &measure);

// `text` as it fits in `width`: whole, or cut at the end and followed by "...".
QString ElideTitle(const QString &text, qreal width, const TMeasure &measure);

// Column widths for natural widths (the widest cell, unwrapped) and minimal
// ones (the longest single word): natural when they fit in `room`, otherwise
// shrunk towards the minimal ones in proportion. May exceed `room` when the
// minimal widths do.
std::vector<qreal> FitColumns(const std::vector<qreal> &natural, const std::vector<qreal> &minimal, qreal room);

class TConfigPrinter
{
public:
    TConfigPrinter(QPagedPaintDevice &device, const TPrintSettings &settings);
    // Paints every section; returns the number of pages used (0 when the
    // device could not be painted on).
    int Print(const std::vector<TConfigSection> &sections);

private:
    void printSection(const TConfigSection &section);
    void drawTitle(const QString &title);
    qreal rowHeight(const std::vector<std::vector<QString>> &cells) const;
    void drawRow(const std::vector<std::vector<QString>> &cells, const std::vector<qreal> &widths, qreal left,
                 bool header);
    // Starts a new page when a block of `height` would run past the bottom
    // margin; true when it did.
    bool breakBefore(qreal height);
    qreal textWidth(const QString &text, bool bold) const;

    QPagedPaintDevice &m_device;
    TPrintSettings m_settings;
    QPainter *m_painter = nullptr;
    QFont m_font;
    QFont m_boldFont;
    qreal m_textHeight = 0;
    qreal m_y = kPageMargin;
    int m_pages = 0;
};

} // namespace sardon::devtune::exporting
