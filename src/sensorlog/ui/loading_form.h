#pragma once
// "Просмотр АЦП. Загрузка данных с сервера.": shown while the service's
// configuration and stored values arrive.

#include <QDialog>

class QLabel;
class QProgressBar;

namespace sardon::sensorlog {

class TLoadProgress;

class TLoadingForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoadingForm(QWidget *parent = nullptr);

    // Shows the counters once a total is known.
    void showProgress(const TLoadProgress &progress);

    QLabel *totalLabel() const { return m_total; }
    QLabel *doneLabel() const { return m_done; }
    QLabel *leftLabel() const { return m_left; }
    QProgressBar *bar() const { return m_bar; }

private:
    QLabel *m_total;
    QLabel *m_done;
    QLabel *m_left;
    QProgressBar *m_bar;
};

} // namespace sardon::sensorlog
