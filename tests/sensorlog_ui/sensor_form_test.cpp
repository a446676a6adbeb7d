// The sensor dialog's modes, pages, tree texts and OK rules, and the main
// window's availability rules and "Датчик не выбран".

#include "adc_service.h"

#include "common/widgets/UYSGrid.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/config_lists.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorForm.h"
#include "sensorlog/ui/USensorlog.h"
#include "sensorlog/ui/password_form.h"
#include "sensorlog/ui/save_form.h"
#include "sensorlog/ui/loading_form.h"
#include "sensorlog/core/acp_file.h"
#include "common/core/date_time_value.h"
#include "common/keyring/keyring_notice.h"

#include "wait_for.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace sardon::sensorlog;
using sardon::testing::waitFor;

namespace {

// Fixture: zone 1, device 2 and loops 2/1, 2/2 and 2/3 in the lists. The store holds sensors 2/1,
// which is live, and 2/2, which the restore test expects among the deleted ones. Loop 2/3 has no
// sensor, so it is the only loop left to add.
class SensorFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lists.addZone(1, QStringLiteral("Первый этаж"));
        lists.addDevice(2, QStringLiteral("СК-20"));
        lists.addLoop(2, 1, 1, QStringLiteral("Коридор"));
        lists.addLoop(2, 2, 0, QStringLiteral("Кухня"));
        lists.addLoop(2, 3, 1, QStringLiteral("Склад"));
        store.UpsertSensor(2, 1, 1, 1.0, 3, 120, 4);
        store.SetLoopType(2, 1, 0x0103, 1.0);
        store.UpsertSensor(2, 2, 0, 1.0, 5, 60, 1);
    }

    // Walks each top-level item depth first and collects the texts of childless items in tree
    // order. The lambda is held in a std::function so that it can call itself.
    static QStringList leaves(QTreeWidget *tree)
    {
        QStringList out;
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
            if (item->childCount() == 0)
                out << item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i));
        return out;
    }

    TSensorRecords store;
    TConfigLists lists;
    TSensorForm form;
};

} // namespace

// Both modes are checked after adjustSize, because a layout may shrink the dialog below the width
// that all tab captions need.
TEST_F(SensorFormTest, AllPageCaptionsFitWhateverTheLayoutMakesOfTheSize)
{
    for (const auto mode : {TSensorDialogMode::Add, TSensorDialogMode::Delete}) {
        form.setup(mode, store, lists, true, nullptr);
        form.adjustSize(); // as a caller centring the dialog may do
        EXPECT_GE(form.pages()->width(), form.pages()->tabBar()->sizeHint().width()) << int(mode);
    }
}

TEST_F(SensorFormTest, AddOffersOnlyNewLoopsAndRefusesAnExistingOne)
{
    form.setup(TSensorDialogMode::Add, store, lists, true, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Добавление датчика"));
    EXPECT_EQ(form.okButton()->text(), QStringLiteral("Принять"));
    EXPECT_EQ(form.closeButton()->text(), QStringLiteral("Закрыть"));
    EXPECT_TRUE(form.pages()->isTabVisible(TSensorForm::PageByDevice));
    EXPECT_FALSE(form.pages()->isTabVisible(TSensorForm::PageByType));
    EXPECT_EQ(form.intervalEdit()->value(), 60);
    form.addressEdit()->setValue(2);
    form.loopEdit()->setValue(1);
    // 2/1 already has a sensor, so OK stays disabled. Loop 4 is not in the store, so OK turns on.
    EXPECT_FALSE(form.okButton()->isEnabled()); // already a sensor
    form.loopEdit()->setValue(4);
    EXPECT_TRUE(form.okButton()->isEnabled());

    QTreeWidget *devices = form.tree(TSensorForm::PageByDevice);
    EXPECT_EQ(devices->topLevelItem(0)->text(0), QStringLiteral("Датчики"));
    EXPECT_TRUE(devices->topLevelItem(0)->isExpanded());
    // Only 2/3 is offered on the device page, because 2/1 and 2/2 already have sensors.
    EXPECT_EQ(leaves(devices), QStringList{QStringLiteral("Шлейф: 3 (Склад), раздел: 1")});
    form.pages()->setCurrentIndex(TSensorForm::PageByDevice);
    // On a tree page, OK depends on checked leaves, not on the edit fields, and none is checked
    // yet.
    EXPECT_FALSE(form.okButton()->isEnabled());
    // The path goes from the root, to the device, to the loop leaf.
    devices->topLevelItem(0)->child(0)->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(form.okButton()->isEnabled());
    const auto orders = form.orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].address, 2);
    EXPECT_EQ(orders[0].loop, 3);
    EXPECT_EQ(orders[0].interval, 60);
}

TEST_F(SensorFormTest, FileSourceShowsOnlyTheSensorPage)
{
    // The fourth argument false stands for a file source; only the single-sensor page is then
    // offered.
    form.setup(TSensorDialogMode::Add, store, lists, false, nullptr);
    EXPECT_TRUE(form.pages()->isTabVisible(TSensorForm::PageSensor));
    EXPECT_FALSE(form.pages()->isTabVisible(TSensorForm::PageByDevice));
    EXPECT_FALSE(form.pages()->isTabVisible(TSensorForm::PageByZone));
}

TEST_F(SensorFormTest, EditLocksTheSensorAndWantsAChange)
{
    form.setup(TSensorDialogMode::Edit, store, lists, true, store.find(2, 1));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Изменение параметров считывания АЦП"));
    EXPECT_FALSE(form.addressEdit()->isEnabled());
    EXPECT_FALSE(form.pages()->isTabVisible(TSensorForm::PageByDevice));
    EXPECT_EQ(form.intervalEdit()->value(), 120);
    // In edit mode, OK needs some value to differ from the sensor's own. The threshold goes from 4
    // to 5 to enable it and back to 4 to disable it again.
    EXPECT_FALSE(form.okButton()->isEnabled());
    form.thresholdEdit()->setValue(5);
    EXPECT_TRUE(form.okButton()->isEnabled());
    form.thresholdEdit()->setValue(4);
    EXPECT_FALSE(form.okButton()->isEnabled());
}

TEST_F(SensorFormTest, DeleteListsLiveSensorsRestoreListsDeletedOnes)
{
    form.setup(TSensorDialogMode::Delete, store, lists, true, store.find(2, 1));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Удаление датчика"));
    EXPECT_EQ(form.okButton()->text(), QStringLiteral("Удалить"));
    EXPECT_TRUE(form.okButton()->isEnabled());
    // Delete lists only live sensors, so 2/1 appears and 2/2 does not.
    EXPECT_EQ(leaves(form.tree(TSensorForm::PageByType)), QStringList{QStringLiteral("Шлейф:1 (Коридор), Прибор: 2")});

    form.setup(TSensorDialogMode::RestoreList, store, lists, true, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Восстановить удалённые датчики"));
    EXPECT_FALSE(form.pages()->isTabVisible(TSensorForm::PageSensor));
    EXPECT_EQ(form.pages()->currentIndex(), int(TSensorForm::PageByDevice));
    EXPECT_EQ(leaves(form.tree(TSensorForm::PageByZone)),
              QStringList{QStringLiteral("Шлейф:2 (Кухня), прибор: 2")});
    // Checking a group checks its leaves; restoring uses 60 s and threshold 1.
    form.tree(TSensorForm::PageByDevice)->topLevelItem(0)->setCheckState(0, Qt::Checked);
    const auto orders = form.orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].interval, 60);
    EXPECT_EQ(orders[0].threshold, 1);
    // A screenshot is written only when the folder variable is set; otherwise nothing is saved.
    if (!qEnvironmentVariableIsEmpty("SARDON_SCREENSHOT_DIR")) {
        form.tree(TSensorForm::PageByDevice)->expandAll();
        form.grab().save(qEnvironmentVariable("SARDON_SCREENSHOT_DIR") + QStringLiteral("/sensorlog-restore-dialog.png"));
    }
}

// ------------------------------------------------------------- main window

namespace {

// Runs act once, as soon as ready() holds, from a timer: never from inside a
// wait of its own, so a modal loop opened meanwhile cannot stall it.
void whenReady(std::function<bool()> ready, std::function<void()> act)
{
    // The timer has no parent and polls every 5 ms. It is stopped and queued for deletion before
    // act runs, so a modal loop opened by act cannot fire it a second time.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(5);
}

// Answers the next modal box or dialog with its button of this text.
void answerNextModal(const QString &button, QString *seenTitle = nullptr, QString *seenText = nullptr)
{
    // Everything is captured by value because the check runs after this function returns; the
    // seenTitle and seenText targets must outlive the modal. The first button whose text matches
    // is clicked. If none matches, the modal is left open.
    whenReady([] { return QApplication::activeModalWidget() != nullptr; }, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (seenTitle)
            *seenTitle = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal); box && seenText)
            *seenText = box->text();
        for (QPushButton *b : modal->findChildren<QPushButton *>()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
    });
}

} // namespace

TEST(SensorlogWindow, FileSourceAddDeleteRestore)
{
    QTemporaryDir dir;
    TSensorlogSession session;
    TSensorlogSettings settings;
    settings.acpFile = dir.filePath(QStringLiteral("w.acp"));
    session.setSettings(settings);
    TSensorlogForm window(session);
    session.OpenDataSource();
    window.show();
    // For a file source, adding is open, but restoring by list is not. Editing needs a selected
    // row.
    EXPECT_TRUE(window.addAction()->isEnabled());
    EXPECT_FALSE(window.restoreListAction()->isEnabled());
    EXPECT_FALSE(window.editAction()->isEnabled());

    // Nothing selected: the action is cancelled with a message.
    QString title, text;
    // The answer is scheduled before the call, because DeleteSensorClick blocks in the modal box
    // until it is answered.
    answerNextModal(QStringLiteral("Ok"), &title, &text);
    window.DeleteSensorClick();
    EXPECT_EQ(title, QStringLiteral("Действие отменено"));
    EXPECT_EQ(text, QStringLiteral("Датчик не выбран"));

    // Add 3/2 through the dialog.
    whenReady([&] { return window.sensorForm()->isVisible(); }, [&] {
        window.sensorForm()->addressEdit()->setValue(3);
        window.sensorForm()->loopEdit()->setValue(2);
        window.sensorForm()->okButton()->click();
    });
    window.AddSensorClick();
    ASSERT_EQ(window.grid()->RowCount(), 1);
    window.grid()->SelectRow(0);
    // Action availability follows the selection after the event loop runs, hence the wait.
    ASSERT_TRUE(waitFor([&] { return window.editAction()->isEnabled(); }));
    EXPECT_FALSE(window.restoreAction()->isEnabled());

    // Deleting asks for confirmation, and this answers it with the delete button.
    answerNextModal(QStringLiteral("Удалить"));
    window.DeleteSensorClick();
    EXPECT_EQ(session.store()[0].state, kStateDeleted);
    EXPECT_FALSE(window.editAction()->isEnabled());
    EXPECT_FALSE(window.deleteAction()->isEnabled());
    EXPECT_TRUE(window.restoreAction()->isEnabled());

    // Restoring a deleted sensor brings it back as added with no dialog, so edit reopens and
    // restore closes.
    window.RestoreSensorClick();
    EXPECT_EQ(session.store()[0].state, kStateAdded);
    EXPECT_TRUE(window.editAction()->isEnabled());
    EXPECT_FALSE(window.restoreAction()->isEnabled());
}

TEST(SensorlogWindow, ServiceSensorsFillTheGridAndThePasswordIsAsked)
{
    sardon::sim::AdcServiceOptions options;
    options.liveIntervalMs = 0;
    options.historyDays = 1;
    // A 1800-second step gives 48 history steps per sensor for the day.
    options.historyStepSeconds = 1800;
    options.password = QStringLiteral("7700");
    sardon::sim::AdcService service(sardon::sim::AdcInstallation::demo(nullptr), options);
    ASSERT_NO_THROW(service.listen(QHostAddress::LocalHost, 0));
    TSensorlogSession session;
    TSensorlogSettings settings;
    settings.source = kSourceRemote;
    settings.port = service.serverPort();
    session.setSettings(settings);
    TSensorlogForm window(session);
    window.show();
    // Without a keyring the dialog says that "remember" cannot be kept.
    qputenv("SARDON_NO_KEYRING", "1");
    sardon::KeyringNotice::reset();
    QString title, notice;
    // The password answer is scheduled before the source is opened, so it is already waiting when
    // the dialog appears.
    whenReady([&] { return window.passwordForm()->isVisible(); }, [&] {
        title = window.passwordForm()->windowTitle();
        if (window.passwordForm()->notice()->isVisibleTo(window.passwordForm()))
            notice = window.passwordForm()->notice()->text();
        window.passwordForm()->passwordEdit()->setText(QStringLiteral("7700"));
        window.passwordForm()->okButton()->click();
    });
    session.OpenDataSource();
    // The grid is full when it has one row per sensor of the installation, which happens only
    // after the password was accepted.
    ASSERT_TRUE(waitFor([&] { return window.grid()->RowCount() == int(service.installation().sensors.size()); }));
    EXPECT_EQ(title, QStringLiteral("Безопасность"));
    EXPECT_EQ(notice, sardon::passwordNotRememberedText(QStringLiteral("хранилище паролей отключено")));
    EXPECT_TRUE(window.addAction()->isEnabled());
    EXPECT_TRUE(window.restoreListAction()->isEnabled());
    EXPECT_EQ(window.grid()->CellDisplayText(0, 0), QStringLiteral("2"));
    if (!qEnvironmentVariableIsEmpty("SARDON_SCREENSHOT_DIR"))
        window.grab().save(qEnvironmentVariable("SARDON_SCREENSHOT_DIR") + QStringLiteral("/sensorlog-grid.png"));
}

namespace {

// Encodes one record and adds its bytes to the end of the buffer.
template <typename R>
void append(std::vector<std::uint8_t> &bytes, const R &record)
{
    const auto r = encodeAcpRecord(record);
    bytes.insert(bytes.end(), r.begin(), r.end());
}

std::vector<std::uint8_t> acpHeader()
{
    const auto header = encodeAcpFileHeader();
    return {header.begin(), header.end()};
}

// An unreadable file yields an empty buffer rather than an error.
std::vector<std::uint8_t> readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

// The main window over a data file of these bytes.
struct FileWindow {
    // The window is built before OpenDataSource, so it sees the load as it happens.
    explicit FileWindow(const std::vector<std::uint8_t> &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        f.close();
        TSensorlogSettings settings;
        settings.acpFile = path;
        session.setSettings(settings);
        window = std::make_unique<TSensorlogForm>(session);
        session.OpenDataSource();
        window->show();
    }
    // dir is declared before path, so it is constructed first and path can be built inside it. The
    // window is destroyed before the session it was given.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("d.acp"));
    TSensorlogSession session;
    std::unique_ptr<TSensorlogForm> window;
};

} // namespace

// The grid's context menu offers exactly what the toolbar and the menu offer:
// a stopped sensor is not "restored" into running, a deleted one is not edited.
TEST(SensorlogWindow, GridMenuFollowsTheSensorActionsAvailability)
{
    std::vector<std::uint8_t> bytes = acpHeader();
    // Two sensors: 1/1 in state 2, called stopped below, and 1/2 deleted with an interval of 40.
    append(bytes, AcpSettings{1, 1, 2, 30, 2, 1.0});
    append(bytes, AcpSettings{1, 2, 3, 40, kStateDeleted, 1.0});
    FileWindow w(bytes);
    TSensorlogForm &window = *w.window;
    TSensorlogSession &session = w.session;
    const QString &path = w.path;
    ASSERT_EQ(window.grid()->RowCount(), 2);

    const auto openMenuOn = [&](int row) {
        // The signal is emitted at the centre of the row's second cell, which selects that row
        // before the menu's items are read.
        emit window.grid()->customContextMenuRequested(window.grid()->CellRect(row, 1).center());
        EXPECT_EQ(window.grid()->SelectedRow(), row);
        std::map<QString, QAction *> items;
        for (QAction *a : window.gridMenu()->actions())
            items[a->text()] = a;
        return items;
    };
    constexpr std::uint8_t kStopped = 2;
    struct {
        int row;
        std::uint8_t state;
        bool editable, restorable;
    } const cases[] = {{0, kStopped, true, false}, {1, kStateDeleted, false, true}};
    for (const auto &c : cases) {
        auto items = openMenuOn(c.row);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[QStringLiteral("Править")]->isEnabled(), c.editable) << c.row;
        EXPECT_EQ(items[QStringLiteral("Удалить")]->isEnabled(), c.editable) << c.row;
        EXPECT_EQ(items[QStringLiteral("Восстановить")]->isEnabled(), c.restorable) << c.row;
        // The menu is hidden before the action runs, so no popup is left open.
        window.gridMenu()->hide();
        // The file size is noted beforehand: if no command was written, the file does not grow.
        const qint64 fileSize = QFileInfo(path).size();
        // Restore is triggered for both rows. The stopped sensor must keep its state and leave the
        // file untouched, while the deleted one comes back as added with its interval of 40.
        items[QStringLiteral("Восстановить")]->trigger();
        const TSensorRecord &sensor = session.store()[std::size_t(c.row)];
        if (c.restorable) {
            EXPECT_EQ(sensor.state, kStateAdded) << c.row;
            EXPECT_EQ(sensor.interval, 40);
        } else {
            EXPECT_EQ(sensor.state, c.state) << "restore started a stopped sensor";
            EXPECT_EQ(QFileInfo(path).size(), fileSize) << "a command was written";
        }
    }
}


// "Сохранить как файл с АЦП статистикой" from the "Файл" menu: the scopes,
// the append choice, and the choices kept for the next time.
TEST(SensorlogWindow, SavingWritesTheChosenScopeAndKeepsTheChoices)
{
    // Record times are set a few seconds past midnight today, so the current period includes them.
    const double today = std::floor(sardon::datetime::now());
    // The file holds two settings records followed by two samples, interleaved by time rather than
    // grouped by sensor.
    const AcpSettings s11{1, 1, 2, 30, 3, today + 1.0 / 86400}, s23{2, 3, 1, 60, 3, today + 2.0 / 86400};
    const AcpSample a11{1, 1, 40, today + 3.0 / 86400}, a23{2, 3, 90, today + 4.0 / 86400};
    std::vector<std::uint8_t> file = acpHeader();
    append(file, s11);
    append(file, s23);
    append(file, a11);
    append(file, a23);
    FileWindow w(file);
    TSensorlogForm &window = *w.window;
    TSensorlogSession &session = w.session;
    QTemporaryDir &dir = w.dir;
    window.grid()->SelectRow(0);
    ASSERT_TRUE(waitFor([&] { return window.editAction()->isEnabled(); }));
    const QString out = dir.filePath(QStringLiteral("out.acp"));

    // A fresh installation: no file name, the first scope, replacing.
    bool sawDefaults = false;
    whenReady([&] { return window.saveForm()->isVisible(); }, [&] {
        TSaveForm *form = window.saveForm();
        sawDefaults = form->fileEdit()->text().isEmpty() && form->scopeButton(AcpSaveScope::CurrentSensorPeriod)->isChecked()
                      && !form->appendBox()->isChecked() && !form->okButton()->isEnabled();
        form->fileEdit()->setText(out);
        form->scopeButton(AcpSaveScope::AllSensorsAll)->setChecked(true);
        form->okButton()->click();
    });
    window.SaveClick();
    EXPECT_TRUE(sawDefaults);
    // Saving all sensors regroups the records by sensor: 1/1's settings and sample, then 2/3's.
    std::vector<std::uint8_t> expected = acpHeader();
    append(expected, s11);
    append(expected, a11);
    append(expected, s23);
    append(expected, a23);
    EXPECT_EQ(readBytes(out), expected) << "every sensor, one after another";
    EXPECT_EQ(session.settings().saveFileName, out);
    // The all-sensors scope is stored as 3 and the current-sensor period as 0. Replacing keeps
    // notRewrite false.
    EXPECT_EQ(session.settings().saveData, 3);
    EXPECT_FALSE(session.settings().notRewrite);
    EXPECT_FALSE(window.saveProgressForm()->isVisible());
    EXPECT_EQ(window.saveProgressForm()->windowTitle(), QStringLiteral("sensorlog [сохранение в файл]"));

    // The stored choices come back; the shown sensor's period is appended.
    bool sawStored = false;
    whenReady([&] { return window.saveForm()->isVisible(); }, [&] {
        TSaveForm *form = window.saveForm();
        sawStored = form->fileEdit()->text() == out && form->scopeButton(AcpSaveScope::AllSensorsAll)->isChecked();
        form->scopeButton(AcpSaveScope::CurrentSensorPeriod)->setChecked(true);
        form->appendBox()->setChecked(true);
        form->okButton()->click();
    });
    window.SaveClick();
    EXPECT_TRUE(sawStored);
    // Appending adds only 1/1's records after the existing bytes, without a second header.
    append(expected, s11);
    append(expected, a11);
    EXPECT_EQ(readBytes(out), expected);
    EXPECT_TRUE(session.settings().notRewrite);
    EXPECT_EQ(session.settings().saveData, 0);

    // Appending onto a file that is not ours leaves it alone and says so.
    const QString foreign = dir.filePath(QStringLiteral("foreign.acp"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an acp file at all");
    }
    // The stored append choice is still on, so this save tries to append onto the foreign file.
    whenReady([&] { return window.saveForm()->isVisible(); }, [&] {
        window.saveForm()->fileEdit()->setText(foreign);
        window.saveForm()->okButton()->click();
    });
    QString title;
    // The wait is for a message box in particular, because the save dialog itself is also a modal
    // widget.
    whenReady([&] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; }, [&] {
        title = QApplication::activeModalWidget()->windowTitle();
        for (QPushButton *b : QApplication::activeModalWidget()->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Ok"))
                b->click();
    });
    window.SaveClick();
    EXPECT_EQ(title, QStringLiteral("Сообщение"));
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The foreign file's bytes are exactly as written, so nothing was appended.
    EXPECT_EQ(f.readAll(), QByteArray("not an acp file at all"));
}
