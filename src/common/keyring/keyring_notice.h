#pragma once
// The notice a program shows when a password the user has just given cannot
// be remembered because the desktop keyring is not available: one text for
// every program of the suite, shown once per run, in the dialog that took the
// password.

#include "common/keyring/password_vault.h"

#include <QString>

#include <optional>

namespace sardon {

// "Пароль не будет сохранён: …" with the keyring's reason.
QString passwordNotRememberedText(const QString &reason);

class KeyringNotice
{
public:
    // The notice for the vault's keyring, the first time in this run that it
    // is not available; nothing when it is, or when the notice was given.
    static std::optional<QString> take(PasswordVault &vault);
    // Forgets that the notice was given (tests).
    static void reset();
};

} // namespace sardon
