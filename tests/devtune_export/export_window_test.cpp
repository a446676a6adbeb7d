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

// Fixture that gives each test its own temporary home. window() writes the registry file into it,
// and every export and print lands in its devtune folder.
class ExportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both variables are set before any form exists, so every form built in the test sees
        // them. SARDON_HOME needs the temporary directory to exist, hence the validity assertion
        // between the two.
        qputenv("SARDON_NO_KEYRING", "1");
        ASSERT_TRUE(m_dir.isValid());
        qputenv("SARDON_HOME", m_dir.path().toUtf8());
    }
    // Only SARDON_HOME is removed. SARDON_NO_KEYRING stays set between tests, and each SetUp sets
    // it again to the same value.
    void TearDown() override { qunsetenv("SARDON_HOME"); }

    // Writes login, password, flags and the export format under test into a fresh registry file,
    // then builds a hosted form over that path. With connect false the form is shown but never
    // joined. The caller owns the returned form.
    std::unique_ptr<TDevtuneForm> window(const WorkstationStub &stub, int exportIndex, bool connect = true)
    {
        const QString path = m_dir.filePath(QStringLiteral("registry.ini"));
        {
            // The Registry lives only inside this block, so its synced file is written and closed
            // before the form opens the same path.
            sardon::Registry registry(path);
            sardon::RegistryKey key = registry.openKey(kSettingsKeyPath, true);
            key.writeString(QStringLiteral("Login"), sardon::devtune::testing::kOperator);
            key.writeString(QStringLiteral("PassWord"), sardon::devtune::testing::kOperatorPassword);
            key.writeInteger(QStringLiteral("Flags"), 0x70);
            key.writeInteger(QStringLiteral("ExportIndex"), exportIndex);
            registry.sync();
        }
        auto form = std::make_unique<sardon::devtune::testing::HostedForm>(path);
        // Set before the join below, so the join uses the stub's class ID.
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
        // Under the first top-level row, child 0 is device 1. After it is expanded, the wait gives
        // up after 5000 ms unless more than one child has appeared under it.
        TreeItem device = items(form.DevTreeView())->topLevelItem(0)->child(0);
        device->setExpanded(true);
        ASSERT_TRUE(waitFor([&] { return device->childCount() > 1; }, 5000));
        items(form.DevTreeView())->setCurrentItem(device);
        // The read runs while the device itself is current. The child named by text is selected
        // only afterwards.
        form.RefreshSpeedButtonClick();
        if (!text.isEmpty())
            items(form.DevTreeView())->setCurrentItem(childByText(device, text));
    }

    // For example, programFile("tmp.xml") is the temporary directory's devtune/tmp.xml.
    QString programFile(const QString &name) const { return m_dir.filePath(QStringLiteral("devtune/") + name); }

    // QTemporaryDir removes itself and its files when the fixture is destroyed, so no export
    // survives into the next test.
    QTemporaryDir m_dir;
};

} // namespace

// ExportIndex 1 is reflected both in the button's tooltip and in which format action is checked,
// before any device is read.
TEST_F(ExportWindowTest, TheButtonShowsTheChosenFormatAndAMenuItemChangesIt)
{
    WorkstationStub stub;
    auto form = window(stub, 1);
    TExportActions *exports = form->exportActions();
    EXPECT_EQ(form->exportAction()->toolTip(), QStringLiteral("Отчёт о событиях как текст с разделителми  Ctrl-F7"));
    EXPECT_TRUE(exports->formatActions()[1]->isChecked());
    EXPECT_FALSE(form->exportAction()->isEnabled());   // nothing selected yet

    // After a read with the group Общие current, the button, the XML format action and compare all
    // become available.
    selectRead(*form, QStringLiteral("Общие"));
    ASSERT_TRUE(form->exportAction()->isEnabled());
    EXPECT_TRUE(exports->formatActions()[2]->isEnabled());
    EXPECT_TRUE(exports->compareAction()->isEnabled());

    exports->formatActions()[2]->trigger();   // "XML представление": remembered, exported at once
    // One trigger both stores index 2 in the form's settings and writes tmp.xml at once.
    EXPECT_EQ(form->Settings().exportIndex, 2);
    EXPECT_TRUE(exports->formatActions()[2]->isChecked());
    EXPECT_EQ(form->exportAction()->toolTip(), QStringLiteral("Отчёт о событиях как XML представление  Ctrl-F7"));
    EXPECT_EQ(exports->lastOutput(), programFile(QStringLiteral("tmp.xml")));
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("tmp.xml"))));

    // Format 0 writes tmp.html. The button then exports again in that remembered format, to the
    // same path.
    exports->formatActions()[0]->trigger();
    EXPECT_EQ(exports->lastOutput(), programFile(QStringLiteral("tmp.html")));
    form->exportAction()->trigger();   // the button: the chosen format
    EXPECT_EQ(exports->lastOutput(), programFile(QStringLiteral("tmp.html")));

    // Keys mode and a lost link offer none of it.
    form->setMode(TDevtuneForm::Mode::Keys, true);
    // Once in keys mode, export, print and write-from-file are all disabled together.
    EXPECT_FALSE(form->exportAction()->isEnabled());
    EXPECT_FALSE(form->printAction()->isEnabled());
    EXPECT_FALSE(exports->writeFromFileAction()->isEnabled());
}

// The journal page has nothing to print or export: neither a new selection,
// a read, nor a trip through keys mode turns the two back on, and Ctrl+F7
// writes nothing from it.
TEST_F(ExportWindowTest, TheJournalPageOffersNeitherPrintNorExport)
{
    WorkstationStub stub;
    // ExportIndex 2 makes XML the chosen format, so any export here, from the button or Ctrl+F7,
    // would write tmp.xml. The end of the test checks exactly that file.
    auto form = window(stub, 2);
    selectRead(*form, QStringLiteral("Общие"));
    // Export is on before the journal opens, so the checks below show it is the journal page that
    // turns it off.
    ASSERT_TRUE(form->exportAction()->isEnabled());
    TreeItem device = items(form->DevTreeView())->topLevelItem(0)->child(0);
    form->devJournalAction()->trigger();
    ASSERT_EQ(form->currentDevPage(), TDevtuneForm::DevPage::Journal);

    // The steps run in order, each on top of the previous ones. After each step the page must
    // still be the journal, with print, export and the XML action off; the step's name is streamed
    // into each failure.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"journal shown", [] {}},
        {"device selected", [&] { items(form->DevTreeView())->setCurrentItem(device); }},
        {"device read", [&] { form->RefreshSpeedButtonClick(); }},
        {"group selected", [&] { items(form->DevTreeView())->setCurrentItem(device->child(0)); }},
        {"back from keys mode", [&] {
             // A round trip through keys mode re-evaluates the actions, and it still must not
             // bring them back on the journal page.
             form->setMode(TDevtuneForm::Mode::Keys, true);
             form->setMode(TDevtuneForm::Mode::Configuration, true);
         }},
    };
    for (const auto &[what, step] : steps) {
        step();
        ASSERT_EQ(form->currentDevPage(), TDevtuneForm::DevPage::Journal) << what;
        EXPECT_FALSE(form->printAction()->isEnabled()) << what;
        EXPECT_FALSE(form->exportAction()->isEnabled()) << what;
        EXPECT_FALSE(form->exportActions()->formatActions()[2]->isEnabled()) << what;
    }
    // The form is made active and waited for before the key is sent. A missing file then means the
    // shortcut did nothing, not that the key never reached the window.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->DevHistoryYSGrid(), Qt::Key_F7, Qt::ControlModifier);
    // No export has run yet in this test, so an absent tmp.xml proves Ctrl+F7 wrote nothing from
    // the journal.
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("tmp.xml"))));

    // The values page offers them again, and the same key exports.
    items(form->DevTreeView())->setCurrentItem(device);
    // Going back to the values page with the device current re-enables export. The same shortcut,
    // sent to the tree this time, now writes tmp.xml.
    form->devValuesAction()->trigger();
    EXPECT_TRUE(form->exportAction()->isEnabled());
    QTest::keyClick(form->DevTreeView(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("tmp.xml"))));
}

TEST_F(ExportWindowTest, WithoutAPrinterThePrintIsAPdfInTheProgramsFolder)
{
    WorkstationStub stub;
    // Here nothing below the device is selected, so the print covers the device as read.
    auto form = window(stub, 0);
    selectRead(*form);
    ASSERT_TRUE(form->printAction()->isEnabled());
    form->printAction()->trigger();
    const QString pdf = programFile(QStringLiteral("tmp.pdf"));
    EXPECT_EQ(form->exportActions()->lastOutput(), pdf);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first five bytes are the PDF signature, so the output is a real PDF and not just a file
    // with that name.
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
        // Device 1 of type СК-20 with three parameters under Общие: Задержка_входа 7.5, Режим set
        // to Неизвестный, and Громкость 3.
        file.write("<Конфигурация><Прибор адрес=\"1\" тип=\"СК-20\"><Общие>"
                   "<Параметр название=\"Задержка_входа\" значение=\"7.5\"/>"
                   "<Параметр название=\"Режим\" значение=\"Неизвестный\"/>"
                   "<Параметр название=\"Громкость\" значение=\"3\"/>"
                   "</Общие></Прибор></Конфигурация>");
    }
    TExportActions *exports = form->exportActions();
    // The chooser is replaced by one returning the saved path, so no file dialog opens.
    exports->setFileChooser([saved] { return saved; });

    QStringList listed;
    bool writeOffered = false;
    // The compare dialog's handler records each listed row and whether the write button is visible
    // and enabled. It then sets up acceptance of the message box that follows and accepts the
    // dialog.
    whenModal<TCompareForm>([&](TCompareForm *dialog) {
        for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
            listed << dialog->List()->topLevelItem(i)->text(0);
        writeOffered = dialog->writeButton()->isVisible() && dialog->writeButton()->isEnabled();
        // This is registered before dialog->accept(), so it is already in place when the
        // confirmation box appears.
        whenModal<QMessageBox>([](QMessageBox *box) { box->accept(); });
        dialog->accept();
    });
    exports->WriteFromFileMenuItemClick();
    // All three rows are listed, prefixed by their group, with underscores shown as spaces. Only
    // one write command reaches the stub, carrying 7.5 for Задержка_входа; the other two
    // parameters record nothing written.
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
        // Same address, but the type is БРИ-8 and the device has no groups.
        file.write("<Конфигурация><Прибор адрес=\"1\" тип=\"БРИ-8\"/></Конфигурация>");
    }
    QString refusal;
    whenModal<QMessageBox>([&](QMessageBox *box) { refusal = box->text(); box->accept(); });
    exports->WriteFromFileMenuItemClick();
    // The refusal text must name the file's type. The write count stays at the 1 from the first
    // run, so no command was sent.
    EXPECT_TRUE(refusal.contains(QStringLiteral("БРИ-8"))) << refusal.toStdString();
    EXPECT_EQ(stub.count("Запись параметра конфигурации прибора"), 1);
}
