#pragma once
// Waiting in window tests for a message box that comes up on its own (from a
// queued call, inside its own event loop): its text and title once it shows,
// after which it is accepted.

#include "wait_for.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <optional>

namespace sardon::testing {

struct ShownBox
{
    QString text;
    QString title;
};

inline std::optional<ShownBox> nextMessageBox(int timeoutMs = 5000)
{
    std::optional<ShownBox> shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = ShownBox{box->text(), box->windowTitle()};
            box->accept();
        }
    });
    watcher.start(20);
    waitFor([&] { return shown.has_value(); }, timeoutMs);
    return shown;
}

} // namespace sardon::testing
