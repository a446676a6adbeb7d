/*
 * Widget tests for the split menu button, the link-like label and the about dialog, using real
 * QTest mouse clicks plus enter and leave events sent straight to the widgets. The menu-button
 * fixture builds and shows a window with a two-item menu for each test. The about-window fixture
 * runs inside a temporary current folder and records every Qt log message, which is where the
 * tests read the dialog's open requests, since SARDON_NO_SHELL_OPEN stops anything from really
 * being opened.
 */
#include "common/core/program_identity.h"
#include "common/widgets/UAInternetLabel.h"
#include "common/widgets/UAbout.h"
#include "common/widgets/UMenuSpeedButton.h"

#include "qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace sardon;

namespace {

// Delivers the enter event synchronously at local point (2,2), with the global point mapped from
// the widget so both agree, changing hover state without moving the real cursor.
void sendEnter(QWidget *w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &e);
}

void sendLeave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

class MenuSpeedButton : public testing::Test
{
protected:
    // The window is awaited until exposed so that clicks and the menu's global popup position use
    // real on-screen geometry.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 300, 200);
        button = new TMenuSpeedButton(window.get());
        button->setGeometry(20, 30, 80, 24);
        menu = new QMenu(window.get());
        menu->addAction(QStringLiteral("Первый"));
        menu->addAction(QStringLiteral("Второй"));
        button->SetPopUpMenu(menu);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Closes a menu a test may have left open; window and menu themselves go away with the
    // fixture's window pointer.
    void TearDown() override { menu->hide(); }

    std::unique_ptr<QWidget> window;
    TMenuSpeedButton *button = nullptr;
    QMenu *menu = nullptr;
};

// At width 80 the arrow takes x 68 to 79 and the main part the remaining 68; after a resize to
// 40x30 the main part gets 40 - 12 = 28, and both parts take the full new height.
TEST_F(MenuSpeedButton, ArrowTakesTheRightTwelvePixels)
{
    EXPECT_EQ(button->MainButton()->geometry(), QRect(0, 0, 68, 24));
    EXPECT_EQ(button->ArrowButton()->geometry(), QRect(68, 0, 12, 24));
    button->resize(40, 30);
    EXPECT_EQ(button->MainButton()->geometry(), QRect(0, 0, 28, 30));
    EXPECT_EQ(button->ArrowButton()->geometry(), QRect(28, 0, 12, 30));
}

// The menu opens only after the click returns, and the arrow stays down while it is shown; a
// second click then does not reopen it (one aboutToShow). Hiding releases the arrow at once, but
// MenuShowing clears later, so it is waited for before the next click opens the menu a second
// time.
TEST_F(MenuSpeedButton, ArrowPressSequence)
{
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    QSignalSpy clicked(button, &TMenuSpeedButton::OnClick);
    TEnLeSpeedButton *arrow = button->ArrowButton();

    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible()) << "the menu opens after the press is finished";
    EXPECT_TRUE(arrow->HeldDown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // The menu drops from the main part's left edge, 24 px down, which is the button's height.
    EXPECT_EQ(menu->pos(), button->MainButton()->mapToGlobal(QPoint(0, 24)));
    EXPECT_TRUE(arrow->HeldDown()) << "down while the menu is open";

    QTest::mouseClick(arrow, Qt::LeftButton); // second press while shown
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(arrow->HeldDown());

    menu->hide();
    EXPECT_FALSE(arrow->HeldDown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->MenuShowing(); }));

    QTest::mouseClick(arrow, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(clicked.count(), 0) << "the arrow is not the button";
}

// A main-part click emits OnClick once and never opens the menu; SetEnabled(false) disables only
// the main part, so the arrow stays usable while main-part clicks emit nothing.
TEST_F(MenuSpeedButton, MainPartClicksAndTakesEnabled)
{
    QSignalSpy clicked(button, &TMenuSpeedButton::OnClick);
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    QTest::mouseClick(button->MainButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(shown.count(), 0);

    button->SetEnabled(false);
    EXPECT_FALSE(button->MainButton()->isEnabled());
    EXPECT_TRUE(button->ArrowButton()->isEnabled());
    QTest::mouseClick(button->MainButton(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

// With the menu cleared, an arrow click neither holds the arrow down nor reports a menu showing.
TEST_F(MenuSpeedButton, WithoutMenuTheArrowDoesNothing)
{
    button->SetPopUpMenu(nullptr);
    QTest::mouseClick(button->ArrowButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->ArrowButton()->HeldDown());
    EXPECT_FALSE(button->MenuShowing());
}

TEST_F(MenuSpeedButton, HoverOverEitherPartHighlightsBoth)
{
    // Flat mode is turned on first, before any hover highlighting is checked.
    button->SetFlat(true);
    // One event per step: the part it goes to, enter or leave, and the hot state both parts must
    // then share.
    struct Step {
        QWidget *target;
        bool enter;
        bool hot;
    };
    TEnLeSpeedButton *main = button->MainButton();
    TEnLeSpeedButton *arrow = button->ArrowButton();
    // When the pointer crosses from main to arrow, main's late leave keeps both hot because the
    // arrow was already entered; only leaving the arrow clears them.
    const Step steps[] = {
        {arrow, true, true},
        {arrow, false, false},
        {main, true, true},
        {main, false, false},
        {main, true, true},
        {arrow, true, true},   // crossing from one part to the other
        {main, false, true},
        {arrow, false, false},
    };
    for (const auto &s : steps) {
        if (s.enter)
            sendEnter(s.target);
        else
            sendLeave(s.target);
        EXPECT_EQ(main->Hot(), s.hot);
        EXPECT_EQ(arrow->Hot(), s.hot);
    }
}

// Hover underlines and swaps the text colour for the focus colour (0,0,200); leaving restores the
// exact earlier colour (10,120,10). A label built without arguments has Qt::blue as its focus
// colour.
TEST(InternetLabel, HoverUnderlinesInFocusColourAndLeaveRestores)
{
    QWidget window;
    auto *label = new TAInternetLabel(QStringLiteral("www.example.ru"), &window);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(10, 120, 10));
    label->setPalette(pal);
    label->SetFocusColor(QColor(0, 0, 200));
    window.show();

    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    sendEnter(label);
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 200));
    sendLeave(label);
    EXPECT_FALSE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(10, 120, 10));

    EXPECT_EQ(TAInternetLabel().FocusColor(), QColor(Qt::blue));
}

// A disabled label ignores entering, and disabling a highlighted label drops the highlight and the
// underline at once, with no leave event needed.
TEST(InternetLabel, DisabledLabelIsNoLink)
{
    QWidget window;
    auto *label = new TAInternetLabel(QStringLiteral("ver 1.00 build 1"), &window);
    window.show();
    label->setEnabled(false);
    sendEnter(label);
    EXPECT_FALSE(label->Highlighted());

    label->setEnabled(true);
    sendEnter(label);
    EXPECT_TRUE(label->Highlighted());
    label->setEnabled(false); // disabled under the mouse
    EXPECT_FALSE(label->Highlighted());
    EXPECT_FALSE(label->font().underline());
}

// Only the left button counts: one left and one right click give a count of 1.
TEST(InternetLabel, ClickIsReported)
{
    TAInternetLabel label(QStringLiteral("x"));
    label.resize(50, 20);
    label.show();
    QSignalSpy clicked(&label, &TAInternetLabel::OnClick);
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1);
}

// Captures what the about window logs instead of opening files.
class AboutWindow : public testing::Test
{
protected:
    // The current folder moves into the temporary folder so Version.txt is looked up there;
    // messages go into the static list because the handler is a capture-free lambda turned into a
    // plain function pointer.
    void SetUp() override
    {
        // Never start a real browser or editor from a test.
        qputenv("SARDON_NO_SHELL_OPEN", "1");
        savedCurrent = QDir::currentPath();
        ASSERT_TRUE(dir.isValid());
        QDir::setCurrent(dir.path());
        logged.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            logged.append(msg);
        });
    }

    // The previous handler and folder come back before the temporary folder is deleted with the
    // fixture, so the process is not left standing in a removed folder.
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        QDir::setCurrent(savedCurrent);
    }

    // Fixed texts the tests compare against: a 32x32 red picture, a description, a web address and
    // version 1.2.345.
    static TAboutInfo info()
    {
        TAboutInfo i;
        QPixmap pm(32, 32);
        pm.fill(Qt::red);
        i.Picture = pm;
        i.Description = QStringLiteral("Конфигуратор приборов");
        i.WebAddress = QStringLiteral("http://www.example.ru");
        i.Version = QStringLiteral("1.2.345");
        return i;
    }

    QTemporaryDir dir;
    QString savedCurrent;
    QtMessageHandler previous = nullptr;
    // Static so the capture-free handler can reach it; cleared in each SetUp, so counts never
    // carry over between tests.
    static inline QStringList logged;
};

// The programs leave the version unset: the window then shows what
// --version prints (the application version setProgramIdentity() gives).
TEST_F(AboutWindow, ShowsTheSameVersionAsVersionOption)
{
    // setProgramIdentity changes the application-wide name and version, so both are saved and put
    // back right after the version is read, leaving later tests the identity they had.
    const QString savedName = QCoreApplication::applicationName();
    const QString savedVersion = QCoreApplication::applicationVersion();
    setProgramIdentity(QStringLiteral("devtune"));
    const QString printed = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationName(savedName);
    QCoreApplication::setApplicationVersion(savedVersion);
    EXPECT_EQ(printed, QStringLiteral(SARDON_VERSION_UNDER_TEST));

    TAboutInfo programs = info();
    programs.Version.clear();
    TAbout about(programs);
    EXPECT_EQ(about.VersionLabel()->text(), QStringLiteral("Версия ") + printed);
}

// Title, version, web address and description appear as given, and the Close button hides the
// dialog with an Accepted result.
TEST_F(AboutWindow, ShowsTheProgramsTexts)
{
    TAbout about(info());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе ..."));
    EXPECT_EQ(about.VersionLabel()->text(), QStringLiteral("Версия 1.2.345"));
    EXPECT_EQ(about.WebLabel()->text(), QStringLiteral("http://www.example.ru"));
    bool hasDescription = false;
    for (QLabel *l : about.findChildren<QLabel *>())
        hasDescription |= l->text() == QStringLiteral("Конфигуратор приборов");
    EXPECT_TRUE(hasDescription);

    QPushButton *close = nullptr;
    for (QPushButton *b : about.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Закрыть"))
            close = b;
    ASSERT_NE(close, nullptr);
    about.show();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// Without Version.txt the label stays enabled and a click requests nothing; once an empty
// Version.txt exists in the current folder, one click logs exactly one open request for it.
TEST_F(AboutWindow, VersionLabelOpensVersionTxtOnlyWhenItExists)
{
    TAbout about(info());
    about.show();
    // Readable without the file: never greyed out.
    EXPECT_TRUE(about.VersionLabel()->isEnabled());
    about.VersionLabelClick();
    EXPECT_TRUE(logged.filter(QStringLiteral("Version.txt")).isEmpty());
    about.hide();

    QFile file(dir.filePath(QStringLiteral("Version.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    about.show();
    QTest::mouseClick(about.VersionLabel(), Qt::LeftButton);
    const QStringList opened = logged.filter(QStringLiteral("open:"));
    ASSERT_EQ(opened.size(), 1);
    // The request must end with the file URL of the absolute path, not just the bare file name.
    EXPECT_TRUE(opened[0].endsWith(QUrl::fromLocalFile(QDir(dir.path()).absoluteFilePath(QStringLiteral("Version.txt"))).toString()))
        << opened[0].toStdString();
}

// A click on the web label logs exactly one open request, ending with the address from the about
// info.
TEST_F(AboutWindow, WebLabelOpensTheWebAddress)
{
    TAbout about(info());
    about.show();
    QTest::mouseClick(about.WebLabel(), Qt::LeftButton);
    const QStringList opened = logged.filter(QStringLiteral("open:"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("http://www.example.ru")));
}

} // namespace
