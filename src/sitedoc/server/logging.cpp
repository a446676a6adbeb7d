/*
 * Defines the server link's log category; its debug messages stay off unless enabled.
 */
#include "sitedoc/server/logging.h"
Q_LOGGING_CATEGORY(lcServerLink, "sardon.sitedoc.server", QtInfoMsg)
