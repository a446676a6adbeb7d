#pragma once
// "Экспорт  данных": which values an export shows, asked before an export
// when the choice is not stored.

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace sardon::sensorlog {

class TExportValuesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TExportValuesForm(QWidget *parent = nullptr);

    // Runs the window: 1, 2 or 3 for "Ok", -1 when closed otherwise.
    int choose();
    // "Запомнить выбор и больше не спрашивать" was on at "Ok".
    bool rememberChoice() const;

    QRadioButton *button(int valueType) const;
    QCheckBox *rememberBox() const { return m_remember; }

private:
    void DetailsButtonClick();

    QRadioButton *m_adc = nullptr;
    QRadioButton *m_converted = nullptr;
    QRadioButton *m_both = nullptr;
    QCheckBox *m_remember = nullptr;
};

} // namespace sardon::sensorlog
