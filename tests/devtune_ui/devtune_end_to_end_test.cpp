// devtune's main job against the real r7700sim with the demo installation:
// connect, expand a device, read, change a value in the inspector, see the
// workstation keep it and its live change reach the tree.

#include "devtune/widgets/UAInspector.h"
#include "common/widgets/UDivisorSpinEdit.h"
#include "devtune/ui/UDevtune.h"
#include "hosted_form.h"
#include "devtune/ui/UChangeAddress.h"
#include "common/widgets/UYSGrid.h"
#include "common/link/UIR7700Interfaces.h"
#include "devtune/ui/UProgress.h"
#include "common/link/UR7700Client.h"
#include "common/core/registry.h"
#include "modal_dialogs.h"
#include "wait_for.h"
#include "qt_printers.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QDBusConnection>
#include <QDir>
#include <QTimer>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTemporaryDir>
#include "tree_items.h"
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

#include <sys/prctl.h>

using namespace sardon;
using namespace sardon::devtune;

using sardon::devtune::testing::whenModal;
using sardon::testing::waitFor;

namespace {

class Simulator
{
public:
    Simulator() : m_classId(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Its standard error is the test runner's: should this test die
        // without its destructor (a sanitizer abort, a timeout), a simulator
        // left running would hold that pipe open and the runner would wait
        // for it forever. It goes when the test goes.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral(SARDON_BINARY_DIR "/bin/r7700sim"),
                        {QStringLiteral("--class-id"), m_classId, QStringLiteral("--fixture"),
                         QStringLiteral(SARDON_SOURCE_DIR "/data/demo/installation.xml"), QStringLiteral("-v"),
                         QStringLiteral("0")});
        const QString name = sardon::link::busNameForClassId(m_classId);
        m_started = m_process.waitForStarted(5000) && waitFor([&] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
        }, 10000);
    }
    ~Simulator()
    {
        // Only a running one: the id of a finished process is 0, and a
        // signal to 0 goes to the test's own process group.
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool started() const { return m_started; }
    const QString &classId() const { return m_classId; }

    // A call on the simulator's control interface; true when it answered.
    bool control(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(sardon::link::busNameForClassId(m_classId),
                                                           QLatin1String(sardon::link::kControlObjectPath),
                                                           QStringLiteral("ru.kavrel.Sardon.R7700Control"), method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }
    // Killed as a crashing workstation would go: no close notice.
    void kill()
    {
        if (const qint64 pid = m_process.processId(); pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    bool waitGone(int ms) { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms); }

private:
    QString m_classId;
    QProcess m_process;
    bool m_started = false;
};

// The settings of the demo's operator, in a file of the test's own.
QString operatorRegistry(const QTemporaryDir &dir, std::uint32_t flags = 0x70)
{
    const QString registryFile = dir.filePath(QStringLiteral("registry.ini"));
    sardon::Registry registry(registryFile);
    sardon::RegistryKey key = registry.openKey(sardon::devtune::kSettingsKeyPath, true);
    key.writeString(QStringLiteral("Login"), QStringLiteral("VADOZADIV"));
    key.writeString(QStringLiteral("PassWord"), QStringLiteral("1234"));
    key.writeInteger(QStringLiteral("Flags"), qint32(flags));
    return registryFile;
}

int rowNamed(const sardon::devtune::TAInspector &inspector, const QString &name)
{
    for (int row = 0; row < inspector.RowCount(); ++row)
        if (inspector.RowName(row) == name)
            return row;
    return -1;
}

// With SARDON_SCREENSHOT_DIR set, the test leaves pictures of what it went
// through there (the operator's view of each step).
void screenshot(QWidget &widget, const char *name, QWidget *over = nullptr)
{
    const QString dir = qEnvironmentVariable("SARDON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QPixmap picture = widget.grab();
    if (over) {
        // A box is a window of its own: drawn where it stands over the window.
        QPainter painter(&picture);
        const QPixmap box = over->grab();
        painter.drawPixmap((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 3, box);
        painter.setPen(Qt::darkGray);
        painter.drawRect((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 3, box.width() - 1,
                         box.height() - 1);
    }
    picture.save(QDir(dir).filePath(QLatin1String(name)));
}

// Connects, expands device 2 and reads "Шлейфы.Шлейф 1"; the inspector then
// shows that loop.
TreeItem readLoop1(TDevtuneForm &form)
{
    form.JoinMenuItemClick();
    if (!form.Connected())
        return nullptr;
    TreeItem root = items(form.DevTreeView())->topLevelItem(0);
    TreeItem device = childByText(root, QStringLiteral("Адрес : 2 Тип: СК-20"));
    if (!device)
        return nullptr;
    device->setExpanded(true);   // runs the wait for the description
    TreeItem loop = childByText(childByText(device, QStringLiteral("Шлейфы")), QStringLiteral("Шлейф 1"));
    if (!loop)
        return nullptr;
    items(form.DevTreeView())->setCurrentItem(loop);
    form.RefreshSpeedButtonClick();   // runs the wait for the reading
    return loop;
}

TEST(DevtuneEndToEnd, ReadChangeAndSeeTheWorkstationKeepIt)
{
    qputenv("SARDON_NO_KEYRING", "1");
    Simulator sim;
    ASSERT_TRUE(sim.started());
    QTemporaryDir dir;
    const QString registryFile = operatorRegistry(dir);

    const QString newName = QStringLiteral("Коридор 2");
    {
        sardon::devtune::testing::HostedForm form(registryFile);
        form.R7700Client()->setClassID(sim.classId());
        form.resize(900, 600);
        form.show();
        ASSERT_NE(readLoop1(form), nullptr);
        sardon::devtune::TAInspector *inspector = form.DevAInspector();
        const int nameRow = rowNamed(*inspector, QStringLiteral("Название"));
        ASSERT_GE(nameRow, 0);
        EXPECT_EQ(inspector->RowValue(rowNamed(*inspector, QStringLiteral("Тип"))), QStringLiteral("Пожарный дымовой"));
        EXPECT_EQ(inspector->RowValue(nameRow), QStringLiteral("Коридор"));

        inspector->OpenEditor(nameRow);
        screenshot(form, "devtune-inspector.png");
        inspector->CloseEditor();

        // The operator's edit goes out; the live change brings the value home.
        bool canExit = true;
        inspector->OnChangeValue(QString::fromStdString(inspector->Key()), QStringLiteral("Название"), newName, canExit);
        ASSERT_TRUE(waitFor([&] {
            return inspector->RowValue(rowNamed(*inspector, QStringLiteral("Название"))) == newName;
        }, 10000));
        const sardon::devtune::TDevNode *loop = form.devTree().FindByKey(std::stoi(inspector->Key()));
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->FindParam("Название")->GetText(), newName.toStdString());
        items(form.DevTreeView())->setCurrentItem(items(form.DevTreeView())->currentItem()->parent());   // "Шлейфы"
        EXPECT_EQ(form.currentDevPage(), TDevtuneForm::DevPage::Grid);
        screenshot(form, "devtune-grid.png");

        // The search's wait shows its bar moving while devices come in.
        bool shot = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *wait = qobject_cast<TProgressForm *>(QApplication::activeModalWidget());
            if (!wait || shot)
                return;
            shot = true;
            QTimer::singleShot(1200, wait, [&, wait] {
                screenshot(*wait, "devtune-search-wait.png");
                screenshot(form, "devtune-search-window.png");
            });
        });
        watch.start();
        form.SearchSpeedButtonClick();
        watch.stop();
        EXPECT_TRUE(shot);
        EXPECT_GE(items(form.DevTreeView())->topLevelItem(0)->childCount(), 8);
        form.JoinMenuItemClick();   // disconnect
    }

    // A fresh connection reads the value the workstation kept.
    sardon::devtune::testing::HostedForm again(registryFile);
    again.R7700Client()->setClassID(sim.classId());
    again.show();
    ASSERT_NE(readLoop1(again), nullptr);
    sardon::devtune::TAInspector *inspector = again.DevAInspector();
    EXPECT_EQ(inspector->RowValue(rowNamed(*inspector, QStringLiteral("Название"))), newName);
}

// The window against a simulator of its own, with the demo's operator.
class DevtuneAgainstTheSimulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("SARDON_NO_KEYRING", "1");
        ASSERT_TRUE(sim.started());
        form = std::make_unique<sardon::devtune::testing::HostedForm>(operatorRegistry(dir));
        form->R7700Client()->setClassID(sim.classId());
        form->resize(900, 600);
        form->show();
    }

    Simulator sim;
    QTemporaryDir dir;
    std::unique_ptr<TDevtuneForm> form;
};

// The workstation closes: the window says so, shows it is disconnected and
// empties the trees, instead of keeping a link nobody answers.
TEST_F(DevtuneAgainstTheSimulator, TheWorkstationsCloseNoticeDisconnectsTheWindow)
{
    TDevtuneForm &form = *this->form;
    ASSERT_NE(readLoop1(form), nullptr);
    ASSERT_TRUE(sim.control(QStringLiteral("CloseServer")));
    ASSERT_TRUE(waitFor([&] { return !form.Connected(); }, 10000));
    EXPECT_EQ(form.statusText(), QStringLiteral("Соединение: отсутствует"));
    EXPECT_EQ(items(form.DevTreeView())->topLevelItemCount(), 0);
    EXPECT_EQ(items(form.KeyTreeView())->topLevelItemCount(), 0);
    EXPECT_EQ(form.DevAInspector()->RowCount(), 0);
    ASSERT_NE(form.notice(), nullptr);
    EXPECT_TRUE(form.notice()->isVisible());
    EXPECT_TRUE(form.notice()->text().contains(QStringLiteral("закрыла соединение"))) << form.notice()->text().toStdString();
    screenshot(form, "devtune-closed.png", form.notice());
    EXPECT_TRUE(sim.waitGone(10000));
}

// The workstation is killed while devtune waits for the device list: the
// operator reads why in Russian, and closing that box finds an emptied
// window (this used to crash expanding a tree the disconnect had emptied).
TEST_F(DevtuneAgainstTheSimulator, AWorkstationKilledDuringTheDeviceListLeavesAnEmptyWindow)
{
    TDevtuneForm &form = *this->form;
    ASSERT_TRUE(sim.control(QStringLiteral("DelayAnswer"), {QStringLiteral("Получить список приборов"), 4000u}));
    QString text;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        // The disconnect is in while the box is up.
        waitFor([&] { return !form.Connected(); }, 5000);
        box->accept();
    });
    // The request blocks this thread; the workstation dies meanwhile.
    std::thread killer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        sim.kill();
    });
    form.JoinMenuItemClick();
    killer.join();
    EXPECT_FALSE(form.Connected());
    EXPECT_EQ(form.statusText(), QStringLiteral("Соединение: отсутствует"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Связь с рабочей станцией потеряна"))) << text.toStdString();
    // Nothing refills the emptied tree afterwards.
    EXPECT_FALSE(waitFor([&] { return items(form.DevTreeView())->topLevelItemCount() != 0; }, 200));
}

// A write the device refuses: the operator sees the device's words, and the
// inspector goes back to the value the device holds.
TEST_F(DevtuneAgainstTheSimulator, ARefusedWriteIsShownAndTheInspectorKeepsTheDevicesValue)
{
    TDevtuneForm &form = *this->form;
    form.JoinMenuItemClick();
    ASSERT_TRUE(form.Connected());
    TreeItem device = childByText(items(form.DevTreeView())->topLevelItem(0), QStringLiteral("Адрес : 2 Тип: СК-20"));
    ASSERT_NE(device, nullptr);
    device->setExpanded(true);
    TreeItem sensor = childByText(childByText(device, QStringLiteral("Термодатчики")), QStringLiteral("Датчик 1"));
    ASSERT_NE(sensor, nullptr);
    items(form.DevTreeView())->setCurrentItem(sensor);
    form.RefreshSpeedButtonClick();
    sardon::devtune::TAInspector *inspector = form.DevAInspector();
    const int row = rowNamed(*inspector, QStringLiteral("Порог"));
    ASSERT_GE(row, 0);
    const QString held = inspector->RowValue(row);
    EXPECT_EQ(held, QStringLiteral("55"));

    QString title, text;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        screenshot(form, "devtune-refused-write.png", box);
        box->accept();
    });
    bool canExit = true;
    inspector->OnChangeValue(QString::fromStdString(inspector->Key()), QStringLiteral("Порог"), QStringLiteral("-50"),
                             canExit);
    ASSERT_TRUE(waitFor([&] { return !text.isEmpty(); }, 10000));
    EXPECT_EQ(title, QStringLiteral("Запись параметра конфигурации прибора"));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(inspector->RowValue(rowNamed(*inspector, QStringLiteral("Порог"))), held);
}

// The program's command line: help without a display, and a screenshot that
// cannot be taken or a delay that cannot be waited is an error.
TEST(DevtuneProgram, CommandLineAnswersAndRefusesClearly)
{
    const QString program = QStringLiteral(SARDON_BINARY_DIR "/bin/devtune");
    QTemporaryDir dir;
    const struct {
        const char *what;
        QStringList arguments;
        bool display;
        int status;
        const char *output;
    } cases[] = {
        {"help without a display", {QStringLiteral("--help")}, false, 0, "--screenshot"},
        {"negative delay", {QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("a.png")),
                            QStringLiteral("--screenshot-delay"), QStringLiteral("-5")}, true, 2, "screenshot-delay"},
        {"verbosity out of range", {QStringLiteral("-v"), QStringLiteral("99")}, false, 2, "verbosity"},
        {"unwritable screenshot", {QStringLiteral("--screenshot"), QStringLiteral("/nonexistent/folder/a.png"),
                                   QStringLiteral("--screenshot-delay"), QStringLiteral("10")}, true, 1, "cannot save"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SARDON_REGISTRY"), dir.filePath(QStringLiteral("registry.ini")));
        env.insert(QStringLiteral("SARDON_NO_KEYRING"), QStringLiteral("1"));
        if (c.display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            // As on a machine without one: the X11 platform and no DISPLAY.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        process.setProcessEnvironment(env);
        process.start(program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status);
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        EXPECT_TRUE(output.contains(c.output)) << output.toStdString();
    }
}

} // namespace


namespace {

QStringList journalColumn(TYSGrid &grid, int col)
{
    QStringList texts;
    for (int row = 0; row < grid.RowCount(); ++row)
        texts << grid.CellDisplayText(row, col);
    return texts;
}

} // namespace

// Keys as an operator manages them: load, add, edit, read a code from a key
// presented at a reader, delete all, and every step in the journal; then the
// device commands.
TEST_F(DevtuneAgainstTheSimulator, KeysCommandsAndTheJournal)
{
    TDevtuneForm &form = *this->form;
    form.JoinMenuItemClick();
    ASSERT_TRUE(form.Connected());
    form.setMode(TDevtuneForm::Mode::Keys, true);
    TreeItems tree = items(form.KeyTreeView());
    TreeItem device = childByText(tree->topLevelItem(0), QStringLiteral("Адрес : 5 Тип: КДА-2"));
    ASSERT_NE(device, nullptr);
    device->setExpanded(true);   // both load commands under one wait
    ASSERT_EQ(itemTexts(device), (QStringList{"Ключ 1", "Ключ 2", "Ключ 3", "Ключ 100"}));
    EXPECT_TRUE(device->isExpanded());

    tree->setCurrentItem(device);
    EXPECT_TRUE(form.addKeyAction()->isEnabled());
    EXPECT_TRUE(form.deleteKeysAction()->isEnabled());
    EXPECT_FALSE(form.readKeyAction()->isEnabled());
    EXPECT_TRUE(form.commandActions().at(0)->isEnabled());
    tree->setCurrentItem(device->child(0));
    sardon::devtune::TAInspector *inspector = form.KeyAInspector();
    EXPECT_EQ(inspector->RowName(0), QStringLiteral("Код_ключа"));
    EXPECT_EQ(inspector->RowValue(1), QStringLiteral("Иванов"));
    EXPECT_TRUE(form.readKeyAction()->isEnabled());
    screenshot(form, "devtune-keys.png");

    // Added by the workstation as number 4, shown when its journal event comes.
    form.AddKeySpeedButtonClick();
    ASSERT_TRUE(waitFor([&] { return device->childCount() == 5; }, 10000));
    EXPECT_EQ(itemTexts(device), (QStringList{"Ключ 1", "Ключ 2", "Ключ 3", "Ключ 4", "Ключ 100"}));
    TreeItem four = device->child(3);
    tree->setCurrentItem(four);
    bool canExit = true;
    inspector->OnChangeValue(QString::fromStdString(inspector->Key()), QStringLiteral("Владелец"),
                             QStringLiteral("Кузнецов"), canExit);
    ASSERT_TRUE(waitFor([&] { return inspector->RowValue(1) == QStringLiteral("Кузнецов"); }, 10000));

    // A key presented at reader 1 of device 1 (the reader the settings name):
    // its code is typed into the key's code row, ready to be accepted.
    inspector->SetSelectedRow(2);
    whenModal<TProgressForm>([&](TProgressForm *) {
        sim.control(QStringLiteral("PresentKey"), {QStringLiteral("Доступ предоставлен"), 1u, 1u,
                                                   QStringLiteral("0F0E0D0C0B0A0908"), 12u, false});
    });
    form.ReadKeySpeedButtonClick();
    ASSERT_NE(inspector->Editor(), nullptr);
    EXPECT_EQ(inspector->SelectedRow(), 0);
    screenshot(form, "devtune-key-code.png");
    QTest::keyClick(inspector->Editor(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return inspector->RowValue(0) == QStringLiteral("0F0E0D0C0B0A0908"); }, 10000));

    // The device's journal in keys mode lists the steps.
    tree->setCurrentItem(device);
    form.keyJournalAction()->trigger();
    EXPECT_TRUE(form.keyJournalShown());
    const QStringList changes = journalColumn(*form.KeyHistoryYSGrid(), 2);
    EXPECT_EQ(changes.mid(changes.size() - 3), (QStringList{"Добавлен ключ 4", "Ключ 4.Владелец=Кузнецов",
                                                           "Ключ 4.Код ключа=0F0E0D0C0B0A0908"}))
        << changes.join('|').toStdString();
    screenshot(form, "devtune-keys-journal.png");

    form.DelAllKeySpeedButtonClick();
    ASSERT_TRUE(waitFor([&] { return device->childCount() == 0; }, 10000));
    ASSERT_TRUE(waitFor([&] {
        return journalColumn(*form.KeyHistoryYSGrid(), 2).endsWith(QStringLiteral("Удаление всех ключей из прибора"));
    }, 10000));

    // Device commands, on the configuration side: the root's journal lists all.
    form.setMode(TDevtuneForm::Mode::Configuration, true);
    TreeItem four4 = childByText(items(form.DevTreeView())->topLevelItem(0), QStringLiteral("Адрес : 4 Тип: СК-10"));
    ASSERT_NE(four4, nullptr);
    items(form.DevTreeView())->setCurrentItem(four4);
    whenModal<TChangeAddressForm>([&](TChangeAddressForm *dialog) {
        dialog->AddressEdit()->SetValue(12);
        screenshot(form, "devtune-change-address.png", dialog);
        dialog->accept();
    });
    form.ChangeAddressMenuItemClick();
    EXPECT_EQ(four4->text(0), QStringLiteral("Адрес : 12 Тип: СК-10"));
    EXPECT_NE(childByText(tree->topLevelItem(0), QStringLiteral("Адрес : 12 Тип: СК-10")), nullptr);
    form.TypeVersionMenuItemClick();   // answered under the new address
    EXPECT_EQ(four4->text(0), QStringLiteral("Адрес : 12 Тип: СК-10"));

    items(form.DevTreeView())->setCurrentItem(items(form.DevTreeView())->topLevelItem(0));
    form.devJournalAction()->trigger();
    EXPECT_EQ(form.currentDevPage(), TDevtuneForm::DevPage::Journal);
    const QStringList devices = journalColumn(*form.DevHistoryYSGrid(), 3);
    EXPECT_TRUE(devices.contains(QStringLiteral("2")) && devices.contains(QStringLiteral("5"))) << devices.join('|').toStdString();
    screenshot(form, "devtune-journal.png");
}
