#pragma once
// Logging category of sitedoc's windows.

#include <QLoggingCategory>

namespace sardon::sitedoc {
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
} // namespace sardon::sitedoc
