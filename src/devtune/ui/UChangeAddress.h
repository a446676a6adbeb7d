#pragma once
// "Смена адреса прибора": asks for a device's new network address.

#include <QDialog>

namespace sardon { class TDivisorSpinEdit; }

namespace sardon::devtune {

class TChangeAddressForm : public QDialog
{
    Q_OBJECT

public:
    explicit TChangeAddressForm(QWidget *parent = nullptr);

    // Shows the dialog starting at address 1; the new address, or 0 when
    // the operator chose "Отмена".
    int Execute();
    TDivisorSpinEdit *AddressEdit() const { return m_address; }

private:
    TDivisorSpinEdit *m_address;
};

} // namespace sardon::devtune
