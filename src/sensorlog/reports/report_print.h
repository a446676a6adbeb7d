#pragma once
// The printed report: laid out on a virtual page of 2265 by 3374 units, page
// by page, and painted on any paged device (a printer, a PDF file) scaled
// separately in x and y to its page. Pages are made and painted one at a
// time, so a long period does not pile up in memory.

#include "sensorlog/reports/report_walk.h"

#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QSizeF;

namespace sardon::sensorlog::reports {

inline constexpr int kVirtualPageWidth = 2265;
inline constexpr int kVirtualPageHeight = 3374;

struct TPrintItem
{
    int x = 0;
    int y = 0; // top of the text
    QString text;
    bool bold = false;
};

struct TPrintPage
{
    int number = 1;
    std::vector<TPrintItem> items;
};

// Lays the report out; onPage gets each page when it is complete.
TReportSummary layoutPrintedReport(const TReportRequest &request, const TConfigLists *lists,
                                   const std::function<void(const TPrintPage &)> &onPage);

// Paints a page onto a painter whose device page is pageSize device units.
void paintPrintPage(QPainter &painter, const TPrintPage &page, const QSizeF &pageSize);

// Prints the whole report on device (a QPrinter or a QPdfWriter). Throws
// sardon::Error when the device cannot be painted on.
TReportSummary printReport(QPagedPaintDevice &device, const TReportRequest &request, const TConfigLists *lists);

// Prints into a PDF file, written beside its target and renamed over it when
// complete; throws sardon::Error with the write error text.
TReportSummary printReportToPdf(const QString &path, const TReportRequest &request, const TConfigLists *lists);

// "Распечатать отчёт за выбранный период?"
QString printConfirmationText();

} // namespace sardon::sensorlog::reports
