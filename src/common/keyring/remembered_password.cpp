#include "common/keyring/remembered_password.h"

#include "common/keyring/keyring_notice.h"
#include "common/keyring/logging.h"

namespace sardon {

RememberedPassword::RememberedPassword(QString service) : m_vault(std::move(service)) {}

std::optional<QString> RememberedPassword::load(const QString &name, const QString &legacy)
{
    m_hadLegacy = !legacy.isEmpty();
    // A password without the name it belongs to is of no use.
    if (name.isEmpty())
        return std::nullopt;
    std::optional<QString> kept = m_vault.read(name);
    if (!kept && m_hadLegacy)
        kept = legacy;
    m_loaded = kept.has_value();
    return kept;
}

bool RememberedPassword::store(const QString &name, const QString &password)
{
    if (m_vault.write(name, password))
        return true;
    qCWarning(lcKeyring).noquote() << "password not kept:" << m_vault.errorString();
    return false;
}

bool RememberedPassword::storeAtExit(const QString &name, const QString &password)
{
    if (name.isEmpty())
        return m_hadLegacy;
    if (password.isEmpty()) {
        // Only what was loaded is forgotten: a keyring that did not answer at
        // start may hold a password this run never saw.
        if (m_loaded)
            m_vault.remove(name);
        return false;
    }
    if (m_vault.write(name, password))
        return false;
    if (m_hadLegacy)
        qCWarning(lcKeyring).noquote() << "the keyring could not take the password kept in the settings file; it stays "
                                          "there:" << m_vault.errorString();
    else
        qCWarning(lcKeyring).noquote() << "password not kept:" << m_vault.errorString();
    return m_hadLegacy;
}

std::optional<QString> RememberedPassword::notice()
{
    return KeyringNotice::take(m_vault);
}

} // namespace sardon
