// The program password: its hash, the rules of a new one, and an old
// reversible value read once and kept as a hash from then on.

#include "common/core/registry.h"
#include "common/core/text_codec.h"
#include "sitedoc/model/legacy_password.h"
#include "sitedoc/session/password_hash.h"
#include "sitedoc/session/sitedoc_session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

// The form older versions wrote, built here from its description so that
// values they left behind can be made.
std::string scramble(const std::string &password, std::mt19937 &random)
{
    // The builder writes the old form in a fixed layout: a leading A, then kLegacyKeyLength key
    // bytes, then one three-byte group per password byte; the tests below expect
    // UnscrambleLegacyPassword to read back any value built this way.
    std::string out = "A";
    std::string key;
    // Key bytes are drawn at random, and any draw below 35 is replaced by one fixed byte, so no
    // key byte falls in that low range.
    for (std::size_t i = 0; i < kLegacyKeyLength; ++i) {
        int v = int(random() % 230);
        key += char(v < 35 ? 48 : v);
    }
    out += key;
    // Password byte k is combined with key byte k by XOR; the filler bytes differ on every call,
    // so the same password gives many different stored strings.
    for (std::size_t k = 0; k < password.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(password[k]);
        const unsigned char x = c ^ static_cast<unsigned char>(key[k]);
        int filler = int(random() % 200);
        filler = filler < 35 ? 49 : filler;
        // An XOR result of 0 or 255 is not written: the group becomes filler, the byte 242 and the
        // password byte itself. A password byte equal to its key byte gives 0, the case built by
        // hand in CharacterEqualToItsKeyIsStoredInClear.
        if (x == 0 || x == 255)
            out += std::string{char(filler), char(242), char(c)};
        else
            out += std::string{char(filler), char(filler), char(x)};
    }
    return out;
}

} // namespace

// Two calls to make with the same password and 1000 iterations give different strings, yet verify
// accepts the first; verify also refuses a lower-case Cyrillic first letter and a shorter prefix.
TEST(PasswordHash, VerifiesOnlyTheSamePassword)
{
    const QString stored = PasswordHash::make(QStringLiteral("Секрет1"), 1000);
    EXPECT_TRUE(PasswordHash::isHashForm(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Секрет1")));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("Секрет1")));
    EXPECT_FALSE(PasswordHash::verify(stored, QStringLiteral("секрет1")));
    EXPECT_FALSE(PasswordHash::verify(stored, QStringLiteral("Секрет")));
    EXPECT_NE(PasswordHash::make(QStringLiteral("Секрет1"), 1000), stored);
}

TEST(PasswordHash, DamagedStoredFormsVerifyNothing)
{
    const QString good = PasswordHash::make(QStringLiteral("abcdef"), 1000);
    // Splitting on $ gives four fields, and parts[1] holds the iteration count, so each damaged
    // value below replaces exactly one field of an otherwise good value.
    const QStringList parts = good.split(QLatin1Char('$'));
    const QString damaged[] = {
        QString(),
        QStringLiteral("pbkdf2-sha256$"),
        parts[0] + QStringLiteral("$999999999$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QStringLiteral("$0$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QLatin1Char('$') + parts[1] + QStringLiteral("$!!$") + parts[3],
        parts[0] + QLatin1Char('$') + parts[1] + QLatin1Char('$') + parts[2] + QStringLiteral("$AAAA"),
        QStringLiteral("md5$1$AA$AA"),
    };
    // verify must answer false for each damaged value: empty, a bare scheme name, a huge or zero
    // count, an odd third field, a short fourth field, or a foreign scheme.
    for (const QString &value : damaged)
        EXPECT_FALSE(PasswordHash::verify(value, QStringLiteral("abcdef"))) << value.toStdString();
}

TEST(LegacyPassword, ReadsBackWhatItHeld)
{
    // The fixed seed makes every run build the same keys and fillers, so a failing round can be
    // repeated.
    std::mt19937 random(7);
    const std::string passwords[] = {"123456", "abcdefghij", "Пароль", "a", "0000000000"};
    for (const std::string &password : passwords) {
        // The old form works on single bytes, so each password goes to cp1251 first; "Пароль"
        // becomes six bytes and "0000000000" is the longest at ten.
        const std::string bytes = text::toCp1251(password);
        // Twenty rounds per password, each with fresh random bytes, make it likely that some
        // rounds take the 0-or-255 branch of scramble.
        for (int round = 0; round < 20; ++round)
            EXPECT_EQ(UnscrambleLegacyPassword(scramble(bytes, random)), bytes) << password;
    }
}

TEST(LegacyPassword, CharacterEqualToItsKeyIsStoredInClear)
{
    std::string stored = "A" + std::string(kLegacyKeyLength, 'q');
    stored += std::string{'1', char(242), 'q'};   // 'q' ^ 'q' would be 0
    stored += std::string{'1', '1', char('w' ^ 'q')};
    EXPECT_EQ(UnscrambleLegacyPassword(stored), "qw");
}

TEST(LegacyPassword, ShortOrForeignValuesHoldNoPassword)
{
    // An empty value, a value holding only the A and the key, and a value led by B all read as no
    // password.
    EXPECT_EQ(UnscrambleLegacyPassword(""), "");
    EXPECT_EQ(UnscrambleLegacyPassword("A" + std::string(kLegacyKeyLength, 'k')), "");
    EXPECT_EQ(UnscrambleLegacyPassword("B" + std::string(40, 'k')), "");
    // A value cut inside a group keeps the whole groups only.
    std::string cut = "A" + std::string(kLegacyKeyLength, 'k') + std::string{'1', '1', char('x' ^ 'k'), '1'};
    // The cut value has one whole group and one lone trailing byte; only the whole group is read,
    // giving "x".
    EXPECT_EQ(UnscrambleLegacyPassword(cut), "x");
}

struct RuleCase { const char *name; const char *entry; const char *confirmation; bool accepted; };

class PasswordRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PasswordRule, Applies)
{
    const QString problem = TSitedocSession::passwordProblem(QString::fromUtf8(GetParam().entry),
                                                             QString::fromUtf8(GetParam().confirmation));
    // A case counts as accepted when passwordProblem returns an empty text; any other text names
    // the problem.
    EXPECT_EQ(problem.isEmpty(), GetParam().accepted) << problem.toStdString();
}

// The rule is 6 to 10 characters with entry and confirmation equal; "пароль" is six Cyrillic
// letters but twelve UTF-8 bytes, and it is accepted, so characters are counted.
INSTANTIATE_TEST_SUITE_P(Entries, PasswordRule,
                         ::testing::Values(RuleCase{"six", "abcdef", "abcdef", true},
                                           RuleCase{"ten", "abcdefghij", "abcdefghij", true},
                                           RuleCase{"cyrillicSix", "пароль", "пароль", true},
                                           RuleCase{"five", "abcde", "abcde", false},
                                           RuleCase{"eleven", "abcdefghijk", "abcdefghijk", false},
                                           RuleCase{"differ", "abcdef", "abcdeg", false},
                                           RuleCase{"empty", "", "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PasswordRule, Texts)
{
    EXPECT_EQ(TSitedocSession::passwordProblem(QStringLiteral("abcde"), QStringLiteral("abcde")),
              QStringLiteral("Не менее 6 символов на пароль - повторите попытку или нажмите <Отмена>"));
    EXPECT_EQ(TSitedocSession::passwordProblem(QStringLiteral("abcdef"), QStringLiteral("abcdeg")),
              QStringLiteral("Несовпадение паролей - повторите попытку или нажмите <Отмена>"));
}

TEST(StoredPasswords, OldValuesAreConvertedOnce)
{
    // With the keyring switched off, the console password has nowhere to go but its old registry
    // value.
    qputenv("SARDON_NO_KEYRING", "1");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registry.ini"));
    std::mt19937 random(3);
    {
        Registry registry(file);
        RegistryKey key = registry.openKey(kSettingsKeyPath, true);
        // scramble gives cp1251 bytes, so they are turned back into text for writeString;
        // loadSettings has to undo this before unscrambling.
        key.writeString(QStringLiteral("mainstr"), QString::fromStdString(text::fromCp1251(scramble(text::toCp1251("секрет"), random))));
        key.writeString(QStringLiteral("devstr"), QString::fromStdString(text::fromCp1251(scramble("4321", random))));
    }
    {
        Registry registry(file);
        TSitedocSession session(SitedocFolders::under(dir.path()));
        ASSERT_TRUE(session.loadSettings(registry));
        EXPECT_TRUE(session.hasProgramPassword());
        EXPECT_TRUE(session.checkProgramPassword(QStringLiteral("секрет")));
        EXPECT_FALSE(session.checkProgramPassword(QStringLiteral("Секрет")));
        EXPECT_EQ(session.consolePassword(), QStringLiteral("4321"));
        // The raw read below relies on this call having rewritten mainstr in hash form.
        session.saveSettings(registry);
    }
    Registry registry(file);
    const RegistryKey key = registry.openKey(kSettingsKeyPath, false);
    const QString stored = key.readString(QStringLiteral("mainstr"));
    EXPECT_TRUE(PasswordHash::isHashForm(stored));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("секрет")));
    // Without a keyring the old console value stays as it was rather than being lost.
    EXPECT_TRUE(key.valueExists(QStringLiteral("devstr")));
    // A fresh session loading the value that is now hashed still accepts the same password, so
    // load takes both forms.
    TSitedocSession again(SitedocFolders::under(dir.path()));
    ASSERT_TRUE(again.loadSettings(registry));
    EXPECT_TRUE(again.checkProgramPassword(QStringLiteral("секрет")));
}

TEST(StoredPasswords, TooShortOldValueMeansNoPassword)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registry.ini"));
    {
        Registry registry(file);
        // The value starts with A but is shorter than the test name allows; loading still
        // succeeds, and the session then reports no program password at all.
        registry.openKey(kSettingsKeyPath, true).writeString(QStringLiteral("mainstr"), QStringLiteral("A12345678901234567890"));
    }
    Registry registry(file);
    TSitedocSession session(SitedocFolders::under(dir.path()));
    ASSERT_TRUE(session.loadSettings(registry));
    EXPECT_FALSE(session.hasProgramPassword());
}
