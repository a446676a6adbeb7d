#pragma once
// The settings of the loop health review: the band of each loop type and the
// thresholds of the verdicts, edited on a copy.

#include "sensorlog/core/health_settings.h"

#include <QDialog>

class QDoubleSpinBox;
class QTableWidget;

namespace sardon::sensorlog {

class THealthSettingsForm : public QDialog
{
    Q_OBJECT
public:
    explicit THealthSettingsForm(QWidget *parent = nullptr);

    void setSettings(const THealthSettings &settings);
    // What the page shows; rows whose type or levels cannot be read, or whose
    // lower level is not below the upper one, are left out.
    THealthSettings settings() const;

    QTableWidget *bandTable() const { return m_bands; }
    QDoubleSpinBox *coverageEdit() const { return m_coverage; }
    QDoubleSpinBox *noiseEdit() const { return m_noise; }
    QDoubleSpinBox *driftEdit() const { return m_drift; }
    QDoubleSpinBox *forecastEdit() const { return m_forecast; }

public slots:
    void AddBandClick();
    void RemoveBandClick();

private:
    QTableWidget *m_bands = nullptr;
    QDoubleSpinBox *m_coverage = nullptr;
    QDoubleSpinBox *m_noise = nullptr;
    QDoubleSpinBox *m_drift = nullptr;
    QDoubleSpinBox *m_forecast = nullptr;
};

} // namespace sardon::sensorlog
