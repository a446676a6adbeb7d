#pragma once
// The script window's text editor: an ordinary multi-line editor whose words
// are coloured by word sets, with its own Russian context menu.

#include "devtune/widgets_core/color_words.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QStringList>
#include <QSyntaxHighlighter>

class QMenu;

namespace sardon::devtune {

// A stored colour as shown: plain colours as they are, system colours as the
// given fallback (the palette entry the caller stands for).
QColor ToQColor(TColor color, const QColor &fallback);
TColor FromQColor(const QColor &color);

class TRichMemo;

// The memo's text as a list of lines.
class TRichMemoStrings
{
public:
    explicit TRichMemoStrings(TRichMemo &memo) : FMemo(memo) {}

    int Count() const;
    QString Strings(int index) const; // empty outside the text
    void Add(const QString &line);
    void Clear();
    QString Text() const;
    void SetText(const QString &text);
    QStringList ToList() const;
    void Assign(const QStringList &lines);

private:
    TRichMemo &FMemo;
};

class TColorWordsHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TColorWordsHighlighter(QTextDocument *document);
    void SetWords(const TCollectionColorWords &words);
    const TCollectionColorWords &Words() const { return FWords; }

protected:
    void highlightBlock(const QString &text) override;

private:
    TCollectionColorWords FWords;
};

class TRichMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum class TScrollStyle { None, Horizontal, Vertical, Both };

    explicit TRichMemo(QWidget *parent = nullptr);

    TRichMemoStrings &Lines() { return FLines; }
    const TRichMemoStrings &Lines() const { return FLines; }

    const TCollectionColorWords &CollectionColorWords() const { return FHighlighter->Words(); }
    void SetCollectionColorWords(const TCollectionColorWords &words);

    // Lines wrap at the visible width and the horizontal scroll bar goes.
    bool RestrictCountCharInStr() const { return FRestrict; }
    void SetRestrictCountCharInStr(bool on);

    QColor ColorWindow() const;
    void SetColorWindow(const QColor &color);

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }

    // Appended lines scroll into view.
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool on) { FAutoScroll = on; }

    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle style);

    // The context menu as it would pop up now (entries enabled to suit the
    // selection, the clipboard and the undo history); the caller owns it.
    QMenu *CreateContextMenu();

    QSize sizeHint() const override { return {185, 89}; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class TRichMemoStrings;
    void ApplyScrollBars();

    TRichMemoStrings FLines{*this};
    TColorWordsHighlighter *FHighlighter;
    bool FRestrict = false;
    bool FAutoScroll = true;
    TScrollStyle FScrollBars = TScrollStyle::Both;
};

} // namespace sardon::devtune
