/*
 * Tests two helpers used by dialogs. The first installs Qt's own Russian catalogue into the
 * application so that standard button texts are translated. The second opens an HTML help page:
 * openHelp takes the page path and a callback that hands the path to the desktop. On failure the
 * test expects a message box over the window, which helpProblemBox returns until the box is closed
 * and deleted. helpPage is checked to build its path under the SARDON_HOME folder.
 */
#include "common/widgets/help_open.h"
#include "common/widgets/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

using namespace sardon::widgets;

// The standard buttons take their texts from Qt's catalogue at the moment
// they are made; after the call they are the operator's language.
TEST(QtTranslations, StandardButtonsAreRussianAfterInstalling)
{
    // The test skips rather than fails when the catalogue file is absent from the folder the
    // helper reads from.
    if (!QFileInfo::exists(QDir(qtTranslationsFolder()).filePath(QStringLiteral("qtbase_ru.qm"))))
        GTEST_SKIP() << "Qt's Russian catalogue is not installed in " << qtTranslationsFolder().toStdString()
                     << " (Debian package qt6-translations-l10n; ./run setup)";
    // installQtTranslations takes a QApplication, so the test fetches the running instance and
    // requires it to be one.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(installQtTranslations(*app));

    // The buttons are built after the install call so their texts come from the new catalogue. '&'
    // is removed because the mnemonic marker may sit anywhere in a translation.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().remove(u'&'), QStringLiteral("Открыть"));

    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));

    // The other tests of this executable expect Qt's own texts.
    for (QTranslator *t : app->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

class HelpOpening : public testing::Test
{
protected:
    // Every test writes or names paths under the temporary folder, so an unusable folder stops the
    // test here.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString writePage()
    {
        const QString page = dir.filePath(QStringLiteral("index.html"));
        QFile file(page);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
        return page;
    }

    QTemporaryDir dir;
    QWidget window;
};

TEST_F(HelpOpening, AnExistingPageIsHandedToTheDesktop)
{
    const QString page = writePage();
    QStringList opened;
    // The callback stands in for the desktop opener: it records the path and reports success, so
    // no real browser starts.
    EXPECT_TRUE(openHelp(&window, page, [&](const QString &p) {
        opened << p;
        return true;
    }));
    EXPECT_EQ(opened, QStringList{page});
    EXPECT_EQ(helpProblemBox(&window), nullptr);
}

// What the operator is told in each failure: a box over the window naming
// the page, never only a log line.
TEST_F(HelpOpening, FailuresAreToldInABox)
{
    struct Case {
        const char *name;
        bool pageExists;
        bool desktopOpens;
        const char *says;
    };
    const Case cases[] = {
        {"missing page", false, true, "Справка не найдена"},
        {"no HTML handler", true, false, "не задана программа для просмотра HTML"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A missing page is a path in a subfolder that was never created; for it the opener must
        // not be called at all.
        const QString page = c.pageExists ? writePage() : dir.filePath(QStringLiteral("absent/index.html"));
        int calls = 0;
        EXPECT_FALSE(openHelp(&window, page, [&](const QString &) {
            ++calls;
            return c.desktopOpens;
        }));
        EXPECT_EQ(calls, c.pageExists ? 1 : 0);
        QMessageBox *box = helpProblemBox(&window);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(QString::fromUtf8(c.says))) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(page))) << box->text().toStdString();
        EXPECT_TRUE(box->isVisible());
        box->close();
        // Deferred deletes are flushed after close(), and then no problem box may remain for the
        // window.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(helpProblemBox(&window), nullptr);
    }
}

TEST(HelpPage, LiesUnderTheDataFolder)
{
    // The variable is removed right after the call so that later tests don't see it.
    // canonicalFilePath resolves both paths, so separators and links don't affect the comparison.
    qputenv("SARDON_HOME", SARDON_SOURCE_DIR);
    const QString page = helpPage(QStringLiteral("sensorlog"));
    qunsetenv("SARDON_HOME");
    EXPECT_EQ(QFileInfo(page).canonicalFilePath(),
              QFileInfo(QStringLiteral(SARDON_SOURCE_DIR "/data/help/sensorlog/index.html")).canonicalFilePath());
}
