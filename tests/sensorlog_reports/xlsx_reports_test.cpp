// The spreadsheet reports, read back with openpyxl and checked cell by cell.

#include "report_fixture.h"

#include "common/core/error.h"
#include "sensorlog/reports/report_xlsx.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::reports;
using namespace sardon::sensorlog::testing;

namespace {

// The workbook as openpyxl reads it: one object per sheet.
QJsonArray readBack(const QString &path)
{
    // The workbook is read by a separate Python script; a run over 60 seconds or a nonzero exit
    // records a failure and returns an empty array.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(SARDON_SOURCE_DIR "/tests/sensorlog_reports/xlsx_dump.py"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    // The script's output must be a JSON object with a "sheets" array.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("sheets")).toArray();
}

// A missing cell reads as an empty string; numbers pass through QString::number, so 67/3 reads as
// "22.3333".
QString cell(const QJsonObject &sheet, const char *name)
{
    const QJsonValue v = sheet.value(QStringLiteral("cells")).toObject().value(QString::fromLatin1(name));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

TEST(SensorWorkbook, CellsWidthsAndTheYellowHead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmp.xlsx"));
    const History h = periodHistory();
    // valueType 3 puts ADC values in column C and converted ones in column D.
    writeSensorWorkbook(requestFor(h, 3), nullptr, path);
    const QJsonArray sheets = readBack(path);
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject s = sheets[0].toObject();
    EXPECT_EQ(cell(s, "B1"), QStringLiteral("ACP DATA "));
    EXPECT_EQ(cell(s, "A2"), QStringLiteral("Датчик: 5"));
    EXPECT_EQ(cell(s, "A3"), QStringLiteral("Шлейф: 2"));
    EXPECT_EQ(cell(s, "A4"), QStringLiteral("Pаздел: 3"));
    EXPECT_EQ(cell(s, "A5"), QStringLiteral("Тип на момент формирования отчёта(15:04:05 10.03.2026): Тип устройства: 165"));
    EXPECT_EQ(cell(s, "A6"), QStringLiteral("Выбраны данные за интервал времени: c 10.03.2026 12:00:00 по 10.03.2026 13:00:00"));
    EXPECT_EQ(cell(s, "A7"), QStringLiteral("Отображать данные: АЦП и пересчитанные значения "));
    EXPECT_EQ(cell(s, "C8"), QStringLiteral("Значение АЦП/Состояние"));
    // Listed rows start at row 9, under the column heads of row 8; rows 9 to 14 hold the six rows
    // the walk lists.
    EXPECT_EQ(cell(s, "A9"), QStringLiteral("10.03.2026"));
    EXPECT_EQ(cell(s, "B9"), QStringLiteral("12:00:00"));
    EXPECT_EQ(cell(s, "C9"), QStringLiteral("Изменён"));
    EXPECT_EQ(cell(s, "C10"), QStringLiteral("25"));
    EXPECT_EQ(cell(s, "D11"), QStringLiteral("21.50 C°"));
    EXPECT_EQ(cell(s, "C12"), QStringLiteral("Тип: Тип устройства: 165"));
    EXPECT_EQ(cell(s, "C14"), QStringLiteral("Остановлен"));
    EXPECT_EQ(cell(s, "A16"), QStringLiteral("Тип датчика к началу указанного интервала соответствовал: Тип устройства: 165"));
    EXPECT_EQ(s.value(QStringLiteral("maxRow")).toInt(), 16);

    const QJsonObject widths = s.value(QStringLiteral("widths")).toObject();
    // openpyxl reports the width as stored, with Excel's padding.
    EXPECT_NEAR(widths.value(QStringLiteral("A")).toDouble(), 10.7, 0.1);
    EXPECT_NEAR(widths.value(QStringLiteral("C")).toDouble(), 20.7, 0.1);
    const QJsonObject head = s.value(QStringLiteral("styles")).toObject().value(QStringLiteral("A1")).toObject();
    EXPECT_TRUE(head.value(QStringLiteral("bold")).toBool());
    EXPECT_EQ(head.value(QStringLiteral("size")).toDouble(), 15);
    // The fill is ARGB, with the alpha byte first.
    EXPECT_EQ(head.value(QStringLiteral("fill")).toString(), QStringLiteral("FFFFFF00"));
    EXPECT_TRUE(head.value(QStringLiteral("center")).toBool());
}

TEST(SensorWorkbook, EmptyPeriodAndTheValueLineOfTheSpreadsheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmp.xlsx"));
    const History h = beforeHistory();
    TReportRequest request = requestFor(h, 1, false);
    request.gridShowsSensors = false;
    writeSensorWorkbook(request, nullptr, path);
    const QJsonObject s = readBack(path)[0].toObject();
    EXPECT_EQ(cell(s, "A5"), QStringLiteral("Тип: не известен"));
    // An empty period writes no listed rows, so the list's first row stays empty.
    EXPECT_EQ(cell(s, "A9"), QString()); // no rows
    EXPECT_EQ(cell(s, "A15"), QStringLiteral("Последнее полученное значение АЦП : 33"));
    EXPECT_EQ(cell(s, "A14"), QStringLiteral("За выбранный временной интервал изменение значения не происходило "));
}

// A period with more rows than a sheet holds is written as far as it fits,
// with the summary and a line that says rows were left out; the caller gets
// the warning (the command line then ends with "written but incomplete").
TEST(SensorWorkbook, RowLimitKeepsTheRowsThatFitAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmp.xlsx"));
    const History h = periodHistory();
    // Two listed rows fit: the list starts at row 9 and eight rows stay for what follows it.
    const int limit = 8 + 2 + 8;
    const TSensorWorkbookResult result = writeSensorWorkbook(requestFor(h, 3), nullptr, path, limit);
    EXPECT_TRUE(result.warning.startsWith(
        QStringLiteral("Достигнуто максимально допустимое число строк (18) в данной версии Excel.\nВывод данных в отчет не завершен.")));
    const QJsonObject s = readBack(path)[0].toObject();
    EXPECT_EQ(cell(s, "C9"), QStringLiteral("Изменён"));
    EXPECT_EQ(cell(s, "C10"), QStringLiteral("25"));
    // Only rows 9 and 10 were listed, so the summary starts right after them at row 12.
    EXPECT_EQ(cell(s, "A11"), QString());
    EXPECT_EQ(cell(s, "A12"), QStringLiteral("Тип датчика к началу указанного интервала соответствовал: Тип устройства: 165"));
    EXPECT_LE(s.value(QStringLiteral("maxRow")).toInt(), limit);
    // The last written row repeats the warning inside the sheet.
    EXPECT_TRUE(cell(s, QString(QStringLiteral("A%1").arg(s.value(QStringLiteral("maxRow")).toInt())).toLatin1().constData())
                    .startsWith(QStringLiteral("Достигнуто максимально допустимое число строк (18)")));

    // A period that fits says nothing.
    EXPECT_TRUE(writeSensorWorkbook(requestFor(h, 3), nullptr, path, 8 + 6 + 8).warning.isEmpty());
}

TEST(SensorWorkbook, UnwritableFolderFailsWithTheMessageAndNoFile)
{
    const History h = periodHistory();
    try {
        writeSensorWorkbook(requestFor(h, 1), nullptr, QStringLiteral("/nonexistent-folder/tmp.xlsx"));
        FAIL() << "no error";
    } catch (const Error &e) {
        // The spreadsheet failure has its own message, which does not name the file.
        EXPECT_EQ(e.text(), QStringLiteral("Ошибка вывода данных в MS EXCEL."));
    }
}

// Two temperature sensors and one humidity sensor of zone 3.
TZoneReportRequest zoneRequest(const History &a, const History &b, const History &hum, bool daily)
{
    TZoneReportRequest r;
    r.zone = 3;
    r.begin = at(0, 0, 0, 10);
    r.end = at(0, 0, 0, 12);
    r.daily = daily;
    r.temperature = {TZoneSensor{5, 2, ConversionSetFor(kTemperatureType), a.bytes},
                     TZoneSensor{6, 1, ConversionSetFor(kTemperatureType), b.bytes}};
    r.humidity = {TZoneSensor{7, 1, ConversionSetFor(kHumidityType), hum.bytes}};
    return r;
}

History zoneHistory(std::uint8_t address, std::uint8_t loop, std::initializer_list<std::pair<double, int>> samples)
{
    History h;
    // A state record just before the period fills the "state before" column of the sensor's row.
    h.state(at(23, 0, 0, 9), 3, address, loop);
    for (const auto &[t, v] : samples)
        h.sample(t, std::uint8_t(v), address, loop);
    return h;
}

TEST(ZoneWorkbook, PlainReportOpensOneColumnPerDistinctSecond)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone.xlsx"));
    const History a = zoneHistory(5, 2, {{at(8, 0, 0, 9), 19}, {at(10, 0, 0), 20}, {at(11, 0, 0), 21}});
    // 0.4 s later rounds to the same second as sensor a's first sample.
    const History b = zoneHistory(6, 1, {{at(10, 0, 0) + 0.4 / 86400, 0xFE}, {at(12, 0, 0), 22}});
    const History hum = zoneHistory(7, 1, {{at(9, 0, 0, 11), 55}});
    EXPECT_TRUE(writeZoneWorkbook(zoneRequest(a, b, hum, false), nullptr, path).isEmpty());
    const QJsonArray sheets = readBack(path);
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject t = sheets[0].toObject();
    EXPECT_EQ(cell(t, "A1"), QStringLiteral("Раздел: 3"));
    EXPECT_EQ(cell(t, "A2"), QStringLiteral("Пероиод:"));
    EXPECT_EQ(cell(t, "B2"), QStringLiteral("c 10.03.2026 00:00:00"));
    EXPECT_EQ(cell(t, "C2"), QStringLiteral("по 12.03.2026 00:00:00"));
    EXPECT_EQ(cell(t, "A3"), QStringLiteral("Лист 1: "));
    EXPECT_EQ(cell(t, "B3"), QStringLiteral("Датчики температуры"));
    EXPECT_EQ(cell(t, "B4"), QStringLiteral("Состояние до начала интервала"));
    EXPECT_EQ(cell(t, "E4"), QStringLiteral("10.03.2026\n10:00:00"));
    EXPECT_EQ(cell(t, "F4"), QStringLiteral("10.03.2026\n11:00:00"));
    EXPECT_EQ(cell(t, "G4"), QStringLiteral("10.03.2026\n12:00:00"));
    // Columns A to D are fixed, and the three distinct seconds 10:00, 11:00 and 12:00 add E to G,
    // seven in all.
    EXPECT_EQ(t.value(QStringLiteral("maxColumn")).toInt(), 7);
    EXPECT_EQ(cell(t, "A5"), QStringLiteral("Адрес: 5, шлейф: 2"));
    EXPECT_EQ(cell(t, "B5"), QStringLiteral("Работает"));
    EXPECT_EQ(cell(t, "C5"), QStringLiteral("19"));
    // The 08:00 sample from the day before lands in C5 as the value before the period, not in a
    // time column.
    EXPECT_EQ(cell(t, "E5"), QStringLiteral("20"));
    EXPECT_EQ(cell(t, "F5"), QStringLiteral("21"));
    // Sensor a has nothing at 12:00, so its cell stays empty.
    EXPECT_EQ(cell(t, "G5"), QString());
    EXPECT_EQ(cell(t, "C6"), QStringLiteral("нет данных"));
    EXPECT_EQ(cell(t, "E6"), QStringLiteral("-2")); // ADC 0xFE is -2 °C
    EXPECT_EQ(cell(t, "G6"), QStringLiteral("22"));
    const QJsonObject m = sheets[1].toObject();
    EXPECT_EQ(cell(m, "B3"), QStringLiteral("Датчики влажности"));
    // The humidity sheet opens its own columns from its own samples.
    EXPECT_EQ(cell(m, "E4"), QStringLiteral("11.03.2026\n09:00:00"));
    EXPECT_EQ(cell(m, "E5"), QStringLiteral("55"));
}

TEST(ZoneWorkbook, DailyReportHoldsMinMaxAndMeanPerDay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone-daily.xlsx"));
    const History a = zoneHistory(5, 2, {{at(10, 0, 0), 20}, {at(11, 0, 0), 26}, {at(12, 0, 0), 21}, {at(1, 0, 0, 11), 10}});
    const History b = zoneHistory(6, 1, {{at(5, 0, 0, 11), 3}});
    const History hum = zoneHistory(7, 1, {{at(9, 0, 0, 11), 55}});
    EXPECT_TRUE(writeZoneWorkbook(zoneRequest(a, b, hum, true), nullptr, path).isEmpty());
    const QJsonArray sheets = readBack(path);
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject t = sheets[0].toObject();
    // Each day takes three columns, Min, Max and the mean, so the first day uses E to G and the
    // next H to J.
    EXPECT_EQ(cell(t, "E4"), QStringLiteral("10.03.2026\nMin"));
    EXPECT_EQ(cell(t, "F4"), QStringLiteral("10.03.2026\nMax"));
    EXPECT_EQ(cell(t, "G4"), QStringLiteral("10.03.2026\nAgv"));
    EXPECT_EQ(cell(t, "H4"), QStringLiteral("11.03.2026\nMin"));
    EXPECT_EQ(cell(t, "E5"), QStringLiteral("20"));
    EXPECT_EQ(cell(t, "F5"), QStringLiteral("26"));
    // The first day's mean of 20, 26 and 21 is 67/3.
    EXPECT_EQ(cell(t, "G5"), QStringLiteral("22.3333"));
    // The next day has one sample, 10, which is its own mean in J5.
    EXPECT_EQ(cell(t, "J5"), QStringLiteral("10"));
    // Sensor b has no sample on the first day, so its cells stay empty.
    EXPECT_EQ(cell(t, "E6"), QString());
    EXPECT_EQ(cell(t, "H6"), QStringLiteral("3"));
    // The daily report fills the first sheet only.
    EXPECT_TRUE(sheets[1].toObject().value(QStringLiteral("cells")).toObject().isEmpty());
}

TEST(ZoneWorkbook, ColumnLimitStopsTheReportWithTheMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone.xlsx"));
    History a = zoneHistory(5, 2, {});
    for (int i = 0; i < 10; ++i)
        a.sample(at(10, 0, i), std::uint8_t(i));
    const History none;
    TZoneReportRequest r = zoneRequest(a, none, none, false);
    // Four fixed columns plus six time columns make a limit of 10.
    r.columnLimit = 4 + 6;
    const QString warning = writeZoneWorkbook(r, nullptr, path);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Достигнуто максимально допустимое число столбцов (10) в данной версии Excel.\nВывод данных в отчет не завершен.")));
    const QJsonObject t = readBack(path)[0].toObject();
    EXPECT_EQ(t.value(QStringLiteral("maxColumn")).toInt(), 10);
    EXPECT_EQ(cell(t, "J5"), QStringLiteral("5")); // the sixth second fitted, the seventh did not
}

TEST(ZoneWorkbook, SheetWithoutSensorsSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone.xlsx"));
    TZoneReportRequest r;
    r.zone = 4;
    r.begin = at(0, 0);
    r.end = at(23, 0);
    // A request with no sensors is still written, without a warning.
    EXPECT_TRUE(writeZoneWorkbook(r, nullptr, path).isEmpty());
    const QJsonArray sheets = readBack(path);
    EXPECT_EQ(cell(sheets[0].toObject(), "A4"), QStringLiteral("Нет датчиков такого типа"));
    EXPECT_EQ(cell(sheets[1].toObject(), "A4"), QStringLiteral("Нет датчиков такого типа"));
}

} // namespace

// "Значение до начала интервала" is in the unit of the time columns: a value
// that came with its physical value stays that value, and the sensors of a
// data file are converted although no graph ever showed them.
TEST(ZoneWorkbook, TheValueBeforeThePeriodIsInTheUnitOfTheColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone.xlsx"));
    History a;
    // Converted records carry their physical value next to the raw 10 and 11, and the columns must
    // show 23.5 and 24.25.
    a.state(at(23, 0, 0, 9), 3).converted(at(8, 0, 0, 9), 10, 23.5f).converted(at(10, 0, 0), 11, 24.25f);
    History none;
    TZoneReportRequest r = zoneRequest(a, none, none, false);
    r.temperature.resize(1);
    r.humidity.clear();
    EXPECT_TRUE(writeZoneWorkbook(r, nullptr, path).isEmpty());
    const QJsonArray sheets = readBack(path);
    ASSERT_FALSE(sheets.isEmpty());
    const QJsonObject t = sheets[0].toObject();
    EXPECT_EQ(cell(t, "C5"), QStringLiteral("23.5"));
    EXPECT_EQ(cell(t, "E5"), QStringLiteral("24.25"));

    TSensorRecords store;
    store.UpsertSensor(5, 2, 3, 1.0, 3, 60, 1);
    store.SetLoopType(5, 2, kTemperatureType, 1.0);
    // zoneSensors gives a sensor of the store the conversion of its loop type, with no graph
    // involved.
    const auto sensors = zoneSensors(store, 3, kTemperatureType);
    ASSERT_EQ(sensors.size(), 1u);
    EXPECT_EQ(sensors[0].conversion, ConversionSetFor(kTemperatureType));
}
