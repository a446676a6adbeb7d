/*
 * Lays the sensor report out as pages of positioned text items and paints them on a paged device.
 * PageMaker receives each row from walkHistory, places it under the page's heading, and hands a
 * full page to the onPage callback before it starts the next one. printReport paints each page
 * through paintPrintPage and opens a new device page before every page except the first.
 * printReportToPdf wraps this in a replacement file, which is committed only when the written PDF
 * has bytes.
 */
#include "sensorlog/reports/report_print.h"

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "sensorlog/reports/report_files.h"

#include <QFile>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <sys/stat.h>

#include <cstdio>

namespace sardon::sensorlog::reports {
namespace {

// Positions are in virtual page units; paintPrintPage scales them to the device.
constexpr int kTitleX = 886;
constexpr int kTitleY = 225;
constexpr int kPeriodX = 730;
constexpr int kPeriodY = 385;
constexpr int kHeadY = 435;
constexpr int kDateX = 250;
constexpr int kTimeX = 550;
constexpr int kValueX = 780;
constexpr int kFirstRowY = 485;
constexpr int kRowStep = 50;
// Rows step 50 units down from 485. A row is placed while y + 50 stays within 3374 - 450 = 2924,
// so y can go up to 2874. That gives 48 rows per page, from y = 485 to y = 2835.
constexpr int kBottomMargin = 450;
constexpr int kFontHeight = 38; // virtual units: a row step with a little air

// Builds one TPrintPage at a time. It keeps the header texts and the callback by reference, so
// both must outlive it, as they do in layoutPrintedReport.
class PageMaker : public TReportRowSink
{
public:
    PageMaker(const TReportRequest &request, const THeaderTexts &h, const std::function<void(const TPrintPage &)> &onPage)
        : m_valueType(request.valueType), m_h(h), m_onPage(onPage)
    {
        // The first page's heading is laid out at construction, so even a report with no rows has
        // a titled page.
        startPage();
    }

    void row(const TReportRow &r) override
    {
        QString value;
        // State and loop type rows show their text whatever the value type is.
        if (r.kind != TReportRow::Kind::Sample)
            value = QString::fromUtf8(r.text.data(), qsizetype(r.text.size()));
        else if (m_valueType == kValuesConverted)
            value = QString::fromUtf8(r.convertedText.data(), qsizetype(r.convertedText.size()));
        else if (m_valueType == kValuesBoth)
            value = QString::fromLatin1(r.adcText.data(), qsizetype(r.adcText.size())) + QStringLiteral(" / ")
                + QString::fromUtf8(r.convertedText.data(), qsizetype(r.convertedText.size()));
        else
            value = QString::fromLatin1(r.adcText.data(), qsizetype(r.adcText.size()));
        // Room is made before anything is placed, so the three items of a row always land on the
        // same page.
        makeRoom();
        m_page.items.push_back({kDateX, m_y, QString::fromLatin1(r.date.data(), qsizetype(r.date.size())), false});
        m_page.items.push_back({kTimeX, m_y, QString::fromLatin1(r.clock.data(), qsizetype(r.clock.size())), false});
        m_page.items.push_back({kValueX, m_y, value, false});
        m_y += kRowStep;
    }

    void line(const QString &text)
    {
        makeRoom();
        m_page.items.push_back({kDateX, m_y, text, false});
        m_y += kRowStep;
    }

    void finish() { m_onPage(m_page); }

private:
    void makeRoom()
    {
        if (m_y + kRowStep <= kVirtualPageHeight - kBottomMargin)
            return;
        // The full page is sent out before it is cleared. Its number is saved first, so the next
        // page's title carries the following sheet number.
        m_onPage(m_page);
        const int next = m_page.number + 1;
        m_page = TPrintPage{};
        m_page.number = next;
        startPage();
    }

    void startPage()
    {
        m_page.items.push_back({kTitleX, kTitleY,
                                QStringLiteral("Значение АЦП датчика ") + m_h.address + QStringLiteral(" шлейф ") + m_h.loop
                                    + QStringLiteral(" (лист ") + QString::number(m_page.number) + u')',
                                true});
        m_page.items.push_back({kPeriodX, kPeriodY, periodLine(m_h), false});
        m_page.items.push_back({kDateX, kHeadY, QStringLiteral("Дата"), true});
        m_page.items.push_back({kTimeX, kHeadY, QStringLiteral("Время"), true});
        m_page.items.push_back({kValueX, kHeadY, QStringLiteral("Значение/Состояние"), true});
        // Later rows start below the column heads of the new page.
        m_y = kFirstRowY;
    }

    int m_valueType;
    const THeaderTexts &m_h;
    const std::function<void(const TPrintPage &)> &m_onPage;
    TPrintPage m_page;
    int m_y = kFirstRowY;
};

} // namespace

TReportSummary layoutPrintedReport(const TReportRequest &request, const TConfigLists *lists,
                                   const std::function<void(const TPrintPage &)> &onPage)
{
    // The header texts are made once and kept alive here, because PageMaker holds them only by
    // reference.
    const THeaderTexts h = headerTexts(request, lists);
    PageMaker pages(request, h, onPage);
    const TReportSummary summary = walkHistory(request, lists, pages);
    // The closing lines go through the same paging as the rows, so they can start a new page.
    pages.line(QStringLiteral("< вывод данных завершён >"));
    // When no state row fell in the period, the last state before it is printed instead.
    // reportStateText gets 7 when no earlier state is known.
    if (summary.stateRows == 0) {
        pages.line(QStringLiteral("За выбранный временной интервал"));
        pages.line(QStringLiteral("изменение состояния не происходило"));
        pages.line(QStringLiteral("Последнее полученное значение состояния: ")
                   + reportStateText(summary.stateBefore.value_or(7)));
    }
    if (summary.sampleRows == 0) {
        pages.line(QStringLiteral("За выбранный временной интервал"));
        pages.line(QStringLiteral("изменение значения не происходило"));
        // When there is no earlier ADC value, a no-data text is printed instead of a number.
        pages.line(QStringLiteral("Последнее полученное значение : ")
                   + (summary.adcBefore ? QString::number(*summary.adcBefore) : QStringLiteral("нет данных")));
    }
    // finish hands over the last page, which makeRoom never sends, so it must come after every
    // line.
    pages.finish();
    return summary;
}

void paintPrintPage(QPainter &painter, const TPrintPage &page, const QSizeF &pageSize)
{
    // The scaling stays inside save and restore, so the caller's painter, and the next page, see
    // no change to the transform.
    painter.save();
    painter.scale(pageSize.width() / kVirtualPageWidth, pageSize.height() / kVirtualPageHeight);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("Times New Roman"));
    // The font is set after the scaling, so its pixel size counts in virtual units, like the
    // positions.
    font.setPixelSize(kFontHeight);
    QFont bold = font;
    bold.setBold(true);
    for (const TPrintItem &item : page.items) {
        painter.setFont(item.bold ? bold : font);
        // Each item is drawn in a box from its x to the page's right edge, one row step high.
        painter.drawText(QRectF(item.x, item.y, kVirtualPageWidth - item.x, kRowStep), Qt::AlignLeft | Qt::AlignTop,
                         item.text);
    }
    painter.restore();
}

TReportSummary printReport(QPagedPaintDevice &device, const TReportRequest &request, const TConfigLists *lists)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("PrintReport"), QStringLiteral("Не удалось начать печать"));
    // The device's own page size; paintPrintPage divides it by the virtual page size.
    const QSizeF pageSize(device.width(), device.height());
    bool first = true;
    const TReportSummary summary = layoutPrintedReport(request, lists, [&](const TPrintPage &page) {
        // newPage is called between pages, never before the first one, which begin has already
        // opened.
        if (!first)
            device.newPage();
        first = false;
        paintPrintPage(painter, page, pageSize);
    });
    painter.end();
    return summary;
}

TReportSummary printReportToPdf(const QString &path, const TReportRequest &request, const TConfigLists *lists)
{
    // QPdfWriter writes under the replacement's name. The target path changes only at commit.
    io::NamedReplacement file(path);
    if (!file.open())
        throw Error(QStringLiteral("PrintReport"), writeErrorText(path));
    TReportSummary summary;
    {
        QPdfWriter pdf(QFile::decodeName(file.writeName()));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // With 300 dpi on A4, the device width and height that printReport reads are in these
        // dots.
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Значение АЦП датчика %1 шлейф %2").arg(request.subject.address).arg(request.subject.loop));
        try {
            summary = printReport(pdf, request, lists);
        } catch (const Error &) {
            throw Error(QStringLiteral("PrintReport"), writeErrorText(path));
        }
    }
    struct stat st;
    const QByteArray written = file.writeName();
    // A missing or empty written file counts as a failure even when printing raised none. commit
    // runs only after both checks pass.
    if (::stat(written.constData(), &st) != 0 || st.st_size == 0 || !file.commit())
        throw Error(QStringLiteral("PrintReport"), writeErrorText(path));
    return summary;
}

QString printConfirmationText() { return QStringLiteral("Распечатать отчёт за выбранный период?"); }

} // namespace sardon::sensorlog::reports
