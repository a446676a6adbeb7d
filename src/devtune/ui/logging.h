#pragma once
// Logging category of devtune's windows.

#include <QLoggingCategory>

namespace sardon::devtune {
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
} // namespace sardon::devtune
