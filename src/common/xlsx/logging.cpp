/*
 * Defines the xlsx logging category, enabled from info level up.
 */
#include "common/xlsx/logging.h"

namespace sardon::xlsx {
Q_LOGGING_CATEGORY(lcXlsx, "sardon.common.xlsx", QtInfoMsg)
}
