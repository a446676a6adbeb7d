#pragma once
// A small dialog that edits one word set of the highlighting memo: its words,
// colour, bold or normal, and the bracket options.

#include "devtune/widgets_core/color_words.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace sardon::devtune {

class TWordsParamsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TWordsParamsEditor(QWidget *parent = nullptr);

    // Fills the dialog from a set; Result() gives it back with the edits
    // (the two uninterpreted option flags pass through unchanged).
    void SetWordsSet(const TColorWords &set);
    TColorWords Result() const;

    QLineEdit *WordsEdit() const { return FWords; }
    QPushButton *ColorButton() const { return FColorButton; }
    QCheckBox *BoldBox() const { return FBold; }
    QCheckBox *OpenBracketBox() const { return FOpenBracket; }
    QCheckBox *CloseBracketBox() const { return FCloseBracket; }
    void SetColor(const QColor &color);

    // Runs the dialog on a set; true when it was accepted and set changed.
    static bool Execute(QWidget *parent, TColorWords &set);

private:
    void ColorButtonClick();

    TColorWords FSet;
    QColor FColor;
    QLineEdit *FWords;
    QPushButton *FColorButton;
    QCheckBox *FBold;
    QCheckBox *FOpenBracket;
    QCheckBox *FCloseBracket;
};

} // namespace sardon::devtune
