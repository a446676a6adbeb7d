/*
 * Defines both session-layer logging categories; each drops debug messages unless logging rules
 * enable them.
 */
#include "sitedoc/session/logging.h"

namespace sardon::sitedoc {
Q_LOGGING_CATEGORY(lcSession, "sardon.sitedoc.session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "sardon.sitedoc.settings", QtInfoMsg)
} // namespace sardon::sitedoc
