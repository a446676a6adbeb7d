#pragma once
// devtune's window as main() assembles it: a session that has loaded its
// settings from a test's registry file, and the window showing it. The
// session is built first and goes last.

#include "devtune/session/devtune_session.h"
#include "devtune/ui/UDevtune.h"
#include "devtune/ui/settings_problems.h"

#include <memory>

namespace sardon::devtune::testing {

class HostedSession
{
protected:
    explicit HostedSession(const QString &registryFile)
    {
        reportSettingsProblems();
        m_hosted = std::make_unique<TDevtuneSession>();
        m_hosted->loadSettings(registryFile);
    }
    std::unique_ptr<TDevtuneSession> m_hosted;
};

class HostedForm : private HostedSession, public TDevtuneForm
{
public:
    explicit HostedForm(const QString &registryFile = {}) : HostedSession(registryFile), TDevtuneForm(*m_hosted) {}
};

} // namespace sardon::devtune::testing
