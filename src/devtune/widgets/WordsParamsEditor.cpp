/*
 * Builds the word-set dialog and converts between a TColorWords and its controls. SetWordsSet
 * keeps the whole set in FSet and spreads it over the edit box, colour swatch and check boxes.
 * Result starts from that copy, so fields without a control come back unchanged, and then
 * overwrites the words, colour, bold bit and bracket flags. Execute joins the two around a modal
 * run and writes to the caller's set only on OK.
 */
#include "devtune/widgets/WordsParamsEditor.h"

#include "devtune/widgets/RichMemo.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace sardon::devtune {

TWordsParamsEditor::TWordsParamsEditor(QWidget *parent)
    : QDialog(parent), FWords(new QLineEdit(this)), FColorButton(new QPushButton(QStringLiteral("Выбрать..."), this)),
      FBold(new QCheckBox(QStringLiteral("Жирный шрифт"), this)),
      FOpenBracket(new QCheckBox(QStringLiteral("Также слово после «(»"), this)),
      FCloseBracket(new QCheckBox(QStringLiteral("Также слово перед «)»"), this))
{
    setWindowTitle(QStringLiteral("Набор слов"));
    // The stored form keeps no more than this many characters of the list.
    FWords->setMaxLength(TCollectionColorWords::kMaxStoredWords);
    FWords->setPlaceholderText(QStringLiteral("слова через запятую"));
    connect(FColorButton, &QPushButton::clicked, this, &TWordsParamsEditor::ColorButtonClick);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Слова:"), FWords);
    form->addRow(QStringLiteral("Цвет:"), FColorButton);
    form->addRow(QString(), FBold);
    form->addRow(QString(), FOpenBracket);
    form->addRow(QString(), FCloseBracket);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(380, sizeHint().height());
    // Fills the controls and FColor from a default set, so Result is consistent even if
    // SetWordsSet is never called.
    SetWordsSet(TColorWords{});
}

void TWordsParamsEditor::SetColor(const QColor &color)
{
    FColor = color;
    QPixmap swatch(24, 12);
    // The chosen colour is shown as a 24×12 swatch icon on the button.
    swatch.fill(color);
    FColorButton->setIcon(QIcon(swatch));
}

void TWordsParamsEditor::SetWordsSet(const TColorWords &set)
{
    FSet = set;
    FWords->setText(set.Words());
    // Result repeats this conversion with the same fallback to tell whether the user picked a
    // different colour.
    SetColor(ToQColor(set.Color, palette().color(QPalette::Text)));
    FBold->setChecked(set.Style & kStyleBold);
    FOpenBracket->setChecked(set.OpenBracket);
    FCloseBracket->setChecked(set.CloseBracket);
}

TColorWords TWordsParamsEditor::Result() const
{
    TColorWords set = FSet;
    // SetWords upper-cases the list, so reopening the dialog on the result shows the words in
    // capitals.
    set.SetWords(FWords->text().trimmed());
    // A system colour stays as stored unless another colour was picked.
    if (FSet.Color >= 0 || FColor != ToQColor(FSet.Color, palette().color(QPalette::Text)))
        set.Color = FromQColor(FColor);
    // Only bit 0 changes. With Style 0x06 and Bold checked the result is 0x07, while unchecked it
    // stays 0x06, so italic and underline survive.
    set.Style = std::uint8_t(FBold->isChecked() ? (set.Style | kStyleBold) : (set.Style & ~kStyleBold));
    set.OpenBracket = FOpenBracket->isChecked();
    set.CloseBracket = FCloseBracket->isChecked();
    return set;
}

void TWordsParamsEditor::ColorButtonClick()
{
    const QColor color = QColorDialog::getColor(FColor, this, QStringLiteral("Цвет слов"));
    // A cancelled colour dialog returns an invalid colour, which keeps the previous one.
    if (color.isValid())
        SetColor(color);
}

bool TWordsParamsEditor::Execute(QWidget *parent, TColorWords &set)
{
    TWordsParamsEditor dialog(parent);
    dialog.SetWordsSet(set);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // On OK the caller's set is overwritten with Result().
    set = dialog.Result();
    return true;
}

} // namespace sardon::devtune
