#include "common/widgets/settings_problem_notice.h"

#include "common/core/registry.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QtDebug>

namespace sardon::widgets {

namespace {

// The notice in force; touched on the UI thread only.
QPointer<TSettingsProblemNotice> s_current;

} // namespace

TSettingsProblemNotice::TSettingsProblemNotice(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    s_current = this;
    // The store may report from any thread (the link reads its settings on
    // its own): the text travels to the UI thread before anything is shown.
    sardon::Registry::setProblemReporter([](const QString &message) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) {
            qWarning().noquote() << message;
            return;
        }
        QMetaObject::invokeMethod(app, [message] {
            if (s_current)
                s_current->deliver(message);
            else
                qWarning().noquote() << message;
        }, Qt::QueuedConnection);
    });
}

TSettingsProblemNotice::~TSettingsProblemNotice()
{
    if (s_current == this) {
        sardon::Registry::setProblemReporter({});
        s_current = nullptr;
    }
    for (const QString &message : std::as_const(m_waiting))
        qWarning().noquote() << message;
}

void TSettingsProblemNotice::setWindow(QWidget *window)
{
    m_window = window;
    if (!m_window)
        return;
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &message : waiting)
        QMetaObject::invokeMethod(this, [this, message] { deliver(message); }, Qt::QueuedConnection);
}

void TSettingsProblemNotice::deliver(const QString &message)
{
    if (!m_window) {
        m_waiting << message;
        return;
    }
    show(message);
}

void TSettingsProblemNotice::show(const QString &message)
{
    QMessageBox::warning(m_window, m_window->windowTitle(), message);
}

} // namespace sardon::widgets
