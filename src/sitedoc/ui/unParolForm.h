#pragma once
// The password dialogs: TfrmDefinedForm (user rights and the program
// password; sitedoc shows it with the rights panel hidden), TfrmMarkEnter
// (the program password asked after loading) and TfrmEnterPult (the console
// password).

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sardon::sitedoc {

class TfrmDefinedForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRightsCount = 12;
    static constexpr int kHeightWithoutRights = 240;

    // `passwordSet`: whether a program password exists now. The stored form
    // cannot be turned back, so the current password is never shown.
    explicit TfrmDefinedForm(bool passwordSet, QWidget *parent = nullptr);

    // The rights panel, as the personnel programs show it; sitedoc keeps it hidden.
    void SetRights(quint8 first, quint8 second);
    void HideRightsPanel();

    bool PasswordChanged() const { return m_changed; }
    QString Password() const { return m_password; }

    QLineEdit *Entry() const { return m_entry; }
    QLineEdit *Confirmation() const { return m_confirmation; }
    QPushButton *ChangeButton() const { return m_change; }
    QCheckBox *ShowClear() const { return m_showClear; }
    QString StatusText() const;
    QString PasswordLine() const;

public Q_SLOTS:
    void btChangeClick();
    void btOkClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool acceptEntries();
    void startChange();
    void endChange();
    void updatePasswordLine();

    bool m_passwordSet;
    bool m_changing = false;
    bool m_changed = false;
    QString m_password;
    QLabel *m_passwordLine = nullptr;
    QLabel *m_secondLine = nullptr;
    QLineEdit *m_entry = nullptr;
    QLineEdit *m_confirmation = nullptr;
    QPushButton *m_change = nullptr;
    QCheckBox *m_showClear = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_rightsPanel = nullptr;
    QCheckBox *m_rights[kRightsCount] = {};
};

class TfrmMarkEnter : public QDialog
{
    Q_OBJECT

public:
    using Check = std::function<bool(const QString &entry)>;
    explicit TfrmMarkEnter(Check check, QWidget *parent = nullptr);

    QLineEdit *Entry() const { return m_entry; }
    QString ErrorText() const;

public Q_SLOTS:
    void btOkClick();
    void btCancelClick();
    // Escape and the window's close button do not end this dialog.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Check m_check;
    QLineEdit *m_entry = nullptr;
    QLabel *m_error = nullptr;
};

class TfrmEnterPult : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEnterPult(QWidget *parent = nullptr);
    QString Value() const;
    QLineEdit *Entry() const { return m_entry; }
    // A line under the entry (the keyring notice); hidden while empty.
    void ShowNotice(const QString &text);
    QLabel *Notice() const { return m_notice; }

private:
    QLineEdit *m_entry = nullptr;
    QLabel *m_notice = nullptr;
};

} // namespace sardon::sitedoc
