/*
 * Declares the logging category the xlsx workbook code writes its warnings to.
 */
#pragma once
#include <QLoggingCategory>

namespace sardon::xlsx {
Q_DECLARE_LOGGING_CATEGORY(lcXlsx)
}
