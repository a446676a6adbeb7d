#pragma once
// Opening a file or web address with the desktop's default application.

#include <QString>

namespace sardon::widgets {

// Opens target (an absolute file path, or an address with a scheme) through
// the desktop. With SARDON_NO_SHELL_OPEN=1 (tests, CI) it is only logged.
// False when the desktop could not open it.
bool shellOpen(const QString &target);

} // namespace sardon::widgets
