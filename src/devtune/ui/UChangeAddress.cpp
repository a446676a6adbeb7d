/*
 * Dialog asking for a device's new address in a spin edit limited to 1..127. The constructor
 * builds it once; each Execute puts the edit back to 1 with its text selected and focused, runs
 * the dialog modally and returns the address, or 0 on cancel, which lies outside the allowed
 * range.
 */
#include "devtune/ui/UChangeAddress.h"

#include "common/widgets/UDivisorSpinEdit.h"
#include "devtune/ui/dialog_width.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sardon::devtune {

TChangeAddressForm::TChangeAddressForm(QWidget *parent)
    : QDialog(parent)
    , m_address(new TDivisorSpinEdit(this))
{
    setWindowTitle(QStringLiteral("Смена адреса прибора"));
    m_address->SetMinValue(1);
    m_address->SetMaxValue(127);
    m_address->SetValue(1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Новый адрес:"), m_address);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("ОК!"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // A fixed size: the layout's own, widened where needed so the whole title fits in the title
    // bar.
    setFixedSize(sizeHint().expandedTo(QSize(titleBarWidth(this, windowTitle()), 0)));
}

int TChangeAddressForm::Execute()
{
    m_address->SetValue(1);
    m_address->selectAll();
    m_address->setFocus();
    // exec blocks until OK or "Отмена" closes the dialog; any other result gives 0.
    if (exec() != QDialog::Accepted)
        return 0;
    // A typed text is judged only when the edit is left; "ОК!" by the Enter
    // key does not leave it.
    return int(std::clamp(m_address->Value(), m_address->MinValue(), m_address->MaxValue()));
}

} // namespace sardon::devtune
