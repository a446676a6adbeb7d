// A remembered password when the desktop keyring does not answer (the case
// a test can bring about): the settings file's old value is used and kept
// until the keyring takes it, and the "not kept" notice comes once a run.

#include "common/keyring/keyring_notice.h"
#include "common/keyring/remembered_password.h"

#include <gtest/gtest.h>

#include <QString>

using sardon::KeyringNotice;
using sardon::RememberedPassword;

namespace {

class RememberedPasswordTest : public testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("SARDON_NO_KEYRING", "1");
        KeyringNotice::reset();
    }
    void TearDown() override { KeyringNotice::reset(); }
};

} // namespace

TEST_F(RememberedPasswordTest, TheOldValueIsUsedAndStaysUntilTheKeyringTakesIt)
{
    const struct {
        const char *name;
        QString login, legacy, atExit;
        std::optional<QString> loaded;
        bool keepLegacy;
    } cases[] = {
        {"old value, same password at exit", "oper", "old", "old", QStringLiteral("old"), true},
        {"old value, a new password at exit", "oper", "old", "new", QStringLiteral("old"), true},
        // Forgetting the password drops the old value too: nothing to keep.
        {"old value, password cleared", "oper", "old", "", QStringLiteral("old"), false},
        {"no old value", "oper", "", "new", std::nullopt, false},
        // A password without a login is of no use, but the old value is not lost.
        {"old value, no login", "", "old", "old", std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RememberedPassword remembered(QStringLiteral("sardon-test"));
        EXPECT_EQ(remembered.load(c.login, c.legacy), c.loaded);
        EXPECT_EQ(remembered.storeAtExit(c.login, c.atExit), c.keepLegacy);
    }
}

TEST_F(RememberedPasswordTest, StoringNowFailsAndTheNoticeComesOnce)
{
    RememberedPassword remembered(QStringLiteral("sardon-test"));
    EXPECT_FALSE(remembered.store(QStringLiteral("oper"), QStringLiteral("secret")));
    EXPECT_FALSE(remembered.errorString().isEmpty());
    const std::optional<QString> notice = remembered.notice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_TRUE(notice->startsWith(QStringLiteral("Пароль не будет сохранён")));
    EXPECT_FALSE(notice->contains(QStringLiteral("secret")));
    // Another program part asking in the same run is not told again.
    RememberedPassword other(QStringLiteral("sardon-test"));
    EXPECT_FALSE(other.notice().has_value());
}
