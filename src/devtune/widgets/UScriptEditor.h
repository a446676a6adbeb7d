#pragma once
// The script field: a one-line view of a script with a button that opens the
// script window to edit it.

#include "devtune/widgets/UFileChoise.h"

namespace sardon::devtune {

class TFormScriptEditor;

class TScriptEditor : public TButtonEdit
{
    Q_OBJECT
public:
    explicit TScriptEditor(QWidget *parent = nullptr);

    QString InitialDir;
    QString DefaultExt;
    QString Filter;  // "title|*.ext"
    QString Caption; // the script window's title
    QString Words;   // highlighted words, comma-separated

    // Opens the script window modally; OK takes its text, Cancel leaves the
    // field as it was.
    void ButtonClick() override;

signals:
    // The window is set up and about to be shown (lets tests drive it).
    void ScriptWindowOpened(TFormScriptEditor *window);
};

} // namespace sardon::devtune
