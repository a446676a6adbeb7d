#pragma once
// "Безопасность": the password the ADC service asks for.

#include <QDialog>

class QCheckBox;
class QLabel;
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
    // A line under the check box (that the password will not be remembered);
    // an empty text hides it.
    void showNotice(const QString &text);
    QLabel *notice() const { return m_notice; }

    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QLabel *m_notice;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace sardon::sensorlog
