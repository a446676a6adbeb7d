#include "sensorlog/session/logging.h"
Q_LOGGING_CATEGORY(lcSensorlogSession, "sardon.sensorlog.session", QtInfoMsg)
