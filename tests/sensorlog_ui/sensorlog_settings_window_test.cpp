// The settings, filter and information windows, and what the main window
// does with them: which button is enabled, what a red text says, what is
// applied, and the embedded graph's shape.

#include "common/widgets/UYSGrid.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/config_lists.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"
#include "sensorlog/ui/filter_form.h"
#include "sensorlog/ui/info_form.h"
#include "sensorlog/ui/settings_form.h"
#include "sensorlog/widgets/UAcpGraphic.h"

#include "wait_for.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace sardon;
using namespace sardon::sensorlog;
using sardon::testing::waitFor;

namespace {

constexpr double kNow = 46004.5; // 13.12.2025 12:00

// Answers the next modal question box with the button of this caption.
void answerNextBox(const QString &caption)
{
    // The zero-delay timer runs the lambda once the box's own modal loop is spinning, so a test
    // queues the answer first and then makes the call that opens the box. If no button has the
    // caption, nothing is clicked. ASSERT_NE returns only from the lambda.
    QTimer::singleShot(0, [caption] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *b : box->buttons())
            if (b->text() == caption)
                b->click();
    });
}

// Runs `act` on the next modal dialog of type D once it shows.
template <typename D, typename F>
void onNextDialog(F act)
{
    // Queued the same way as answerNextBox. qobject_cast gives null when the active modal widget
    // is not a D, and the assertion then fails without calling act.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

// Writes a header and one settings record per address, all on loop 1 and stamped kNow - 0.1. The
// number of addresses is the number of grid rows the window shows: one for the first file, three
// for the second.
void writeFile(const QString &path, std::initializer_list<int> addresses)
{
    std::vector<std::uint8_t> b;
    const auto header = encodeAcpFileHeader();
    b.insert(b.end(), header.begin(), header.end());
    for (int address : addresses) {
        const auto r = encodeAcpRecord(AcpSettings{std::uint8_t(address), 1, 3, 60, 0, kNow - 0.1});
        b.insert(b.end(), r.begin(), r.end());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char *>(b.data()), qint64(b.size()));
}

// Opens the one-sensor file; the three-sensor second file waits to be chosen in the settings
// dialog, where the row count shows the switch.
struct WindowFixture
{
    WindowFixture()
    {
        first = dir.filePath(QStringLiteral("first.acp"));
        second = dir.filePath(QStringLiteral("second.acp"));
        writeFile(first, {1});
        writeFile(second, {1, 2, 3});
        TSensorlogSettings settings;
        settings.acpFile = first;
        session.setSettings(settings);
        window = std::make_unique<TSensorlogForm>(session);
        window->setClock([] { return kNow; });
        session.OpenDataSource();
        window->show();
    }
    QTemporaryDir dir;
    QString first, second;
    TSensorlogSession session;
    std::unique_ptr<TSensorlogForm> window;
};

} // namespace

TEST(SensorlogSettingsForm, OpensOnTheAskedPageAndAcceptsOnlyARealChangeWithoutErrors)
{
    TSettingsForm form;
    TSensorlogSettings settings;
    settings.source = kSourceRemote;
    // PeriodPage opens as tab index 2. Accept starts disabled because the form holds the settings
    // unchanged.
    form.setup(settings, TSettingsForm::PeriodPage, kNow);
    EXPECT_EQ(form.pages()->currentIndex(), 2);
    EXPECT_FALSE(form.acceptButton()->isEnabled()) << "nothing changed";

    // Ports are typed in turn, and each text must set the error line and the accept state. 9999 is
    // the top of the allowed range. 3000 matches the port already in force, so it is no change and
    // accept stays off.
    struct
    {
        const char *port;
        const char *error;
        bool accept;
    } const typed[] = {
        {"", "Порт не указан", false},
        {"abc", "Порт указан не верно!", false},
        {"0", "Порт может задаваться от 1 до 9999", false},
        {"9999", "", true},
        {"3000", "", false}, // back to what is in force
    };
    for (const auto &t : typed) {
        form.portEdit()->setText(QString::fromUtf8(t.port));
        EXPECT_EQ(form.errorLabel()->text(), QString::fromUtf8(t.error)) << t.port;
        EXPECT_EQ(form.acceptButton()->isEnabled(), t.accept) << t.port;
    }
    // Four characters is just enough for 9999.
    EXPECT_EQ(form.portEdit()->maxLength(), 4);

    // Index 0 shows the begin and end edits in dd.MM.yy hh:mm:ss. A begin later than the end gives
    // the red text and blocks accept until the end is moved past it.
    form.periodCombo()->setCurrentIndex(0);
    form.beginEdit()->setText(QStringLiteral("02.12.25 00:00:00"));
    form.endEdit()->setText(QStringLiteral("01.12.25 00:00:00"));
    EXPECT_EQ(form.errorLabel()->text(), QStringLiteral("Дата поля \"от\" не может превышать дату в поле \"до\""));
    EXPECT_FALSE(form.acceptButton()->isEnabled());
    form.endEdit()->setText(QStringLiteral("03.12.25 00:00:00"));
    EXPECT_TRUE(form.acceptButton()->isEnabled());
    EXPECT_EQ(form.result().periodIndex, 0);
    // The result is a day count like kNow's: ten days before kNow's 46004 gives 45994.0, with a
    // time of 00:00:00 adding nothing.
    EXPECT_EQ(form.result().periodEnd, 45994.0) << "3 December 2025";
}

TEST(SensorlogSettingsForm, AFreshInstallationsGivenPeriodIsOfferedAsToday)
{
    TSettingsForm form;
    form.setup(TSensorlogSettings(), TSettingsForm::PeriodPage, kNow);
    form.periodCombo()->setCurrentIndex(0);
    // With no stored bounds, the edits offer the start of kNow's day and kNow itself, and they
    // count as valid at once.
    EXPECT_EQ(form.beginEdit()->text(), QStringLiteral("13.12.25 00:00:00"));
    EXPECT_EQ(form.endEdit()->text(), QStringLiteral("13.12.25 12:00:00"));
    EXPECT_EQ(form.errorLabel()->text(), QString());
    EXPECT_TRUE(form.acceptButton()->isEnabled());
    // What is shown is what is applied, not the unset zero of 30.12.1899.
    EXPECT_DOUBLE_EQ(form.result().periodBegin, kNow - 0.5);
    EXPECT_DOUBLE_EQ(form.result().periodEnd, kNow);
    // Index 10 keeps the bounds the form already offered; only a choice without bounds (index 3
    // after a fresh setup) leaves the stored zero.
    form.periodCombo()->setCurrentIndex(10);
    EXPECT_DOUBLE_EQ(form.result().periodBegin, kNow - 0.5);

    // A choice without bounds leaves the stored ones alone.
    form.setup(TSensorlogSettings(), TSettingsForm::PeriodPage, kNow);
    form.periodCombo()->setCurrentIndex(3);
    EXPECT_DOUBLE_EQ(form.result().periodBegin, 0.0);
}

TEST(SensorlogSettingsForm, ColoursComeFromTheChooserAndAreShownInTheList)
{
    TSettingsForm form;
    // An injected chooser returns 0x123456 without a real dialog, and the change must both enable
    // accept and repaint the list's swatch.
    form.setColourChooser([](TRgb, const QString &) { return std::optional<TRgb>(0x123456); });
    form.setup(TSensorlogSettings(), TSettingsForm::ViewPage, kNow);
    form.colourList()->setCurrentRow(kAxisColour);
    form.colourButton()->click();
    EXPECT_EQ(form.result().fontColours[kAxisColour].colour, 0x123456u);
    EXPECT_TRUE(form.acceptButton()->isEnabled());
    // The swatch is rendered at 28 by 14, and pixel (10, 7) lies inside it, so it must carry the
    // chosen colour.
    const QImage swatch = form.colourList()->item(kAxisColour)->icon().pixmap(28, 14).toImage();
    EXPECT_EQ(swatch.pixelColor(10, 7), QColor(0x12, 0x34, 0x56));
}

TEST(SensorlogFilterForm, TypesAndOthersSetTheirBitsAndSortingIsChosen)
{
    // A default-built TConfigLists already holds the built-in types; the tree gets one child per
    // type under "all".
    TConfigLists lists; // the built-in device types
    ASSERT_FALSE(lists.types().empty());
    TFilterForm form;
    TSensorlogSettings settings;
    settings.source = kSourceRemote;
    form.setup(settings, lists);
    EXPECT_FALSE(form.acceptButton()->isEnabled());
    QTreeWidgetItem *all = form.typeTree()->topLevelItem(0);
    ASSERT_EQ(all->text(0), QStringLiteral("Все определённые типы"));
    EXPECT_EQ(all->checkState(0), Qt::Checked) << "a fresh installation shows every type";
    EXPECT_EQ(all->childCount(), int(lists.types().size()));

    // The filter is switched on, the first type and "Прочие" are cleared, and zone sorting is
    // picked. The result must hide that type while still showing the second one.
    form.typeFilterCheck()->setChecked(true);
    QTreeWidgetItem *first = all->child(0);
    const int firstType = first->data(0, Qt::UserRole).toInt();
    first->setCheckState(0, Qt::Unchecked);
    form.otherTypesItem()->setCheckState(0, Qt::Unchecked);
    form.byZoneRadio()->setChecked(true);
    EXPECT_TRUE(form.acceptButton()->isEnabled());
    const TSensorlogSettings result = form.result();
    EXPECT_TRUE(result.typeFilter);
    EXPECT_EQ(result.sortType, 1);
    EXPECT_FALSE(result.typeShown(firstType));
    EXPECT_TRUE(result.typeShown(all->child(1)->data(0, Qt::UserRole).toInt()));
    // Looks for the lowest type number from 0 to 255 that the list does not name; clearing
    // "Прочие" must hide such a type.
    int unnamed = -1;
    for (int t = 0; t < 256 && unnamed < 0; ++t)
        if (!lists.findType(std::uint8_t(t)))
            unnamed = t;
    EXPECT_FALSE(result.typeShown(unnamed)) << "\"Прочие\" holds the types the list does not name";
}

TEST(SensorlogSettingsWindow, AcceptedSettingsReopenAChangedFile)
{
    WindowFixture f;
    ASSERT_EQ(f.window->grid()->RowCount(), 1);
    // Queued before SettingsClick, which blocks in the dialog. The dialog must open on the source
    // page, index 0, and accepting a new file must reopen the data.
    onNextDialog<TSettingsForm>([&f](TSettingsForm *form) {
        EXPECT_EQ(form->pages()->currentIndex(), 0);
        form->fileEdit()->setText(f.second);
        form->acceptButton()->click();
    });
    f.window->SettingsClick(TSettingsForm::SourcePage);
    EXPECT_EQ(f.session.settings().acpFile, f.second);
    EXPECT_EQ(f.window->grid()->RowCount(), 3);
    EXPECT_TRUE(f.window->windowTitle().endsWith(QStringLiteral("second.acp]"))) << f.window->windowTitle().toStdString();
}

TEST(SensorlogSettingsWindow, FiltersFollowTheSourceAndInformationAsksFirst)
{
    WindowFixture f;
    // With the file source, the filters action is disabled.
    EXPECT_FALSE(f.window->filtersAction()->isEnabled()) << "the file source has no filters";

    // InfoClick asks first. "Нет" must leave the information form hidden.
    answerNextBox(QStringLiteral("Нет"));
    f.window->InfoClick();
    EXPECT_FALSE(f.window->infoForm()->isVisible());

    answerNextBox(QStringLiteral("Да"));
    // After "Да" the form runs its own modal loop, so a second timer checks it and closes it, and
    // InfoClick can then return.
    QTimer::singleShot(50, [&f] {
        EXPECT_TRUE(f.window->infoForm()->isVisible());
        f.window->infoForm()->accept();
    });
    f.window->InfoClick();
    QTableWidget *table = f.window->infoForm()->table();
    // The table must have ten rows. Row 1 holds the data file path in column 1 and its description
    // in column 2.
    EXPECT_EQ(table->rowCount(), 10);
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("Путь к файлу с данными"));
    EXPECT_EQ(table->item(1, 1)->text(), f.first);
    EXPECT_GE(table->columnWidth(0), 100);
    EXPECT_GE(table->columnWidth(1), 60);
}

TEST(SensorlogSettingsWindow, EscapeAsksBeforeQuitting)
{
    WindowFixture f;
    // Escape asks before quitting: "Нет" keeps the window, and "Да" hides it.
    answerNextBox(QStringLiteral("Нет"));
    f.window->EscapeClick();
    EXPECT_TRUE(f.window->isVisible());
    answerNextBox(QStringLiteral("Да"));
    f.window->EscapeClick();
    EXPECT_FALSE(f.window->isVisible());
}

TEST(SensorlogSettingsWindow, WithoutATrayMinimisingStaysOrdinary)
{
    WindowFixture f;
    // Runs only where no tray icon was made. There, minimising must leave the window visible and
    // the refresh timer running.
    if (f.window->trayIcon())
        GTEST_SKIP() << "this desktop has a tray";
    f.window->showMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(f.window->timerRunning());
    EXPECT_TRUE(f.window->isVisible());
}

TEST(SensorlogSettingsWindow, EmbeddedGraphShowsOnlyToolbarAndGraph)
{
    WindowFixture f;
    // Embedded mode takes a fixed height of 400 and a position. It hides the grid, the status bar,
    // the sensor and filter menus and the tray icon, and leaves only the toolbar and the graph.
    f.window->enterEmbeddedMode(400, QPoint(5, 6));
    EXPECT_FALSE(f.window->grid()->isVisible());
    EXPECT_FALSE(f.window->statusBar()->isVisible());
    EXPECT_TRUE(f.window->graph()->isVisible());
    EXPECT_TRUE(f.window->toolBar()->isVisible());
    EXPECT_EQ(f.window->height(), 400);
    EXPECT_EQ(f.window->minimumHeight(), f.window->maximumHeight()) << "a fixed border";
    EXPECT_FALSE(f.window->addAction()->isEnabled());
    EXPECT_FALSE(f.window->filtersAction()->isEnabled());
    for (QAction *menu : f.window->menuBar()->actions())
        if (menu->text() == QStringLiteral("Датчик") || menu->text() == QStringLiteral("Фильтры"))
            EXPECT_FALSE(menu->isVisible()) << menu->text().toStdString();
    EXPECT_EQ(f.window->trayIcon(), nullptr);
}

TEST(SensorlogSettingsWindow, ColumnWidthsKeepTheSavedAndTheDraggedProportions)
{
    WindowFixture f;
    f.window->resize(1000, 600);
    QApplication::processEvents();
    const std::vector<int> fitted = f.window->columnWidths();
    // Fitting to the width must keep the saved ratio of column 3 to column 0, about 6.5, within
    // 0.5.
    EXPECT_NEAR(double(fitted[3]) / fitted[0], 260.0 / 40, 0.5) << "the saved proportions";

    // Widening column 0 threefold stands in for the user dragging its border; the widths read next
    // record that drag.
    f.window->grid()->SetColWidth(0, fitted[0] * 3); // the user drags the first column wider
    const std::vector<int> dragged = f.window->columnWidths();
    // Wider, so that no column is held at its caption's width.
    f.window->resize(1400, 600);
    ASSERT_TRUE(waitFor([&] { return f.window->columnWidths() != dragged; }));
    const std::vector<int> after = f.window->columnWidths();
    // After the refit, column 0 must stay about three times column 1, within 0.3.
    EXPECT_NEAR(double(after[0]) / after[1], 3.0, 0.3) << "the dragged width is the new proportion";
}
