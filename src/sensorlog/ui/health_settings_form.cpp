/*
 * Edits the health review's settings: a three-column table of per-type bands and four threshold
 * spin boxes. setSettings fills the widgets; settings() rebuilds a THealthSettings by joining the
 * table rows into "code:lower:upper" entries separated by ";" and passing them through
 * parseHealthBands, so the table is read the same way as that text. A caller loads a copy with
 * setSettings, runs exec and reads settings() only when the dialog was accepted.
 */
#include "sensorlog/ui/health_settings_form.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace sardon::sensorlog {
namespace {

QDoubleSpinBox *spin(QWidget *parent, double max, int decimals)
{
    // The range starts at 0, so no threshold can be negative.
    auto *s = new QDoubleSpinBox(parent);
    s->setRange(0, max);
    s->setDecimals(decimals);
    return s;
}

// 'g' with 12 significant digits shows 40 as "40" and 0.25 as "0.25", with no trailing zeros.
QString levelText(double v) { return QString::number(v, 'g', 12); }

} // namespace

THealthSettingsForm::THealthSettingsForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройка обзора шлейфов"));
    auto *layout = new QVBoxLayout(this);

    auto *bandsBox = new QGroupBox(QStringLiteral("Допустимые уровни по типам шлейфов"), this);
    auto *bandsLayout = new QVBoxLayout(bandsBox);
    m_bands = new QTableWidget(0, 3, bandsBox);
    m_bands->setHorizontalHeaderLabels(
        {QStringLiteral("Код типа"), QStringLiteral("Нижний уровень"), QStringLiteral("Верхний уровень")});
    m_bands->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    bandsLayout->addWidget(m_bands);
    auto *bandButtons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Добавить"), bandsBox);
    auto *remove = new QPushButton(QStringLiteral("Удалить"), bandsBox);
    connect(add, &QPushButton::clicked, this, &THealthSettingsForm::AddBandClick);
    connect(remove, &QPushButton::clicked, this, &THealthSettingsForm::RemoveBandClick);
    bandButtons->addWidget(add);
    bandButtons->addWidget(remove);
    bandButtons->addStretch();
    bandsLayout->addLayout(bandButtons);
    layout->addWidget(bandsBox);

    auto *thresholdsBox = new QGroupBox(QStringLiteral("Пороги оценок"), this);
    auto *form = new QFormLayout(thresholdsBox);
    // Coverage is a percentage with one decimal; the forecast is in whole days, up to 36500.
    m_coverage = spin(thresholdsBox, 100, 1);
    m_noise = spin(thresholdsBox, 1e9, 3);
    m_drift = spin(thresholdsBox, 1e9, 3);
    m_forecast = spin(thresholdsBox, 36500, 0);
    form->addRow(QStringLiteral("\"нет данных\" при покрытии ниже, %:"), m_coverage);
    form->addRow(QStringLiteral("\"шум\" при шуме выше:"), m_noise);
    form->addRow(QStringLiteral("\"дрейф\" при дрейфе в сутки выше:"), m_drift);
    form->addRow(QStringLiteral("\"выйдет за пределы\" не позже чем через, дн.:"), m_forecast);
    layout->addWidget(thresholdsBox);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Принять"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Default settings fill the widgets until a caller gives its own.
    setSettings({});
}

void THealthSettingsForm::setSettings(const THealthSettings &settings)
{
    // The rows are cleared first so that repeated calls do not add up.
    m_bands->setRowCount(0);
    for (const THealthBand &b : settings.bands) {
        const int r = m_bands->rowCount();
        m_bands->insertRow(r);
        // The code is written as 0x and four lowercase hex digits, for example 421 gives "0x01a5".
        m_bands->setItem(r, 0, new QTableWidgetItem(QStringLiteral("0x%1").arg(b.typeCode, 4, 16, QLatin1Char('0'))));
        m_bands->setItem(r, 1, new QTableWidgetItem(levelText(b.lower)));
        m_bands->setItem(r, 2, new QTableWidgetItem(levelText(b.upper)));
    }
    m_coverage->setValue(settings.thresholds.minCoverage);
    m_noise->setValue(settings.thresholds.noise);
    m_drift->setValue(settings.thresholds.driftPerDay);
    m_forecast->setValue(settings.thresholds.forecastDays);
}

THealthSettings THealthSettingsForm::settings() const
{
    QStringList entries;
    for (int r = 0; r < m_bands->rowCount(); ++r) {
        // A cell without an item reads as empty text, which is then parsed like any other.
        const auto text = [&](int c) { return m_bands->item(r, c) ? m_bands->item(r, c)->text() : QString(); };
        entries << text(0) + u':' + text(1) + u':' + text(2);
    }
    THealthSettings s;
    // Only the bands parseHealthBands returns reach the settings.
    for (const THealthBand &b : parseHealthBands(entries.join(u';')))
        s.setBand(b);
    s.thresholds.minCoverage = m_coverage->value();
    s.thresholds.noise = m_noise->value();
    s.thresholds.driftPerDay = m_drift->value();
    s.thresholds.forecastDays = m_forecast->value();
    return s;
}

void THealthSettingsForm::AddBandClick()
{
    const int r = m_bands->rowCount();
    m_bands->insertRow(r);
    // A new row starts as band 0x01a5 from 0 to 40, with its code cell current for editing.
    m_bands->setItem(r, 0, new QTableWidgetItem(QStringLiteral("0x01a5")));
    m_bands->setItem(r, 1, new QTableWidgetItem(QStringLiteral("0")));
    m_bands->setItem(r, 2, new QTableWidgetItem(QStringLiteral("40")));
    m_bands->setCurrentCell(r, 0);
}

void THealthSettingsForm::RemoveBandClick()
{
    // currentRow is -1 when no cell is current; then nothing is removed.
    if (m_bands->currentRow() >= 0)
        m_bands->removeRow(m_bands->currentRow());
}

} // namespace sardon::sensorlog
