/*
 * Declares the session's log category so every session file can log under it.
 */
#pragma once
#include <QLoggingCategory>
namespace sardon::sensorlog {
Q_DECLARE_LOGGING_CATEGORY(lcSensorlogSession)
} // namespace sardon::sensorlog
