/*
 * Defines the link's logging category, with debug messages off unless enabled.
 */
#include "common/link/logging.h"

namespace sardon::link {
Q_LOGGING_CATEGORY(lcLink, "sardon.common.link", QtInfoMsg)
} // namespace sardon::link
