/*
 * Defines the plan view's logging category, which reports info messages and above by default.
 */
#include "sitedoc/planview/logging.h"

namespace sardon::sitedoc::planview {
Q_LOGGING_CATEGORY(lcPlanView, "sardon.sitedoc.planview", QtInfoMsg)
} // namespace sardon::sitedoc::planview
