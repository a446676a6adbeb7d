/*
 * Defines the window category; messages below info level are off by default.
 */
#include "devtune/ui/logging.h"

namespace sardon::devtune {
Q_LOGGING_CATEGORY(lcWindow, "sardon.devtune.window", QtInfoMsg)
} // namespace sardon::devtune
