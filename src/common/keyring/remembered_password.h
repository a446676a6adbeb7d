#pragma once
// A password a program remembers between runs: kept in the desktop keyring
// (PasswordVault), never in the settings file. An older version kept it in
// the settings file; that value is read once at start and moved into the
// keyring at exit, and stays in the settings file only while the keyring
// cannot take it, so that no password is lost on the way.

#include "common/keyring/password_vault.h"

#include <QString>

#include <optional>

namespace sardon {

class RememberedPassword
{
public:
    // service: one per program ("sardon-devtune").
    explicit RememberedPassword(QString service);

    // At start: the password kept under name (a login, a fixed entry name),
    // else `legacy`, the settings file's old value as the caller decoded it.
    // nullopt when there is neither, or no name.
    std::optional<QString> load(const QString &name, const QString &legacy);

    // Keeps the password now (a dialog's "remember"); false when the keyring
    // cannot take it (logged, without the password).
    bool store(const QString &name, const QString &password);

    // At exit: keeps the password under name; an empty one forgets what was
    // loaded at start. Returns whether the settings file must keep its old
    // value: it had one and the keyring did not take the password.
    bool storeAtExit(const QString &name, const QString &password);

    // The "not kept" notice, once a run, when the keyring is not available
    // (KeyringNotice).
    std::optional<QString> notice();

    const QString &errorString() const { return m_vault.errorString(); }

private:
    PasswordVault m_vault;
    bool m_hadLegacy = false;
    bool m_loaded = false;
};

} // namespace sardon
