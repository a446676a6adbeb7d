/*
 * Exercises the script-editor widgets through their public API: the field that opens a script
 * window, the window's toolbar and file loading and saving, the rich memo's line view,
 * highlighting and context menu, and the dialog that edits one highlight word set. The window is
 * driven by a handler for ScriptWindowOpened that schedules the edit and the button press on a
 * zero-length timer. These run only while ButtonClick is processing events, and the field's text
 * is checked after ButtonClick returns. Highlighting is read from the formats stored on each
 * block's layout rather than by rendering.
 */
#include "devtune/widgets/RichMemo.h"
#include "devtune/widgets/UFormScriptEditor.h"
#include "devtune/widgets/UScriptEditor.h"
#include "devtune/widgets/WordsParamsEditor.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>

using namespace sardon::devtune;

namespace {

// Drives the script window of a field: edits the memo, then presses OK or Cancel.
void RunScriptWindow(TScriptEditor &field, const QString &newText, bool ok, QString *seenTitle = nullptr,
                     QSize *seenSize = nullptr, int *seenSets = nullptr)
{
    // The handler copies the caller's pointers, which stay valid because ButtonClick runs, and the
    // window closes, before this function returns. It records the title, size and number of
    // highlight sets before the text changes.
    QObject::connect(&field, &TScriptEditor::ScriptWindowOpened, &field, [=](TFormScriptEditor *window) {
        if (seenTitle)
            *seenTitle = window->windowTitle();
        if (seenSize)
            *seenSize = window->size();
        if (seenSets)
            *seenSets = window->RichMemo()->CollectionColorWords().Count();
        // The window is the context object, so the deferred edit is dropped if the window is
        // destroyed first. It runs from the event loop that ButtonClick keeps spinning.
        QTimer::singleShot(0, window, [=] {
            window->RichMemo()->Lines().SetText(newText);
            (ok ? window->OkAction() : window->CancelAction())->trigger();
        });
    });
    // The field's text is checked by the caller right after this returns, so OK or Cancel must
    // have closed the window by then.
    field.ButtonClick();
}

QList<QTextLayout::FormatRange> Formats(TRichMemo &memo, int line)
{
    // Highlighting lives as extra formats on each block's layout, read here by line index.
    return memo.document()->findBlockByNumber(line).layout()->formats();
}

} // namespace

TEST(ScriptEditor, CancelLeavesTheFieldUnchanged)
{
    TScriptEditor field;
    field.SetText("go 1");
    RunScriptWindow(field, "stop", false);
    // Cancel discards the window's edited text.
    EXPECT_EQ(field.Text(), "go 1");
}

TEST(ScriptEditor, OkTakesTheWindowText)
{
    TScriptEditor field;
    field.SetText("go 1");
    field.Caption = "Сценарий";
    field.Words = "go,stop";
    QString title;
    QSize size;
    int sets = -1;
    RunScriptWindow(field, "go 2\nstop", true, &title, &size, &sets);
    EXPECT_EQ(field.Text(), "go 2\nstop");
    EXPECT_EQ(title, "Сценарий");
    // Caption becomes the window title, the window opens at 449 by 370, and one word string yields
    // exactly one highlight set.
    EXPECT_EQ(size, QSize(449, 370));
    EXPECT_EQ(sets, 1);

    TScriptEditor plain;
    RunScriptWindow(plain, "x", true, nullptr, nullptr, &sets);
    EXPECT_EQ(sets, 0); // no words: nothing highlighted, not even the memo's defaults
}

TEST(ScriptEditor, WindowHasItsToolbar)
{
    TFormScriptEditor window;
    QStringList texts;
    // Separators map to "-" so that the grouping is checked along with the labels.
    for (QAction *a : window.findChild<QToolBar *>()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"OK", "Cancel", "-", "Save", "Load"}));
}

TEST(ScriptEditor, SaveAndLoadFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormScriptEditor window;
    // Non-ASCII text makes the round trip show that the load reads back what the save wrote.
    window.RichMemo()->Lines().SetText("Первая\nвторая");
    const QString path = dir.filePath("a.scr");
    ASSERT_TRUE(window.SaveToFile(path));

    TFormScriptEditor other;
    ASSERT_TRUE(other.LoadFromFile(path));
    EXPECT_EQ(other.RichMemo()->Lines().Text(), "Первая\nвторая");

    // Older scripts in Windows-1251 with CR LF line ends still read.
    QFile old(dir.filePath("old.scr"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Raw bytes with a CR LF pair; the load must still give the expected text, with CR LF read as
    // one newline.
    old.write("\xcf\xf3\xf1\xea\r\n\xf1\xf2\xee\xef");
    old.close();
    ASSERT_TRUE(other.LoadFromFile(old.fileName()));
    EXPECT_EQ(other.RichMemo()->Lines().Text(), "Пуск\nстоп");

    // A failure says so and keeps the text.
    EXPECT_FALSE(other.LoadFromFile(dir.filePath("missing.scr")));
    EXPECT_EQ(other.RichMemo()->Lines().Text(), "Пуск\nстоп");
    // The status bar names the file that failed.
    EXPECT_TRUE(other.StatusBar()->currentMessage().contains("missing.scr"));
    // Saving into a folder that doesn't exist reports failure.
    EXPECT_FALSE(other.SaveToFile(dir.filePath("no/such/folder/x.scr")));
}

TEST(ScriptEditor, LoadRefusesAHugeFile)
{
    QTemporaryDir dir;
    QFile big(dir.filePath("big.scr"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file is one byte over the limit, and the load refuses it while keeping the memo's text.
    ASSERT_TRUE(big.resize(TFormScriptEditor::kMaxFileSize + 1));
    big.close();
    TFormScriptEditor window;
    window.RichMemo()->Lines().SetText("keep");
    EXPECT_FALSE(window.LoadFromFile(big.fileName()));
    EXPECT_EQ(window.RichMemo()->Lines().Text(), "keep");
}

TEST(RichMemo, StartsAsDescribed)
{
    TRichMemo memo;
    // Default size, highlight set and wrapping. Restricting the count of characters in a string
    // turns horizontal scrolling off and leaves vertical scrolling as needed.
    EXPECT_EQ(memo.size(), QSize(185, 89));
    EXPECT_EQ(memo.CollectionColorWords(), TCollectionColorWords::MemoDefault());
    EXPECT_FALSE(memo.ReadOnly());
    EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    memo.SetRestrictCountCharInStr(true);
    EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    memo.SetColorWindow(Qt::yellow);
    EXPECT_EQ(memo.ColorWindow(), QColor(Qt::yellow));
}

TEST(RichMemo, LinesView)
{
    TRichMemo memo;
    EXPECT_EQ(memo.Lines().Count(), 0);
    memo.Lines().Add("one");
    memo.Lines().Add("two");
    EXPECT_EQ(memo.Lines().Count(), 2);
    EXPECT_EQ(memo.Lines().Strings(1), "two");
    // An index past the end reads as an empty string.
    EXPECT_EQ(memo.Lines().Strings(2), "");
    EXPECT_EQ(memo.Lines().ToList(), QStringList({"one", "two"}));
    memo.Lines().Assign({"a", "b", "c"});
    EXPECT_EQ(memo.Lines().Text(), "a\nb\nc");
    memo.Lines().Clear();
    EXPECT_EQ(memo.Lines().Count(), 0);
}

TEST(RichMemo, HighlightsOnlyTheWords)
{
    TRichMemo memo;
    TColorWords set;
    // The set holds "where" and the text has "Where", so matching ignores case.
    set.SetWords("where");
    set.Color = clRed;
    set.Style = kStyleBold;
    set.OpenBracket = true;
    TCollectionColorWords words;
    words.Add(set);
    memo.SetCollectionColorWords(words);
    memo.Lines().SetText("select x (Where y\nnothing here");
    const auto formats = Formats(memo, 0);
    ASSERT_EQ(formats.size(), 1);
    // In "select x (Where y" the bracket sits at 9, so the match starts at 10 and covers the five
    // letters.
    EXPECT_EQ(formats[0].start, 10); // after the bracket
    EXPECT_EQ(formats[0].length, 5);
    EXPECT_EQ(formats[0].format.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formats[0].format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(Formats(memo, 1).isEmpty());

    // Setting an empty collection removes formats that were already applied.
    memo.SetCollectionColorWords({});
    EXPECT_TRUE(Formats(memo, 0).isEmpty());
}

TEST(RichMemo, ContextMenu)
{
    TRichMemo memo;
    // Clipboard text enables paste, and selecting "ab" enables cut, copy and delete.
    QApplication::clipboard()->setText("clip");
    memo.Lines().SetText("abc");
    QTextCursor c = memo.textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);

    auto entries = [&memo] {
        // The test owns each menu through unique_ptr and builds a new one per call, so the enabled
        // states reflect the moment of the call.
        std::unique_ptr<QMenu> menu(memo.CreateContextMenu());
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return out;
    };
    EXPECT_EQ(entries(), QStringList({"Отменить (off)", "-", "Вырезать", "Копировать", "Вставить", "Удалить", "-",
                                      "Выделить все"}));
    // Read-only disables the editing entries but keeps copy and select all.
    memo.SetReadOnly(true);
    EXPECT_EQ(entries(), QStringList({"Отменить (off)", "-", "Вырезать (off)", "Копировать", "Вставить (off)",
                                      "Удалить (off)", "-", "Выделить все"}));
    memo.SetReadOnly(false);

    std::unique_ptr<QMenu> menu(memo.CreateContextMenu());
    // Index 5 counts the separators: undo, separator, cut, copy, paste, delete. Deleting "ab"
    // leaves "c".
    menu->actions()[5]->trigger(); // Удалить
    EXPECT_EQ(memo.Lines().Text(), "c");
    std::unique_ptr<QMenu> again(memo.CreateContextMenu());
    // The delete went through the undo stack, so undo restores "abc".
    EXPECT_TRUE(again->actions()[0]->isEnabled()); // now there is something to undo
    again->actions()[0]->trigger();
    EXPECT_EQ(memo.Lines().Text(), "abc");
}

TEST(WordsParamsEditor, EditsOneSetAndKeepsTheRest)
{
    TColorWords set;
    set.SetWords("go,stop");
    set.Color = clBlue;
    set.Style = kStyleBold | kStyleItalic;
    set.Option1 = true;
    set.Option2 = true;
    set.CloseBracket = true;

    TWordsParamsEditor dialog;
    dialog.SetWordsSet(set);
    // The edit shows the words in upper case.
    EXPECT_EQ(dialog.WordsEdit()->text(), "GO,STOP");
    EXPECT_TRUE(dialog.BoldBox()->isChecked());
    EXPECT_FALSE(dialog.OpenBracketBox()->isChecked());
    EXPECT_TRUE(dialog.CloseBracketBox()->isChecked());
    // Option1 and Option2 have no control touched here, and the result keeps them, as checked
    // after the edit too.
    EXPECT_EQ(dialog.Result(), set); // untouched dialog: the same set

    dialog.WordsEdit()->setText(" run,halt ");
    dialog.BoldBox()->setChecked(false);
    dialog.OpenBracketBox()->setChecked(true);
    dialog.SetColor(QColor(0x12, 0x34, 0x56));
    const TColorWords edited = dialog.Result();
    // The surrounding spaces are trimmed and the words upper-cased.
    EXPECT_EQ(edited.Words(), "RUN,HALT");
    EXPECT_EQ(edited.Style, kStyleItalic);
    EXPECT_TRUE(edited.OpenBracket);
    // QColor(0x12, 0x34, 0x56) is stored as 0x00563412, with red in the lowest byte and blue in
    // the third.
    EXPECT_EQ(edited.Color, 0x00563412);
    EXPECT_TRUE(edited.Option1);
    EXPECT_TRUE(edited.Option2);
    // The edit's length limit matches the most the collection stores.
    EXPECT_EQ(dialog.WordsEdit()->maxLength(), TCollectionColorWords::kMaxStoredWords);
}
