/*
 * Passes the registry's problem messages to a warning box titled with the menu name.
 */
#include "devtune/ui/settings_problems.h"

#include "common/core/registry.h"
#include "devtune/session/devtune_settings.h"

#include <QApplication>
#include <QMessageBox>

namespace sardon::devtune {

void reportSettingsProblems()
{
    sardon::Registry::setProblemReporter([](const QString &message) {
        // The queued call shows the box only once the event loop runs.
        QMetaObject::invokeMethod(qApp, [message] {
            QMessageBox::warning(QApplication::activeWindow(), kMenuName, message);
        }, Qt::QueuedConnection);
    });
}

} // namespace sardon::devtune
