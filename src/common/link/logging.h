#pragma once
// Logging category of the workstation link.

#include <QLoggingCategory>

namespace sardon::link {
Q_DECLARE_LOGGING_CATEGORY(lcLink)
} // namespace sardon::link
