/*
 * Opens a path or address through QDesktopServices, or only logs it under the sardon.shell
 * category when SARDON_NO_SHELL_OPEN is 1.
 */
#include "common/widgets/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QLoggingCategory>
#include <QUrl>

namespace sardon::widgets {

namespace {
Q_LOGGING_CATEGORY(lcShell, "sardon.shell")
}

bool shellOpen(const QString &target)
{
    // An absolute path becomes a file URL directly, so it is never guessed at as a web address.
    const QUrl url = QDir::isAbsolutePath(target) ? QUrl::fromLocalFile(target)
                                                  : QUrl::fromUserInput(target);
    if (qEnvironmentVariable("SARDON_NO_SHELL_OPEN") == QLatin1String("1")) {
        qCInfo(lcShell).noquote() << "open:" << url.toString();
        return true;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace sardon::widgets
