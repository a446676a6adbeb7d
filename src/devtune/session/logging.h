#pragma once
// Logging categories of devtune's session layer.

#include <QLoggingCategory>

namespace sardon::devtune {
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
} // namespace sardon::devtune
