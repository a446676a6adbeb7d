#pragma once
// "Безопасность": the password the ADC service asks for.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace sardon::sensorlog {

class TPasswordForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordForm(QWidget *parent = nullptr);

    QString password() const;
    bool remember() const;

    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace sardon::sensorlog
