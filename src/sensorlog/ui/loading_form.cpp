/*
 * A progress dialog for long loads and saves. It shows fixed explanation lines, then byte counters
 * and a bar that stay hidden until showProgress or showFigures receives a known total. The default
 * constructor delegates to the general one with the service-load title and line.
 */
#include "sensorlog/ui/loading_form.h"

#include "sensorlog/core/load_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sardon::sensorlog {

TLoadingForm::TLoadingForm(QWidget *parent)
    : TLoadingForm(QStringLiteral("Просмотр АЦП. Загрузка данных с сервера."),
                   {QStringLiteral("Загрузка конфигурации. Пожалуйста, подождите...")}, parent)
{
}

TLoadingForm::TLoadingForm(const QString &title, const QStringList &lines, QWidget *parent)
    : QDialog(parent)
    , m_total(new QLabel)
    , m_done(new QLabel)
    , m_left(new QLabel)
    , m_bar(new QProgressBar)
{
    setWindowTitle(title);
    // Non-modal, so the application's other windows stay usable while it is shown.
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    for (const QString &line : lines)
        layout->addWidget(new QLabel(line));
    layout->addWidget(m_total);
    layout->addWidget(m_done);
    layout->addWidget(m_left);
    layout->addWidget(m_bar);
    // The bar works in percent, and showFigures clamps its input to this range.
    m_bar->setRange(0, 100);
    setCountersVisible(false);
    resize(360, 150);
}

void TLoadingForm::setCountersVisible(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(m_total), static_cast<QWidget *>(m_done),
                       static_cast<QWidget *>(m_left), static_cast<QWidget *>(m_bar)})
        w->setVisible(visible);
}

void TLoadingForm::showProgress(const TLoadProgress &progress)
{
    // Without a known total the counters are hidden again, so a window that already showed figures
    // goes back to its lines alone.
    if (!progress.totalKnown()) {
        setCountersVisible(false);
        return;
    }
    showFigures(progress.total(), progress.done(), progress.percent());
}

void TLoadingForm::showFigures(std::int64_t total, std::int64_t done, int percent)
{
    setCountersVisible(true);
    m_total->setText(QStringLiteral("Всего: ") + loadSizeText(total));
    m_done->setText(QStringLiteral("Обработано: ") + loadSizeText(done));
    // The remaining count is floored at zero: with total 100 and done 120 it shows 0, not -20.
    m_left->setText(QStringLiteral("Осталось: ") + loadSizeText(std::max<std::int64_t>(0, total - done)));
    m_bar->setValue(std::clamp(percent, 0, 100));
}

} // namespace sardon::sensorlog
