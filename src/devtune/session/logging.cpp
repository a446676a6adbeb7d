/*
 * Defines the session's two logging categories, with messages below info level off by default.
 */
#include "devtune/session/logging.h"

namespace sardon::devtune {
Q_LOGGING_CATEGORY(lcSession, "sardon.devtune.session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "sardon.devtune.settings", QtInfoMsg)
} // namespace sardon::devtune
