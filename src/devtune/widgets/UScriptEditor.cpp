#include "devtune/widgets/UScriptEditor.h"

#include "devtune/widgets/RichMemo.h"
#include "devtune/widgets/UFormScriptEditor.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>

namespace sardon::devtune {

TScriptEditor::TScriptEditor(QWidget *parent)
    : TButtonEdit(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView), parent)
{
}

void TScriptEditor::ButtonClick()
{
    // The window belongs to the main window, which may go (and take the
    // window and this field with it) while the window runs modally.
    QPointer<TScriptEditor> self(this);
    QPointer<TFormScriptEditor> window(new TFormScriptEditor(this->window()));
    window->RichMemo()->Lines().SetText(Text());
    window->InitialDir = InitialDir;
    window->DefaultExt = DefaultExt;
    window->Filter = Filter;
    window->setWindowTitle(Caption);
    window->SetWords(Words);
    emit ScriptWindowOpened(window);
    const int result = window->exec();
    if (!window)
        return;
    if (result == QDialog::Accepted && self)
        SetText(window->RichMemo()->Lines().Text());
    delete window;
}

} // namespace sardon::devtune
