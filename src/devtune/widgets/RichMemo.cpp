/*
 * A multi-line plain-text editor whose words are coloured by word sets, with a line-list view of
 * its text and a context menu built on request. TRichMemoStrings reads and writes the memo's
 * document; it is a friend of the memo so that Add can read FAutoScroll. TColorWordsHighlighter
 * sits on the memo's document. For each block it asks the word collection for spans and turns each
 * span's set colour and style bits into a character format. Every TRichMemo setter that affects
 * wrapping or scroll bars ends in ApplyScrollBars, so the two settings are always applied
 * together.
 */
#include "devtune/widgets/RichMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

namespace sardon::devtune {

QColor ToQColor(TColor color, const QColor &fallback)
{
    // Negative values are system colours and give the fallback. Otherwise the low three bytes are
    // red, green and blue, from the least significant up: 0x00336699 gives red 0x99, green 0x66
    // and blue 0x33.
    if (color < 0)
        return fallback;
    const auto c = quint32(color);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor FromQColor(const QColor &color)
{
    // This is the inverse of ToQColor's packing. Alpha is dropped and the result is never
    // negative, so it always reads back as a plain colour.
    return TColor(quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16);
}

int TRichMemoStrings::Count() const
{
    // An empty QTextDocument still holds one block, so emptiness is checked first; an empty memo
    // reports zero lines rather than one.
    return FMemo.document()->isEmpty() ? 0 : FMemo.document()->blockCount();
}

QString TRichMemoStrings::Strings(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FMemo.document()->findBlockByNumber(index).text();
}

void TRichMemoStrings::Add(const QString &line)
{
    // appendPlainText starts a new paragraph, so each Add is exactly one more line.
    FMemo.appendPlainText(line);
    if (FMemo.FAutoScroll)
        FMemo.verticalScrollBar()->setValue(FMemo.verticalScrollBar()->maximum());
}

void TRichMemoStrings::Clear() { FMemo.clear(); }

QString TRichMemoStrings::Text() const { return FMemo.toPlainText(); }

void TRichMemoStrings::SetText(const QString &text) { FMemo.setPlainText(text); }

QStringList TRichMemoStrings::ToList() const
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines << Strings(i);
    return lines;
}

// SetText replaces the whole text, so an empty list leaves an empty document and Count then
// returns 0.
void TRichMemoStrings::Assign(const QStringList &lines) { SetText(lines.join(u'\n')); }

TColorWordsHighlighter::TColorWordsHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

void TColorWordsHighlighter::SetWords(const TCollectionColorWords &words)
{
    FWords = words;
    // Blocks already in the document are reformatted at once, not only text typed later.
    rehighlight();
}

void TColorWordsHighlighter::highlightBlock(const QString &text)
{
    // Start and Length are offsets within this block's text, and SetIndex picks the word set in
    // FWords.
    for (const TWordSpan &span : FWords.HighlightLine(text)) {
        const TColorWords &set = FWords.Item(span.SetIndex);
        QTextCharFormat format;
        // A negative colour leaves the foreground unset, so the editor's own text colour shows.
        if (set.Color >= 0)
            format.setForeground(ToQColor(set.Color, {}));
        if (set.Style & kStyleBold)
            format.setFontWeight(QFont::Bold);
        // Italic, underline and strike-out are set both on and off, whereas bold is only ever
        // switched on.
        format.setFontItalic(set.Style & kStyleItalic);
        format.setFontUnderline(set.Style & kStyleUnderline);
        format.setFontStrikeOut(set.Style & kStyleStrikeOut);
        setFormat(span.Start, span.Length, format);
    }
}

TRichMemo::TRichMemo(QWidget *parent)
    : QPlainTextEdit(parent), FHighlighter(new TColorWordsHighlighter(document()))
{
    // This matches sizeHint, so a memo created without a layout has the same size it asks for.
    resize(185, 89);
    FHighlighter->SetWords(TCollectionColorWords::MemoDefault());
    ApplyScrollBars();
}

void TRichMemo::SetCollectionColorWords(const TCollectionColorWords &words) { FHighlighter->SetWords(words); }

void TRichMemo::SetRestrictCountCharInStr(bool on)
{
    FRestrict = on;
    ApplyScrollBars();
}

QColor TRichMemo::ColorWindow() const { return palette().color(QPalette::Base); }

void TRichMemo::SetColorWindow(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void TRichMemo::SetScrollBars(TScrollStyle style)
{
    FScrollBars = style;
    ApplyScrollBars();
}

void TRichMemo::ApplyScrollBars()
{
    const bool vertical = FScrollBars == TScrollStyle::Vertical || FScrollBars == TScrollStyle::Both;
    // Wrapped lines never need horizontal scrolling, so restricting removes that bar even when the
    // style asks for both.
    const bool horizontal = !FRestrict && (FScrollBars == TScrollStyle::Horizontal || FScrollBars == TScrollStyle::Both);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setLineWrapMode(FRestrict ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

QMenu *TRichMemo::CreateContextMenu()
{
    auto *menu = new QMenu(this);
    const bool writable = !isReadOnly();
    const bool selected = textCursor().hasSelection();
    // mimeData may be null when the clipboard is empty; it is checked before hasText.
    const QMimeData *clip = QApplication::clipboard()->mimeData();

    QAction *undoAction = menu->addAction(QStringLiteral("Отменить"), this, &QPlainTextEdit::undo);
    // Enabled states are a snapshot of the moment the menu is built and are not refreshed while it
    // is open.
    undoAction->setEnabled(writable && document()->isUndoAvailable());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Вырезать"), this, &QPlainTextEdit::cut)->setEnabled(writable && selected);
    menu->addAction(QStringLiteral("Копировать"), this, &QPlainTextEdit::copy)->setEnabled(selected);
    menu->addAction(QStringLiteral("Вставить"), this, &QPlainTextEdit::paste)
        ->setEnabled(writable && clip && clip->hasText());
    menu->addAction(QStringLiteral("Удалить"), this, [this] { textCursor().removeSelectedText(); })
        ->setEnabled(writable && selected);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Выделить все"), this, &QPlainTextEdit::selectAll)
        ->setEnabled(!document()->isEmpty());
    return menu;
}

void TRichMemo::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = CreateContextMenu();
    // popup returns at once, so the menu deletes itself when it closes instead of being deleted
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace sardon::devtune
