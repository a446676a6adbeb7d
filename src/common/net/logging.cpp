/*
 * Defines the TCP transport's logging category, with debug messages off by default.
 */
#include "common/net/logging.h"

namespace sardon::net {
Q_LOGGING_CATEGORY(lcNet, "sardon.common.net", QtInfoMsg)
} // namespace sardon::net
