#pragma once
// The modal script window: toolbar OK / Cancel / Save / Load, the
// highlighting memo and a status bar.

#include <QDialog>

class QAction;
class QStatusBar;
class QToolBar;

namespace sardon::devtune {

class TRichMemo;

class TFormScriptEditor : public QDialog
{
    Q_OBJECT
public:
    // Larger files are refused rather than read into the memo whole.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    explicit TFormScriptEditor(QWidget *parent = nullptr);

    TRichMemo *RichMemo() const { return FMemo; }
    QStatusBar *StatusBar() const { return FStatusBar; }
    QAction *OkAction() const { return FOk; }
    QAction *CancelAction() const { return FCancel; }

    // Folder, extension and "title|patterns" filter of both file dialogs.
    QString InitialDir;
    QString DefaultExt;
    QString Filter;

    // Replaces the word sets: none, or one red bold set of these words.
    void SetWords(const QString &words);

    // Writes the memo's lines as UTF-8; reads UTF-8, or Windows-1251 when the
    // file is not valid UTF-8 (scripts written by older versions). Failures
    // are reported in the status bar and leave the memo as it was.
    bool SaveToFile(const QString &path);
    bool LoadFromFile(const QString &path);

    void SaveButtonClick();
    void LoadButtonClick();

private:
    void ShowCaret();
    QString AskFile(bool save);

    QToolBar *FToolBar;
    TRichMemo *FMemo;
    QStatusBar *FStatusBar;
    QAction *FOk;
    QAction *FCancel;
};

} // namespace sardon::devtune
