/*
 * Polls a predicate between short event-processing slices until it holds or the deadline passes.
 */
#include "wait_for.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace sardon::testing {

bool waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // After expiry pred() is checked once more, so a condition met during the last slice still
        // counts.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace sardon::testing
