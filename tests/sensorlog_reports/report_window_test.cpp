// What the window decides about reports: the export button follows the last
// choice, exports go into the output folder, the value type window's answer
// is stored only when asked, and nothing is offered without a shown sensor.

#include "common/widgets/UYSGrid.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/UCXXConvert.h"
#include "sensorlog/reports/export_values.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"
#include "sensorlog/ui/export_values_form.h"
#include "sensorlog/ui/report_actions.h"

#include "qt_printers.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace sardon;
using namespace sardon::sensorlog;
using sardon::testing::waitFor;

namespace {

constexpr double kNow = 46004.5; // 13.12.2025 12:00
constexpr double kToday = 46004.0;

template <typename R>
void add(QByteArray &b, const R &record)
{
    const auto r = encodeAcpRecord(record);
    b.append(reinterpret_cast<const char *>(r.data()), qsizetype(r.size()));
}

// Fixture that writes a small data file into a temporary folder, points a fresh session at it and
// opens the sensor log window on that session, with exports aimed at the same folder.
struct ReportWindow {
    explicit ReportWindow(bool withConversion, bool withSensor = true)
    {
        // The data file lives inside the temporary folder, so it goes away with the fixture.
        const QString path = dir.filePath(QStringLiteral("r.acp"));
        QByteArray b;
        const auto h = encodeAcpFileHeader();
        b.append(reinterpret_cast<const char *>(h.data()), qsizetype(h.size()));
        // Without a sensor the file holds only the header, which the first test uses for a window
        // with nothing shown.
        if (withSensor) {
            // All three records share the same leading pair (4, 1) and are timed before the fixed
            // now of kNow, so they are already in the past when the window reads them.
            add(b, AcpSettings{4, 1, 3, 60, 3, kToday + 0.1});
            // withConversion picks the loop type code; the value type test needs the 0x01A5 one,
            // whose conversion makes ExportValues ask.
            add(b, AcpLoopType{4, 1, std::uint16_t(withConversion ? 0x01A5 : 0x0101), kToday + 0.1});
            add(b, AcpSample{4, 1, 21, kToday + 0.2});
        }
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(b);
        f.close();
        TSensorlogSettings settings;
        settings.acpFile = path;
        // The settings must name the file before OpenDataSource reads it.
        session.setSettings(settings);
        window = std::make_unique<TSensorlogForm>(session);
        // A fixed clock keeps anything the window computes from the current time the same on every
        // run.
        window->setClock([] { return kNow; });
        session.OpenDataSource();
        window->show();
        // Exports land in the temporary folder, which is where the tests look for tmp.xml,
        // tmp.png, tmp.xlsx and zone.xlsx.
        window->reports()->setOutputFolder(dir.path());
    }

    int storedChoice() const { return session.settings().exportValueType; }
    // Goes through changeSettings with a full copy, so only exportValueType changes.
    void storeChoice(int choice)
    {
        TSensorlogSettings s = session.settings();
        s.exportValueType = choice;
        session.changeSettings(s);
    }

    // Members are destroyed in reverse order, so the window, which was built on the session, goes
    // before the session, and the folder goes last.
    QTemporaryDir dir;
    TSensorlogSession session;
    std::unique_ptr<TSensorlogForm> window;
};

// With SARDON_SHOT_DIR set, the windows are saved there for looking at.
void shot(QWidget *w, const char *name)
{
    // An unset variable reads as empty, so no image is written.
    const QString dir = qEnvironmentVariable("SARDON_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + u'/' + QString::fromLatin1(name));
}

// Returns the first action whose text matches exactly, or nullptr; callers trigger the result
// without checking, so the text must match the menu's wording.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

TEST(ReportWindow, NothingIsOfferedWithoutAShownSensor)
{
    {
        // The inner block destroys this window before the second one is built.
        ReportWindow w(false, false);
        TReportActions *r = w.window->reports();
        EXPECT_FALSE(r->printAction()->isEnabled());
        EXPECT_FALSE(r->exportButton()->isEnabled());
        EXPECT_FALSE(r->exportToMenu()->isEnabled());
    }
    ReportWindow w(false);
    w.window->grid()->SelectRow(0);
    TReportActions *r = w.window->reports();
    // Enabling follows the selection with a delay, so this polls; ASSERT stops the test if it
    // never happens.
    ASSERT_TRUE(waitFor([&] { return r->printAction()->isEnabled(); }));
    EXPECT_TRUE(r->exportButton()->isEnabled());
}

TEST(ReportWindow, TheLastChoiceBecomesTheButtonsActionAndHint)
{
    ReportWindow w(false); // no conversion: never asks
    w.window->grid()->SelectRow(0);
    TReportActions *r = w.window->reports();
    // Before any choice the button stands for the HTML report.
    EXPECT_EQ(r->lastExport(), TReportActions::ExportHtml);
    EXPECT_EQ(r->exportButton()->toolTip(), QStringLiteral("Отчёт о статистике АЦП в виде HTML"));
    // Triggering a menu entry both writes the file and makes that entry the button's action.
    menuAction(r->exportMenu(), QStringLiteral("XML представление"))->trigger();
    EXPECT_EQ(r->lastExport(), TReportActions::ExportXml);
    EXPECT_EQ(r->exportButton()->toolTip(), QStringLiteral("Отчёт о статистике АЦП как XML представление"));
    EXPECT_EQ(r->lastWritten(), w.dir.filePath(QStringLiteral("tmp.xml")));
    // The file is removed so that the click below must write it again, showing the button repeats
    // the last choice.
    QFile::remove(r->lastWritten());
    r->exportButton()->click();
    EXPECT_TRUE(QFile::exists(w.dir.filePath(QStringLiteral("tmp.xml"))));

    menuAction(r->exportMenu(), QStringLiteral("Сохранить график в файл PNG"))->trigger();
    shot(w.window.get(), "window-after-png-export.png");
    EXPECT_FALSE(QImage(w.dir.filePath(QStringLiteral("tmp.png"))).isNull());
    // The "Экспорт в ..." menu exports without changing the button.
    menuAction(r->exportToMenu(), QStringLiteral("MS Excel"))->trigger();
    EXPECT_TRUE(QFile::exists(w.dir.filePath(QStringLiteral("tmp.xlsx"))));
    EXPECT_EQ(r->lastExport(), TReportActions::ExportPng);
    EXPECT_EQ(r->exportButton()->toolTip(), QStringLiteral("Сохранение графика в PNG формате"));
    menuAction(r->exportToMenu(), QStringLiteral("Отчет по выбранному разделу для R7700-QL4"))->trigger();
    EXPECT_TRUE(QFile::exists(w.dir.filePath(QStringLiteral("zone.xlsx"))));
}

TEST(ReportWindow, TheValueTypeWindowStoresTheChoiceOnlyWhenAsked)
{
    ReportWindow w(true);
    w.window->grid()->SelectRow(0);
    TReportActions *r = w.window->reports();
    TSensorRecord &sensor = w.session.mutableStore()[0];
    sensor.conversion = ConversionSetFor(0x01A5);

    struct Case {
        int button;
        bool remember;
        int result;
        int stored;
    } const cases[] = {{1, false, 1, 0}, {2, true, 2, 2}};
    for (const Case &c : cases) {
        // Resetting the stored choice to 0 makes ExportValues show the window on every pass.
        w.storeChoice(0);
        // A zero timer fires only once an event loop runs, that is while ExportValues waits for
        // the window, so this lambda answers it from inside.
        QTimer::singleShot(0, r->valuesForm(), [&] {
            EXPECT_TRUE(r->valuesForm()->button(3)->isChecked()); // both, preselected
            shot(r->valuesForm(), "export-values-form.png");
            r->valuesForm()->button(c.button)->setChecked(true);
            r->valuesForm()->rememberBox()->setChecked(c.remember);
            r->valuesForm()->accept();
        });
        EXPECT_EQ(r->ExportValues(sensor), c.result);
        EXPECT_EQ(w.storedChoice(), c.stored);
    }
    // Stored: no window any more.
    EXPECT_EQ(r->ExportValues(sensor), 2);

    QTimer::singleShot(0, r->valuesForm(), [&] { r->valuesForm()->reject(); });
    w.storeChoice(0);
    // A rejected window gives -1 and stores nothing.
    EXPECT_EQ(r->ExportValues(sensor), -1);
}
