#pragma once
// One-line fields with a small button at their right end: the file chooser
// (and, in UScriptEditor, the script field) used as in-place editors.

#include <QIcon>
#include <QLineEdit>
#include <QWidget>

class QFileDialog;
class QFrame;
class QToolButton;

namespace sardon::devtune {

// Folder, default extension and "title|patterns" filter of a file dialog;
// empty ones leave the dialog's own.
void SetUpFileDialog(QFileDialog &dialog, const QString &folder, const QString &extension, const QString &filter);

// The shared layout: the edit box fills the width less a square of the
// control's height, the button sits in that square two pixels smaller.
class TButtonEdit : public QWidget
{
    Q_OBJECT
public:
    QString Text() const { return FEdit->text(); }
    void SetText(const QString &text) { FEdit->setText(text); }

    QLineEdit *Edit() const { return FEdit; }
    QToolButton *Button() const { return FButton; }

    // What the button does; public so that keyboard users and tests reach it.
    virtual void ButtonClick() = 0;

protected:
    TButtonEdit(const QIcon &picture, QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *FEdit;
    QFrame *FBevel;
    QToolButton *FButton;
};

class TFileChoise : public TButtonEdit
{
    Q_OBJECT
public:
    explicit TFileChoise(QWidget *parent = nullptr);

    QString InitialDir;
    QString DefaultExt;
    QString Filter; // "title|patterns|..."

    // Opens the file dialog with the current text as file name; a chosen
    // file becomes the text.
    void ButtonClick() override;
};

} // namespace sardon::devtune
