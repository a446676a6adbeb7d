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

#include "wait_for.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace sardon::sensorlog;
using sardon::testing::waitFor;

namespace {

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
    EXPECT_FALSE(form.okButton()->isEnabled()); // already a sensor
    form.loopEdit()->setValue(4);
    EXPECT_TRUE(form.okButton()->isEnabled());

    QTreeWidget *devices = form.tree(TSensorForm::PageByDevice);
    EXPECT_EQ(devices->topLevelItem(0)->text(0), QStringLiteral("Датчики"));
    EXPECT_TRUE(devices->topLevelItem(0)->isExpanded());
    EXPECT_EQ(leaves(devices), QStringList{QStringLiteral("Шлейф: 3 (Склад), раздел: 1")});
    form.pages()->setCurrentIndex(TSensorForm::PageByDevice);
    EXPECT_FALSE(form.okButton()->isEnabled());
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
    EXPECT_TRUE(window.addAction()->isEnabled());
    EXPECT_FALSE(window.restoreListAction()->isEnabled());
    EXPECT_FALSE(window.editAction()->isEnabled());

    // Nothing selected: the action is cancelled with a message.
    QString title, text;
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
    ASSERT_TRUE(waitFor([&] { return window.editAction()->isEnabled(); }));
    EXPECT_FALSE(window.restoreAction()->isEnabled());

    answerNextModal(QStringLiteral("Удалить"));
    window.DeleteSensorClick();
    EXPECT_EQ(session.store()[0].state, kStateDeleted);
    EXPECT_FALSE(window.editAction()->isEnabled());
    EXPECT_FALSE(window.deleteAction()->isEnabled());
    EXPECT_TRUE(window.restoreAction()->isEnabled());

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
    QString title;
    whenReady([&] { return window.passwordForm()->isVisible(); }, [&] {
        title = window.passwordForm()->windowTitle();
        window.passwordForm()->passwordEdit()->setText(QStringLiteral("7700"));
        window.passwordForm()->okButton()->click();
    });
    session.OpenDataSource();
    ASSERT_TRUE(waitFor([&] { return window.grid()->RowCount() == int(service.installation().sensors.size()); }));
    EXPECT_EQ(title, QStringLiteral("Безопасность"));
    EXPECT_TRUE(window.addAction()->isEnabled());
    EXPECT_TRUE(window.restoreListAction()->isEnabled());
    EXPECT_EQ(window.grid()->CellDisplayText(0, 0), QStringLiteral("2"));
    if (!qEnvironmentVariableIsEmpty("SARDON_SCREENSHOT_DIR"))
        window.grab().save(qEnvironmentVariable("SARDON_SCREENSHOT_DIR") + QStringLiteral("/sensorlog-grid.png"));
}
