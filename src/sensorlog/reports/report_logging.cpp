/*
 * Declares the reports' logging category, which shows info messages and above by default.
 */
#include "sensorlog/reports/report_logging.h"
Q_LOGGING_CATEGORY(lcReports, "sardon.sensorlog.reports", QtInfoMsg)
