#pragma once
// The three text reports of a sensor's period: an HTML page, delimited text
// and an XML document, each in windows-1251 as the files declare.

#include "sensorlog/reports/report_walk.h"

namespace sardon::sensorlog::reports {

class TEncodedOutput;

enum class TTextFormat { Html, Delimited, Xml };

// Walks the history and writes the report into out.
TReportSummary writeTextReport(TTextFormat format, const TReportRequest &request, const TConfigLists *lists,
                               TEncodedOutput &out);

} // namespace sardon::sensorlog::reports
