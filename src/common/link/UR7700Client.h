#pragma once
// The link as the programs use it: connecting registers the plug-in with the
// workstation under a client name, and a refused registration drops the link.

#include "common/link/UR7700PublicClient.h"

#include <functional>

namespace sardon::link {

class TR7700Client : public TR7700PublicClient
{
    Q_OBJECT
    Q_PROPERTY(QString Template READ Template WRITE setTemplate)
    Q_PROPERTY(QString Password READ Password WRITE setPassword)
    Q_PROPERTY(bool AutoReg READ AutoReg WRITE setAutoReg)

public:
    // Registration gives up after this many answers without success.
    static constexpr int kRegisterAttempts = 30;
    // Pause before retrying after "Требуется повторить регистрацию".
    static constexpr int kRetryPauseMs = 100;

    explicit TR7700Client(QObject *parent = nullptr);

    QString Template() const { return m_template; }
    void setTemplate(const QString &value) { m_template = value; }
    // Defaults to the plug-ins' password code from the settings.
    QString Password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    bool AutoReg() const { return m_autoReg; }
    void setAutoReg(bool value) { m_autoReg = value; }

    // Connecting registers when AutoReg is set and disconnects again when
    // the registration fails.
    void setActive(bool value) override;

    // Registers under clientName, renaming it while the server asks to; sets
    // ClientName on success.
    bool Register(const QString &clientName, const QString &passwordCode, const std::string &registrationNumber);

    // The registration command, with the name and code escaped so that no
    // text can change the command's structure.
    static std::string registrationCommand(const QString &clientName, const QString &passwordCode,
                                           const std::string &registrationNumber);

    // How the pause between attempts is spent; tests replace it to count.
    void setRetryPause(std::function<void(int ms)> pause);

private:
    bool registerWithChallenge();

    QString m_template = QStringLiteral("PLUGIN");
    QString m_password;
    bool m_autoReg = true;
    std::function<void(int ms)> m_retryPause;
};

} // namespace sardon::link
