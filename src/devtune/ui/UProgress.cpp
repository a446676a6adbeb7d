/*
 * A modal wait dialog for a device command. Wait names it after the command, widens it to fit the
 * title but no wider than the screen, zeroes the bar and starts a navy marquee, centres it over
 * its owner and blocks in exec. Progress turns the marquee into real percentages, and Finish
 * accepts the dialog. Cancel or Escape rejects it. Wait's return tells the caller which way the
 * dialog closed.
 */
#include "devtune/ui/UProgress.h"

#include "devtune/ui/dialog_width.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace sardon::devtune {

namespace {
constexpr int kMarqueeTickMs = 100;
constexpr int kWidth = 320;
constexpr int kHeight = 80;
}

TProgressForm::TProgressForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_bar(new QProgressBar(this))
    , m_cancelButton(new QPushButton(QStringLiteral("Отмена"), this))
    , m_marqueeTimer(new QTimer(this))
{
    setModal(true);
    setFixedSize(kWidth, kHeight);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);

    m_marqueeTimer->setInterval(kMarqueeTickMs);
    connect(m_marqueeTimer, &QTimer::timeout, this, &TProgressForm::advanceMarquee);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Runs on accept and on reject alike, so a Finish that arrives after the dialog closed finds
    // m_waiting false and does nothing.
    connect(this, &QDialog::finished, this, [this] {
        m_waiting = false;
        m_marqueeTimer->stop();
    });
}

int TProgressForm::Wait(const QString &title)
{
    setWindowTitle(title);
    // Wide enough for the command's whole name, never wider than the screen.
    int titleWidth = std::max(kWidth, titleBarWidth(this, title));
    if (const QScreen *screen = this->screen())
        titleWidth = std::min(titleWidth, screen->availableGeometry().width());
    setFixedSize(titleWidth, kHeight);
    ResultText.clear();
    m_bar->setValue(0);
    setMarquee(true);
    if (QWidget *owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        // Centres the dialog on the owner's frame, title bar included.
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    m_waiting = true;
    return exec();
}

void TProgressForm::Finish(const QString &title)
{
    if (!m_waiting)
        return;
    // An empty title ends any wait. A different title belongs to another command and leaves this
    // wait open.
    if (title.isEmpty() || title == windowTitle())
        accept();
}

void TProgressForm::Progress(const QString &percentText)
{
    bool ok = false;
    // " 42 " gives 42. Text that is not a number leaves the marquee running.
    const int percent = percentText.trimmed().toInt(&ok);
    if (!ok)
        return;
    setMarquee(false);
    // A value of 150 shows as a full bar.
    m_bar->setValue(qBound(0, percent, 100));
}

// Wraps from 99 back to 0, so the bar keeps cycling while no percentage has arrived.
void TProgressForm::advanceMarquee() { m_bar->setValue((m_bar->value() + 1) % 100); }

void TProgressForm::setMarquee(bool on)
{
    // The cycling bar is drawn in navy so that an operator can tell "still
    // waiting for an answer" from real progress at a glance.
    QPalette pal = m_bar->palette();
    pal.setColor(QPalette::Highlight, on ? QColor(Qt::darkBlue) : palette().color(QPalette::Highlight));
    m_bar->setPalette(pal);
    if (on)
        m_marqueeTimer->start();
    else
        m_marqueeTimer->stop();
}

void TProgressForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace sardon::devtune
