/*
 * A modal dialog that asks which values an export shows, with three exclusive radio buttons, a box
 * to remember the choice and a button that shows the details text. choose() resets the controls,
 * runs the dialog and maps the checked button to 1, 2 or 3. rememberChoice() reads the box
 * afterwards, so it is meaningful only after choose() returned a value.
 */
#include "sensorlog/ui/export_values_form.h"

#include "sensorlog/reports/export_values.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sardon::sensorlog {

TExportValuesForm::TExportValuesForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Экспорт  данных"));
    auto *group = new QGroupBox(QStringLiteral("Укажите экспортируемые значения"));
    m_adc = new QRadioButton(QStringLiteral("Только значения АЦП"));
    m_converted = new QRadioButton(QStringLiteral("Только пересчитанные значения"));
    m_both = new QRadioButton(QStringLiteral("АЦП и пересчитанные значения"));
    auto *choices = new QVBoxLayout(group);
    choices->addWidget(m_adc);
    choices->addWidget(m_converted);
    choices->addWidget(m_both);
    m_remember = new QCheckBox(QStringLiteral("Запомнить выбор и больше не спрашивать"));

    auto *ok = new QPushButton(QStringLiteral("Ok"));
    // As the default button, Ok is what Enter presses.
    ok->setDefault(true);
    auto *details = new QPushButton(QStringLiteral("Подробности"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(details, &QPushButton::clicked, this, &TExportValuesForm::DetailsButtonClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(details);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_remember);
    layout->addLayout(buttons);
}

int TExportValuesForm::choose()
{
    // Reset on every call so the previous run's answer is never preselected.
    m_both->setChecked(true);
    m_remember->setChecked(false);
    // Closing the window or pressing Escape rejects the dialog, which gives -1.
    if (exec() != QDialog::Accepted)
        return -1;
    return m_adc->isChecked() ? 1 : m_converted->isChecked() ? 2 : 3;
}

bool TExportValuesForm::rememberChoice() const { return m_remember->isChecked(); }

QRadioButton *TExportValuesForm::button(int valueType) const
{
    switch (valueType) {
    case 1: return m_adc;
    case 2: return m_converted;
    // Any value other than 1 or 2 maps to the both button, the same button for which choose
    // returns 3.
    default: return m_both;
    }
}

void TExportValuesForm::DetailsButtonClick()
{
    QMessageBox::information(this, windowTitle(), reports::exportValuesDetailsText());
}

} // namespace sardon::sensorlog
