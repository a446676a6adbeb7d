#pragma once
// Logging category of the TCP transport.

#include <QLoggingCategory>

namespace sardon::net {
Q_DECLARE_LOGGING_CATEGORY(lcNet)
} // namespace sardon::net
