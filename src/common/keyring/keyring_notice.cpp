/*
 * Hands out the keyring-unavailable notice at most once per process run. A single process-wide
 * atomic flag guards it, and reset() clears that flag.
 */
#include "common/keyring/keyring_notice.h"

#include <atomic>

namespace sardon {

namespace {
std::atomic<bool> g_given{false};
}

QString passwordNotRememberedText(const QString &reason)
{
    return QStringLiteral("Пароль не будет сохранён: хранилище паролей рабочего стола недоступно (%1). "
                          "Он действует до выхода из программы, при следующем запуске его нужно ввести снова.")
        .arg(reason);
}

std::optional<QString> KeyringNotice::take(PasswordVault &vault)
{
    // The plain load skips probing the keyring once the notice has been given, so later calls cost
    // no keyring round trip.
    if (g_given.load() || vault.isAvailable())
        return std::nullopt;
    // exchange makes the claim atomic: of callers that raced past the first check, only one sees
    // false and gets the text.
    if (g_given.exchange(true))
        return std::nullopt;
    return passwordNotRememberedText(vault.errorString());
}

void KeyringNotice::reset()
{
    g_given = false;
}

} // namespace sardon
