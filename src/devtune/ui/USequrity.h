#pragma once
// "Безопасность": asks for the login and password used to register with the
// workstation when none are saved.

#include <QDialog>

class QCheckBox;
class QLabel;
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
    // A line above the buttons (that the password will not be remembered);
    // an empty text hides it.
    void showNotice(const QString &text);
    QLabel *notice() const { return m_notice; }

private:
    QLineEdit *m_login;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QLabel *m_notice;
};

} // namespace sardon::devtune
