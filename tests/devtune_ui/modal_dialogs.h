#pragma once
// Acting on the windows' modal dialogs from a test: the window opens them
// with exec(), so the test's code runs from a timer inside that loop.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace sardon::devtune::testing {

// Acts on the next modal dialog of type T once it is up.
template <typename T>
void whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (T *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

} // namespace sardon::devtune::testing
