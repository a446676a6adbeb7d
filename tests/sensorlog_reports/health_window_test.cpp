// "Состояние шлейфов" and `sensorlog --health`: the command line writes what
// the window exports, its exit statuses follow --export's, and the window
// sorts, filters and opens a sensor's graph over the review's period.

#include "health_fixture.h"

#include "common/core/date_time_value.h"
#include "common/widgets/UYSGrid.h"
#include "sensorlog/reports/health_report.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"
#include "sensorlog/ui/health_command_line.h"
#include "sensorlog/ui/health_form.h"
#include "sensorlog/ui/health_settings_form.h"
#include "sensorlog/ui/health_table_model.h"

#include "wait_for.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCommandLineParser>
#include <QDoubleSpinBox>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::testing;
using sardon::testing::waitFor;

namespace {

// Writes the fixture's records to h.acp. The QFile closes when it leaves scope, so the bytes are
// on disk before the path is used.
QString writeHealthData(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("h.acp"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(healthFileBytes());
    return path;
}

// Gives an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The moment of making is the one thing two runs may differ in.
QByteArray withoutTheMoment(const QByteArray &bytes)
{
    // Works on the raw windows-1251 bytes, so the line is matched by its encoded prefix. The lines
    // are joined with the same '\n' they were split on, leaving any '\r' in place.
    QList<QByteArray> lines = bytes.split('\n');
    // "Отчёт сформирован: ..." in windows-1251.
    lines.removeIf([](const QByteArray &l) { return l.startsWith("\xCE\xF2\xF7\xB8\xF2 "); });
    return lines.join('\n');
}

// Compares workbooks by their cells, since two workbooks with the same cells need not have the
// same bytes. A failed run returns its error text instead.
QByteArray workbookCells(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(SARDON_SOURCE_DIR "/tests/sensorlog_reports/xlsx_dump.py"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "unreadable: " + p.readAllStandardError();
    QByteArray out = p.readAllStandardOutput();
    // Cell A4 holds the moment of making.
    const qsizetype at = out.indexOf("\"A4\": \"");
    // The + 7 skips the seven characters `"A4": "` to reach the value, and the removal runs
    // through its closing quote. For `"A4": "x"` at offset 0, the closing quote is at 8, so 9
    // characters go. The text around them is left the same in both dumps.
    if (at >= 0)
        out.remove(at, out.indexOf('"', at + 7) - at + 1);
    return out;
}

// Parses args as a real `sensorlog --health` command line would. It uses the same temperature band
// as Window, so both paths judge the loops alike. A parse error fails the test and returns -1.
int runHealth(const QStringList &args)
{
    QCommandLineParser parser;
    const TExportOptions exportOptions = addExportOptions(parser);
    const THealthOptions options = addHealthOptions(parser);
    if (!parser.parse(QStringList{QStringLiteral("sensorlog"), QStringLiteral("--health")} + args)) {
        ADD_FAILURE() << parser.errorText().toStdString();
        return -1;
    }
    THealthSettings health;
    health.setBand({kHealthTemperature, -10, 40});
    return runCommandLineHealth(parser, exportOptions, options, TSensorlogSettings(), health);
}

// The review's ten days, written by datetime::format as the text that --from and --to read.
QStringList period()
{
    return {QStringLiteral("--from"), datetime::format(kHealthBegin), QStringLiteral("--to"), datetime::format(kHealthEnd)};
}

// Opens the fixture through the session and waits for its two sensors, 5/2 and 6/1, to load. It
// fixes the form's clock at kHealthEnd + 0.5 so the moment of making equals report()'s. It then
// refreshes the review with the band and period the command line uses.
struct Window {
    explicit Window(const QString &data)
    {
        TSensorlogSettings settings;
        settings.acpFile = data;
        session.setSettings(settings);
        session.OpenDataSource();
        EXPECT_TRUE(waitFor([&] { return session.store().size() == 2; }));
        form.setClock([] { return kHealthEnd + 0.5; });
        form.show();
        form.HealthClick();
        health = form.healthForm();
        THealthSettings s;
        s.setBand({kHealthTemperature, -10, 40});
        health->setHealthSettings(s, false);
        health->setPeriod(0, kHealthBegin, kHealthEnd);
        health->RefreshClick();
    }
    // session is declared before form, so it is built first and destroyed last; form is
    // constructed with a reference to it.
    TSensorlogSession session;
    TSensorlogForm form{session};
    THealthForm *health = nullptr;
};

} // namespace

TEST(HealthCommandLineAndWindow, TheSameReviewInEveryFormat)
{
    QTemporaryDir dir;
    const QString data = writeHealthData(dir);
    Window w(data);
    w.health->setOutputFolder(dir.path());
    ASSERT_EQ(w.health->model()->rowCount(), 2);
    for (auto [format, name] : {std::pair{reports::THealthFormat::Html, "html"}, {reports::THealthFormat::Text, "txt"},
                                {reports::THealthFormat::Xlsx, "xlsx"}}) {
        // exportReview returns the written file's path, or an empty string on failure.
        const QString fromWindow = w.health->exportReview(format, false);
        ASSERT_FALSE(fromWindow.isEmpty()) << name;
        const QString output = dir.filePath(QStringLiteral("cli-") + reports::healthFileName(format));
        ASSERT_EQ(runHealth(QStringList{QStringLiteral("--data"), data, QStringLiteral("--format"),
                                        QString::fromLatin1(name), QStringLiteral("--output"), output}
                            + period()),
                  kExportWritten)
            << name;
        // Workbooks are compared by their cells without A4; the other formats by their bytes
        // without the moment-of-making line.
        if (format == reports::THealthFormat::Xlsx)
            EXPECT_EQ(workbookCells(output), workbookCells(fromWindow));
        else
            EXPECT_EQ(withoutTheMoment(readAll(output)), withoutTheMoment(readAll(fromWindow))) << name;
        // Requiring more than 500 bytes stops two equally empty files from passing the comparison.
        EXPECT_GT(readAll(output).size(), 500) << name;
    }
}

// Each case runs against the same data file. --zone 0 still finds sensors, while zone 9 and type
// 0x5901 find none and give kExportNoSensor. Malformed or missing arguments give
// kExportBadArguments before any data is read.
TEST(HealthCommandLine, ExitStatusesAsExportHasThem)
{
    QTemporaryDir dir;
    const QString data = writeHealthData(dir);
    const QString out = dir.filePath(QStringLiteral("out.html"));
    const QStringList dataArgs{QStringLiteral("--data"), data};
    struct Case {
        const char *name;
        QStringList args;
        int status;
    } cases[] = {
        {"written", dataArgs + QStringList{QStringLiteral("--output"), out} + period(), kExportWritten},
        {"zone filter", dataArgs + QStringList{QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--output"), out} + period(), kExportWritten},
        {"no such zone", dataArgs + QStringList{QStringLiteral("--zone"), QStringLiteral("9"), QStringLiteral("--output"), out} + period(), kExportNoSensor},
        {"no such type", dataArgs + QStringList{QStringLiteral("--type"), QStringLiteral("0x5901"), QStringLiteral("--output"), out} + period(), kExportNoSensor},
        {"bad zone", dataArgs + QStringList{QStringLiteral("--zone"), QStringLiteral("x"), QStringLiteral("--output"), out} + period(), kExportBadArguments},
        {"bad format", dataArgs + QStringList{QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--output"), out} + period(), kExportBadArguments},
        {"no period", dataArgs + QStringList{QStringLiteral("--output"), out}, kExportBadArguments},
        {"reversed period", dataArgs + QStringList{QStringLiteral("--output"), out, QStringLiteral("--from"), datetime::format(kHealthEnd), QStringLiteral("--to"), datetime::format(kHealthBegin)}, kExportBadArguments},
        {"no output", dataArgs + period(), kExportBadArguments},
        {"missing data file", QStringList{QStringLiteral("--data"), dir.filePath(QStringLiteral("none.acp")), QStringLiteral("--output"), out} + period(), kExportNoData},
        {"unwritable output", dataArgs + QStringList{QStringLiteral("--output"), dir.filePath(QStringLiteral("no/such/dir.html"))} + period(), kExportNotWritten},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runHealth(c.args), c.status) << c.name;
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.acp")))); // never created by reading
}

TEST(HealthWindow, SortsFiltersAndOpensTheSensorsGraph)
{
    QTemporaryDir dir;
    Window w(writeHealthData(dir));
    QTableView *table = w.health->table();
    // Reads a row's verdict text as the table shows it, after any sorting and filtering.
    const auto verdictAt = [&](int row) {
        return table->model()->index(row, reports::kHealthVerdict).data().toString();
    };
    // Most urgent first, as the window opens; then the other way round.
    EXPECT_EQ(verdictAt(0), QStringLiteral("нет данных"));
    EXPECT_EQ(verdictAt(1), QStringLiteral("выйдет за пределы через 11 дн."));
    // Descending on the verdict column reverses the opening order.
    table->sortByColumn(reports::kHealthVerdict, Qt::DescendingOrder);
    EXPECT_EQ(verdictAt(0), QStringLiteral("выйдет за пределы через 11 дн."));
    // By a figure: numbers, not texts ("-" of the silent loop first).
    table->sortByColumn(reports::kHealthSamples, Qt::DescendingOrder);
    EXPECT_EQ(table->model()->index(0, reports::kHealthSamples).data().toString(), QStringLiteral("240"));
    // The colour comes through BackgroundRole and is the same #FFC7CE the HTML uses for this
    // verdict.
    EXPECT_EQ(table->model()->index(0, reports::kHealthVerdict).data(Qt::BackgroundRole).value<QColor>(),
              QColor(0xFF, 0xC7, 0xCE));

    // Filters by verdict, zone and type.
    w.health->verdictFilter()->setCurrentIndex(w.health->verdictFilter()->findData(int(THealthVerdict::NoData)));
    // Only sensor 6 sent nothing.
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, reports::kHealthAddress).data().toString(), QStringLiteral("6"));
    // Index 0 resets a filter to all rows before the next one is tried.
    w.health->verdictFilter()->setCurrentIndex(0);
    w.health->typeFilter()->setCurrentIndex(w.health->typeFilter()->findData(int(kHealthTemperature)));
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, reports::kHealthAddress).data().toString(), QStringLiteral("5"));
    w.health->typeFilter()->setCurrentIndex(0);
    // Both sensors share the one unset zone, so the zone list holds only "все" plus that.
    EXPECT_EQ(w.health->zoneFilter()->count(), 2); // "все" and "не задан"
    EXPECT_EQ(table->model()->rowCount(), 2);

    // A double click shows that sensor's graph over the review's period.
    const QModelIndex five = table->model()->index(0, reports::kHealthLoop);
    ASSERT_EQ(table->model()->index(0, reports::kHealthAddress).data().toString(), QStringLiteral("5"));
    // The signal is emitted directly, without a mouse. The rows are still sorted by samples
    // descending, so row 0 is sensor 5.
    emit table->doubleClicked(five);
    // Opening the graph copies the review's period index, begin and end into the session settings.
    EXPECT_EQ(w.session.settings().periodIndex, 0);
    EXPECT_EQ(w.session.settings().periodBegin, kHealthBegin);
    EXPECT_EQ(w.session.settings().periodEnd, kHealthEnd);
    // The form's selected index must point into the session store at sensor 5 loop 2.
    const int selected = w.form.selectedSensor();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(w.session.store()[std::size_t(selected)].address, 5);
    EXPECT_EQ(w.session.store()[std::size_t(selected)].loop, 2);
}

TEST(HealthWindow, SettingsPageChangesTheVerdicts)
{
    QTemporaryDir dir;
    Window w(writeHealthData(dir));
    THealthSettingsForm *page = w.health->settingsForm();
    // The edits are queued on a zero timer so they run once the event loop turns after
    // SettingsClick has opened the page; accept then closes the page and applies its settings.
    QTimer::singleShot(0, page, [page] {
        page->bandTable()->item(0, 2)->setText(QStringLiteral("100")); // the band is now far away
        page->noiseEdit()->setValue(0.1);                              // and the loop's 0.19 is noise
        page->accept();
    });
    w.health->SettingsClick();
    EXPECT_EQ(w.health->healthSettings().bandFor(kHealthTemperature)->upper, 100);
    EXPECT_EQ(w.health->healthSettings().thresholds.noise, 0.1);
    // With the band's upper edge at 100 and a noise threshold of 0.1, below the loop's 0.19, the
    // first row's verdict becomes noise.
    const auto &rows = w.health->report().rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(healthVerdictText(rows[0]), QStringLiteral("шум"));

    // Rows that cannot be read are left out.
    page->setSettings(w.health->healthSettings());
    page->AddBandClick();
    // A band row whose type cell cannot be read is dropped from settings().
    page->bandTable()->item(1, 0)->setText(QStringLiteral("nonsense"));
    EXPECT_EQ(page->settings().bands.size(), 1u);
}
