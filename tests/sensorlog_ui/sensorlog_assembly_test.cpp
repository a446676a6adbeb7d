// How the program is put together: the session reads and writes its own
// settings file, the window hands back its layout, and a damaged settings
// file comes up in a box over the window, as in the other programs.

#include "common/core/registry.h"
#include "common/widgets/settings_problem_notice.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"

#include "next_message_box.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace sardon;
using namespace sardon::sensorlog;

namespace {

class SensorlogAssembly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("SARDON_NO_KEYRING", "1");
        ASSERT_TRUE(m_dir.isValid());
    }

    QString file() const { return m_dir.filePath(QStringLiteral("registry.ini")); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SensorlogAssembly, ADamagedSettingsFileIsShownOverTheWindow)
{
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Software\\KAVREL\nA=dword:1\n");
    }
    // As main() does it: the notice first, then the session, then the window.
    widgets::TSettingsProblemNotice problems;
    TSensorlogSession session;
    session.setSettingsFile(file());
    session.loadSettings();
    TSensorlogForm form(session);
    problems.setWindow(&form);
    form.show();
    const std::optional<sardon::testing::ShownBox> box = sardon::testing::nextMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->text.contains(QStringLiteral("повреждён"))) << box->text.toStdString();
    EXPECT_EQ(box->title, form.windowTitle());
}

TEST_F(SensorlogAssembly, TheSessionWritesTheSettingsAndTheWindowsLayout)
{
    TSensorlogSession session;
    session.setSettingsFile(file());
    session.loadSettings();
    TSensorlogSettings changed = session.settings();
    changed.ipAddress = QStringLiteral("10.1.2.3");
    session.setSettings(changed);
    std::vector<int> widths(kGridColumns, 33);
    widths[3] = 0;  // a hidden column keeps a width to come back with
    session.keepWindowLayout(QRect(15, 25, 640, 480), widths);
    session.saveSettings();

    TSensorlogSession next;
    next.setSettingsFile(file());
    next.loadSettings();
    EXPECT_EQ(next.settings().ipAddress, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(next.settings().bounds, QRect(15, 25, 640, 480));
    EXPECT_EQ(next.settings().gridWidths[0], 33);
    EXPECT_EQ(next.settings().gridWidths[3], 1);
}

// The embedded graph of another program leaves the settings as they were.
TEST_F(SensorlogAssembly, TheEmbeddedGraphWritesNothing)
{
    TSensorlogSession session;
    session.setSettingsFile(file());
    session.loadSettings();
    session.setEmbeddedSensor(TSensorKey{5, 2});
    session.keepWindowLayout(QRect(1, 2, 300, 200), {});
    session.saveSettings();
    EXPECT_FALSE(QFile::exists(file()));
}
