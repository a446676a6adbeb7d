// TDevtuneSession: the program's settings and the remembered password.

#include "devtune/session/devtune_session.h"

#include "common/core/registry.h"
#include "common/keyring/keyring_notice.h"
#include "common/keyring/password_vault.h"
#include "devtune/session/logging.h"

#include <QCoreApplication>

namespace sardon::devtune {

namespace {

sardon::Registry openRegistry(const QString &file)
{
    // An empty file name opens the default registry; any other name opens that file instead.
    return file.isEmpty() ? sardon::Registry() : sardon::Registry(file);
}

} // namespace

void TDevtuneSession::loadSettings(const QString &registryFile)
{
    // The file is kept so that shutdown writes to the same place; settings and the legacy password
    // start from empty, so nothing of an earlier load survives.
    m_registryFile = registryFile;
    m_settings = DevtuneSettings{};
    m_legacyPassword.clear();
    // Missing values keep their defaults.
    m_settings.load(openRegistry(m_registryFile).openKey(kSettingsKeyPath, true), &m_legacyPassword);
    // A login's password comes from the keyring first; only when the keyring has none is the
    // plain-text one from the settings file used.
    if (!m_settings.login.isEmpty()) {
        if (auto saved = m_vault->read(m_settings.login))
            m_settings.password = *saved;
        else if (!m_legacyPassword.isEmpty())
            m_settings.password = m_legacyPassword;   // moved into the keyring at exit
    }
    // The session's own flags and reader follow the loaded values.
    setFlags(m_settings.flags);
    setReader(m_settings.readerAddress, m_settings.readerNumber);
    emit settingsChanged();
}

void TDevtuneSession::applyEditedSettings(const DevtuneSettings &edited)
{
    // Window bounds, left panel width, login and password are not the dialog's to change, so they
    // are carried over the assignment from the current settings.
    const QRect bounds = m_settings.bounds;
    const bool boundsStored = m_settings.boundsStored;
    const int leftWidth = m_settings.leftWidth;
    const QString login = m_settings.login, password = m_settings.password;
    m_settings = edited;
    m_settings.bounds = bounds;
    m_settings.boundsStored = boundsStored;
    m_settings.leftWidth = leftWidth;
    m_settings.login = login;
    m_settings.password = password;
    setFlags(m_settings.flags);
    setReader(m_settings.readerAddress, m_settings.readerNumber);
    emit settingsChanged();
}

void TDevtuneSession::setSetting(SettingsFlag flag, bool on)
{
    // An unchanged flag emits nothing.
    if (m_settings.has(flag) == on)
        return;
    m_settings.set(flag, on);
    setFlags(m_settings.flags);
    emit settingsChanged();
}

void TDevtuneSession::setLeftWidth(int width)
{
    m_settings.leftWidth = width;
}

void TDevtuneSession::setExportIndex(int index)
{
    // Kept in memory only; shutdown writes it to the registry.
    m_settings.exportIndex = index;
}

void TDevtuneSession::rememberLogin(const QString &login, const QString &password)
{
    m_settings.login = login;
    m_settings.password = password;
    // The login and password serve this session even when the keyring refuses them.
    if (!m_vault->write(login, password))
        qCWarning(lcSettings).noquote() << "password not kept:" << m_vault->errorString();
}

std::optional<QString> TDevtuneSession::takeKeyringNotice()
{
    return sardon::KeyringNotice::take(*m_vault);
}

void TDevtuneSession::shutdown(const QRect &bounds, int leftWidth)
{
    m_settings.bounds = bounds;
    m_settings.leftWidth = leftWidth;
    bool passwordSaved = false;
    // Example: a legacy password is present and the keyring write fails, so keepLegacy is true and
    // the PassWord value stays in the file; had the write succeeded, save would delete it.
    if (!m_settings.login.isEmpty() && !m_settings.password.isEmpty())
        passwordSaved = m_vault->write(m_settings.login, m_settings.password);
    // An old plain-text password stays where it is until the keyring has it.
    const bool keepLegacy = !m_legacyPassword.isEmpty() && !passwordSaved;
    if (keepLegacy)
        qCWarning(lcSettings) << "the keyring could not take the password kept in the settings file; it stays there:"
                              << m_vault->errorString();
    {
        // The registry is closed at the end of this block, before the link goes down.
        sardon::Registry registry = openRegistry(m_registryFile);
        sardon::RegistryKey key = registry.openKey(kSettingsKeyPath, true);
        m_settings.save(key, QCoreApplication::applicationFilePath(), keepLegacy);
    }
    disconnectLink();
}

} // namespace sardon::devtune
