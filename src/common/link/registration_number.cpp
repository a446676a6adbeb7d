/*
 * Reads the registration key and password code from the link's registry settings, falling back to
 * the built-in defaults, and computes a registration number as a truncated HMAC of a challenge.
 */
#include "common/link/registration_number.h"

#include "common/core/registry.h"

#include <QMessageAuthenticationCode>

namespace sardon::link {

namespace {

QString linkSetting(const char *name, const char *defaultValue)
{
    Registry registry;
    const RegistryKey key = registry.openKey(QLatin1String(kLinkSettingsKey), false);
    const QString fallback = QString::fromLatin1(defaultValue);
    // A missing key and a missing value both yield the default, so an installation stores only
    // what it changes.
    if (!key.isValid() || !key.valueExists(QLatin1String(name)))
        return fallback;
    return key.readString(QLatin1String(name), fallback);
}

} // namespace

QByteArray registrationKey()
{
    return linkSetting(kRegistrationKeyValue, kDefaultRegistrationKey).toUtf8();
}

QString defaultPasswordCode()
{
    return linkSetting(kPasswordCodeValue, kDefaultPasswordCode);
}

std::string registrationNumber(std::string_view challenge, const QByteArray &key)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray(challenge.data(), static_cast<qsizetype>(challenge.size())), key, QCryptographicHash::Sha256);
    // Of the 32-byte SHA-256 MAC only the first 16 bytes are kept, and their upper-case hex gives
    // 32 digits.
    return mac.left(16).toHex().toUpper().toStdString();
}

std::string registrationNumber(std::string_view challenge)
{
    return registrationNumber(challenge, registrationKey());
}

} // namespace sardon::link
