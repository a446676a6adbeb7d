/*
 * Checks how the folder lookup picks a per-program folder and the shared data folder from four
 * inputs: a home override, the executable's folder, the user's home and an XDG data home. Each
 * test builds a small tree under a temporary root, passes absolute paths into FolderInputs, and
 * compares the result with the path that should win. The last test uses the real build tree
 * instead.
 */
#include "common/core/program_folders.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using sardon::FolderInputs;

namespace {

class ProgramFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // portable/data sits beside an executable folder, and installed/bin sits beside
        // installed/share/sardon/data; home and sardonhome start empty, so only the cases that
        // need a folder there get one.
        for (const char *d : {"home", "portable/data", "installed/bin", "installed/share/sardon/data", "sardonhome"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(d)));
    }
    // Every input and expected path is made absolute under the temporary root, so nothing touches
    // the real home.
    QString at(const char *relative) const { return QDir(root.path()).filePath(QLatin1String(relative)); }

    QTemporaryDir root;
};

} // namespace

TEST_F(ProgramFoldersTest, ProgramFolderIsChosenAndCreated)
{
    // A null field becomes an empty QString. The rows pin down the precedence: the override, then
    // an executable folder with data/ beside it, then the XDG data home, then home/.local/share.
    const struct { const char *what; const char *home; const char *exe; const char *xdg; const char *expected; } cases[] = {
        {"SARDON_HOME wins", "sardonhome", "portable", "xdg", "sardonhome/sitedoc"},
        {"SARDON_HOME folder made on demand", "nothing/yet", "portable", nullptr, "nothing/yet/sitedoc"},
        {"executable beside data/", nullptr, "portable", "xdg", "portable"},
        {"installed executable", nullptr, "installed/bin", nullptr, "home/.local/share/sardon/sitedoc"},
        {"installed, XDG_DATA_HOME set", nullptr, "installed/bin", "xdg", "xdg/sardon/sitedoc"},
        {"unknown executable folder", nullptr, nullptr, nullptr, "home/.local/share/sardon/sitedoc"},
    };
    for (const auto &c : cases) {
        const FolderInputs inputs{c.home ? at(c.home) : QString(), c.exe ? at(c.exe) : QString(), at("home"),
                                  c.xdg ? at(c.xdg) : QString()};
        const QString folder = sardon::programFolder(QStringLiteral("sitedoc"), inputs);
        EXPECT_EQ(folder, at(c.expected)) << c.what;
        // The chosen folder must exist afterwards, even one nothing had made before, as in the
        // nothing/yet row.
        EXPECT_TRUE(QFileInfo(folder).isDir()) << c.what;
    }
}

TEST_F(ProgramFoldersTest, DataFolderIsTheFirstThatExists)
{
    // A data folder is chosen only if it already exists; a null expectation means an empty result.
    const struct { const char *what; const char *home; const char *exe; const char *expected; } cases[] = {
        {"SARDON_HOME without data/ falls through", "sardonhome", "portable", "portable/data"},
        {"executable beside data/", nullptr, "portable", "portable/data"},
        {"installed under a prefix", nullptr, "installed/bin", "installed/share/sardon/data"},
        {"nothing found", nullptr, "home", nullptr},
    };
    for (const auto &c : cases) {
        const FolderInputs inputs{c.home ? at(c.home) : QString(), c.exe ? at(c.exe) : QString(), at("home")};
        EXPECT_EQ(sardon::dataFolder(inputs), c.expected ? at(c.expected) : QString()) << c.what;
    }
    // Once data/ exists under the override, it beats the portable folder.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("sardonhome/data")));
    EXPECT_EQ(sardon::dataFolder({at("sardonhome"), at("portable"), at("home")}), at("sardonhome/data"));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("home/.local/share/sardon/data")));
    EXPECT_EQ(sardon::dataFolder({QString(), at("home"), at("home")}), at("home/.local/share/sardon/data"));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("xdg/sardon/data")));
    // With both present, the XDG data home is tried before home/.local/share.
    EXPECT_EQ(sardon::dataFolder({QString(), at("home"), at("home"), at("xdg")}), at("xdg/sardon/data"));
}

TEST_F(ProgramFoldersTest, RelativeXdgDataHomeIsIgnored)
{
    // A relative XDG value gives the same result as an unset one.
    const FolderInputs inputs{QString(), at("installed/bin"), at("home"), QStringLiteral("relative/share")};
    EXPECT_EQ(sardon::programFolder(QStringLiteral("devtune"), inputs), at("home/.local/share/sardon/devtune"));
}

TEST_F(ProgramFoldersTest, BuildTreeExecutablesFindTheSourceData)
{
    const QString bin = QStringLiteral(SARDON_BINARY_DIR "/bin");
    const FolderInputs inputs{QString(), bin, at("home")};
    // The build tree's bin folder is expected to act as a portable folder whose data is the source
    // tree's data folder.
    EXPECT_EQ(sardon::programFolder(QStringLiteral("devtune"), inputs), QDir::cleanPath(bin));
    const QString data = sardon::dataFolder(inputs);
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(QFileInfo(data).canonicalFilePath(), QFileInfo(QStringLiteral(SARDON_SOURCE_DIR "/data")).canonicalFilePath());
}
