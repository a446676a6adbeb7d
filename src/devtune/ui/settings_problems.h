#pragma once
// How devtune shows a settings file it cannot read or write: a box over the
// active window once the event loop runs. Installed before the session is
// built, since its link reads the registry at once and a file is reported
// only the first time it is read.

namespace sardon::devtune {

void reportSettingsProblems();

} // namespace sardon::devtune
