#pragma once
// The progress windows of long data work: "Просмотр АЦП. Загрузка данных с
// сервера." while the service's configuration and stored values arrive,
// "Просмотр АЦП. Загрузка данных" while a data file loads, and
// "sensorlog [сохранение в файл]" while one is saved. All count bytes:
// "Всего:", "Обработано: ", "Осталось: " and a bar.

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QLabel;
class QProgressBar;

namespace sardon::sensorlog {

class TLoadProgress;

class TLoadingForm : public QDialog
{
    Q_OBJECT
public:
    // The window of the service's load.
    explicit TLoadingForm(QWidget *parent = nullptr);
    // A window of another title and explanation lines.
    TLoadingForm(const QString &title, const QStringList &lines, QWidget *parent = nullptr);

    // Shows the counters once a total is known.
    void showProgress(const TLoadProgress &progress);
    // Shows the counters of total bytes with done of them processed.
    void showFigures(std::int64_t total, std::int64_t done, int percent);

    QLabel *totalLabel() const { return m_total; }
    QLabel *doneLabel() const { return m_done; }
    QLabel *leftLabel() const { return m_left; }
    QProgressBar *bar() const { return m_bar; }

private:
    void setCountersVisible(bool visible);

    QLabel *m_total;
    QLabel *m_done;
    QLabel *m_left;
    QProgressBar *m_bar;
};

} // namespace sardon::sensorlog
