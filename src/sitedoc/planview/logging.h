/*
 * Declares the plan view's logging category so that other files can log under it.
 */
#pragma once

#include <QLoggingCategory>

namespace sardon::sitedoc::planview {
Q_DECLARE_LOGGING_CATEGORY(lcPlanView)
} // namespace sardon::sitedoc::planview
