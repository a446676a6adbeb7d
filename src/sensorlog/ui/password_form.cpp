/*
 * A password prompt for the remote server. OK accepts and the cancel button rejects; after that
 * the caller reads password() and remember(). showNotice shows or hides an extra wrapped line
 * below the check box.
 */
#include "sensorlog/ui/password_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sardon::sensorlog {

TPasswordForm::TPasswordForm(QWidget *parent)
    : QDialog(parent)
    , m_password(new QLineEdit)
    , m_remember(new QCheckBox(QStringLiteral("Использовать его при следующем подключении")))
    , m_notice(new QLabel)
    , m_ok(new QPushButton(QStringLiteral("ОК!")))
    , m_cancel(new QPushButton(QStringLiteral("Прервать")))
{
    setWindowTitle(QStringLiteral("Безопасность"));
    // The entry is masked only on screen; password() returns the text as typed, untrimmed.
    m_password->setEchoMode(QLineEdit::Password);
    m_notice->setWordWrap(true);
    m_notice->hide();
    // As the default button, OK is what Enter in the password field triggers.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите пароль для подключения к удаленному серверу:")));
    layout->addWidget(m_password);
    layout->addWidget(m_remember);
    layout->addWidget(m_notice);
    layout->addLayout(buttons);
}

QString TPasswordForm::password() const
{
    return m_password->text();
}

bool TPasswordForm::remember() const
{
    return m_remember->isChecked();
}

void TPasswordForm::showNotice(const QString &text)
{
    m_notice->setText(text);
    // An empty text hides the line, so the caller clears the notice by passing an empty string.
    m_notice->setVisible(!text.isEmpty());
}

} // namespace sardon::sensorlog
