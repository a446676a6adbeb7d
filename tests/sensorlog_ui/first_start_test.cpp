// The first start: no settings yet, so no data source. The window says what
// it needs in a note over the empty grid (never an internal function name in
// the status line), and the note's button opens the demo file the suite
// installs.

#include "common/widgets/setup_note.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"
#include "sensorlog/ui/settings_form.h"
#include "sensorlog/widgets/status_panel.h"

#include "help_coverage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace sardon;
using namespace sardon::sensorlog;

namespace {

// A data folder with the demo file in it, as the package installs it.
class FirstStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        demo = home.filePath(QStringLiteral("data/demo/demo.acp"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(demo).path()));
        std::vector<std::uint8_t> b;
        const auto header = encodeAcpFileHeader();
        b.insert(b.end(), header.begin(), header.end());
        const auto r = encodeAcpRecord(AcpSettings{7, 1, 3, 60, 0, 46004.4});
        b.insert(b.end(), r.begin(), r.end());
        QFile f(demo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(b.data()), qint64(b.size()));
        f.close();
        qputenv("SARDON_HOME", home.path().toUtf8());
    }
    void TearDown() override { qunsetenv("SARDON_HOME"); }

    QTemporaryDir home;
    QString demo;
};

} // namespace

TEST_F(FirstStart, SaysWhatIsMissingAndOpensTheDemoFile)
{
    TSensorlogSession session;   // the defaults: a file source with no file
    TSensorlogForm window(session);
    session.OpenDataSource();
    window.show();

    widgets::TSetupNote *note = window.setupNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->heading(), QStringLiteral("Не выбран источник данных"));
    EXPECT_TRUE(note->text().contains(QStringLiteral("«Настройка» → «Источник...»")));
    // Nothing was tried, so nothing failed; never an operation's name.
    EXPECT_FALSE(window.statusPanel()->text().contains(QStringLiteral("AcpFile")))
        << window.statusPanel()->text().toStdString();

    auto *demoButton = note->findChild<QPushButton *>(QStringLiteral("demoSource"));
    ASSERT_NE(demoButton, nullptr);
    ASSERT_TRUE(demoButton->isEnabled());
    demoButton->click();
    EXPECT_EQ(session.settings().acpFile, demo);
    EXPECT_TRUE(session.fileLoaded());
    EXPECT_EQ(session.store().size(), 1u);
    EXPECT_FALSE(note->isVisible());
}

TEST_F(FirstStart, ANoteOnlyWhileThereIsNoSource)
{
    struct Case {
        const char *name;
        int source;
        bool file;
        bool noted;
    };
    const Case cases[] = {
        {"file chosen", kSourceFile, true, false},
        {"no file", kSourceFile, false, true},
        {"ADC server", kSourceRemote, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSensorlogSettings settings;
        settings.source = c.source;
        settings.acpFile = c.file ? demo : QString();
        settings.ipAddress = QStringLiteral("127.0.0.1");
        TSensorlogSession session;
        session.setSettings(settings);
        TSensorlogForm window(session);
        EXPECT_EQ(window.setupNote()->isVisibleTo(&window), c.noted);
    }
}

// The source page of the settings offers the same demo file.
TEST_F(FirstStart, TheSourcePageOffersTheDemoFile)
{
    TSettingsForm form;
    TSensorlogSettings settings;
    settings.source = kSourceRemote;
    form.setup(settings, 0, 46004.5);
    auto *demoButton = form.findChild<QPushButton *>(QStringLiteral("demoFile"));
    ASSERT_NE(demoButton, nullptr);
    ASSERT_TRUE(demoButton->isEnabled());
    demoButton->click();
    form.accept();
    EXPECT_EQ(form.result().source, kSourceFile);
    EXPECT_EQ(form.result().acpFile, demo);
}

// The help names every menu and menu item of the window.
TEST(SensorlogHelp, NamesEveryMenuEntry)
{
    TSensorlogSession session;
    TSensorlogForm window(session);
    const QStringList missing = sardon::testing::menuTextsMissingFromHelp(
        window.menuBar(), QStringLiteral(SARDON_SOURCE_DIR "/data/help/sensorlog/index.html"));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}
