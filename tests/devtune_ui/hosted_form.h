#pragma once
// devtune's window as main() assembles it: a session that has loaded its
// settings from a test's registry file, and the window showing it. The
// session is built first and goes last.

#include "devtune/session/devtune_session.h"
#include "devtune/ui/UDevtune.h"
#include "common/widgets/settings_problem_notice.h"

#include <memory>

namespace sardon::devtune::testing {

class HostedSession
{
protected:
    explicit HostedSession(const QString &registryFile)
    {
        m_problems = std::make_unique<sardon::widgets::TSettingsProblemNotice>();
        m_hosted = std::make_unique<TDevtuneSession>();
        m_hosted->loadSettings(registryFile);
    }
    std::unique_ptr<sardon::widgets::TSettingsProblemNotice> m_problems;
    std::unique_ptr<TDevtuneSession> m_hosted;
};

class HostedForm : private HostedSession, public TDevtuneForm
{
public:
    explicit HostedForm(const QString &registryFile = {}) : HostedSession(registryFile), TDevtuneForm(*m_hosted)
    {
        m_problems->setWindow(this);
    }
};

} // namespace sardon::devtune::testing
