#pragma once
// "Безопасность": asks for the login and password used to register with the
// workstation when none are saved.

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace sardon::devtune {

class TSequrityForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSequrityForm(QWidget *parent = nullptr);

    // Shows the dialog prefilled with `login`; true on "ОК!".
    bool Ask(const QString &login, const QString &password);

    QString Login() const;
    QString Password() const;
    bool Remember() const;

private:
    QLineEdit *m_login;
    QLineEdit *m_password;
    QCheckBox *m_remember;
};

} // namespace sardon::devtune
