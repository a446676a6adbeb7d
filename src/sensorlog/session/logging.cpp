/*
 * Defines the session's log category, which shows info messages and above by default.
 */
#include "sensorlog/session/logging.h"
namespace sardon::sensorlog {
Q_LOGGING_CATEGORY(lcSensorlogSession, "sardon.sensorlog.session", QtInfoMsg)
} // namespace sardon::sensorlog
