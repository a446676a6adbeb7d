// devtune's main window against a workstation on the test's private bus:
// connecting, rights, device lists, database notices, waits and their
// cancelling, and the configuration pages (description, reading, writing,
// live changes).

#include "devtune/widgets/UAInspector.h"
#include "devtune/ui/UDevtune.h"
#include "hosted_form.h"
#include "devtune/ui/devtune_icons.h"
#include "devtune/ui/window_bounds.h"
#include "common/widgets/UDivisorSpinEdit.h"
#include "devtune/ui/UProgress.h"
#include "common/link/UR7700Client.h"
#include "common/keyring/keyring_notice.h"
#include "devtune/ui/USequrity.h"
#include "devtune/ui/USettingsForm.h"
#include "common/widgets/UYSGrid.h"
#include "common/widgets/help_open.h"
#include "common/widgets/setup_note.h"
#include "common/core/registry.h"
#include "wait_for.h"
#include "modal_dialogs.h"
#include "workstation_stub.h"
#include "help_coverage.h"
#include "qt_printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QStyle>
#include <QTimer>
#include "tree_items.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sardon;
using namespace sardon::devtune;

using sardon::devtune::testing::StubOptions;
using sardon::devtune::testing::WorkstationStub;
using sardon::devtune::testing::whenModal;
using sardon::testing::waitFor;

namespace {

// The settings a window starts with. In these tests the flag bits vary from the 0x70 default: 0x72
// makes the window connect by itself, 0x71 puts captions under the tool buttons, and 0x30 clears
// bit 6, which decides whether a mode switch keeps the same device selected.
struct Login
{
    QString login;
    QString password;
    std::uint32_t flags = 0x70;
};

// Each test builds its windows against a WorkstationStub from the test helpers. m_dir gives every
// test its own settings file, so no login, flags or window state carries over from one test to the
// next.
class DevtuneWindowTest : public ::testing::Test
{
protected:
    // A settings file of its own per test; the password goes where an older
    // version left it, as no keyring is reachable here.
    QString registryWith(const Login &l)
    {
        // The file name is fixed, so a second call in the same test rewrites the same file.
        // FirstStartSaysHowToConnect relies on this when it opens a known operator after a first
        // start.
        const QString path = m_dir.filePath(QStringLiteral("registry.ini"));
        sardon::Registry registry(path);
        sardon::RegistryKey key = registry.openKey(sardon::devtune::kSettingsKeyPath, true);
        key.writeString(QStringLiteral("Login"), l.login);
        key.writeString(QStringLiteral("PassWord"), l.password);
        key.writeInteger(QStringLiteral("Flags"), qint32(l.flags));
        // The values are written out before the path is handed to a form, so the form reading that
        // file finds them.
        registry.sync();
        return path;
    }

    // Creates the window on its own settings file and aims its client at the stub's class id, so
    // the link reaches this test's stub. It only shows the window and never connects.
    std::unique_ptr<TDevtuneForm> window(const WorkstationStub &stub, const Login &l)
    {
        auto form = std::make_unique<sardon::devtune::testing::HostedForm>(registryWith(l));
        form->R7700Client()->setClassID(stub.classId());
        form->resize(900, 600);
        form->show();
        return form;
    }

    // Uses the demo operator with the default flags and presses Connect. It does not check the
    // outcome; tests that need a link assert Connected themselves.
    std::unique_ptr<TDevtuneForm> connected(const WorkstationStub &stub)
    {
        auto form = window(stub, {sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword});
        form->JoinMenuItemClick();
        return form;
    }

    // Takes the index-th child of the first top-level item, which is the workstation root; index 0
    // is device 1.
    static TreeItem deviceItem(QTreeView *tree, int index)
    {
        return items(tree)->topLevelItem(0)->child(index);
    }

    // Expands device 1 and waits for its description.
    static TreeItem expandDevice1(TDevtuneForm &form)
    {
        TreeItem device = deviceItem(form.DevTreeView(), 0);
        device->setExpanded(true);
        // An unloaded device holds a single placeholder child, so more than one child means its
        // description arrived. The result of the wait is ignored; callers check the children they
        // need.
        waitFor([&] { return device->childCount() > 1; }, 5000);
        return device;
    }

    // Expands device 1, reads it and shows "Общие" in the inspector.
    static sardon::devtune::TAInspector *readCommon(TDevtuneForm &form)
    {
        // Refresh on the device node reads the whole device. Only after that is "Общие" selected,
        // so the inspector lists values that were already read.
        TreeItem device = expandDevice1(form);
        items(form.DevTreeView())->setCurrentItem(device);
        form.RefreshSpeedButtonClick();
        items(form.DevTreeView())->setCurrentItem(childByText(device, QStringLiteral("Общие")));
        return form.DevAInspector();
    }

    // Returns -1 when no row carries the name; callers assert on that before using the row.
    static int rowNamed(const sardon::devtune::TAInspector &inspector, const QString &name)
    {
        for (int row = 0; row < inspector.RowCount(); ++row)
            if (inspector.RowName(row) == name)
                return row;
        return -1;
    }

    // Offers `value` for `row` as the inspector's editor does when it is
    // accepted, answering the box that refuses it; returns the box's text.
    static QString refusedEdit(sardon::devtune::TAInspector &inspector, const QString &row, const QString &value,
                               bool &canExit)
    {
        QString text;
        // The box is modal and comes up during OnChangeValue, so its handler must be registered
        // before the call; it records the text and accepts the box.
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            box->accept();
        });
        // Reset to true so that a false afterwards can only come from this refusal.
        canExit = true;
        inspector.OnChangeValue(QString::fromStdString(inspector.Key()), row, value, canExit);
        return text;
    }

    void SetUp() override
    {
        // With no keyring, the password stays in the settings file written by registryWith; the
        // window reads it from there.
        qputenv("SARDON_NO_KEYRING", "1");
        ASSERT_TRUE(m_dir.isValid());
    }

    QTemporaryDir m_dir;
};

// All four pairs of auto-connect and cancel run against one stub, each with a fresh window.
TEST_F(DevtuneWindowTest, SecurityDialogAsksForAMissingLoginAndItsCancelLeavesNoError)
{
    const struct {
        bool autoConnect;
        bool cancel;
    } cases[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    WorkstationStub stub;
    ASSERT_TRUE(stub.attached());
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "auto " << c.autoConnect << " cancel " << c.cancel);
        bool asked = false;
        whenModal<TSequrityForm>([&](TSequrityForm *dialog) {
            asked = true;
            if (c.cancel) {
                dialog->reject();
                return;
            }
            // The dialog's first line edit takes the login and the second the password, in the
            // order findChildren returns them.
            dialog->findChildren<QLineEdit *>().at(0)->setText(sardon::devtune::testing::kOperator);
            dialog->findChildren<QLineEdit *>().at(1)->setText(sardon::devtune::testing::kOperatorPassword);
            dialog->accept();
        });
        // An empty login and password make the window ask for them. With 0x72 the window connects
        // by itself; otherwise Connect is queued with singleShot(0), so it runs from the event
        // loop while waitFor watches for the dialog.
        auto form = window(stub, {{}, {}, c.autoConnect ? 0x72u : 0x70u});
        if (!c.autoConnect)
            QTimer::singleShot(0, form.get(), &TDevtuneForm::JoinMenuItemClick);
        ASSERT_TRUE(waitFor([&] { return asked; }, 5000));
        if (c.cancel) {
            // No error box follows, and the program stays disconnected.
            EXPECT_FALSE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }, 200));
            EXPECT_FALSE(form->Connected());
            EXPECT_EQ(form->statusText(), QStringLiteral("Соединение: отсутствует"));
        } else {
            ASSERT_TRUE(waitFor([&] { return items(form->DevTreeView())->topLevelItemCount() == 1; }, 5000));
            EXPECT_TRUE(form->Connected());
            EXPECT_EQ(form->statusText(), QStringLiteral("Соединение: есть"));
        }
    }
}

// Without a keyring the login dialog says, the first time only, that the
// password will not be remembered: the suite's one text, before it is typed.
TEST_F(DevtuneWindowTest, NoKeyringIsToldInTheLoginDialogOnce)
{
    // The once-only notice is counted per process, so it is reset here; otherwise an earlier test
    // could already have used up the first showing.
    sardon::KeyringNotice::reset();
    WorkstationStub stub;
    ASSERT_TRUE(stub.attached());
    auto form = window(stub, {{}, {}, 0x70u});
    QStringList notices;
    for (int i = 0; i < 2; ++i) {
        bool asked = false;
        whenModal<TSequrityForm>([&](TSequrityForm *dialog) {
            asked = true;
            // Stores an empty string when the notice is hidden, so the second entry can only be
            // empty if the notice was not shown the second time.
            notices << (dialog->notice()->isVisibleTo(dialog) ? dialog->notice()->text() : QString());
            dialog->reject();
        });
        QTimer::singleShot(0, form.get(), &TDevtuneForm::JoinMenuItemClick);
        ASSERT_TRUE(waitFor([&] { return asked; }, 5000));
    }
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0], sardon::passwordNotRememberedText(QStringLiteral("хранилище паролей отключено")));
    EXPECT_TRUE(notices[1].isEmpty());
}

// The viewer's login is refused configuring rights. The box is answered as it comes, and
// afterwards the link is dropped with no device list loaded.
TEST_F(DevtuneWindowTest, RefusedRightsShowTheirBoxAndDropTheLink)
{
    WorkstationStub stub;
    QString caption, text;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    auto form = window(stub, {sardon::devtune::testing::kViewer, sardon::devtune::testing::kViewerPassword});
    form->JoinMenuItemClick();
    EXPECT_EQ(caption, QStringLiteral("Недостаточно прав для конфигурирования"));
    EXPECT_EQ(text, QStringLiteral("В качестве пароля для подключения задайте главный пароль пульта"));
    EXPECT_FALSE(form->Connected());
    EXPECT_EQ(items(form->DevTreeView())->topLevelItemCount(), 0);
}

TEST_F(DevtuneWindowTest, BothDeviceListShapesFillBothTrees)
{
    // The stub's device list comes either directly under "Приборы" or nested under a console; both
    // shapes must give the same trees.
    for (const bool underConsole : {false, true}) {
        SCOPED_TRACE(underConsole ? "Приборы/Пульт" : "Приборы");
        WorkstationStub stub(StubOptions{.listUnderConsole = underConsole});
        auto form = connected(stub);
        ASSERT_TRUE(form->Connected());
        for (TreeItems tree : {items(form->DevTreeView()), items(form->KeyTreeView())}) {
            ASSERT_EQ(tree->topLevelItemCount(), 1);
            TreeItem root = tree->topLevelItem(0);
            EXPECT_EQ(root->text(0), QStringLiteral("АРМR7700"));
            EXPECT_TRUE(root->isExpanded());
            ASSERT_EQ(root->childCount(), 3);
            EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Адрес : 1 Тип: СК-20"));
            EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Адрес : 2 Тип: R7700"));
            // The third device is not expanded yet, so its one child is the placeholder that
            // stands in for its description.
            EXPECT_EQ(root->child(2)->childCount(), 1);   // the placeholder
        }
    }
}

TEST_F(DevtuneWindowTest, DatabaseClearingEmptiesTheTreesAndItsReloadDoesNotRefillThem)
{
    WorkstationStub stub;
    auto form = connected(stub);
    expandDevice1(*form);
    items(form->DevTreeView())->setCurrentItem(childByText(deviceItem(form->DevTreeView(), 0), QStringLiteral("Общие")));
    ASSERT_GT(form->DevAInspector()->RowCount(), 0);

    // A clearing notice empties both trees and the inspector, and marks the database as not
    // loaded.
    stub.raise("<БД операция=\"очистка_конфигурации\"/>");
    ASSERT_TRUE(waitFor([&] { return items(form->DevTreeView())->topLevelItemCount() == 0; }, 5000));
    EXPECT_EQ(items(form->KeyTreeView())->topLevelItemCount(), 0);
    EXPECT_EQ(form->DevAInspector()->RowCount(), 0);
    EXPECT_FALSE(form->databaseLoaded());

    // A load-complete notice only sets databaseLoaded again. The stub is checked through quietFor,
    // and the trees stay empty until the operator connects again.
    stub.raise("<БД операция=\"загрузка завершена\"/>");
    ASSERT_TRUE(waitFor([&] { return form->databaseLoaded(); }, 5000));
    EXPECT_TRUE(stub.quietFor());
    EXPECT_EQ(items(form->DevTreeView())->topLevelItemCount(), 0);
}

TEST_F(DevtuneWindowTest, DatabaseNotLoadedWaitsForItsNotice)
{
    // With the database not loaded, connecting shows a wait titled for the database. Its handler
    // raises the load-complete notice from inside that wait, which ends it and lets the device
    // list come.
    WorkstationStub stub(StubOptions{.databaseLoaded = false});
    QString title;
    whenModal<TProgressForm>([&](TProgressForm *wait) {
        title = wait->windowTitle();
        stub.raise("<БД операция=\"загрузка завершена\"/>");
    });
    auto form = connected(stub);
    EXPECT_EQ(items(form->DevTreeView())->topLevelItemCount(), 0);   // nothing before the notice
    ASSERT_TRUE(waitFor([&] { return !title.isEmpty(); }, 5000));
    EXPECT_EQ(title, QStringLiteral("Загрузка базы данных"));
    ASSERT_TRUE(waitFor([&] { return items(form->DevTreeView())->topLevelItemCount() == 1; }, 5000));
    EXPECT_EQ(items(form->DevTreeView())->topLevelItem(0)->childCount(), 3);
}

// Escape in the wait box cancels it (the session's test checks what is
// sent): the box goes, the device stays closed on its placeholder.
TEST_F(DevtuneWindowTest, EscapeInTheWaitBoxLeavesTheDeviceClosed)
{
    // The stub never answers descriptions, so expanding blocks in the wait until the Escape key
    // sent by the handler cancels it.
    WorkstationStub stub(StubOptions{.answerDescriptions = false});
    auto form = connected(stub);
    whenModal<TProgressForm>([](TProgressForm *wait) {
        EXPECT_EQ(wait->windowTitle(), QStringLiteral("Запрос параметров конфигурации прибора"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(wait, &escape);
    });
    TreeItem device = deviceItem(form->DevTreeView(), 0);
    device->setExpanded(true);
    EXPECT_FALSE(form->progressForm()->IsWaiting());
    EXPECT_FALSE(device->isExpanded());
    EXPECT_EQ(device->childCount(), 1);
    EXPECT_TRUE(form->Connected());
}

TEST_F(DevtuneWindowTest, ExpandingADeviceAsksForItsDescriptionOnlyUntilLoaded)
{
    WorkstationStub stub;
    auto form = connected(stub);
    TreeItem device = expandDevice1(*form);
    EXPECT_TRUE(device->isExpanded());
    // Collapsing and expanding again must not ask a second time, so the request count stays at 1.
    device->setExpanded(false);
    device->setExpanded(true);
    EXPECT_TRUE(device->isExpanded());
    EXPECT_EQ(stub.count("Запрос параметров конфигурации прибора"), 1);

    // The tree mirrors the description, groups with the collapsed-group icon.
    QStringList texts;
    for (int i = 0; i < device->childCount(); ++i)
        texts << device->child(i)->text(0);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Общие"), QStringLiteral("Шлейфы")}));
    TreeItem loops = childByText(device, QStringLiteral("Шлейфы"));
    ASSERT_NE(loops, nullptr);
    ASSERT_EQ(loops->childCount(), 3);
    EXPECT_EQ(loops->child(2)->text(0), QStringLiteral("Шлейф 3"));
    // The four children of "Общие" are its parameter nodes; "Шлейфы" holds one node per loop, from
    // "Шлейф 1" to "Шлейф 3".
    EXPECT_EQ(childByText(device, QStringLiteral("Общие"))->childCount(), 4);

    // A device without parameters expands to nothing, and is loaded as well.
    TreeItem other = deviceItem(form->DevTreeView(), 2);
    // Two expands of the empty device also make only one request: the total reaches 2, the first
    // one being device 1's.
    other->setExpanded(true);
    other->setExpanded(true);
    EXPECT_EQ(other->childCount(), 0);
    EXPECT_EQ(stub.count("Запрос параметров конфигурации прибора"), 2);
}

TEST_F(DevtuneWindowTest, SelectedNodesShowTheirPage)
{
    WorkstationStub stub;
    auto form = connected(stub);
    TreeItem device = expandDevice1(*form);
    // The expected row counts are 3 for the device (address, type, version), 4 for "Общие", 1 for
    // a single parameter, 0 for "Шлейфы" (which shows the grid instead) and 2 for one loop.
    // Writing a default is enabled only where parameters are shown in the inspector.
    const struct {
        QStringList path;
        TDevtuneForm::DevPage page;
        int inspectorRows;
        bool defaultEnabled;
    } cases[] = {
        {{}, TDevtuneForm::DevPage::Inspector, 3, false},                      // the device: address, type, version
        {{QStringLiteral("Общие")}, TDevtuneForm::DevPage::Inspector, 4, true},
        {{QStringLiteral("Общие"), QStringLiteral("Звук")}, TDevtuneForm::DevPage::Inspector, 1, true},
        {{QStringLiteral("Шлейфы")}, TDevtuneForm::DevPage::Grid, 0, false},
        {{QStringLiteral("Шлейфы"), QStringLiteral("Шлейф 2")}, TDevtuneForm::DevPage::Inspector, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.join(u'.').toStdString());
        TreeItem item = device;
        for (const QString &text : c.path)
            item = childByText(item, text);
        ASSERT_NE(item, nullptr);
        items(form->DevTreeView())->setCurrentItem(item);
        EXPECT_EQ(form->currentDevPage(), c.page);
        EXPECT_EQ(form->DevAInspector()->RowCount(), c.inspectorRows);
        EXPECT_EQ(form->defParamValueAction()->isEnabled(), c.defaultEnabled);
        EXPECT_TRUE(form->refreshAction()->isEnabled());
        if (c.inspectorRows > 0) {
            // Selecting a node with rows always puts the inspector on its first row.
            EXPECT_EQ(form->DevAInspector()->SelectedRow(), 0);
        }
    }
    items(form->DevTreeView())->setCurrentItem(childByText(device, QStringLiteral("Шлейфы")));
    // Two names and three loops: one row per loop, the names as columns.
    EXPECT_EQ(form->DevYSGrid()->RowCount(), 3);
    // The first column holds the loop name and the other two hold its parameters: 3 loops by 3
    // columns.
    EXPECT_EQ(form->DevYSGrid()->ColCount(), 3);
    EXPECT_EQ(form->DevYSGrid()->CellDisplayText(1, 0), QStringLiteral("Шлейф 2"));
    EXPECT_EQ(form->DevYSGrid()->CellDisplayText(1, 1), QString());   // not read yet
}

TEST_F(DevtuneWindowTest, ReadingShowsValuesAndWritingFollowsTheLiveChange)
{
    WorkstationStub stub;
    auto form = connected(stub);
    TreeItem device = expandDevice1(*form);
    TreeItem common = childByText(device, QStringLiteral("Общие"));
    items(form->DevTreeView())->setCurrentItem(device);
    // What is sent and what the tree takes is the session's test; here the
    // grid, the inspector and the buttons show it.
    form->RefreshSpeedButtonClick();

    items(form->DevTreeView())->setCurrentItem(childByText(device, QStringLiteral("Шлейфы")));
    // Row 1 is "Шлейф 2" and column 1 its "Тип". Column 2 is a bit: "Да" shows as "+" and "Нет" as
    // an empty cell.
    EXPECT_EQ(form->DevYSGrid()->CellDisplayText(1, 1), QStringLiteral("Пожарный"));
    EXPECT_EQ(form->DevYSGrid()->CellDisplayText(0, 2), QStringLiteral("+"));
    EXPECT_EQ(form->DevYSGrid()->CellDisplayText(2, 2), QString());   // "Нет" shows empty

    items(form->DevTreeView())->setCurrentItem(common);
    sardon::devtune::TAInspector *inspector = form->DevAInspector();
    const int sound = rowNamed(*inspector, QStringLiteral("Звук"));
    const int delay = rowNamed(*inspector, QStringLiteral("Задержка входа"));
    ASSERT_GE(sound, 0);
    EXPECT_EQ(inspector->RowValue(sound), QStringLiteral("Да"));
    EXPECT_EQ(inspector->RowValue(delay), QStringLiteral("5"));
    EXPECT_EQ(inspector->RowValue(rowNamed(*inspector, QStringLiteral("Название объекта"))), QStringLiteral("Склад 2"));

    // The operator sets "Звук" to "Нет": the bit goes as "0"; the tree takes
    // the value from the workstation's live change, and the inspector shows it.
    bool canExit = true;
    inspector->OnChangeValue(QString::fromStdString(inspector->Key()), QStringLiteral("Звук"), QStringLiteral("Нет"),
                             canExit);
    // canExit stays true because the value was accepted and sent.
    EXPECT_TRUE(canExit);
    ASSERT_TRUE(waitFor([&] { return inspector->RowValue(rowNamed(*inspector, QStringLiteral("Звук"))) == QStringLiteral("Нет"); }, 5000));
    EXPECT_EQ(form->currentDevPage(), TDevtuneForm::DevPage::Inspector);

    // A range value travels as shown, not raw.
    inspector->OnChangeValue(QString::fromStdString(inspector->Key()), QStringLiteral("Задержка входа"),
                             QStringLiteral("7.5"), canExit);
    // The shown "7.5" is what travels; the row shows it once the live change comes back.
    ASSERT_TRUE(waitFor([&] { return inspector->RowValue(delay) == QStringLiteral("7.5"); }, 5000));

    // F6 writes the default of the row the inspector has selected.
    items(form->DevTreeView())->setCurrentItem(common);
    // Selecting "Общие" again puts the inspector on row 0, which is "Задержка входа". F6 then
    // writes that row's default, 2.5, under its name with the underscore.
    ASSERT_EQ(inspector->SelectedRow(), 0);
    form->DefParamValueSpeedButtonClick();
    EXPECT_EQ(stub.written("Задержка_входа"), "2.5");
}

TEST_F(DevtuneWindowTest, TransposedOneColumnRowWritesIntoItsNumberedGroup)
{
    WorkstationStub stub;
    auto form = connected(stub);
    TreeItem device = expandDevice1(*form);
    items(form->DevTreeView())->setCurrentItem(device);
    form->RefreshSpeedButtonClick();
    // "Шлейф 2" shows its two parameters; writing "Тип" goes into номер 2.
    TreeItem loop2 = childByText(childByText(device, QStringLiteral("Шлейфы")), QStringLiteral("Шлейф 2"));
    items(form->DevTreeView())->setCurrentItem(loop2);
    sardon::devtune::TAInspector *inspector = form->DevAInspector();
    bool canExit = true;
    inspector->OnChangeValue(QString::fromStdString(inspector->Key()), QStringLiteral("Тип"), QStringLiteral("Тревожный"),
                             canExit);
    // requests().back() is the write just sent. It addresses the loop by its number attribute, 2,
    // and not by the node text "Шлейф 2".
    const std::string sent = stub.requests().back();
    EXPECT_NE(sent.find("<Шлейфы><Шлейф номер=\"2\"><Параметр название=\"Тип\" значение=\"Тревожный\"/></Шлейф></Шлейфы>"),
              std::string::npos) << sent;
    ASSERT_TRUE(waitFor([&] { return inspector->RowValue(rowNamed(*inspector, QStringLiteral("Тип"))) == QStringLiteral("Тревожный"); }, 5000));
}

TEST_F(DevtuneWindowTest, RefusedValuesAreShownOnceAfterTheWaitAndTheRestIsKept)
{
    // The stub's read answer carries one value the device refuses, inside "Шлейф 3".
    WorkstationStub stub(StubOptions{.refusedValueInRead = true});
    auto form = connected(stub);
    TreeItem device = expandDevice1(*form);
    items(form->DevTreeView())->setCurrentItem(device);
    int boxes = 0;
    QString text;
    bool waitOpen = true;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        ++boxes;
        text = box->text();
        // Records whether the wait was still open when the box came. It must already be closed,
        // because the refusal is reported only after the wait ends.
        waitOpen = form->progressForm()->IsWaiting();
        box->accept();
    });
    form->RefreshSpeedButtonClick();
    // Exactly one box appears for the whole read, however many values it carries.
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(waitOpen);
    EXPECT_TRUE(text.contains(QStringLiteral("Шлейф 3"))) << text.toStdString();
    items(form->DevTreeView())->setCurrentItem(childByText(device, QStringLiteral("Шлейфы")));
    // The read's other values are still shown in the grid: "Пожарный" for loop 2 and "Охранный"
    // for loop 3.
    EXPECT_EQ(form->DevYSGrid()->CellDisplayText(1, 1), QStringLiteral("Пожарный"));
    EXPECT_EQ(form->DevYSGrid()->CellDisplayText(2, 1), QStringLiteral("Охранный"));
}

// What is sent is the session's test; the window says why in a box and its
// inspector keeps the value it had.
TEST_F(DevtuneWindowTest, UnsafeValueTextsAreRefusedInABoxAndTheInspectorKeepsItsValue)
{
    WorkstationStub stub;
    auto form = connected(stub);
    sardon::devtune::TAInspector *inspector = readCommon(*form);
    const int name = rowNamed(*inspector, QStringLiteral("Название объекта"));
    ASSERT_GE(name, 0);

    struct Case { QString value; QString named; };
    // Both texts contain a double quote: a plain name, and one shaped like a closing attribute
    // followed by a new parameter. Each box must name the quote character.
    const Case cases[] = {
        {QStringLiteral("Склад \"Север\""), QStringLiteral("«\"»")},
        {QStringLiteral("\"/><Параметр название=\"Адрес"), QStringLiteral("«\"»")},
    };
    for (const Case &c : cases) {
        bool canExit = true;
        const QString text = refusedEdit(*inspector, QStringLiteral("Название объекта"), c.value, canExit);
        // A refused text returns canExit false, no wait is opened, and the row keeps "Склад 2".
        EXPECT_FALSE(canExit) << c.value.toStdString();
        EXPECT_TRUE(text.contains(c.named)) << text.toStdString();
        EXPECT_FALSE(form->progressForm()->IsWaiting());
        EXPECT_EQ(inspector->RowValue(name), QStringLiteral("Склад 2"));
    }
}

// The refusal is a box with no wait box before it.
TEST_F(DevtuneWindowTest, ACommandRefusedOnTheSpotShowsItsBoxWithoutAWait)
{
    // The stub answers reads at once with a busy refusal.
    WorkstationStub stub(StubOptions{.busyForReads = true});
    auto form = connected(stub);
    TreeItem device = expandDevice1(*form);
    items(form->DevTreeView())->setCurrentItem(device);
    QString text;
    bool waitOpen = true;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        // As in the refused-read test, the box must come when no wait is open.
        waitOpen = form->progressForm()->IsWaiting();
        box->accept();
    });
    // Without the check this call would not return until the wait was
    // cancelled by hand.
    form->RefreshSpeedButtonClick();
    EXPECT_FALSE(waitOpen);
    EXPECT_TRUE(text.contains(QStringLiteral("Сервер занят"))) << text.toStdString();
    EXPECT_FALSE(form->progressForm()->IsWaiting());
}

// The wait box goes with the answer; the device stays closed.
TEST_F(DevtuneWindowTest, AnAnswerNamingNoCommandClosesTheWaitBox)
{
    WorkstationStub stub(StubOptions{.answerDescriptions = false});
    auto form = connected(stub);
    whenModal<TProgressForm>([&](TProgressForm *) {
        // An error answer that names no command, raised while the wait is open; it is enough to
        // end that wait.
        stub.raise("<Ответ><Ошибка описание=\"Прибор не отвечает\"/></Ответ>");
    });
    TreeItem device = deviceItem(form->DevTreeView(), 0);
    device->setExpanded(true);   // returns only once the wait has ended
    EXPECT_FALSE(form->progressForm()->IsWaiting());
    EXPECT_FALSE(device->isExpanded());
    EXPECT_EQ(device->childCount(), 1);
    // The link survives, so the status still shows a connection.
    EXPECT_EQ(form->statusText(), QStringLiteral("Соединение: есть"));
}

// Both trees show what a search found.
TEST_F(DevtuneWindowTest, SearchedDevicesShowInBothTrees)
{
    WorkstationStub stub;
    auto form = connected(stub);
    form->SearchSpeedButtonClick();
    ASSERT_EQ(items(form->DevTreeView())->topLevelItemCount(), 1);
    TreeItem root = items(form->DevTreeView())->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);   // device 1 reported twice is added once
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Адрес : 3 Тип: БРИ-8"));
    // The keys tree lists the same two devices as the configuration tree.
    EXPECT_EQ(items(form->KeyTreeView())->topLevelItem(0)->childCount(), 2);
}

TEST_F(DevtuneWindowTest, ModeSwitchKeepsTheSameDeviceWithBit6)
{
    // 0x70 and 0x30 differ only in bit 6 (0x40). With the bit set, a mode switch carries the
    // selection over: device 2 becomes current in the keys tree, and the root comes back in the
    // configuration tree. With it clear, neither happens.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "bit 6 set" : "bit 6 clear");
        WorkstationStub stub;
        auto form = window(stub, {sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword,
                                  keep ? 0x70u : 0x30u});
        form->JoinMenuItemClick();
        items(form->DevTreeView())->setCurrentItem(deviceItem(form->DevTreeView(), 1));
        form->setMode(TDevtuneForm::Mode::Keys, true);
        EXPECT_EQ(form->currentMode(), TDevtuneForm::Mode::Keys);
        EXPECT_EQ(items(form->KeyTreeView())->currentItem() == deviceItem(form->KeyTreeView(), 1), keep);
        items(form->KeyTreeView())->setCurrentItem(items(form->KeyTreeView())->topLevelItem(0));
        form->setMode(TDevtuneForm::Mode::Configuration, true);
        EXPECT_EQ(items(form->DevTreeView())->currentItem() == items(form->DevTreeView())->topLevelItem(0), keep);
    }
}

// A damaged settings file is the operator's to know about: the box comes up
// with the window (the link reads the file first, and each file is reported
// once), and saving keeps the copy an earlier damage left.
TEST_F(DevtuneWindowTest, ADamagedSettingsFileIsShownInABoxAndEarlierCopiesAreKept)
{
    WorkstationStub stub;
    const QString path = m_dir.filePath(QStringLiteral("damaged.ini"));
    // A section header with no closing "]" makes the settings file unreadable.
    const QByteArray damaged("[Software\\KAVREL\nA=dword:1\n");
    // An earlier ".damaged" copy already exists, so the new copy goes to ".damaged.1" and the
    // earlier one is left as it was.
    const std::pair<QString, QByteArray> files[] = {{path, damaged},
                                                    {path + QStringLiteral(".damaged"), QByteArray("earlier")}};
    for (const auto &[file, bytes] : files) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString text;
    auto form = std::make_unique<sardon::devtune::testing::HostedForm>(path);
    // Registered before show, because the box comes up while the window opens; when
    // SARDON_SCREENSHOT_DIR is set, the handler draws the box over the window and saves the
    // picture.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        const QString dir = qEnvironmentVariable("SARDON_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QPixmap picture = form->grab();
            QPainter painter(&picture);
            const QPixmap shot = box->grab();
            painter.drawPixmap((picture.width() - shot.width()) / 2, (picture.height() - shot.height()) / 3, shot);
            picture.save(QDir(dir).filePath(QStringLiteral("devtune-damaged-settings.png")));
        }
        box->accept();
    });
    form->R7700Client()->setClassID(stub.classId());
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(waitFor([&] { return !text.isEmpty(); }, 5000));
    EXPECT_TRUE(text.contains(QStringLiteral("повреждён"))) << text.toStdString();
    // Closing the window saves its settings; the file checks that follow run after that save.
    form->close();
    const auto contents = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(contents(path + QStringLiteral(".damaged")), QByteArray("earlier"));
    EXPECT_EQ(contents(path + QStringLiteral(".damaged.1")), damaged);
}

// Commands that are not built are disabled, menus name each key once, and
// the help page ships with the program.
TEST_F(DevtuneWindowTest, UnbuiltCommandsAreDisabledAndMenusShowEachKeyOnce)
{
    WorkstationStub stub;
    auto form = connected(stub);
    // The device commands follow the selection: a device node, not the root.
    items(form->DevTreeView())->setCurrentItem(deviceItem(form->DevTreeView(), 0));
    // With a device node selected every command is enabled, and with the root selected every one
    // is disabled.
    for (QAction *a : form->commandActions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    items(form->DevTreeView())->setCurrentItem(items(form->DevTreeView())->topLevelItem(0));
    for (QAction *a : form->commandActions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // Only actions that have a shortcut are checked. A double space, or a text holding both an "F"
    // and a "Ctrl-", would mean the key is named in the text as well as in the menu.
    for (QAction *a : form->findChildren<QAction *>()) {
        if (a->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(a->text().contains(QStringLiteral("  "))) << a->text().toStdString();
        EXPECT_FALSE(a->text().contains(QStringLiteral("F")) && a->text().contains(QStringLiteral("Ctrl-")))
            << a->text().toStdString();
    }
    // The hint keeps the key, as the buttons show it.
    EXPECT_EQ(form->refreshAction()->toolTip(), QStringLiteral("Считать параметры из прибора  F5"));
    // The program finds its data folder beside it or through SARDON_HOME.
    qputenv("SARDON_HOME", SARDON_SOURCE_DIR);
    const QString help = sardon::widgets::helpPage(QStringLiteral("devtune"));
    qunsetenv("SARDON_HOME");
    ASSERT_FALSE(help.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(help));
}

// A first start (no operator known, not connected) says in the window how to
// connect and with which demo operator; an operator already known needs no
// such words.
TEST_F(DevtuneWindowTest, FirstStartSaysHowToConnect)
{
    WorkstationStub stub;
    // An empty Login is what counts as a first start here; the window is not connected.
    auto first = window(stub, {});
    sardon::widgets::TSetupNote *note = first->setupNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->heading(), QStringLiteral("Нет связи с рабочей станцией R7700"));
    EXPECT_TRUE(note->text().contains(QStringLiteral("«Подключиться» (F4)")));
    EXPECT_TRUE(note->text().contains(QStringLiteral("оператор VADOZADIV, пароль 1234")));
    // The help names every menu and menu item of the window.
    const QStringList missing = sardon::testing::menuTextsMissingFromHelp(
        first->menuBar(), QStringLiteral(SARDON_SOURCE_DIR "/data/help/devtune/index.html"));
    EXPECT_TRUE(missing.isEmpty()) << "the help does not name: " << missing.join(QStringLiteral(", ")).toStdString();
    first->close();

    // The same settings file is rewritten with the demo operator, whose window shows no setup
    // note.
    auto known = window(stub, {sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword});
    EXPECT_FALSE(known->setupNote()->isVisible());
    known->close();
}

// With no keyring, an old plain-text password stays in the settings file
// until it can be moved.
TEST_F(DevtuneWindowTest, APlainPasswordStaysUntilTheKeyringTakesIt)
{
    WorkstationStub stub;
    // The window is opened and closed without connecting. With no keyring to take the password,
    // the file must still hold it in plain text, next to the login.
    auto form = window(stub, {sardon::devtune::testing::kOperator, sardon::devtune::testing::kOperatorPassword});
    form->close();
    form.reset();
    sardon::Registry registry(m_dir.filePath(QStringLiteral("registry.ini")));
    const sardon::RegistryKey key = registry.openKey(sardon::devtune::kSettingsKeyPath, false);
    EXPECT_EQ(key.readString(QStringLiteral("PassWord")), sardon::devtune::testing::kOperatorPassword);
    EXPECT_EQ(key.readString(QStringLiteral("Login")), sardon::devtune::testing::kOperator);
}

// A refused write is shown under the command's name, and the inspector goes
// back to what the tree holds.
TEST_F(DevtuneWindowTest, ARefusedWriteIsShownAndTheInspectorShowsTheTreesValue)
{
    // The stub refuses every write with its own message, which the box must show as it is.
    WorkstationStub stub(StubOptions{.refuseWrites = true});
    auto form = connected(stub);
    sardon::devtune::TAInspector *inspector = readCommon(*form);
    const int delay = rowNamed(*inspector, QStringLiteral("Задержка входа"));
    ASSERT_EQ(inspector->RowValue(delay), QStringLiteral("5"));
    QString title, text;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    // The operator types 7.5 and presses Enter.
    inspector->OpenEditor(delay);
    auto *spin = qobject_cast<TDivisorSpinEdit *>(inspector->Editor());
    ASSERT_NE(spin, nullptr);
    spin->SetText(QStringLiteral("7.5"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(spin, &enter);
    EXPECT_EQ(stub.count("Запись параметра конфигурации прибора"), 1);
    ASSERT_TRUE(waitFor([&] { return !text.isEmpty(); }, 5000));
    EXPECT_EQ(title, QStringLiteral("Запись параметра конфигурации прибора"));
    EXPECT_EQ(text, QStringLiteral("Значение вне диапазона параметра"));
    // After the refusal the row shows "5" again, the value the tree holds.
    EXPECT_EQ(inspector->RowValue(rowNamed(*inspector, QStringLiteral("Задержка входа"))), QStringLiteral("5"));
}

// The workstation's close notice: disconnected, trees empty, and a notice
// the operator sees (not only the status bar).
TEST_F(DevtuneWindowTest, TheCloseNoticeDisconnectsTheWindowAndSaysSo)
{
    WorkstationStub stub;
    auto form = connected(stub);
    expandDevice1(*form);
    // The stub sends its close notice; the window must drop the link, empty both trees and show
    // its notice.
    stub.closeServer();
    ASSERT_TRUE(waitFor([&] { return !form->Connected(); }, 5000));
    EXPECT_EQ(form->statusText(), QStringLiteral("Соединение: отсутствует"));
    EXPECT_EQ(items(form->DevTreeView())->topLevelItemCount(), 0);
    EXPECT_EQ(items(form->KeyTreeView())->topLevelItemCount(), 0);
    ASSERT_NE(form->notice(), nullptr);
    EXPECT_TRUE(form->notice()->isVisible());
}

TEST_F(DevtuneWindowTest, ARefusedLoginIsNoticed)
{
    WorkstationStub stub;
    // A wrong password: the window stays disconnected, and its notice names the operator whose
    // login was refused.
    auto form = window(stub, {sardon::devtune::testing::kOperator, QStringLiteral("неверный")});
    form->JoinMenuItemClick();
    EXPECT_FALSE(form->Connected());
    ASSERT_NE(form->notice(), nullptr);
    EXPECT_TRUE(form->notice()->text().contains(sardon::devtune::testing::kOperator))
        << form->notice()->text().toStdString();
}

TEST(WindowBounds, AWindowStoredOffScreenOpensOnOne)
{
    // Two screens side by side: 1920x1080 at x 0 and 1280x1024 from x 1920, so the second one ends
    // at x 3200.
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    // Worked cases. "far right" lands on the first screen at 1920-800 = 1120. "mostly on the
    // second" (3000 to 3800) is pulled back to 3200-800 = 2400. "half off the bottom" moves up to
    // 1080-600 = 480. "larger than any" is cut down to the first screen's size.
    const struct { const char *what; QRect stored, expected; } cases[] = {
        {"on the first", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"on the second", QRect(2000, 50, 800, 600), QRect(2000, 50, 800, 600)},
        {"far right", QRect(9000, 100, 800, 600), QRect(1120, 100, 800, 600)},   // the first screen
        {"mostly on the second", QRect(3000, 100, 800, 600), QRect(2400, 100, 800, 600)},
        {"far above left", QRect(-5000, -3000, 800, 600), QRect(0, 0, 800, 600)},
        {"half off the bottom", QRect(100, 900, 800, 600), QRect(100, 480, 800, 600)},
        {"larger than any", QRect(0, 0, 5000, 3000), QRect(0, 0, 1920, 1080)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(onScreenBounds(c.stored, screens), c.expected) << c.what;
    // With no screens known, the stored bounds come back unchanged.
    EXPECT_EQ(onScreenBounds(QRect(9000, 0, 10, 10), {}), QRect(9000, 0, 10, 10));
}

// Device 5 with keys 1 and 3 and room for six.
StubOptions keyInstallation()
{
    // A text type "Имя" of at most 20 characters, and the key format: a code that defaults to
    // "0000" and an empty owner, for key numbers 1 to 5 and 7.
    const std::string format =
        "<Тип тип=\"текст\" название=\"Имя\" максимум=\"20\"/>"
        "<Формат номера=\"1-5,7\"><Параметр название=\"Код_ключа\" тип=\"Код_ключа\" значение=\"0000\"/>"
        "<Параметр название=\"Владелец\" тип=\"Имя\" значение=\"\"/></Формат>";
    const std::string devices = "<Прибор адрес=\"5\" тип=\"КДА-2\" версия=\"1.20\"/>";
    StubOptions options;
    // The same device goes both into the stub's device list and into its fixture, where its keys 1
    // and 3 have their codes and owners.
    options.extraDevices = devices;
    options.fixtureSections =
        "<Приборы>" + devices + "</Приборы><Ключи><ФорматКлюча тип=\"КДА-2\">" + format + "</ФорматКлюча>"
        "<Прибор адрес=\"5\">"
        "<Ключ номер=\"1\"><Параметр название=\"Код_ключа\" значение=\"0A01\"/>"
        "<Параметр название=\"Владелец\" значение=\"Иванов\"/></Ключ>"
        "<Ключ номер=\"3\"><Параметр название=\"Код_ключа\" значение=\"0A03\"/>"
        "<Параметр название=\"Владелец\" значение=\"Петров\"/></Ключ></Прибор></Ключи>";
    return options;
}

// A key code that is not hexadecimal is refused with a box before anything
// is sent; a key added by the workstation appears in place and the
// selection stays on the node it was on.
TEST_F(DevtuneWindowTest, KeyCodesAreCheckedAndAnAddedKeyLeavesTheSelection)
{
    WorkstationStub stub(keyInstallation());
    auto form = connected(stub);
    form->setMode(TDevtuneForm::Mode::Keys, true);
    TreeItems tree = items(form->KeyTreeView());
    TreeItem device = childByText(tree->topLevelItem(0), QStringLiteral("Адрес : 5 Тип: КДА-2"));
    ASSERT_NE(device, nullptr);
    device->setExpanded(true);
    // Two nodes, keys 1 and 3, once their load has finished.
    ASSERT_TRUE(waitFor([&] { return device->childCount() == 2; }, 5000));
    TreeItem three = device->child(1);
    three->setExpanded(true);
    // Selecting key 3's code node shows key 3's rows, with the code in row 0.
    tree->setCurrentItem(three->child(0));   // its code
    sardon::devtune::TAInspector *inspector = form->KeyAInspector();
    ASSERT_EQ(inspector->RowName(0), QStringLiteral("Код_ключа"));

    // The request count is taken before the edit, to show the refused code sends nothing.
    const std::size_t sentBefore = stub.requests().size();
    bool canExit = true;
    const QString text = refusedEdit(*inspector, QStringLiteral("Код_ключа"), QStringLiteral("abcxyz"), canExit);
    EXPECT_FALSE(canExit);
    EXPECT_TRUE(text.contains(QStringLiteral("abcxyz"))) << text.toStdString();
    EXPECT_EQ(stub.requests().size(), sentBefore);
    EXPECT_FALSE(form->progressForm()->IsWaiting());
    EXPECT_EQ(inspector->RowValue(0), QStringLiteral("0A03"));

    form->AddKeySpeedButtonClick();
    // The key the workstation adds takes number 2, the free one between 1 and 3, and appears in
    // its place. The current node stays on key 3's code, and key 3 stays expanded.
    ASSERT_TRUE(waitFor([&] { return device->childCount() == 3; }, 5000));
    EXPECT_EQ(itemTexts(device), (QStringList{"Ключ 1", "Ключ 2", "Ключ 3"}));
    TreeItem current = tree->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("Код ключа"));
    EXPECT_EQ(current->parent() ? current->parent()->text(0) : QString(), QStringLiteral("Ключ 3"));
    EXPECT_TRUE(device->child(2)->isExpanded()) << "the open key stays open";
    EXPECT_EQ(inspector->RowName(0), QStringLiteral("Код_ключа"));
    EXPECT_EQ(inspector->RowValue(0), QStringLiteral("0A03"));
}

// At the default window size the node path is readable whole and every
// journal column's caption is in view; the change column takes the rest.
TEST_F(DevtuneWindowTest, TheDefaultSizeShowsTheWholePathAndEveryJournalCaption)
{
    WorkstationStub stub;
    auto form = connected(stub);
    // 800x600 is the size the checks below depend on, and 50 ms of events let the layout settle
    // before anything is measured.
    form->resize(800, 600);   // the window's design size, its default bounds
    waitFor([] { return false; }, 50);
    TreeItem device = expandDevice1(*form);
    TreeItem loop = childByText(childByText(device, QStringLiteral("Шлейфы")), QStringLiteral("Шлейф 2"));
    ASSERT_NE(loop, nullptr);
    ASSERT_GT(loop->childCount(), 0);
    TreeItem param = loop->child(0);
    items(form->DevTreeView())->setCurrentItem(param);
    // The title joins the device text, the groups and the parameter with dots.
    const QString path = QStringLiteral("Адрес : 1 Тип: СК-20.Шлейфы.Шлейф 2.") + param->text(0);
    EXPECT_EQ(form->nodePathTitle(), path);

    form->devJournalAction()->trigger();
    waitFor([] { return false; }, 50);
    TYSGrid *journal = form->DevHistoryYSGrid();
    const QFontMetrics fm(journal->font());
    const QStringList captions{QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Изменение"),
                               QStringLiteral("Прибор")};
    int right = 0;
    for (int col = 0; col < journal->ColCount(); ++col) {
        // Every column must be wider than its caption, all four together must fit the viewport,
        // and the date column must fit "00.00.0000".
        EXPECT_GT(journal->ColWidth(col), fm.horizontalAdvance(captions.value(col))) << col;
        right += journal->ColWidth(col);
    }
    EXPECT_EQ(journal->ColCount(), 4);
    EXPECT_LE(right, journal->viewport()->width()) << "the last column is cut off";
    EXPECT_GE(journal->ColWidth(0), fm.horizontalAdvance(QStringLiteral("00.00.0000")));
    const QString dir = qEnvironmentVariable("SARDON_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        form->grab().save(QDir(dir).filePath(QStringLiteral("devtune-default-size-journal.png")));

    // The tooltip holds the path whole, for when a narrower window cuts it.
    QLabel *title = nullptr;
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->text() == path)
            title = l;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->toolTip(), path);
}

// The print button shows a printer, not the style's blank page.
TEST_F(DevtuneWindowTest, ThePrintButtonShowsAPrinter)
{
    WorkstationStub stub;
    auto form = window(stub, {});
    // Compared at 16x16 pixels: it must differ from the style's file icon and match the program's
    // printer icon.
    const QImage shown = form->printAction()->icon().pixmap(16, 16).toImage();
    EXPECT_NE(shown, form->style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16).toImage());
    EXPECT_EQ(shown, sardon::devtune::icons::printerIcon().pixmap(16, 16).toImage());
}

// Texts fit their controls: captions under the tool buttons, the tabs of
// the settings dialog at its default size, the security dialog's check box,
// the status panel's text.
TEST_F(DevtuneWindowTest, TextsFitTheirControls)
{
    WorkstationStub stub;
    // 0x71 puts captions under the tool buttons, so each visible button of that style must be at
    // least as tall as its size hint.
    auto form = window(stub, {{}, {}, 0x71u});   // captions under the buttons
    waitFor([] { return false; }, 100);
    const QString dir = qEnvironmentVariable("SARDON_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        form->grab().save(QDir(dir).filePath(QStringLiteral("devtune-described-buttons.png")));
    for (QToolButton *b : form->findChildren<QToolButton *>()) {
        if (!b->isVisible() || b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            continue;
        EXPECT_GE(b->height(), b->sizeHint().height()) << b->text().toStdString();
    }
    QLabel *status = nullptr;
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("Соединение: отсутствует"))
            status = l;
    ASSERT_NE(status, nullptr);
    // The status label must be wide enough for the text "Соединение: отсутствует".
    EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text()));

    TSettingsForm *settings = form->settingsForm();
    settings->show();
    auto *tabs = settings->findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_GE(tabs->tabBar()->width(), tabs->tabBar()->sizeHint().width());
    if (!dir.isEmpty())
        settings->grab().save(QDir(dir).filePath(QStringLiteral("devtune-settings.png")));
    settings->hide();

    TSequrityForm *security = form->sequrityForm();
    // The dialog is sized to its contents before it is shown, so the check box's width is measured
    // at the dialog's own size.
    security->adjustSize();
    auto *remember = security->findChild<QCheckBox *>();
    ASSERT_NE(remember, nullptr);
    security->show();
    EXPECT_GE(remember->width(), remember->sizeHint().width());
    if (!dir.isEmpty())
        security->grab().save(QDir(dir).filePath(QStringLiteral("devtune-security.png")));
    security->hide();
}

} // namespace

