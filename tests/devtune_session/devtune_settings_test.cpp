/*
 * Checks that DevtuneSettings reads and writes its values through a Registry kept in an ini file
 * inside a temporary directory. The tests cover an empty key giving the defaults, a full save and
 * load round trip, and stored values in odd forms or out of range. Each test opens its own file,
 * so no state is shared between them.
 */
#include "devtune/session/devtune_settings.h"
#include "common/core/registry.h"
#include "qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using sardon::devtune::DevtuneSettings;

namespace {

// The temporary directory and the ini file inside it are removed when this object goes out of
// scope at the end of each test.
struct SettingsFile
{
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("registry.ini")); }
};

} // namespace

TEST(DevtuneSettings, MissingValuesKeepTheirDefaults)
{
    SettingsFile file;
    sardon::Registry registry(file.path());
    DevtuneSettings s;
    // Opening with creation on a fresh file gives an empty key, so every field keeps its default
    // and boundsStored stays false.
    s.load(registry.openKey(sardon::devtune::kSettingsKeyPath, true));
    EXPECT_EQ(s.flags, 0x70u);
    EXPECT_EQ(s.leftWidth, 300);
    EXPECT_EQ(s.fontSize, 8);
    EXPECT_EQ(s.printFontSize, 40);
    EXPECT_EQ(s.printLineIndent, 30);
    EXPECT_EQ(s.printLeftRightIndent, 20);
    EXPECT_EQ(s.printTopBottomIndent, 5);
    EXPECT_EQ(s.readerAddress, 1);
    EXPECT_EQ(s.readerNumber, 0);
    EXPECT_FALSE(s.boundsStored);
    EXPECT_EQ(s.bounds.size(), QSize(800, 600));
}

TEST(DevtuneSettings, RoundTripThroughTheStore)
{
    SettingsFile file;
    DevtuneSettings written;
    written.bounds = QRect(10, 20, 900, 700);
    written.leftWidth = 250;
    written.fontSize = 11;
    written.fontBold = true;
    written.exportIndex = 2;
    written.flags = 0x2B;
    written.login = QStringLiteral("Оператор");
    written.password = QStringLiteral("secret");
    written.printFontBold = true;
    written.printFontSize = 55;
    written.printLineIndent = 90;
    written.printLeftRightIndent = 0;
    written.printTopBottomIndent = 100;
    written.readerAddress = 127;
    written.readerNumber = 2;
    {
        sardon::Registry registry(file.path());
        sardon::RegistryKey key = registry.openKey(QStringLiteral("\\SOFTWARE\\KAVREL\\SARDON\\R7700\\PlugIns\\Devtune\\"), true);
        written.save(key, QStringLiteral("/opt/sardon/devtune"));
    }
    sardon::Registry registry(file.path());
    const sardon::RegistryKey key = registry.openKey(sardon::devtune::kSettingsKeyPath, false);
    DevtuneSettings read;
    read.load(key);
    EXPECT_TRUE(read.boundsStored);
    EXPECT_EQ(read.bounds, written.bounds);
    EXPECT_EQ(read.leftWidth, 250);
    // The password is set on the written side but must come back empty, and no PassWord value may
    // exist under the key.
    EXPECT_TRUE(read.sameDialogFields(written));
    EXPECT_EQ(read.exportIndex, 2);
    EXPECT_EQ(read.login, written.login);
    // The password never reaches the settings file.
    EXPECT_TRUE(read.password.isEmpty());
    EXPECT_FALSE(key.valueExists(QStringLiteral("PassWord")));
    EXPECT_EQ(key.readString(QStringLiteral("MenuName")), QStringLiteral("Конфигурирование приборов"));
    EXPECT_EQ(key.readString(QStringLiteral("Path")), QStringLiteral("/opt/sardon/devtune"));
    // Flags kept as presence of a value.
    EXPECT_TRUE(key.valueExists(QStringLiteral("FontBold")));
    EXPECT_TRUE(key.valueExists(QStringLiteral("Print_FontBold")));
}

TEST(DevtuneSettings, StoredFormsAndRanges)
{
    SettingsFile file;
    {
        sardon::Registry registry(file.path());
        sardon::RegistryKey key = registry.openKey(sardon::devtune::kSettingsKeyPath, true);
        // Worked values: 0x30A keeps its low byte 0x0A, so FontSize reads as 10. ReaderAddress
        // "abc" reads as 0 and is raised to 1. Print_FontSize 1000 is lowered to 60.
        key.writeInteger(QStringLiteral("FontSize"), 0x30A);      // only the low byte counts: 10
        key.writeString(QStringLiteral("Flags"), QStringLiteral("3"));   // decimal text reads as a number
        key.writeString(QStringLiteral("ReaderAddress"), QStringLiteral("abc")); // other text reads as 0 -> clamped
        key.writeInteger(QStringLiteral("Print_FontSize"), 1000);
        key.writeString(QStringLiteral("PassWord"), QStringLiteral("old-plain"));
    }
    sardon::Registry registry(file.path());
    sardon::RegistryKey key = registry.openKey(sardon::devtune::kSettingsKeyPath, false);
    DevtuneSettings s;
    QString legacy;
    // The second argument receives a plain password found under the key. The save that follows
    // removes that value from the store.
    s.load(key, &legacy);
    EXPECT_EQ(s.fontSize, 10);
    EXPECT_EQ(s.flags, 3u);
    EXPECT_EQ(s.readerAddress, 1);
    EXPECT_EQ(s.printFontSize, 60);
    EXPECT_EQ(legacy, QStringLiteral("old-plain"));
    s.save(key, {});
    EXPECT_FALSE(key.valueExists(QStringLiteral("PassWord")));
}
