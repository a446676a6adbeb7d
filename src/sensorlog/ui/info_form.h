#pragma once
// The information window "Значения основных параметров": the main settings
// with their values and what they mean.

#include <QDialog>

class QTableWidget;

namespace sardon::sensorlog {

struct TSensorlogSettings;

class TInfoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInfoForm(QWidget *parent = nullptr);

    void showSettings(const TSensorlogSettings &settings);
    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table = nullptr;
};

} // namespace sardon::sensorlog
