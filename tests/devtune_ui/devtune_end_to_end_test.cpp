// devtune's main job against the real r7700sim with the demo installation:
// connect, expand a device, read, change a value in the inspector, see the
// workstation keep it and its live change reach the tree.

#include "devtune/widgets/UAInspector.h"
#include "devtune/ui/UDevtune.h"
#include "common/link/UIR7700Interfaces.h"
#include "devtune/ui/UProgress.h"
#include "common/link/UR7700Client.h"
#include "common/core/registry.h"
#include "wait_for.h"
#include "qt_printers.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTimer>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>

using namespace sardon;
using namespace sardon::devtune;

using sardon::testing::waitFor;

namespace {

class Simulator
{
public:
    Simulator() : m_classId(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool started() const { return m_started; }
    const QString &classId() const { return m_classId; }

private:
    QString m_classId;
    QProcess m_process;
    bool m_started = false;
};

QTreeWidgetItem *childByText(QTreeWidgetItem *item, const QString &text)
{
    for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return item->child(i);
    return nullptr;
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
void screenshot(QWidget &widget, const char *name)
{
    const QString dir = qEnvironmentVariable("SARDON_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(QLatin1String(name)));
}

// Connects, expands device 2 and reads "Шлейфы.Шлейф 1"; the inspector then
// shows that loop.
QTreeWidgetItem *readLoop1(TDevtuneForm &form)
{
    form.JoinMenuItemClick();
    if (!form.Connected())
        return nullptr;
    QTreeWidgetItem *root = form.DevTreeView()->topLevelItem(0);
    QTreeWidgetItem *device = childByText(root, QStringLiteral("Адрес : 2 Тип: СК-20"));
    if (!device)
        return nullptr;
    device->setExpanded(true);   // runs the wait for the description
    QTreeWidgetItem *loop = childByText(childByText(device, QStringLiteral("Шлейфы")), QStringLiteral("Шлейф 1"));
    if (!loop)
        return nullptr;
    form.DevTreeView()->setCurrentItem(loop);
    form.RefreshSpeedButtonClick();   // runs the wait for the reading
    return loop;
}

TEST(DevtuneEndToEnd, ReadChangeAndSeeTheWorkstationKeepIt)
{
    qputenv("SARDON_NO_KEYRING", "1");
    Simulator sim;
    ASSERT_TRUE(sim.started());
    QTemporaryDir dir;
    const QString registryFile = dir.filePath(QStringLiteral("registry.ini"));
    {
        sardon::Registry registry(registryFile);
        sardon::RegistryKey key = registry.openKey(sardon::devtune::kSettingsKeyPath, true);
        key.writeString(QStringLiteral("Login"), QStringLiteral("VADOZADIV"));
        key.writeString(QStringLiteral("PassWord"), QStringLiteral("1234"));
    }

    const QString newName = QStringLiteral("Коридор 2");
    {
        TDevtuneForm form(registryFile);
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
        const sardon::devtune::TDevNode *loop = form.DevTree().FindByKey(std::stoi(inspector->Key()));
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->FindParam("Название")->GetText(), newName.toStdString());
        form.DevTreeView()->setCurrentItem(form.DevTreeView()->currentItem()->parent());   // "Шлейфы"
        EXPECT_EQ(form.CurrentDevPage(), TDevtuneForm::DevPage::Grid);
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
        EXPECT_GE(form.DevTreeView()->topLevelItem(0)->childCount(), 8);
        form.JoinMenuItemClick();   // disconnect
    }

    // A fresh connection reads the value the workstation kept.
    TDevtuneForm again(registryFile);
    again.R7700Client()->setClassID(sim.classId());
    again.show();
    ASSERT_NE(readLoop1(again), nullptr);
    sardon::devtune::TAInspector *inspector = again.DevAInspector();
    EXPECT_EQ(inspector->RowValue(rowNamed(*inspector, QStringLiteral("Название"))), newName);
}

} // namespace
