#pragma once
// The saved connection password, kept in the desktop's keyring (Secret
// Service through QtKeychain) rather than in the settings file.

#include <QString>

#include <optional>

namespace sardon {

class PasswordVault
{
public:
    // One service per program ("sardon-devtune", "sardon-sensorlog").
    // $SARDON_NO_KEYRING=1 makes the vault unavailable (tests, CI).
    explicit PasswordVault(QString service);

    // The password saved under a name (a login); nullopt when none is saved or the
    // keyring cannot be reached.
    std::optional<QString> read(const QString &login);
    // False when the keyring cannot be reached; errorString() tells why.
    bool write(const QString &login, const QString &password);
    void remove(const QString &login);
    // Whether the keyring can be reached now (it answers, even with "no such
    // entry"); when not, errorString() tells why.
    bool isAvailable();

    const QString &errorString() const { return m_error; }

private:
    QString m_service;
    QString m_error;
    bool m_disabled;
};

} // namespace sardon
