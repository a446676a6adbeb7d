#pragma once
// Logging categories of sitedoc's session layer.

#include <QLoggingCategory>

namespace sardon::sitedoc {
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
} // namespace sardon::sitedoc
