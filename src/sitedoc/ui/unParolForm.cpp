/*
 * Holds three password dialogs. TfrmDefinedForm edits the program password in two modes. In idle
 * mode a label shows the password masked or hidden. In changing mode the entry and confirmation
 * fields appear and the change button becomes an accept button. Entries are checked with
 * TSitedocSession::passwordProblem, and a new password is kept only inside the dialog for the
 * caller to read after accept. TfrmMarkEnter runs a caller-supplied check and refuses to end until
 * the check passes or Cancel is pressed. TfrmEnterPult collects a plain value and can show a
 * notice under it.
 */
#include "sitedoc/ui/unParolForm.h"

#include "sitedoc/session/sitedoc_session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sardon::sitedoc {

namespace {

// Position matters: caption i labels the checkbox for bit i of SetRights' first byte when i is
// below 8, and bit i−8 of the second byte otherwise.
const char *const kRightCaptions[TfrmDefinedForm::kRightsCount] = {
    "Добавлять данные", "Редактировать данные", "Просматривать данные в Редакторе",
    "Просматривать данные в Менеджере", "Менять настройки", "Задавать пароль администратора",
    "Задавать пароль оператора", "Просмотр всех паролей администраторов", "Просмотр всех паролей операторов",
    "Просмотр всех отчетов", "Просмотр отчетов только своей компании", "Просмотр отчетов только своего подразделения",
};

// Shown for a set password: its length is not known any more.
const QString kHiddenPassword = QStringLiteral("********");

// Cancel gets a custom caption but keeps RejectRole, so the box still emits rejected for it.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    return buttons;
}

} // namespace

// --- TfrmDefinedForm ------------------------------------------------------------

TfrmDefinedForm::TfrmDefinedForm(bool passwordSet, QWidget *parent)
    : QDialog(parent)
    , m_passwordSet(passwordSet)
{
    setWindowTitle(QStringLiteral("Права пользователя"));
    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_passwordLine = new QLabel(this);
    m_secondLine = new QLabel(this);
    m_entry = new QLineEdit(this);
    m_confirmation = new QLineEdit(this);
    // Both fields start hidden and appear only while a change is in progress; the event filter
    // takes over their Enter and Escape keys.
    for (QLineEdit *edit : {m_entry, m_confirmation}) {
        edit->setMaxLength(TSitedocSession::kMaxPasswordLength);
        edit->setEchoMode(QLineEdit::Password);
        edit->setVisible(false);
        edit->installEventFilter(this);
    }
    grid->addWidget(m_passwordLine, 0, 0);
    grid->addWidget(m_entry, 0, 1);
    grid->addWidget(m_secondLine, 1, 0);
    grid->addWidget(m_confirmation, 1, 1);
    column->addLayout(grid);
    auto *row = new QHBoxLayout;
    m_change = new QPushButton(QStringLiteral("Изменить пароль"), this);
    // Not auto-default, so giving it focus does not make it the button that Enter presses.
    m_change->setAutoDefault(false);
    connect(m_change, &QPushButton::clicked, this, &TfrmDefinedForm::btChangeClick);
    m_showClear = new QCheckBox(QStringLiteral("Расшифровка"), this);
    // Besides revealing the entries, the toggle refreshes the idle line, which then shows an
    // accepted new password in clear or as stars.
    connect(m_showClear, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit *edit : {m_entry, m_confirmation})
            edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        updatePasswordLine();
    });
    row->addWidget(m_change);
    row->addWidget(m_showClear);
    row->addStretch(1);
    column->addLayout(row);

    m_rightsPanel = new QWidget(this);
    auto *rights = new QVBoxLayout(m_rightsPanel);
    for (int i = 0; i < kRightsCount; ++i) {
        m_rights[i] = new QCheckBox(QString::fromUtf8(kRightCaptions[i]), m_rightsPanel);
        rights->addWidget(m_rights[i]);
    }
    column->addWidget(m_rightsPanel);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    m_status->setPalette(pal);
    column->addWidget(m_status);
    column->addStretch(1);
    QDialogButtonBox *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmDefinedForm::btOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // All rights granted: sitedoc's user may do everything the dialog offers.
    SetRights(0xFF, 0x0F);
    // Hiding the panel also shrinks the dialog; the password line is filled last so that it
    // reflects passwordSet.
    HideRightsPanel();
    updatePasswordLine();
}

// Bits 0–7 of first drive rights 0–7, and bits 0–3 of second drive rights 8–11. For example,
// SetRights(0xFF, 0x0F) checks all twelve boxes, and bits above 3 in second are ignored.
void TfrmDefinedForm::SetRights(quint8 first, quint8 second)
{
    for (int i = 0; i < kRightsCount; ++i)
        m_rights[i]->setChecked(i < 8 ? (first >> i) & 1 : (second >> (i - 8)) & 1);
}

void TfrmDefinedForm::HideRightsPanel()
{
    m_rightsPanel->setVisible(false);
    resize(360, kHeightWithoutRights);
}

QString TfrmDefinedForm::StatusText() const
{
    return m_status->text();
}

QString TfrmDefinedForm::PasswordLine() const
{
    return m_passwordLine->text();
}

// While changing, the labels belong to startChange, so nothing is touched. Otherwise the line
// shows one of three things. An accepted new password appears in clear or as one star per
// character. An existing but unchanged password appears as eight fixed stars. With neither, only
// the caption is shown. For example, a new password "abc" with the check off reads "Пароль:***".
void TfrmDefinedForm::updatePasswordLine()
{
    if (m_changing)
        return;
    QString shown;
    if (m_changed)
        shown = m_showClear->isChecked() ? m_password : QString(m_password.size(), QLatin1Char('*'));
    else if (m_passwordSet)
        shown = kHiddenPassword;
    m_passwordLine->setText(QStringLiteral("Пароль:") + shown);
    m_secondLine->clear();
}

// Both fields are cleared on every start, so a previous attempt never carries over.
void TfrmDefinedForm::startChange()
{
    m_changing = true;
    m_entry->clear();
    m_confirmation->clear();
    m_entry->setVisible(true);
    m_confirmation->setVisible(true);
    m_passwordLine->setText(QStringLiteral("Пароль:"));
    m_secondLine->setText(QStringLiteral("Подтверждение"));
    m_change->setText(QStringLiteral("Принять"));
    m_entry->setFocus();
}

void TfrmDefinedForm::endChange()
{
    m_changing = false;
    m_entry->setVisible(false);
    m_confirmation->setVisible(false);
    m_change->setText(QStringLiteral("Изменить пароль"));
    updatePasswordLine();
}

// On a problem the message stays in the status label and both fields are emptied for another try,
// still in changing mode. On success the password is kept, the status is cleared and the dialog
// returns to idle.
bool TfrmDefinedForm::acceptEntries()
{
    const QString problem = TSitedocSession::passwordProblem(m_entry->text(), m_confirmation->text());
    if (!problem.isEmpty()) {
        m_status->setText(problem);
        m_entry->clear();
        m_confirmation->clear();
        m_entry->setFocus();
        return false;
    }
    m_status->clear();
    m_password = m_entry->text();
    m_changed = true;
    endChange();
    return true;
}

void TfrmDefinedForm::btChangeClick()
{
    if (m_changing)
        acceptEntries();
    else
        startChange();
}

// OK while changing closes the dialog only if the entries pass. Otherwise it closes when a new
// password was accepted or an old one exists. With neither, it stays open and shows the message
// that passwordProblem gives for two empty strings.
void TfrmDefinedForm::btOkClick()
{
    if (m_changing) {
        if (acceptEntries())
            accept();
        return;
    }
    if (m_changed || m_passwordSet) {
        accept();
        return;
    }
    // No password at all: the check of an empty one refuses it.
    m_status->setText(TSitedocSession::passwordProblem(QString(), QString()));
}

// Enter in the first field moves to the confirmation, and Enter in the confirmation submits like
// the change button. Escape in the confirmation goes back to the first field. Returning true keeps
// these keys from reaching the field and the dialog, so they do not press OK or reject.
bool TfrmDefinedForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_entry && enter) {
            m_confirmation->setFocus();
            return true;
        }
        if (watched == m_confirmation && enter) {
            btChangeClick();
            return true;
        }
        if (watched == m_confirmation && key == Qt::Key_Escape) {
            m_entry->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- TfrmMarkEnter --------------------------------------------------------------

TfrmMarkEnter::TfrmMarkEnter(Check check, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_check(std::move(check))
{
    // The window flags leave the title bar without a close button; together with the empty
    // reject(), only a passing OK or Cancel ends the dialog.
    setWindowTitle(QStringLiteral("Ввод пароля"));
    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Значение:"), this));
    m_entry = new QLineEdit(this);
    m_entry->setEchoMode(QLineEdit::Password);
    row->addWidget(m_entry);
    column->addLayout(row);
    m_error = new QLabel(this);
    QPalette pal = m_error->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    m_error->setPalette(pal);
    column->addWidget(m_error);
    // Any edit removes the previous error, so the error is visible only until the user types
    // again.
    connect(m_entry, &QLineEdit::textChanged, m_error, &QLabel::clear);
    auto *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmMarkEnter::btOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmMarkEnter::btCancelClick);
    column->addWidget(buttons);
}

QString TfrmMarkEnter::ErrorText() const
{
    return m_error->text();
}

// A missing check counts as a failure, so without one the dialog can only be cancelled.
void TfrmMarkEnter::btOkClick()
{
    if (m_check && m_check(m_entry->text())) {
        done(Accepted);
        return;
    }
    m_error->setText(QStringLiteral("Неверное значение"));
}

void TfrmMarkEnter::btCancelClick()
{
    // Calls done directly because reject() is overridden to do nothing.
    done(Rejected);
}

// A close is allowed only after acceptance or when the dialog is already hidden; any other close
// request is ignored.
void TfrmMarkEnter::closeEvent(QCloseEvent *event)
{
    if (result() == Accepted || !isVisible())
        event->accept();
    else
        event->ignore();
}

// --- TfrmEnterPult ----------------------------------------------------------------

TfrmEnterPult::TfrmEnterPult(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Пароль пульта"));
    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Значение:"), this));
    m_entry = new QLineEdit(this);
    row->addWidget(m_entry);
    column->addLayout(row);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lbNotice"));
    m_notice->setWordWrap(true);
    m_notice->setVisible(false);
    column->addWidget(m_notice);
    auto *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

QString TfrmEnterPult::Value() const
{
    return m_entry->text();
}

// An empty text hides the label so it takes up no room.
void TfrmEnterPult::ShowNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

} // namespace sardon::sitedoc
