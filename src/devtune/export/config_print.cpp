/*
 * Lays configuration sections out on paged paper in logical units. Print opens a painter on the
 * device and scales the logical page onto it. printSection then measures each table's columns,
 * splits them into parts that fit the page width, sets widths with FitColumns and wraps cells with
 * WrapText. drawTitle and drawRow paint at the running m_y, and breakBefore starts and counts new
 * pages. m_painter is set only while Print runs, so the drawing helpers only work from inside it.
 * The free functions take a measuring callback and need no painter.
 */
#include "devtune/export/config_print.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace sardon::devtune::exporting {

namespace {

// This is the same grey as the th background of the HTML page.
const QColor kHeaderFill(225, 225, 225);

QString qs(const std::string &text) { return QString::fromStdString(text); }

// Words of a text as the wrapping sees them: a blank ends a word and is
// dropped, an underscore ends a word and stays with it.
std::vector<QString> words(const QString &text)
{
    // For example, "max_speed value" gives "max_", "speed" and "value"; runs of blanks produce no
    // empty words.
    std::vector<QString> out;
    QString word;
    for (const QChar c : text) {
        if (c == u' ') {
            if (!word.isEmpty())
                out.push_back(std::exchange(word, QString()));
        } else {
            word += c;
            if (c == u'_')
                out.push_back(std::exchange(word, QString()));
        }
    }
    if (!word.isEmpty())
        out.push_back(word);
    return out;
}

} // namespace

std::vector<QString> WrapText(const QString &text, qreal width, const TMeasure &measure)
{
    std::vector<QString> lines;
    QString line;
    // The wrapping is greedy: a word is added to the current line while the joined text measures
    // within width, otherwise the line is emitted and the word starts the next one.
    for (const QString &word : words(text)) {
        if (line.isEmpty()) {
            line = word;
            continue;
        }
        // After an underscore the next word joins without a blank.
        const QString joined = line.endsWith(u'_') ? QString(line + word) : QString(line + u' ' + word);
        if (measure(joined) <= width) {
            line = joined;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    // For empty or all-blank text a single empty line is returned, so callers always get at least
    // one line.
    if (!line.isEmpty() || lines.empty())
        lines.push_back(line);
    return lines;
}

QString ElideTitle(const QString &text, qreal width, const TMeasure &measure)
{
    if (measure(text) <= width)
        return text;
    QString cut = text;
    // Characters are chopped from the end until the cut plus "..." fits. If even "..." is too
    // wide, cut empties and "..." alone is returned, which may exceed width.
    while (!cut.isEmpty() && measure(cut + QStringLiteral("...")) > width)
        cut.chop(1);
    return cut + QStringLiteral("...");
}

std::vector<qreal> FitColumns(const std::vector<qreal> &natural, const std::vector<qreal> &minimal, qreal room)
{
    const qreal total = std::accumulate(natural.begin(), natural.end(), qreal(0));
    if (total <= room)
        return natural;
    const qreal floor = std::accumulate(minimal.begin(), minimal.end(), qreal(0));
    if (floor >= room)
        return minimal;
    // Each column gives up the same share of what it could give up.
    const qreal share = (total - room) / (total - floor);
    std::vector<qreal> widths(natural.size());
    for (std::size_t i = 0; i < natural.size(); ++i)
        widths[i] = natural[i] - (natural[i] - minimal[i]) * share;
    return widths;
}

TConfigPrinter::TConfigPrinter(QPagedPaintDevice &device, const TPrintSettings &settings)
    : m_device(device), m_settings(settings)
{
    m_font = QFont(QStringLiteral("Times New Roman"));
    // The pixel size is at least 1. m_textHeight below comes from the regular font and serves as
    // the line height for bold text too.
    m_font.setPixelSize(std::max(1, settings.FontHeight));
    m_font.setBold(settings.Bold);
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    m_textHeight = QFontMetricsF(m_font).height();
}

qreal TConfigPrinter::textWidth(const QString &text, bool bold) const
{
    return QFontMetricsF(bold ? m_boldFont : m_font).horizontalAdvance(text);
}

int TConfigPrinter::Print(const std::vector<TConfigSection> &sections)
{
    QPainter painter;
    // If painting cannot begin, nothing is drawn and 0 pages are reported.
    if (!painter.begin(&m_device))
        return 0;
    m_painter = &painter;
    // After this scaling every coordinate is in logical page units, whatever the device's size.
    painter.scale(m_device.width() / qreal(kPageWidth), m_device.height() / qreal(kPageHeight));
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::white);
    // Painting starts on the first page, so the count begins at 1. Resetting it and m_y here lets
    // Print be called again.
    m_pages = 1;
    m_y = kPageMargin;
    for (const TConfigSection &section : sections)
        printSection(section);
    painter.end();
    m_painter = nullptr;
    return m_pages;
}

bool TConfigPrinter::breakBefore(qreal height)
{
    // No break happens while the block ends above the bottom margin, or while m_y is still at the
    // top margin, so a block taller than a page is drawn anyway instead of producing empty pages.
    // Example: limit 3374 - 150 = 3224; m_y 3100 plus height 200 is 3300, so a new page begins.
    if (m_y + height <= kPageHeight - kPageMargin || m_y <= kPageMargin)
        return false;
    m_device.newPage();
    ++m_pages;
    m_y = kPageMargin;
    return true;
}

void TConfigPrinter::drawTitle(const QString &title)
{
    const qreal height = m_textHeight + m_settings.LineSpacing;
    breakBefore(height);
    const TMeasure measure = [this](const QString &t) { return textWidth(t, true); };
    const QString shown = ElideTitle(title, kPageWidth - kTitleRoom, measure);
    // save and restore keep the red pen and bold font from leaking into later painting.
    m_painter->save();
    m_painter->setFont(m_boldFont);
    m_painter->setPen(Qt::red);
    m_painter->drawText(QRectF(0, m_y, kPageWidth, m_textHeight), Qt::AlignHCenter | Qt::AlignTop, shown);
    m_painter->restore();
    m_y += height;
}

qreal TConfigPrinter::rowHeight(const std::vector<std::vector<QString>> &cells) const
{
    std::size_t lines = 1;
    for (const auto &cell : cells)
        lines = std::max(lines, cell.size());
    // The row is as tall as its tallest cell, in lines and never fewer than one, plus line spacing
    // and padding above and below.
    return lines * m_textHeight + m_settings.LineSpacing + 2 * m_settings.VerticalSpacing;
}

void TConfigPrinter::drawRow(const std::vector<std::vector<QString>> &cells, const std::vector<qreal> &widths,
                             qreal left, bool header)
{
    const qreal height = rowHeight(cells);
    const qreal pad = m_settings.HorizontalSpacing;
    qreal x = left;
    m_painter->save();
    m_painter->setFont(header ? m_boldFont : m_font);
    // Cells or widths beyond the shorter of the two vectors are skipped.
    for (std::size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
        const QRectF box(x, m_y, widths[c], height);
        m_painter->setBrush(header ? kHeaderFill : QColor(Qt::white));
        m_painter->setPen(QPen(Qt::black, 2));
        m_painter->drawRect(box);
        m_painter->setPen(header ? QColor(Qt::red) : QColor(Qt::black));
        // Text starts below the top padding and half the line spacing. TextDontClip lets a word
        // wider than its column still be drawn whole.
        qreal y = m_y + m_settings.VerticalSpacing + m_settings.LineSpacing / 2.0;
        for (const QString &line : cells[c]) {
            const QRectF textBox(x + pad, y, std::max<qreal>(1, widths[c] - 2 * pad), m_textHeight);
            m_painter->drawText(textBox, (header ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextDontClip,
                                line);
            y += m_textHeight;
        }
        x += widths[c];
    }
    m_painter->restore();
    m_y += height;
}

void TConfigPrinter::printSection(const TConfigSection &section)
{
    const TConfigTable &table = section.Table;
    const QString title = qs(section.Title);
    // The column count is the widest of the header and all rows; shorter rows get empty cells when
    // wrapped.
    std::size_t columnCount = table.Header.size();
    for (const auto &row : table.Rows)
        columnCount = std::max(columnCount, row.size());
    // A table without any cells prints only its title.
    if (columnCount == 0) {
        drawTitle(title);
        return;
    }
    // Natural and minimal widths of every column, spacing included.
    std::vector<qreal> natural(columnCount, 0), minimal(columnCount, 0);
    const auto measureCell = [&](std::size_t c, const std::string &text, bool bold) {
        const QString t = qs(text);
        natural[c] = std::max(natural[c], textWidth(t, bold) + 2 * m_settings.HorizontalSpacing);
        for (const QString &word : words(t))
            minimal[c] = std::max(minimal[c], textWidth(word, bold) + 2 * m_settings.HorizontalSpacing);
    };
    for (std::size_t c = 0; c < table.Header.size(); ++c)
        measureCell(c, table.Header[c], true);
    for (const auto &row : table.Rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            measureCell(c, row[c], false);
    // Every column gets at least its padding plus one unit, so the wrap width stays positive.
    for (std::size_t c = 0; c < columnCount; ++c)
        minimal[c] = std::max(minimal[c], qreal(2 * m_settings.HorizontalSpacing + 1));

    // A grid wider than the paper even with every text wrapped continues in
    // further tables of the next subgroups, each keeping the name column.
    const qreal room = kPageWidth - kTitleRoom;
    std::vector<std::vector<int>> parts;
    std::vector<int> part{0};
    qreal used = minimal[0];
    // Column 0 opens every part, and each part takes at least one more column even when that
    // column alone is too wide. Example: room 2245, minimal {300, 1000, 1000, 500} gives parts {0,
    // 1} and {0, 2, 3}.
    for (std::size_t c = 1; c < columnCount; ++c) {
        if (part.size() > 1 && used + minimal[c] > room) {
            parts.push_back(part);
            part = {0};
            used = minimal[0];
        }
        part.push_back(int(c));
        used += minimal[c];
    }
    parts.push_back(part);

    for (const std::vector<int> &columns : parts) {
        std::vector<qreal> nat, min;
        for (int c : columns) {
            nat.push_back(natural[c]);
            min.push_back(minimal[c]);
        }
        const std::vector<qreal> widths = FitColumns(nat, min, room);
        const qreal total = std::accumulate(widths.begin(), widths.end(), qreal(0));
        // The table is centred; when its width exceeds the page it starts at 0.
        const qreal left = std::max<qreal>(0, (kPageWidth - total) / 2);

        const auto wrapped = [&](const std::vector<std::string> &row, bool bold) {
            std::vector<std::vector<QString>> cells;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const std::size_t c = columns[i];
                // Missing cells of short rows wrap as empty text.
                const QString text = c < row.size() ? qs(row[c]) : QString();
                const TMeasure measure = [this, bold](const QString &t) { return textWidth(t, bold); };
                cells.push_back(WrapText(text, widths[i] - 2 * m_settings.HorizontalSpacing, measure));
            }
            return cells;
        };
        const std::vector<std::vector<QString>> header =
            table.Header.empty() ? std::vector<std::vector<QString>>{} : wrapped(table.Header, true);
        const auto startTable = [&] {
            drawTitle(title);
            if (!header.empty())
                drawRow(header, widths, left, true);
        };
        // Title and header stay with the first row.
        const qreal lead = m_textHeight + m_settings.LineSpacing + (header.empty() ? 0 : rowHeight(header));
        const auto first = table.Rows.empty() ? std::vector<std::vector<QString>>{} : wrapped(table.Rows.front(), false);
        // The title, header and first row must fit together, so a title is never left alone at the
        // bottom of a page.
        breakBefore(lead + (first.empty() ? 0 : rowHeight(first)));
        startTable();
        for (const auto &row : table.Rows) {
            const auto cells = wrapped(row, false);
            // A row that starts a new page gets the title and header repeated above it.
            if (breakBefore(rowHeight(cells)))
                startTable();
            drawRow(cells, widths, left, false);
        }
        // A line's spacing separates each part from what follows.
        m_y += m_settings.LineSpacing;
    }
}

} // namespace sardon::devtune::exporting
