/*
 * Builds the login and password dialog. Ask() prefills both fields, clears the remember box and
 * runs the dialog modally. Afterwards the caller reads Login(), Password() and Remember() from the
 * widgets, which keep their values after the dialog closes. showNotice() shows or hides an extra
 * line placed between the check box and the buttons.
 */
#include "devtune/ui/USequrity.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sardon::devtune {

TSequrityForm::TSequrityForm(QWidget *parent)
    : QDialog(parent)
    , m_login(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_remember(new QCheckBox(QStringLiteral("Использовать их при следующем подключении"), this))
    , m_notice(new QLabel(this))
{
    m_notice->setWordWrap(true);
    // Stays hidden until showNotice() gets a non-empty text, so an unused notice takes no room in
    // the layout.
    m_notice->hide();
    setWindowTitle(QStringLiteral("Безопасность"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Имя:"), m_login);
    form->addRow(QStringLiteral("Пароль:"), m_password);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("ОК!"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Прервать"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_remember);
    layout->addWidget(m_notice);
    layout->addWidget(buttons);
    // At least the designed width, and wide enough for the check box's text.
    setFixedWidth(std::max(340, sizeHint().width()));
}

bool TSequrityForm::Ask(const QString &login, const QString &password)
{
    m_login->setText(login);
    m_password->setText(password);
    // Unchecked on every call, so remembering has to be chosen again each time the dialog is
    // shown. Focus then goes to the login field when it is empty, and otherwise to the password
    // field.
    m_remember->setChecked(false);
    (login.isEmpty() ? m_login : m_password)->setFocus();
    return exec() == QDialog::Accepted;
}

QString TSequrityForm::Login() const { return m_login->text(); }
QString TSequrityForm::Password() const { return m_password->text(); }
bool TSequrityForm::Remember() const { return m_remember->isChecked(); }

void TSequrityForm::showNotice(const QString &text)
{
    m_notice->setText(text);
    // An empty text hides the label again, so showNotice(QString()) undoes an earlier notice.
    m_notice->setVisible(!text.isEmpty());
}

} // namespace sardon::devtune
