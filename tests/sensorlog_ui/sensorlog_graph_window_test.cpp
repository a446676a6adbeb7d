// The main window's graph half: the graph follows the grid's selection, the
// status bar names the period, the graph menu changes the settings, and the
// refresh tick reads what the data file gained.

#include "common/widgets/UYSGrid.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/acp_periods.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"
#include "sensorlog/ui/loading_form.h"
#include "sensorlog/ui/report_actions.h"
#include "sensorlog/widgets/UAcpGraphic.h"

#include "wait_for.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <set>
#include <vector>

using namespace sardon;
using namespace sardon::sensorlog;
using sardon::testing::waitFor;

namespace {

// 13.12.2025 12:00, a Saturday.
constexpr double kNow = 46004.5;
// kToday is kNow with its half day dropped, the start of the current day; the "current day" period
// is expected to run from here to kNow, so a graph showing that period has PeriodBegin equal to it
// and PeriodEnd equal to kNow.
constexpr double kToday = 46004.0;

using Bytes = std::vector<std::uint8_t>;

// Appends one encoded record's bytes to the buffer, so a test can build a whole data file, or a
// chunk to append later, record by record; R is any record type that encodeAcpRecord takes.
template <typename R>
void add(Bytes &b, const R &record)
{
    const auto r = encodeAcpRecord(record);
    b.insert(b.end(), r.begin(), r.end());
}

// Builds a data file image: the encoded header, then one settings record per (address, loop) pair.
// Each is stamped at kToday + 0.1, before the samples the tests add at kToday + 0.2 and later. An
// empty list yields the header alone. Each pair becomes one sensor, and so one grid row.
Bytes fileWith(std::initializer_list<std::pair<int, int>> sensors)
{
    Bytes b;
    const auto h = encodeAcpFileHeader();
    b.insert(b.end(), h.begin(), h.end());
    for (const auto &[address, loop] : sensors)
        add(b, AcpSettings{std::uint8_t(address), std::uint8_t(loop), 3, 60, 0, kToday + 0.1});
    return b;
}

// Without append the file is truncated and rewritten; with append the bytes go on its end, which
// the refresh test uses to make the data file grow while the window is open. If open fails,
// ASSERT_TRUE fails the running test and returns only from this void helper.
void write(const QString &path, const Bytes &b, bool append = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char *>(b.data()), qint64(b.size()));
}

// The graph positions the graph shows in any series.
std::set<int> shownValues(TAcpGraphic *graph)
{
    // A set removes repeats and order, so a test compares only the distinct readings. In min-max
    // mode the same reading may sit in all three series. Points whose present flag is false are
    // gaps and are left out.
    std::set<int> values;
    for (const TSerie &serie : graph->series())
        for (const TSeriePoint &p : serie.points)
            if (p.present)
                values.insert(p.value);
    return values;
}

// Builds a window the way the program does: it writes the data file, points the settings at it,
// lets the caller adjust them before the session takes them, builds the form, pins its clock to
// kNow, then opens the source and shows the window. Because the clock is pinned before the load,
// the period end and the status texts come out at kNow.
struct WindowFixture {
    explicit WindowFixture(const Bytes &file, void (*adjust)(TSensorlogSettings &) = nullptr)
    {
        path = dir.filePath(QStringLiteral("g.acp"));
        write(path, file);
        TSensorlogSettings settings;
        settings.acpFile = path;
        if (adjust)
            adjust(settings);
        session.setSettings(settings);
        window = std::make_unique<TSensorlogForm>(session);
        window->setClock([] { return kNow; });
        session.OpenDataSource();
        window->show();
    }
    // Members are destroyed in reverse order, so the window goes before the session it was built
    // with, and the directory holding the data file goes last.
    QTemporaryDir dir;
    QString path;
    TSensorlogSession session;
    std::unique_ptr<TSensorlogForm> window;
};

// Matches the exact caption, trailing space included, as in "Минимум - максимум ". Returns nullptr
// when no action has that text.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

TEST(SensorlogGraphWindow, GraphFollowsTheSelectedSensorOverTheStatusPeriod)
{
    Bytes file = fileWith({{1, 1}, {2, 3}});
    add(file, AcpSample{1, 1, 40, kToday + 0.2});
    add(file, AcpSample{2, 3, 90, kToday + 0.3});
    WindowFixture f(file);
    TAcpGraphic *graph = f.window->graph();
    // The two settings records in the file give exactly two rows.
    ASSERT_EQ(f.window->grid()->RowCount(), 2);

    EXPECT_EQ(f.window->periodLabel()->text(), QStringLiteral("данные за текущий день"));
    EXPECT_EQ(f.window->dateLabel()->text(), statusDateText(kNow));
    EXPECT_EQ(f.window->timeLabel()->text(), QStringLiteral("12:00:00"));
    EXPECT_DOUBLE_EQ(graph->PeriodBegin(), kToday);
    EXPECT_DOUBLE_EQ(graph->PeriodEnd(), kNow);

    // Row 1 (address 2, loop 3) is selected before row 0, so each wait on Address sees the graph
    // switch sensors. Each sensor has a single sample, so exactly one reading (90 or 40) must
    // show.
    struct {
        int row;
        int address, loop, value;
    } const cases[] = {{1, 2, 3, 90}, {0, 1, 1, 40}};
    for (const auto &c : cases) {
        f.window->grid()->SelectRow(c.row);
        // The graph may not follow the selection at once, so the test waits for the address before
        // it checks the loop and the series.
        ASSERT_TRUE(waitFor([&] { return graph->Address() == c.address; })) << c.row;
        EXPECT_EQ(std::pair(int(graph->Address()), int(graph->Loop())), std::pair(c.address, c.loop)) << c.row;
        EXPECT_EQ(shownValues(graph), std::set<int>{c.value}) << c.row;
    }

    // A period chosen on the graph becomes the setting and names itself.
    emit graph->periodChosen(0, kToday + 0.1, kToday + 0.25);
    // Index 0 carries explicit bounds. The chosen begin must be stored, and the period label must
    // be the text periodStatusText builds for that index and begin.
    EXPECT_EQ(f.session.settings().periodIndex, 0);
    EXPECT_DOUBLE_EQ(f.session.settings().periodBegin, kToday + 0.1);
    EXPECT_EQ(f.window->periodLabel()->text(), periodStatusText(0, kToday + 0.1));
}

TEST(SensorlogGraphWindow, GraphMenuTogglesChangeTheSettingsAndTheGraph)
{
    Bytes file = fileWith({{1, 1}});
    add(file, AcpSample{1, 1, 40, kToday + 0.2});
    WindowFixture f(file);
    f.window->grid()->SelectRow(0);
    TAcpGraphic *graph = f.window->graph();
    QMenu *menu = f.window->graphMenu();
    EXPECT_EQ(f.window->graphButton()->menu(), menu);
    // Five actions: the two graph types, the histogram, vertical scaling and ADC-to-SI conversion.
    ASSERT_EQ(menu->actions().size(), 5);
    // The default type is min-max, drawn as three series; the averaged type below draws one.
    EXPECT_EQ(graph->series().size(), 3u);
    EXPECT_EQ(f.window->graphButton()->toolTip(), QStringLiteral("График: минимум - максимум"));

    menuAction(menu, QStringLiteral("Усредненный"))->trigger();
    EXPECT_EQ(f.session.settings().graphType, 1);
    EXPECT_EQ(graph->series().size(), 1u);
    EXPECT_TRUE(menuAction(menu, QStringLiteral("Усредненный"))->isChecked());
    EXPECT_FALSE(menuAction(menu, QStringLiteral("Минимум - максимум "))->isChecked());
    EXPECT_EQ(f.window->graphButton()->toolTip(), QStringLiteral("График: усредненный"));

    // Each trigger toggles a checkable action. Conversion starts checked, so its trigger turns it
    // off, while the histogram and scaling turn on in both the graph and the settings.
    menuAction(menu, QStringLiteral("Гистограмма"))->trigger();
    menuAction(menu, QStringLiteral("Вертикальное масштабирование"))->trigger();
    menuAction(menu, QStringLiteral("Переводить АЦП в единицы СИ"))->trigger();
    EXPECT_TRUE(graph->histogram());
    EXPECT_TRUE(graph->SCALE_Y());
    EXPECT_TRUE(f.session.settings().histogram);
    EXPECT_FALSE(f.session.settings().convert);
    EXPECT_FALSE(menuAction(menu, QStringLiteral("Переводить АЦП в единицы СИ"))->isChecked());
}

TEST(SensorlogGraphWindow, RefreshReadsWhatTheFileGainedOnce)
{
    Bytes file = fileWith({{1, 1}});
    add(file, AcpSample{1, 1, 40, kToday + 0.2});
    // With checking on and a two-second period, the test drives ticks by hand. The expectations
    // below call for no read on the first tick after setup and a read on the second.
    WindowFixture f(file, [](TSensorlogSettings &s) {
        s.updateCheck = true;
        s.updateSeconds = 2;
    });
    f.window->grid()->SelectRow(0);
    TAcpGraphic *graph = f.window->graph();
    ASSERT_TRUE(waitFor([&] { return graph->Address() == 1; }));
    EXPECT_EQ(shownValues(graph), std::set<int>{40});
    // History grows by the raw size of each record it takes in: one appended sample adds exactly
    // kAcpSampleSize.
    const std::size_t before = f.session.store()[0].history.size();

    Bytes more;
    add(more, AcpSample{1, 1, 70, kToday + 0.3});
    // A settings record for an unseen address 5 must add a second sensor to the store and a second
    // grid row, not extend sensor 1.
    add(more, AcpSettings{5, 1, 3, 60, 0, kToday + 0.35});
    write(f.path, more, true);

    f.window->TimerTimer(); // not due yet
    EXPECT_EQ(f.session.store()[0].history.size(), before);
    f.window->TimerTimer();
    const std::size_t after = f.session.store()[0].history.size();
    EXPECT_EQ(after, before + kAcpSampleSize);
    EXPECT_EQ(f.session.store().size(), 2u);
    EXPECT_EQ(f.window->grid()->RowCount(), 2) << "a new sensor shows in the grid";
    f.window->grid()->SelectRow(0);
    ASSERT_TRUE(waitFor([&] { return graph->Address() == 1; }));
    // After the grid gains a row, row 0 is selected again, and the graph must show the old reading
    // 40 together with the appended 70.
    EXPECT_EQ(shownValues(graph), (std::set<int>{40, 70}));

    // Later ticks find nothing new and add nothing twice.
    for (int i = 0; i < 4; ++i)
        f.window->TimerTimer();
    EXPECT_EQ(f.session.store()[0].history.size(), after);
}

// X11 raises the context-menu event on the right button's press; a right drag
// must still zoom out, and only a right click opens the graph menu.
TEST(SensorlogGraphWindow, RightDragZoomsOutAndOnlyARightClickOpensTheMenu)
{
    Bytes file = fileWith({{1, 1}});
    add(file, AcpSample{1, 1, 40, kToday + 0.2});
    WindowFixture f(file);
    f.window->grid()->SelectRow(0);
    TAcpGraphic *graph = f.window->graph();
    QMenu *menu = f.window->graphMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    // The paint is forced so that LeftZeroPos and plotWidth are read from a drawn plot, not from
    // an unlaid widget.
    graph->repaint();
    const int left = graph->LeftZeroPos();
    // Maps a fraction of the plot width to a pixel column. For example, with left at 50 and a plot
    // 600 pixels wide, 0.25 gives 50 + 150 = 200.
    const auto column = [&](double fraction) { return left + int(std::lround(fraction * graph->plotWidth())); };
    // Reproduces the X11 order: press, then a context-menu event at the press point, then an
    // optional move, then release. The graph must wait for the release before it decides between a
    // drag and a click.
    const auto rightButton = [&](QPoint from, QPoint to) {
        QTest::mousePress(graph, Qt::RightButton, {}, from);
        QContextMenuEvent asX11Does(QContextMenuEvent::Mouse, from, graph->mapToGlobal(from));
        QApplication::sendEvent(graph, &asX11Does);
        if (to != from)
            QTest::mouseMove(graph, to);
        QTest::mouseRelease(graph, Qt::RightButton, {}, to);
    };

    const double begin = graph->PeriodBegin();
    // A drag across half the plot widens the period to the left, keeps the end at kNow, and sets
    // periodIndex to 10.
    rightButton({column(0.25), 150}, {column(0.75), 150});
    EXPECT_FALSE(menu->isVisible()) << "a right drag opened the menu";
    EXPECT_LT(graph->PeriodBegin(), begin) << "a right drag did not zoom out";
    EXPECT_DOUBLE_EQ(graph->PeriodEnd(), kNow);
    EXPECT_EQ(f.session.settings().periodIndex, 10);
    const bool histogram = f.session.settings().histogram;

    const double zoomed = graph->PeriodBegin();
    // A move of two pixels across and one down still counts as a click: the menu opens, the period
    // stays, and no setting changes.
    rightButton({column(0.5), 150}, {column(0.5) + 2, 151}); // a hand's tremble is still a click
    EXPECT_TRUE(waitFor([&] { return menu->isVisible(); })) << "a right click opened no menu";
    EXPECT_DOUBLE_EQ(graph->PeriodBegin(), zoomed);
    EXPECT_EQ(f.session.settings().histogram, histogram);
    menu->hide();
}

// A data file that takes a while to load shows "Просмотр АЦП. Загрузка
// данных" with its figures until the load ends.
TEST(SensorlogGraphWindow, ALongFileLoadShowsTheLoadingWindow)
{
    Bytes file = fileWith({{1, 1}});
    WindowFixture f(file);
    QSignalSpy progress(&f.session, &TSensorlogSession::fileLoadProgress);
    // The fixture already opened the source once. Opening it again under the spy must give at
    // least a start signal (0 of the file size) and a final one equal to the file size.
    f.session.OpenDataSource();
    ASSERT_GE(progress.count(), 2);
    EXPECT_EQ(progress.first()[0].toLongLong(), 0);
    EXPECT_EQ(progress.first()[1].toLongLong(), qint64(file.size()));
    EXPECT_EQ(progress.last()[0].toLongLong(), qint64(file.size()));
    TLoadingForm *form = f.window->fileLoadingForm();
    // This file loads quickly enough that the loading window stays hidden.
    EXPECT_FALSE(form->isVisible()) << "a small file flashed a window";

    // Emitting progress by hand stands in for a slow load: 500 of 1000 bytes fills the bar to 50
    // percent, and fileLoadEnded must hide the window again.
    emit f.session.fileLoadProgress(500, 1000);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Просмотр АЦП. Загрузка данных"));
    EXPECT_EQ(form->totalLabel()->text(), QStringLiteral("Всего: 1000 b"));
    EXPECT_EQ(form->doneLabel()->text(), QStringLiteral("Обработано: 500 b"));
    EXPECT_EQ(form->bar()->value(), 50);
    emit f.session.fileLoadEnded();
    EXPECT_FALSE(form->isVisible());
}

// At the default width with captions shown, no button hides behind the
// toolbar's "»".
TEST(SensorlogGraphWindow, TheToolbarWithCaptionsFitsTheDefaultWidth)
{
    WindowFixture f(fileWith({{1, 1}}), [](TSensorlogSettings &s) { s.buttonCaptions = true; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    ASSERT_EQ(f.window->width(), 800);
    QToolBar *bar = f.window->toolBar();
    ASSERT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Qt gives the toolbar's overflow button this object name. The button is visible only when
    // some tool buttons do not fit.
    const auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->isVisible());
    EXPECT_FALSE(f.window->reports()->printAction()->icon().isNull()) << "Печать without a picture";
}

// At the default width every column's caption shows whole (on up to two
// lines); the description column gives up what the others need.
TEST(SensorlogGraphWindow, EveryGridCaptionShowsAtTheDefaultWidth)
{
    WindowFixture f(fileWith({{1, 1}}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    ASSERT_EQ(f.window->width(), 800);
    auto *grid = f.window->grid();
    int total = 0;
    for (int c = 0; c < grid->ColCount(); ++c) {
        const QString caption = sensorGridHeading(c);
        // Every column must be at least as wide as its caption needs, and the columns together
        // must fit inside the viewport.
        EXPECT_GE(grid->ColWidth(c), grid->HeadingFitWidth(caption)) << caption.toStdString();
        total += grid->ColWidth(c);
    }
    EXPECT_LE(total, grid->viewport()->width()) << "the columns pass the grid's width";
    // The two-line captions need no more than twice the one-line width of the widest word.
    EXPECT_LT(grid->HeadingFitWidth(sensorGridHeading(6)),
              grid->fontMetrics().horizontalAdvance(sensorGridHeading(6)));
}
