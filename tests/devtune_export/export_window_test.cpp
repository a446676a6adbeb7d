// What only the window decides about exporting, printing and copying: the
// export button's picture and hint by "ExportIndex", the checked format, when
// the commands are offered, where their files go, and the compare and
// write-from-file dialogs over a saved export.

#include "common/core/registry.h"
#include "common/link/UR7700Client.h"
#include "devtune/export/export_files.h"
#include "common/widgets/UYSGrid.h"
#include "devtune/ui/UDevtune.h"
#include "hosted_form.h"
#include "devtune/ui/compare_form.h"
#include "devtune/ui/export_actions.h"
#include "modal_dialogs.h"
#include "wait_for.h"
#include "workstation_stub.h"

#include <QAction>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include "tree_items.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sardon::devtune;
using sardon::devtune::testing::WorkstationStub;
using sardon::devtune::testing::whenModal;
using sardon::testing::waitFor;

namespace {

class ExportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("SARDON_NO_KEYRING", "1");
        ASSERT_TRUE(m_dir.isValid());
        qputenv("SARDON_HOME", m_dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("SARDON_HOME"); }

    std::unique_ptr<TDevtuneForm> window(const WorkstationStub &stub, int exportIndex, bool connect = true)
    {
        const QString path = m_dir.filePath(QStringLiteral("registry.ini"));
        {
            sardon::Registry registry(path);
            sardon::RegistryKey key = registry.openKey(kSettingsKeyPath, true);
            key.writeString(QStringLiteral("Login"), sardon::devtune::testing::kOperator);
            key.writeString(QStringLiteral("PassWord"), sardon::devtune::testing::kOperatorPassword);
            key.writeInteger(QStringLiteral("Flags"), 0x70);
            key.writeInteger(QStringLiteral("ExportIndex"), exportIndex);
            registry.sync();
        }
        auto form = std::make_unique<sardon::devtune::testing::HostedForm>(path);
        form->R7700Client()->setClassID(stub.classId());
        form->resize(900, 600);
        form->show();
        if (connect)
            form->JoinMenuItemClick();
        return form;
    }

    // Device 1 expanded, read, and `text` below it selected (empty: the device).
    static void selectRead(TDevtuneForm &form, const QString &text = {})
    {
        TreeItem device = items(form.DevTreeView())->topLevelItem(0)->child(0);
        device->setExpanded(true);
        ASSERT_TRUE(waitFor([&] { return device->childCount() > 1; }, 5000));
        items(form.DevTreeView())->setCurrentItem(device);
        form.RefreshSpeedButtonClick();
        for (int i = 0; i < device->childCount() && !text.isEmpty(); ++i)
            if (device->child(i)->text(0) == text)
                items(form.DevTreeView())->setCurrentItem(device->child(i));
    }

    QString programFile(const QString &name) const { return m_dir.filePath(QStringLiteral("devtune/") + name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ExportWindowTest, TheButtonShowsTheChosenFormatAndAMenuItemChangesIt)
{
    WorkstationStub stub;
    auto form = window(stub, 1);
    TExportActions *exports = form->ExportActions();
    EXPECT_EQ(form->ExportAction()->toolTip(), QStringLiteral("Отчёт о событиях как текст с разделителми  Ctrl-F7"));
    EXPECT_TRUE(exports->FormatActions()[1]->isChecked());
    EXPECT_FALSE(form->ExportAction()->isEnabled());   // nothing selected yet

    selectRead(*form, QStringLiteral("Общие"));
    ASSERT_TRUE(form->ExportAction()->isEnabled());
    EXPECT_TRUE(exports->FormatActions()[2]->isEnabled());
    EXPECT_TRUE(exports->CompareAction()->isEnabled());

    exports->FormatActions()[2]->trigger();   // "XML представление": remembered, exported at once
    EXPECT_EQ(form->Settings().exportIndex, 2);
    EXPECT_TRUE(exports->FormatActions()[2]->isChecked());
    EXPECT_EQ(form->ExportAction()->toolTip(), QStringLiteral("Отчёт о событиях как XML представление  Ctrl-F7"));
    EXPECT_EQ(exports->LastOutput(), programFile(QStringLiteral("tmp.xml")));
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("tmp.xml"))));

    exports->FormatActions()[0]->trigger();
    EXPECT_EQ(exports->LastOutput(), programFile(QStringLiteral("tmp.html")));
    form->ExportAction()->trigger();   // the button: the chosen format
    EXPECT_EQ(exports->LastOutput(), programFile(QStringLiteral("tmp.html")));

    // Keys mode and a lost link offer none of it.
    form->SetMode(TDevtuneForm::Mode::Keys, true);
    EXPECT_FALSE(form->ExportAction()->isEnabled());
    EXPECT_FALSE(form->PrintAction()->isEnabled());
    EXPECT_FALSE(exports->WriteFromFileAction()->isEnabled());
}

// The journal page has nothing to print or export: neither a new selection,
// a read, nor a trip through keys mode turns the two back on, and Ctrl+F7
// writes nothing from it.
TEST_F(ExportWindowTest, TheJournalPageOffersNeitherPrintNorExport)
{
    WorkstationStub stub;
    auto form = window(stub, 2);
    selectRead(*form, QStringLiteral("Общие"));
    ASSERT_TRUE(form->ExportAction()->isEnabled());
    TreeItem device = items(form->DevTreeView())->topLevelItem(0)->child(0);
    form->DevJournalAction()->trigger();
    ASSERT_EQ(form->CurrentDevPage(), TDevtuneForm::DevPage::Journal);

    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"journal shown", [] {}},
        {"device selected", [&] { items(form->DevTreeView())->setCurrentItem(device); }},
        {"device read", [&] { form->RefreshSpeedButtonClick(); }},
        {"group selected", [&] { items(form->DevTreeView())->setCurrentItem(device->child(0)); }},
        {"back from keys mode", [&] {
             form->SetMode(TDevtuneForm::Mode::Keys, true);
             form->SetMode(TDevtuneForm::Mode::Configuration, true);
         }},
    };
    for (const auto &[what, step] : steps) {
        step();
        ASSERT_EQ(form->CurrentDevPage(), TDevtuneForm::DevPage::Journal) << what;
        EXPECT_FALSE(form->PrintAction()->isEnabled()) << what;
        EXPECT_FALSE(form->ExportAction()->isEnabled()) << what;
        EXPECT_FALSE(form->ExportActions()->FormatActions()[2]->isEnabled()) << what;
    }
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->DevHistoryYSGrid(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("tmp.xml"))));

    // The values page offers them again, and the same key exports.
    items(form->DevTreeView())->setCurrentItem(device);
    form->DevValuesAction()->trigger();
    EXPECT_TRUE(form->ExportAction()->isEnabled());
    QTest::keyClick(form->DevTreeView(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("tmp.xml"))));
}

TEST_F(ExportWindowTest, WithoutAPrinterThePrintIsAPdfInTheProgramsFolder)
{
    WorkstationStub stub;
    auto form = window(stub, 0);
    selectRead(*form);
    ASSERT_TRUE(form->PrintAction()->isEnabled());
    form->PrintAction()->trigger();
    const QString pdf = programFile(QStringLiteral("tmp.pdf"));
    EXPECT_EQ(form->ExportActions()->LastOutput(), pdf);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(ExportWindowTest, WritingFromAFileListsTheDifferencesAndWritesOnlyWhatFits)
{
    WorkstationStub stub;
    auto form = window(stub, 2);
    selectRead(*form, QStringLiteral("Общие"));
    // A saved export in which one value differs, one does not fit, one path is unknown.
    const QString saved = m_dir.filePath(QStringLiteral("saved.xml"));
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Конфигурация><Прибор адрес=\"1\" тип=\"СК-20\"><Общие>"
                   "<Параметр название=\"Задержка_входа\" значение=\"7.5\"/>"
                   "<Параметр название=\"Режим\" значение=\"Неизвестный\"/>"
                   "<Параметр название=\"Громкость\" значение=\"3\"/>"
                   "</Общие></Прибор></Конфигурация>");
    }
    TExportActions *exports = form->ExportActions();
    exports->SetFileChooser([saved] { return saved; });

    QStringList listed;
    bool writeOffered = false;
    whenModal<TCompareForm>([&](TCompareForm *dialog) {
        for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
            listed << dialog->List()->topLevelItem(i)->text(0);
        writeOffered = dialog->WriteButton()->isVisible() && dialog->WriteButton()->isEnabled();
        whenModal<QMessageBox>([](QMessageBox *box) { box->accept(); });
        dialog->accept();
    });
    exports->WriteFromFileMenuItemClick();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Общие.Задержка входа"), QStringLiteral("Общие.Режим"),
                                   QStringLiteral("Общие.Громкость")}));
    EXPECT_TRUE(writeOffered);
    EXPECT_EQ(stub.count("Запись параметра конфигурации прибора"), 1);
    EXPECT_EQ(stub.written("Задержка_входа"), "7.5");
    EXPECT_EQ(stub.written("Режим"), "");
    EXPECT_EQ(stub.written("Громкость"), "");

    // A file for another device type is refused in a box; nothing is written.
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Конфигурация><Прибор адрес=\"1\" тип=\"БРИ-8\"/></Конфигурация>");
    }
    QString refusal;
    whenModal<QMessageBox>([&](QMessageBox *box) { refusal = box->text(); box->accept(); });
    exports->WriteFromFileMenuItemClick();
    EXPECT_TRUE(refusal.contains(QStringLiteral("БРИ-8"))) << refusal.toStdString();
    EXPECT_EQ(stub.count("Запись параметра конфигурации прибора"), 1);
}
