#include "devtune/ui/UChangeAddress.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sardon::devtune {

TChangeAddressForm::TChangeAddressForm(QWidget *parent)
    : QDialog(parent)
    , m_address(new QSpinBox(this))
{
    setWindowTitle(QStringLiteral("Смена адреса прибора"));
    m_address->setRange(1, 127);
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
    setFixedSize(sizeHint().expandedTo(QSize(220, 0)));
}

int TChangeAddressForm::Execute()
{
    m_address->setValue(1);
    m_address->selectAll();
    m_address->setFocus();
    return exec() == QDialog::Accepted ? m_address->value() : 0;
}

} // namespace sardon::devtune
