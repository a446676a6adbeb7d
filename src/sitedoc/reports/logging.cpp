#include "sitedoc/reports/logging.h"

Q_LOGGING_CATEGORY(lcReports, "sardon.sitedoc.reports", QtInfoMsg)
