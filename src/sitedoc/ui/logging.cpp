#include "sitedoc/ui/logging.h"

namespace sardon::sitedoc {
// Debug messages of this category stay off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcWindow, "sardon.sitedoc.ui", QtInfoMsg)
} // namespace sardon::sitedoc
