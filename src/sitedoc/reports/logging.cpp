/*
 * Defines the reports logging category, showing info messages and above by default.
 */
#include "sitedoc/reports/logging.h"

namespace sardon::sitedoc::reports {
Q_LOGGING_CATEGORY(lcReports, "sardon.sitedoc.reports", QtInfoMsg)
} // namespace sardon::sitedoc::reports
