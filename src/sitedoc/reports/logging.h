#pragma once
// Logging category of sitedoc's reports.

#include <QLoggingCategory>

namespace sardon::sitedoc::reports {
Q_DECLARE_LOGGING_CATEGORY(lcReports)
} // namespace sardon::sitedoc::reports
