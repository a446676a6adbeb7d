// The health review's files: the text and HTML as written byte for byte in
// their lines, the workbook read back with openpyxl, and a write that fails.

#include "health_fixture.h"

#include "common/core/error.h"
#include "common/core/text_codec.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/reports/health_report.h"
#include "sensorlog/reports/report_walk.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::reports;
using namespace sardon::sensorlog::testing;

namespace {

// Builds the review over the fixture's ten days. The moment of making is kHealthEnd + 0.5, which
// is half a day after 19.12.2025 00:00. That gives the 12:00:00 shown in every expected header.
THealthReport report()
{
    // The records are loaded once per test process and shared by every test. The temporary folder
    // and its file are removed when the lambda returns, so LoadAcpFile must have read everything
    // into s by then.
    static TSensorRecords store = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.acp"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(healthFileBytes());
        f.close();
        TSensorRecords s;
        LoadAcpFile(s, path);
        return s;
    }();
    return makeHealthReport(store, healthRequest(), kHealthEnd + 0.5);
}

// Reads a written report back as windows-1251 text. A file that cannot be opened gives an empty
// string, so the comparison fails rather than the test crashing.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return text::fromCp1251ToQString(f.readAll().toStdString());
}

// Taken from the same function the report uses, so the expectations do not hard-code the type's
// wording.
const QString kType = loopTypeTextOf(nullptr, kHealthTemperature);
const QString kHeader = QStringLiteral("Состояние шлейфов\r\n"
                                       "Выбраны данные за интервал времени: c 09.12.2025 00:00:00 по 19.12.2025 00:00:00\r\n"
                                       "Датчики: все\r\n"
                                       "Отчёт сформирован: 19.12.2025 12:00:00\r\n");

// Sensor 5 loop 2 has 240 hourly samples, valued 20 + h / 24: 20 all of the first day up to 29 on
// the tenth. That gives minimum 20, maximum 29, mean 24.5, largest gap 1 hour and a drift of 1 a
// day. Sensor 6 loop 1 sent only its settings, so its gap is the whole 240 hours, its figures are
// "-" and its units fall back to ADC.
TEST(HealthReport, TextFileLineByLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("health.txt"));
    writeHealthReport(THealthFormat::Text, report(), nullptr, path);
    // Every line ends in CR LF and fields are tab-separated; a blank line separates the header
    // from the column heads.
    const QString expected =
        kHeader + QStringLiteral("\r\n") +
        QStringLiteral("Прибор\tШлейф\tРаздел\tТип\tОтсчётов\tПокрытие, %\tНаибольший пропуск, ч\tМинимум\tСреднее\t"
                       "Максимум\tПик за 7 дней\tЕдиницы\tШум\tДрейф в сутки\tДо выхода за пределы, дн.\tРаботал, ч\t"
                       "Остановлен, ч\tУдалён, ч\tСостояние\r\n") +
        QStringLiteral("5\t2\tне задан\t") + kType +
        QStringLiteral("\t240\t100.0\t1.00\t20.00\t24.50\t29.00\t29.00\tC°\t0.19\t1.000\t10.5\t240.00\t0.00\t0.00\t"
                       "выйдет за пределы через 11 дн.\r\n") +
        QStringLiteral("6\t1\tне задан\tне известен\t0\t0.0\t240.00\t-\t-\t-\t-\tАЦП\t-\t-\t-\t240.00\t0.00\t0.00\t"
                       "нет данных\r\n");
    EXPECT_EQ(readText(path).toStdString(), expected.toStdString());
}

TEST(HealthReport, HtmlHeadRowsColoursAndTrendPictures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("health.html"));
    writeHealthReport(THealthFormat::Html, report(), nullptr, path);
    const QString html = readText(path);
    // The head declares windows-1251, matching how readText decodes the file.
    EXPECT_TRUE(html.startsWith(QStringLiteral(
        "<HTML><HEAD><TITLE>Состояние шлейфов</TITLE><META HTTP-EQUIV=\"Content-Type\" "
        "CONTENT=\"text/html; charset=windows-1251\"></HEAD>\r\n<BODY BGCOLOR=\"White\" TEXT=\"Black\">\r\n"
        "Состояние шлейфов<br/>\r\n")));
    // Sensor 5's cells: figures right-aligned, the verdict cell coloured, and the row ending in an
    // inline PNG. The PNG's data is not compared, so the expected text stops right after
    // "base64,".
    const QString firstRow =
        QStringLiteral("<TR><TD ALIGN=\"right\">5</TD><TD ALIGN=\"right\">2</TD><TD>не задан</TD><TD>") + kType +
        QStringLiteral("</TD><TD ALIGN=\"right\">240</TD><TD ALIGN=\"right\">100.0</TD><TD ALIGN=\"right\">1.00</TD>"
                       "<TD ALIGN=\"right\">20.00</TD><TD ALIGN=\"right\">24.50</TD><TD ALIGN=\"right\">29.00</TD>"
                       "<TD ALIGN=\"right\">29.00</TD><TD>C°</TD><TD ALIGN=\"right\">0.19</TD>"
                       "<TD ALIGN=\"right\">1.000</TD><TD ALIGN=\"right\">10.5</TD><TD ALIGN=\"right\">240.00</TD>"
                       "<TD ALIGN=\"right\">0.00</TD><TD ALIGN=\"right\">0.00</TD>"
                       "<TD BGCOLOR=\"#FFC7CE\">выйдет за пределы через 11 дн.</TD>"
                       "<TD><IMG WIDTH=96 HEIGHT=24 ALT=\"\" SRC=\"data:image/png;base64,");
    EXPECT_TRUE(html.contains(firstRow)) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<TD BGCOLOR=\"#D9D9D9\">нет данных</TD>")));
    // The table closes and a count of the sensors, 2 here, ends the page.
    EXPECT_TRUE(html.endsWith(QStringLiteral("</TABLE>\r\n<br/>Датчиков: 2\r\n </BODY> </HTML>\r\n")));
    // Each row's picture is a PNG of the trend; the silent loop's is blank.
    const qsizetype at = html.indexOf(QStringLiteral("base64,")) + 7;
    // The + 7 skips the seven characters of "base64,", and the data runs to the next quote. Only
    // the first picture, sensor 5's, is decoded.
    const QByteArray png = QByteArray::fromBase64(html.mid(at, html.indexOf(u'"', at) - at).toLatin1());
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_EQ(image.size(), QSize(96, 24));
    // Pixels with grey below 160 count as dark. More than 40 of the 96 × 24 = 2304 pixels means a
    // line was drawn, not an empty frame.
    int dark = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 96; ++x)
            dark += qGray(image.pixel(x, y)) < 160;
    EXPECT_GT(dark, 40); // a line across the picture
    // Rising: the left end lies lower than the right end.
    const auto lowestDark = [&](int x) {
        // Scans a column from the bottom row (y 23) upward and returns the row of the lowest dark
        // pixel, or -1 if the column has none.
        for (int y = 23; y >= 0; --y)
            if (qGray(image.pixel(x, y)) < 160)
                return y;
        return -1;
    };
    // Image rows grow downward, so a rising trend puts the left end's lowest dark pixel at a
    // larger y than the right end's.
    EXPECT_GT(lowestDark(3), lowestDark(92));
}

// Runs xlsx_dump.py, which prints the workbook as JSON with its sheets, cells, styles and highest
// row. A non-zero exit, or no finish within 60 seconds, fails with the script's error output.
TEST(HealthReport, WorkbookReadBackWithOpenpyxl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("health.xlsx"));
    writeHealthReport(THealthFormat::Xlsx, report(), nullptr, path);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(SARDON_SOURCE_DIR "/tests/sensorlog_reports/xlsx_dump.py"), path});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    const QJsonArray sheets =
        QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("sheets")).toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject s = sheets[0].toObject();
    EXPECT_EQ(s.value(QStringLiteral("title")).toString(), QStringLiteral("Состояние шлейфов"));
    const QJsonObject cells = s.value(QStringLiteral("cells")).toObject();
    const auto text = [&](const char *name) { return cells.value(QLatin1String(name)).toString(); };
    const auto number = [&](const char *name) {
        const QJsonValue v = cells.value(QLatin1String(name));
        EXPECT_TRUE(v.isDouble()) << name;
        return v.toDouble();
    };
    // Rows 1 to 4 hold the header lines, row 6 the 19 column heads from A to S, and rows 7 and 8
    // sensors 5 and 6.
    EXPECT_EQ(text("A1"), QStringLiteral("Состояние шлейфов"));
    EXPECT_EQ(text("A4"), QStringLiteral("Отчёт сформирован: 19.12.2025 12:00:00"));
    EXPECT_EQ(text("A6"), QStringLiteral("Прибор"));
    EXPECT_EQ(text("S6"), QStringLiteral("Состояние"));
    // Figures are numbers, at full precision.
    EXPECT_EQ(number("A7"), 5);
    EXPECT_EQ(number("E7"), 240);
    EXPECT_NEAR(number("F7"), 100, 1e-6); // hours summed as fractions of days
    EXPECT_DOUBLE_EQ(number("I7"), 24.5);
    // The noise is stored unrounded, while the text and HTML show it as 0.19.
    EXPECT_NEAR(number("M7"), 0.190365, 1e-6);
    EXPECT_DOUBLE_EQ(number("O7"), 10.5);
    EXPECT_EQ(text("L7"), QStringLiteral("C°"));
    EXPECT_EQ(text("S7"), QStringLiteral("выйдет за пределы через 11 дн."));
    // The fill is ARGB: the HTML colour with a leading FF alpha.
    EXPECT_EQ(s.value(QStringLiteral("styles")).toObject().value(QStringLiteral("S7")).toObject().value(
                  QStringLiteral("fill")).toString(),
              QStringLiteral("FFFFC7CE"));
    EXPECT_EQ(text("H8"), QStringLiteral("-")); // no samples: no minimum
    EXPECT_EQ(text("S8"), QStringLiteral("нет данных"));
    // Row 8 being the highest shows nothing is written below the two sensors.
    EXPECT_EQ(s.value(QStringLiteral("maxRow")).toInt(), 8);

    // The chart of the coverage, which openpyxl does not load.
    QProcess z;
    // Counts the workbook zip's entries whose names start with xl/charts/chart; exactly one chart
    // is expected.
    z.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                            "print(sum(n.startswith('xl/charts/chart') for n in z.namelist()))"),
             path});
    ASSERT_TRUE(z.waitForFinished(60000));
    EXPECT_EQ(z.readAllStandardOutput().trimmed(), QByteArray("1"));
}

TEST(HealthReport, AFailedWriteSaysSoAndLeavesNoFile)
{
    QTemporaryDir dir;
    // The folder "missing" is never created, so every format's write must fail. The error names
    // only the file name, not the path, and no partial file may remain.
    for (THealthFormat f : {THealthFormat::Html, THealthFormat::Text, THealthFormat::Xlsx}) {
        const QString path = dir.filePath(QStringLiteral("missing/") + healthFileName(f));
        try {
            writeHealthReport(f, report(), nullptr, path);
            ADD_FAILURE() << "written into a missing folder";
        } catch (const Error &e) {
            EXPECT_EQ(e.text(), QStringLiteral("Ошибка записи в файл \"%1\"").arg(healthFileName(f)));
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
