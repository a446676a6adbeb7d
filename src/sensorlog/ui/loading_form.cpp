#include "sensorlog/ui/loading_form.h"

#include "sensorlog/core/load_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace sardon::sensorlog {

TLoadingForm::TLoadingForm(QWidget *parent)
    : QDialog(parent)
    , m_total(new QLabel)
    , m_done(new QLabel)
    , m_left(new QLabel)
    , m_bar(new QProgressBar)
{
    setWindowTitle(QStringLiteral("Просмотр АЦП. Загрузка данных с сервера."));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Загрузка конфигурации. Пожалуйста, подождите...")));
    layout->addWidget(m_total);
    layout->addWidget(m_done);
    layout->addWidget(m_left);
    layout->addWidget(m_bar);
    m_bar->setRange(0, 100);
    for (QWidget *w : {static_cast<QWidget *>(m_total), static_cast<QWidget *>(m_done),
                       static_cast<QWidget *>(m_left), static_cast<QWidget *>(m_bar)})
        w->hide();
    resize(360, 150);
}

void TLoadingForm::showProgress(const TLoadProgress &progress)
{
    const bool known = progress.totalKnown();
    for (QWidget *w : {static_cast<QWidget *>(m_total), static_cast<QWidget *>(m_done),
                       static_cast<QWidget *>(m_left), static_cast<QWidget *>(m_bar)})
        w->setVisible(known);
    if (!known)
        return;
    m_total->setText(QStringLiteral("Всего: ") + loadSizeText(progress.total()));
    m_done->setText(QStringLiteral("Обработано: ") + loadSizeText(progress.done()));
    m_left->setText(QStringLiteral("Осталось: ")
                    + loadSizeText(std::max<std::int64_t>(0, progress.total() - progress.done())));
    m_bar->setValue(std::min(100, progress.percent()));
}

} // namespace sardon::sensorlog
