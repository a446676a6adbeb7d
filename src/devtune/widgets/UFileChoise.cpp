/*
 * Builds the one-line fields with a trailing button that serve as in-place editors, and the
 * file-dialog setup they share. TButtonEdit owns an edit box, a raised bevel and a tool button. It
 * lays them out again on every resize and sends the button's click to the virtual ButtonClick.
 * TFileChoise implements ButtonClick by running a file dialog seeded from InitialDir, DefaultExt,
 * Filter and the current text, then writes the chosen path back into the edit box.
 */
#include "devtune/widgets/UFileChoise.h"

#include "devtune/widgets_core/inspector_layout.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QStyle>
#include <QToolButton>

namespace sardon::devtune {

void SetUpFileDialog(QFileDialog &dialog, const QString &folder, const QString &extension, const QString &filter)
{
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!extension.isEmpty())
        dialog.setDefaultSuffix(extension);
    if (const QString filters = DialogFilter(filter); !filters.isEmpty())
        dialog.setNameFilter(filters);
}

TButtonEdit::TButtonEdit(const QIcon &picture, QWidget *parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FBevel(new QFrame(this)), FButton(new QToolButton(this))
{
    FBevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FButton->setIcon(picture);
    FButton->setAutoRaise(true);
    // Keeps keyboard focus in the edit box, which is the widget's focus proxy, when the button is
    // clicked.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
    setFocusProxy(FEdit);
    resize(121, 21);
}

void TButtonEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int side = height();
    // At the default 121×21 the edit is 100 wide, the bevel is the 21×21 square at x 100, and the
    // button is 19×19 at (101,1) with a 15-pixel icon. std::max keeps widths from going negative
    // when the control is narrower than it is tall.
    FEdit->setGeometry(0, 0, std::max(0, width() - side), side);
    FBevel->setGeometry(width() - side, 0, side, side);
    FButton->setGeometry(width() - side + 1, 1, std::max(0, side - 2), std::max(0, side - 2));
    FButton->setIconSize(QSize(side - 6, side - 6));
}

TFileChoise::TFileChoise(QWidget *parent)
    : TButtonEdit(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon), parent)
{
}

void TFileChoise::ButtonClick()
{
    QFileDialog dialog(window());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    SetUpFileDialog(dialog, InitialDir, DefaultExt, Filter);
    if (!Text().isEmpty())
        dialog.selectFile(Text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SetText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

} // namespace sardon::devtune
