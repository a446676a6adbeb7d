#include "common/net/logging.h"
Q_LOGGING_CATEGORY(lcNet, "sardon.common.net", QtInfoMsg)
