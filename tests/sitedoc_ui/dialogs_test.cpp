// The dialogs of the main window: database path, passwords, JPEG compression
// and the palette.

#include "common/core/registry.h"
#include "common/keyring/keyring_notice.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/unReportPlan.h"
#include "sitedoc/ui/unParolForm.h"
#include "sitedoc/ui/unPercentJpeg.h"
#include "sitedoc/ui/unReportSetup.h"
#include "sitedoc/ui/unSetPathToBase.h"
#include "wait_for.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

class PathSetup : public ::testing::Test
{
protected:
    QString folder(const QString &name)
    {
        // folder creates the subfolder and returns a cleaned path with no trailing separator, the
        // form the dialog's results are compared against.
        QDir(m_dir.path()).mkpath(name);
        return QDir::cleanPath(m_dir.filePath(name));
    }

    QTemporaryDir m_dir;
    // m_registry is declared after m_dir, so the temporary folder exists before the registry file
    // path is taken from it.
    Registry m_registry{m_dir.filePath(QStringLiteral("registry.ini"))};
};

} // namespace

TEST_F(PathSetup, FolderModeShowsTheFolder)
{
    TfrmPathSetup dialog(nullptr, &m_registry);
    const QString base = folder(QStringLiteral("base"));
    // Prepare is given a title, the base folder, a flag, an empty address and the program folder;
    // an empty address means folder mode, with the address edit disabled.
    dialog.Prepare(QStringLiteral("Путь"), base, true, QString(), folder(QStringLiteral("program")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Путь"));
    EXPECT_FALSE(dialog.NetworkMode());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("БД:") + base);
    EXPECT_EQ(dialog.ResultFolder(), base);
    EXPECT_EQ(dialog.ResultAddress(), QString());
    EXPECT_FALSE(dialog.AddressEdit()->isEnabled());
    EXPECT_EQ(dialog.NetworkButton()->text(), QStringLiteral("Подключение по сети"));
}

TEST_F(PathSetup, TheTreeOpensDownToTheShownFolder)
{
    TfrmPathSetup dialog(nullptr, &m_registry);
    auto *model = qobject_cast<QFileSystemModel *>(dialog.FolderTree()->model());
    ASSERT_NE(model, nullptr);
    // The spy is attached before Prepare, so the directoryLoaded signals from the first background
    // loads are not missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    // Enough folders before it that it lies below the first screenful.
    for (int i = 0; i < 40; ++i)
        folder(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')));
    // Forty folders from a00 to a39 sort before z, which pushes z/base below the first screenful.
    const QString deep = folder(QStringLiteral("z/base"));
    dialog.Prepare(QStringLiteral("Путь"), deep, false, QString(), deep);
    dialog.show();
    const QTreeView *tree = dialog.FolderTree();
    const QModelIndex shown = tree->currentIndex();
    ASSERT_TRUE(shown.isValid());
    // Each level is read in the background; the tree opens and scrolls as
    // they arrive, until the folder is in sight.
    auto opened = [&] {
        for (QModelIndex parent = shown.parent(); parent.isValid(); parent = parent.parent())
            if (!tree->isExpanded(parent))
                return false;
        return tree->viewport()->rect().contains(tree->visualRect(shown));
    };
    // Judged once the folder holding it has been read and sorted in.
    const QString holder = QFileInfo(deep).absolutePath();
    ASSERT_TRUE(sardon::testing::waitFor([&] {
        return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant> &a) { return a.at(0).toString() == holder; });
    }, 10000));
    // Once the holder folder has loaded, pending events let the dialog react before its
    // expanded-and-scrolled state is judged.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sardon::testing::waitFor(opened, 10000));
    EXPECT_EQ(dialog.ShownFolder(), deep);
}

TEST_F(PathSetup, StoredAddressStartsInNetworkMode)
{
    TfrmPathSetup dialog(nullptr, &m_registry);
    // A non-empty stored address starts network mode: the tree and search are disabled and the
    // folder result is empty.
    dialog.Prepare(QStringLiteral("Путь"), folder(QStringLiteral("base")), true, QStringLiteral("192.168.  1. 10"),
                   folder(QStringLiteral("program")));
    EXPECT_TRUE(dialog.NetworkMode());
    EXPECT_TRUE(dialog.AddressEdit()->isEnabled());
    EXPECT_FALSE(dialog.FolderTree()->isEnabled());
    EXPECT_FALSE(dialog.SearchButton()->isEnabled());
    EXPECT_EQ(dialog.NetworkButton()->text(), QStringLiteral("Отмена подключения по сети"));
    EXPECT_EQ(dialog.ResultFolder(), QString());
    EXPECT_EQ(dialog.ResultAddress(), QStringLiteral("192.168.  1. 10"));
    // btNetClick toggles the mode. Leaving network mode clears ResultAddress and reports the
    // cancel; entering it again reports the network choice.
    dialog.btNetClick();
    EXPECT_FALSE(dialog.NetworkMode());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Подключение к БД по сети отменено"));
    EXPECT_EQ(dialog.ResultAddress(), QString());
    dialog.btNetClick();
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Выбрано подключение к БД по сети"));
}

TEST_F(PathSetup, UnreadableFolderGivesError71)
{
    TfrmPathSetup dialog(nullptr, &m_registry);
    const QString program = folder(QStringLiteral("program"));
    // A folder that does not exist gives Error 71, and the tree falls back to the program folder.
    dialog.Prepare(QStringLiteral("Путь"), m_dir.filePath(QStringLiteral("gone")), true, QString(), program);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Error 71. Ошибка определения пути к БД."));
    EXPECT_EQ(dialog.ShownFolder(), program);
}

TEST_F(PathSetup, SearchFollowsTheEditorsSetting)
{
    const QString base = folder(QStringLiteral("base"));
    const QString found = folder(QStringLiteral("editor/base"));
    struct Case { const char *name; std::optional<QString> path; QString status; QString shown; };
    const Case cases[] = {
        {"found", found, QStringLiteral("Найдена БД:") + found, found},
        {"deleted", m_dir.filePath(QStringLiteral("deleted")),
         QStringLiteral("Найденной БД не существует:") + m_dir.filePath(QStringLiteral("deleted")), base},
        {"empty", QString(), QStringLiteral("Окончание поиска. Путь к БД не задан"), base},
        {"missing", std::nullopt, QStringLiteral("Найдена БД:") + base, base},
    };
    // Each round rewrites or deletes the editor's Path value before a new dialog is made, so no
    // state carries over between rounds.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegistryKey key = m_registry.openKey(kEditorSettingsKeyPath, true);
        if (c.path)
            key.writeString(QStringLiteral("Path"), *c.path);
        else
            key.deleteValue(QStringLiteral("Path"));
        TfrmPathSetup dialog(nullptr, &m_registry);
        dialog.Prepare(QStringLiteral("Путь"), base, true, QString(), base);
        dialog.btSearchClick();
        // Right after the click only the "search running" text shows; the result arrives after
        // processEvents, so the search finishes from the event loop.
        EXPECT_EQ(dialog.StatusText(), QStringLiteral("Выполняется автоматический поиск БД"));
        QCoreApplication::processEvents();
        // Traced: an existing folder is shown as found; a folder that no longer exists is named,
        // and the tree stays at base; an empty Path ends the search with no path; a missing Path
        // reports base itself as found.
        EXPECT_EQ(dialog.StatusText(), c.status);
        EXPECT_EQ(dialog.ShownFolder(), c.shown);
    }
}

TEST(ProgramPassword, ShortEntriesAreRefusedAndCleared)
{
    TfrmDefinedForm dialog(false);
    // The first click only enters change mode, turning the button into Принять; the second click
    // applies the length rule.
    dialog.btChangeClick();
    EXPECT_EQ(dialog.ChangeButton()->text(), QStringLiteral("Принять"));
    dialog.Entry()->setText(QStringLiteral("abcde"));
    dialog.Confirmation()->setText(QStringLiteral("abcde"));
    dialog.btChangeClick();
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Не менее 6 символов на пароль - повторите попытку или нажмите <Отмена>"));
    // A refused entry clears both fields and leaves PasswordChanged false.
    EXPECT_TRUE(dialog.Entry()->text().isEmpty());
    EXPECT_TRUE(dialog.Confirmation()->text().isEmpty());
    EXPECT_FALSE(dialog.PasswordChanged());
}

TEST(ProgramPassword, MatchingEntriesBecomeThePassword)
{
    TfrmDefinedForm dialog(false);
    dialog.btChangeClick();
    EXPECT_EQ(dialog.Entry()->maxLength(), 10);
    dialog.Entry()->setText(QStringLiteral("secret1"));
    dialog.Confirmation()->setText(QStringLiteral("secret1"));
    // OK accepts matching entries that are still pending, without pressing Принять first.
    dialog.btOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.PasswordChanged());
    EXPECT_EQ(dialog.Password(), QStringLiteral("secret1"));
    // One star per character, seven for secret1, unless ShowClear is checked.
    EXPECT_EQ(dialog.PasswordLine(), QStringLiteral("Пароль:*******"));
    dialog.ShowClear()->setChecked(true);
    EXPECT_EQ(dialog.PasswordLine(), QStringLiteral("Пароль:secret1"));
}

TEST(ProgramPassword, OkWithoutAnyPasswordIsRefused)
{
    TfrmDefinedForm dialog(false);
    // With no password and none entered, OK is refused with the length message.
    dialog.btOkClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Не менее 6 символов")));
    TfrmDefinedForm withPassword(true);
    // With an existing password (true), eight stars are shown and OK accepts without a change.
    EXPECT_EQ(withPassword.PasswordLine(), QStringLiteral("Пароль:********"));
    withPassword.btOkClick();
    EXPECT_EQ(withPassword.result(), QDialog::Accepted);
    EXPECT_FALSE(withPassword.PasswordChanged());
}

TEST(PasswordEntry, WrongValueKeepsTheDialogOpen)
{
    // The check function decides the entry, and the comparison is case-sensitive.
    TfrmMarkEnter dialog([](const QString &entry) { return entry == QStringLiteral("Secret"); });
    dialog.show();
    dialog.Entry()->setText(QStringLiteral("secret"));
    dialog.btOkClick();
    EXPECT_EQ(dialog.ErrorText(), QStringLiteral("Неверное значение"));
    EXPECT_TRUE(dialog.isVisible());
    // Rejecting, as Escape does, does not close this dialog; only a right entry does.
    dialog.reject();            // Escape
    EXPECT_TRUE(dialog.isVisible());
    dialog.Entry()->setText(QStringLiteral("Secret"));
    // Editing the entry clears the error text.
    EXPECT_TRUE(dialog.ErrorText().isEmpty());
    dialog.btOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(JpegDialog, TrackBarShowsCompression)
{
    // Built with quality 70, the slider shows compression 30; moving it to 100 gives quality 1,
    // the same mapping as JpegQuality.
    TfrmPercentJpeg dialog(70);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка сжатия"));
    EXPECT_EQ(dialog.TrackBar()->value(), 30);
    EXPECT_EQ(dialog.LabelText(), QStringLiteral("Сжатие: 30%"));
    EXPECT_EQ(dialog.Quality(), 70);
    dialog.TrackBar()->setValue(100);
    EXPECT_EQ(dialog.Quality(), 1);
    EXPECT_EQ(dialog.LabelText(), QStringLiteral("Сжатие: 100%"));
}

TEST(Palette, AcceptStoresTheScrollColourForTheKind)
{
    PlanColors plan;
    ReportRowColors rows;
    TfrmSetupReport dialog(plan, rows, QString());
    dialog.SelectKind(3);
    // The scroll colour shows in the label, but planColors keeps the old value until Accept.
    dialog.SetScrollColour(10, 20, 30);
    EXPECT_EQ(dialog.ColourLabelText(), QStringLiteral("Цвет:R:[10]G:[20]B:[30]"));
    EXPECT_EQ(dialog.planColors().color(3), plan.color(3));
    dialog.AcceptButton()->click();
    EXPECT_EQ(dialog.planColors().color(3), rgbColor(10, 20, 30));
    EXPECT_EQ(dialog.planColors().color(2), plan.color(2));
}

TEST(Palette, RowHighlightTogglesThroughTheColourChoice)
{
    PlanColors plan;
    ReportRowColors rows;
    TfrmSetupReport dialog(plan, rows, QString());
    dialog.SelectRow(4);
    EXPECT_EQ(dialog.HighlightButton()->text(), QStringLiteral("Не выделять цветом"));
    // chooseColour is replaced so no real colour dialog opens; an invalid QColor stands for a
    // cancelled choice.
    dialog.chooseColour = [](const QColor &) { return QColor(); };   // cancelled
    dialog.btHighlightClick();
    EXPECT_FALSE(dialog.rowColors().isOn(4));
    dialog.chooseColour = [](const QColor &) { return QColor(0, 0, 255); };
    // Traced: a cancelled choice turns row 4 off, choosing blue stores rgbColor(0, 0, 255) and
    // turns it on, and a third click turns it off, so it reads as -1.
    dialog.btHighlightClick();
    EXPECT_EQ(dialog.rowColors().color(4), rgbColor(0, 0, 255));
    EXPECT_EQ(dialog.HighlightButton()->text(), QStringLiteral("Выделение цветом"));
    dialog.btHighlightClick();
    EXPECT_EQ(dialog.rowColors().color(4), -1);
}

// Without a keyring the console password dialog says, the first time only,
// that the password will not be remembered.
TEST(ConsolePassword, NoKeyringIsToldInTheDialogOnce)
{
    // reset makes "first time" count from this test, whatever earlier tests showed.
    qputenv("SARDON_NO_KEYRING", "1");
    KeyringNotice::reset();
    QTemporaryDir dir;
    Registry registry(dir.filePath(QStringLiteral("registry.ini")));
    ASSERT_TRUE(registry.sync());
    TSitedocSession session(SitedocFolders::under(dir.filePath(QStringLiteral("home"))));
    session.setSettingsFile(dir.filePath(QStringLiteral("registry.ini")));
    session.loadSettings();
    TfrmReportPlans window(session);
    QStringList notices;
    auto answerDialog = [&notices] {
        auto *dialog = qobject_cast<TfrmEnterPult *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        notices << (dialog->Notice()->isVisibleTo(dialog) ? dialog->Notice()->text() : QString());
        dialog->Entry()->setText(QStringLiteral("4321"));
        dialog->accept();
    };
    for (int i = 0; i < 2; ++i) {
        // The single-shot answer is queued before the menu click, so it runs inside the modal
        // dialog's own event loop, records the notice only if it is visible, and accepts with
        // 4321.
        QTimer::singleShot(0, &window, answerDialog);
        window.ConsolePasswordMenuItemClick();
    }
    ASSERT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Пароль не будет сохранён: хранилище паролей рабочего стола недоступно")))
        << notices[0].toStdString();
    // The second round shows no notice, though the password is still taken as entered.
    EXPECT_TRUE(notices[1].isEmpty());
    EXPECT_EQ(session.consolePassword(), QStringLiteral("4321"));
    // The text is the suite's one.
    EXPECT_EQ(notices[0], passwordNotRememberedText(QStringLiteral("хранилище паролей отключено")));
}
